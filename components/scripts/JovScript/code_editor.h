// The code editor of the program editor: colours VBScript as it is typed, writes known words in their listed form,
// keeps an undo history of whole-text snapshots, offers the menu of channels, objects, constructs and new functions,
// and tells its owner when a member list or a word hint may be wanted.
#pragma once

#include "components/scripts/JovScript/editor_host.h"
#include "components/scripts/JovScript/vbs_words.h"

#include <Qsci/qsciscintilla.h>

#include <vector>

namespace jov::scripts {

class CodeEditorOwner {
public:
    virtual ~CodeEditorOwner() = default;
    // A word of the third list was typed (mode 0), or a "." after one (the mode and word noted before).
    virtual void NoteTypedWord(int mode, const QString& word) = 0;
    virtual void ForgetWord() = 0;
    virtual int WordMode() const = 0;
    virtual QString CurrentWord() const = 0;
    virtual void SetInsertion(int start, int end) = 0;
    virtual void SetInsertionEnd(int end) = 0;
    virtual void HideMemberList() = 0;
    // Gives the member list the focus; false when it is not shown.
    virtual bool FocusMemberList() = 0;
    virtual void RestartWordTimer() = 0;
    virtual void SetStatus(const QString& text) = 0;
    virtual const EditorHost* Host() const = 0;
};

class CodeEditor final : public QsciScintilla {
public:
    CodeEditor(CodeEditorOwner& owner, QWidget* parent);

    WordLists& Lists() { return lists_; }
    // The text as one string, and its replacement; the new text is coloured whole.
    QString Text() const { return text(); }
    // Not the editing widget's own setText and undo, which these wrap. NOLINTNEXTLINE(bugprone-virtual-near-miss)
    void SetText(const QString& text);
    // The caret as a character position.
    int CaretPosition() const;
    void SetCaretPosition(int position);
    // Replaces the characters [start, end) and puts the caret behind the new text.
    void ReplaceRange(int start, int end, const QString& with);
    void InsertAtCaret(const QString& text);

    void TakeUndoSnapshot();
    void Undo();  // NOLINT(bugprone-virtual-near-miss)

    // The commands of the context menu, by id.
    enum Command {
        kChannelFirst = 1024,
        kObjectFirst = 1224,
        kObjectLast = 2223,
        kIfThen = 2224,
        kIfElse = 2225,
        kIfElseIf = 2226,
        kDoWhile = 2234,
        kDoUntil = 2235,
        kForNext = 2236,
        kForFor = 2237,
        kAddFunction = 2334,
    };
    void OpenContextMenu(int x, int y);
    void RunCommand(int id, const QString& text);

    // Reads the catalogue and groups the neighbours that are present; done when the editor is made.
    void ReadCatalogue();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Snapshot {
        QString text;
        int start = 0, end = 0;
    };
    void AfterEdit();
    // Styles the lines and writes their words in the listed forms; with `notify` the owner hears of the words.
    void ApplyWordForms(int fromLine, int toLine, bool notify);
    int PositionOf(int line, int index) const;

    CodeEditorOwner& owner_;
    WordLists lists_;
    std::vector<Snapshot> undo_;
    std::size_t undoPosition_ = 0;
    bool recordNext_ = true;
    QString lastSnapshot_;
    bool busy_ = false;
    bool pending_ = false;  // an edit whose words are still to be looked at
    struct MenuGroup {
        QString name;
        QStringList members;
    };
    std::vector<MenuGroup> groups_;
};

}  // namespace jov::scripts
