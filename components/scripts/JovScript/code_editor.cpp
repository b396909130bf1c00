// The code editor over QScintilla: styles of its own set line by line from the scan, the listed forms of words, the
// snapshot undo and the context menu with its insertions.
#include "components/scripts/JovScript/code_editor.h"

#include "components/scripts/JovScript/catalogue.h"
#include "platform/automation/registry.h"
#include "platform/files/text_files.h"
#include "platform/script/engine.h"
#include "platform/window/questions.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScrollBar>

namespace jov::scripts {
namespace {

// Scintilla's colours are 0x00BBGGRR.
constexpr int Rgb(int r, int g, int b) {
    // Red sits in the lowest byte, so the keyword blue Rgb(0, 0, 255) becomes 0xFF0000.
    return r | (g << 8) | (b << 16);
}

// The value of `style` is itself the Scintilla style number: the constructor gives that number its
// look, and ApplyWordForms marks text with the same number.
struct StyleLook {
    Style style;
    int colour;
    bool bold;
};
constexpr StyleLook kLooks[] = {
    {Style::Default, Rgb(0, 0, 0), false},   {Style::Comment, Rgb(0, 128, 0), false},
    {Style::Number, Rgb(128, 0, 0), false},  {Style::String, Rgb(157, 0, 0), false},
    {Style::Keyword, Rgb(0, 0, 255), false}, {Style::Constant, Rgb(0, 0, 0), true},
    {Style::List3, Rgb(210, 0, 0), false},   {Style::List4, Rgb(0, 0, 200), false},
};

const QString kLf = QStringLiteral("\n");
const QString kTab = QStringLiteral("\t");

QString Construct(int id) {
    const QString L = kLf, T = kTab;
    // Each text opens with a line break and a tab and closes the same way, so after the insertion
    // the caret stands on a fresh indented line below the construct. Ids without a case give an
    // empty string; RunCommand can pass such ids, since 2227 to 2233 lie inside the range it
    // tests.
    switch (id) {
        case CodeEditor::kIfThen:
            return L + T + "If .. Then" + L + T + T + "'Выражение" + L + T + "End If" + L + T;
        case CodeEditor::kIfElse:
            return L + T + "If .. Then" + L + T + T + "'Выражение1" + L + T + "Else" + L + T + T + "'Выражение2" + L +
                   T + "End If" + L + T;
        case CodeEditor::kIfElseIf:
            return L + T + "If .. Then" + L + T + T + "'Выражение1" + L + T + "ElseIF .. Then" + L + T + T +
                   "'Выражение2" + L + T + "Else" + L + T + T + "'Выражение3" + L + T + "End If" + L + T;
        case CodeEditor::kDoWhile:
            return L + T + "Do While 'Условие" + L + T + T + "'Выражение" + L + T + "Loop" + L + T;
        case CodeEditor::kDoUntil:
            return L + T + "Do" + L + T + T + "'Выражение1" + L + T + "Loop Until 'Условие" + L + T;
        case CodeEditor::kForNext:
            return L + T + "For I = 1 To 10" + L + T + T + "'Выражение" + L + T + "Next" + L + T;
        case CodeEditor::kForFor:
            return L + T + "For I = 1 To 10" + L + T + T + "For J = 1 To 10" + L + T + T + T + "'Выражение" + L + T +
                   T + "Next" + L + T + "Next" + L + T;
        default:
            return {};
    }
}

// The name of a new function, asked with an input box of the script engine.
QString AskFunctionName(tv::WindowHandle owner) {
    tv::script::Engine engine;
    engine.SetOwnerWindow(owner);
    // A script error or a result that is not a string both come back as an empty name, so the
    // caller sees no exception from the script.
    try {
        engine.AddCode(
            QStringLiteral("Function Initialization(param)\nDim Input\nInput = InputBox(\"\", param, "
                           "\"MyFunc\")\nInitialization = Input\nend Function\n"));
        const tv::script::Value v =
            engine.Run(QStringLiteral("Initialization"),
                       {tv::script::Value::String(QStringLiteral("Название добавляемой вкладки:"))});
        return v.IsString() ? v.RawString() : QString();
    } catch (const tv::script::ScriptError&) {
        return {};
    }
}

}  // namespace

// Sets up the looks and ties edits and scrolling to ApplyWordForms. An edit sets `pending_`, and
// AfterEdit later clears it and restyles; `busy_` is up while the editor changes its own text, so
// that those changes do not count as edits by the user.
CodeEditor::CodeEditor(CodeEditorOwner& owner, QWidget* parent) : QsciScintilla(parent), owner_(owner) {
    setObjectName(QStringLiteral("editor"));
    setUtf8(true);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(10);
    setFont(font);
    // This copies the default style, with the font just set, over every other style. It has to
    // come before the loop, or it would wipe the colours and bold set there.
    SendScintilla(SCI_STYLECLEARALL);
    for (const StyleLook& look : kLooks) {
        SendScintilla(SCI_STYLESETFORE, static_cast<unsigned long>(look.style), static_cast<long>(look.colour));
        SendScintilla(SCI_STYLESETBOLD, static_cast<unsigned long>(look.style), static_cast<long>(look.bold));
    }
    // One tab stop every third of an inch, as the program texts were laid out.
    setTabWidth(4);
    setIndentationsUseTabs(true);
    setMarginWidth(1, 0);
    setWrapMode(WrapNone);
    // The horizontal scroll bar follows the longest line rather than a fixed width.
    SendScintilla(SCI_SETSCROLLWIDTH, 1UL);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1UL);
    // Colour changes and the editor's own history never become undo steps: the snapshots are the history.
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    // The document may not change while it tells of a change: the listed forms are written once the edit is over,
    // right after a key, or from the event loop for any other edit.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        const auto first = static_cast<int>(SendScintilla(SCI_GETFIRSTVISIBLELINE));
        ApplyWordForms(first, first + static_cast<int>(SendScintilla(SCI_LINESONSCREEN)), false);
    });
    connect(this, &QsciScintilla::textChanged, this, [this] {
        // One queued call serves any number of changes made before it runs. After a key,
        // keyPressEvent calls AfterEdit directly, which clears `pending_`, and the queued call
        // then finds nothing to do.
        if (busy_ || pending_) return;
        pending_ = true;
        QMetaObject::invokeMethod(
            this, [this] { AfterEdit(); }, Qt::QueuedConnection);
    });
}

void CodeEditor::SetText(const QString& text) {  // NOLINT(bugprone-virtual-near-miss)
    // With `busy_` up, the textChanged sent by setText queues no AfterEdit. It must be down again
    // before ApplyWordForms, which returns at once while it is set.
    busy_ = true;
    setText(text);
    busy_ = false;
    ApplyWordForms(0, lines() - 1, false);
}

int CodeEditor::PositionOf(int line, int index) const {
    // Scintilla counts UTF-8 bytes, the rest of this class counts QString characters. In "Я=1" the
    // place after "=" is byte 3, since "Я" takes two bytes; decoding those 3 bytes gives 2
    // characters.
    return static_cast<int>(QString::fromUtf8(text().toUtf8().left(positionFromLineIndex(line, index))).size());
}

int CodeEditor::CaretPosition() const {
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    return PositionOf(line, index);
}

void CodeEditor::SetCaretPosition(int position) {
    // The way back from PositionOf: the characters before the place are encoded, and their byte
    // count is the Scintilla position. A position past the end of the text puts the caret at the
    // end.
    const QByteArray bytes = text().left(position).toUtf8();
    int line = 0, index = 0;
    lineIndexFromPosition(static_cast<int>(bytes.size()), &line, &index);
    setCursorPosition(line, index);
}

void CodeEditor::ReplaceRange(int start, int end, const QString& with) {
    const QString all = text();
    // Out-of-range places are pulled into the text, and an end before the start becomes the start,
    // which makes the call a plain insertion. For "Я=1", replacing [2, 3) with "20" targets bytes
    // 3 to 4 and leaves the caret at byte 5, behind the new text.
    start = std::clamp(start, 0, static_cast<int>(all.size()));
    end = std::clamp(end, start, static_cast<int>(all.size()));
    const auto from = static_cast<long>(all.left(start).toUtf8().size());
    const auto to = static_cast<long>(all.left(end).toUtf8().size());
    SendScintilla(SCI_SETTARGETSTART, from);
    SendScintilla(SCI_SETTARGETEND, to);
    const QByteArray bytes = with.toUtf8();
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
    SendScintilla(SCI_GOTOPOS, from + static_cast<long>(bytes.size()));
}

void CodeEditor::InsertAtCaret(const QString& text) {
    int from = 0, fromIndex = 0, to = 0, toIndex = 0;
    getSelection(&from, &fromIndex, &to, &toIndex);
    // getSelection gives -1 for the lines when nothing is selected; otherwise the selected text is
    // replaced.
    if (from < 0) {
        const int caret = CaretPosition();
        ReplaceRange(caret, caret, text);
    } else {
        ReplaceRange(PositionOf(from, fromIndex), PositionOf(to, toIndex), text);
    }
}

// Styles the lines and writes known words in their listed form; tells the owner of the words it should know of.
void CodeEditor::ApplyWordForms(int fromLine, int toLine, bool notify) {
    // Rewriting a line sends textChanged, and moving the caret may scroll the view, which calls
    // this method again through the scroll bar. The flag stops both from starting a second pass
    // inside this one.
    if (busy_) return;
    busy_ = true;
    fromLine = std::max(fromLine, 0);
    toLine = std::min(toLine, lines() - 1);
    // Taken once for all lines: listed forms are as long as the words they replace, so this
    // character position stays right through the whole loop.
    const int caret = CaretPosition();
    for (int line = fromLine; line <= toLine; ++line) {
        // The line comes with its line break, so the sizes below count the break too, and
        // replacing the line writes it back.
        QString lineText = text(line);
        Scan scan = ScanText(lineText, lists_);
        // Listed forms first: they have the same length, so the scan's places stay.
        bool changed = false;
        for (const Token& t : scan.tokens) {
            if (t.listed.isEmpty() || lineText.mid(t.start, t.length) == t.listed) continue;
            lineText.replace(t.start, t.length, t.listed);
            changed = true;
        }
        const int lineStart = PositionOf(line, 0);
        if (changed) {
            const QString old = text(line);
            ReplaceRange(lineStart, lineStart + static_cast<int>(old.size()), lineText);
            // ReplaceRange leaves the caret behind the rewritten line, so it is put back where the
            // user had it.
            SetCaretPosition(caret);
        }
        // Styling works in bytes while the tokens hold character places, so both the line's start
        // and each token are converted. In the line "Я=1" the token "1" is at character 2 but is
        // styled from base + 3.
        const auto base = static_cast<long>(text().left(lineStart).toUtf8().size());
        auto style = [&](qsizetype from, qsizetype length, Style s) {
            const auto at = base + static_cast<long>(lineText.left(from).toUtf8().size());
            const auto bytes = static_cast<long>(lineText.mid(from, length).toUtf8().size());
            SendScintilla(SCI_STARTSTYLING, at);
            SendScintilla(SCI_SETSTYLING, bytes, static_cast<long>(s));
        };
        // The whole line is reset first and the tokens painted over it; otherwise text between
        // tokens would keep the style of whatever stood there before.
        style(0, lineText.size(), Style::Default);
        for (const Token& t : scan.tokens)
            style(t.start, t.length, t.style);
        if (!notify) continue;
        // The owner hears of the words before the caret: what follows it on the line was not just typed.
        const int caretInLine = caret - lineStart;
        // With the caret inside the line, only the part before it is scanned again; with the caret
        // at the end of the text, the scan already made covers just what is wanted and is reused.
        const Scan typed = caretInLine >= 0 && caretInLine < lineText.size()
                               ? ScanText(lineText.left(caretInLine), lists_)
                               : std::move(scan);
        // The words are told in reading order, so the last one counts: a third-list word followed
        // by a keyword is noted and then forgotten.
        for (const Token& t : typed.tokens) {
            if (t.style == Style::List3) owner_.NoteTypedWord(0, t.listed);
            if (t.style == Style::Keyword || t.style == Style::Constant) owner_.ForgetWord();
        }
        QString gap = typed.trailingGap;
        while (gap.endsWith(u'\n') || gap.endsWith(u'\r'))
            gap.chop(1);
        // A lone "." right before the caret keeps the word: the insertion place is set to the
        // caret and the word noted again with the owner's present mode. Any other gap, such as a
        // space, forgets the word. With no gap, the caret is right behind a token and neither
        // happens.
        if (gap == QLatin1String(".")) {
            owner_.SetInsertion(caret, caret);
            owner_.NoteTypedWord(owner_.WordMode(), owner_.CurrentWord());
        } else if (!typed.trailingGap.isEmpty()) {
            owner_.ForgetWord();
            owner_.SetInsertionEnd(caret);
        }
    }
    busy_ = false;
}

void CodeEditor::AfterEdit() {
    // Runs both straight after a key and from the event loop, and `pending_` lets only the first
    // of the two do the work. Keys that changed no text, such as the arrows, stop here.
    if (!pending_ || busy_) return;
    pending_ = false;
    owner_.SetStatus(QStringLiteral("-.-"));
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    // The visible lines (a paste or a cut may have touched several), then the caret's line, whose words the owner
    // hears of.
    const auto first = static_cast<int>(SendScintilla(SCI_GETFIRSTVISIBLELINE));
    ApplyWordForms(first, first + static_cast<int>(SendScintilla(SCI_LINESONSCREEN)), false);
    // The caret's line gets its own pass because only this one tells the owner, and because it may
    // lie outside the visible lines.
    ApplyWordForms(line, line, true);
}

void CodeEditor::TakeUndoSnapshot() {
    // Undo clears `recordNext_`, so the first call after it records nothing and only switches
    // recording on again.
    if (!recordNext_) {
        recordNext_ = true;
        return;
    }
    const QString now = text();
    if (now == lastSnapshot_) return;
    // `undoPosition_` counts the snapshots up to the current one. Those beyond it were left behind
    // by Undo and are dropped before a new one is added: with five snapshots and the position at
    // 3, the new one becomes the fourth.
    undo_.resize(undoPosition_);
    const int caret = CaretPosition();
    undo_.push_back({now, caret, caret});
    undoPosition_ = undo_.size();
    lastSnapshot_ = now;
}

void CodeEditor::Undo() {  // NOLINT(bugprone-virtual-near-miss)
    // Needs an earlier snapshot to go back to. From position 3 the count drops to 2 and the
    // snapshot at index 1 is shown; the first snapshot is never removed by this.
    if (undoPosition_ < 2) return;
    recordNext_ = false;
    --undoPosition_;
    const Snapshot& s = undo_[undoPosition_ - 1];
    SetText(s.text);
    SetCaretPosition(s.start);
}

void CodeEditor::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int key = event->key();
    // Taken before the key is handled, so it holds the text as it was before the key. Ctrl and
    // Shift alone are left out, and so is Ctrl+Z, whose own call would switch recording on again
    // or add to the history Undo is about to walk.
    if (key != Qt::Key_Control && key != Qt::Key_Shift && !(ctrl && key == Qt::Key_Z)) TakeUndoSnapshot();
    // When the member list takes the focus the key is used up; otherwise Down goes on to move the
    // caret as usual.
    if (key == Qt::Key_Down && owner_.FocusMemberList()) return;
    if (ctrl && key == Qt::Key_Z) {
        Undo();
        return;
    }
    if (ctrl && key == Qt::Key_Space) {
        owner_.RestartWordTimer();
        return;
    }
    // Unlike Ctrl+Space, the period is still typed: it restarts the timer and goes on to the base
    // class.
    if (key == Qt::Key_Period) owner_.RestartWordTimer();
    if (!ctrl && (key == Qt::Key_Space || key == Qt::Key_ParenRight)) owner_.HideMemberList();
    QsciScintilla::keyPressEvent(event);
    AfterEdit();
}

void CodeEditor::keyReleaseEvent(QKeyEvent* event) {
    QsciScintilla::keyReleaseEvent(event);
}

void CodeEditor::mousePressEvent(QMouseEvent* event) {
    owner_.HideMemberList();
    QsciScintilla::mousePressEvent(event);
}

void CodeEditor::contextMenuEvent(QContextMenuEvent* event) {
    const QPoint at = event->globalPos();
    OpenContextMenu(at.x(), at.y() + 10);
}

// --- the catalogue and the menu ---

void CodeEditor::ReadCatalogue() {
    // Cleared first, so every early return below leaves the menu without groups rather than with
    // old ones.
    groups_.clear();
    const EditorHost* host = owner_.Host();
    if (host == nullptr || host->InstallFolder().isEmpty()) return;
    const QString path = host->InstallFolder() + QStringLiteral("_LibInfo.inf");
    if (!QFileInfo(path).isFile()) return;
    const std::optional<QString> text = tv::ReadTextFileUtf8(path);
    if (!text) return;
    std::vector<PresentNeighbour> present;
    // A neighbour without a dispatch object has no ProgID to look up and is left out here; the
    // menu still lists it, outside the groups.
    for (const ScriptObject& n : host->Neighbours())
        if (const tv::IDispatch* d = n.dispatch.Get()) present.push_back({n.lowered, d->ProgId()});
    for (Group& g : GroupNeighbours(ParseCatalogue(*text), present))
        groups_.push_back({g.name, g.members});
}

void CodeEditor::OpenContextMenu(int x, int y) {
    const EditorHost* host = owner_.Host();
    if (host == nullptr) return;
    std::vector<tv::MenuItem> channels;
    const QStringList names = host->ChannelNames();
    // Channel ids run from 1024 to 1223, so at most 200 names fit before the object ids begin;
    // further names are not shown.
    for (int i = 0; i < names.size() && i < kObjectFirst - kChannelFirst; ++i)
        channels.push_back({kChannelFirst + i, names[i]});
    std::vector<tv::MenuItem> objects;
    int next = kObjectFirst;
    auto own = [](const QString& n) { return n == QLatin1String("This") || n == QLatin1String("Unit"); };
    if (!host->Neighbours().empty()) {
        QStringList grouped;
        std::vector<tv::MenuItem> groupMenus;
        // Objects take ids from 1224 to 2223 in the order they are added, groups first. Names
        // placed in a group are collected in `grouped`, so that the flat list after the groups
        // does not repeat them. Groups that end up without entries get no submenu.
        for (const MenuGroup& g : groups_) {
            tv::MenuItem pop{0, g.name};
            for (const QString& m : g.members) {
                if (own(m) || next > kObjectLast) continue;
                pop.submenu.push_back({next++, m});
                grouped.append(m);
            }
            if (!pop.submenu.empty()) groupMenus.push_back(std::move(pop));
        }
        tv::MenuItem components{0, QStringLiteral("Компоненты")};
        components.submenu = std::move(groupMenus);
        if (!components.submenu.empty()) objects.push_back(std::move(components));
        for (const ScriptObject& n : host->Neighbours())
            if (!own(n.lowered) && !grouped.contains(n.lowered) && next <= kObjectLast)
                objects.push_back({next++, n.lowered});
    }
    tv::MenuItem ifs{0, QStringLiteral("If Statement")};
    ifs.submenu = {{kIfThen, QStringLiteral("If..Then Statement")},
                   {kIfElse, QStringLiteral("If..Then..Else..Statement")},
                   {kIfElseIf, QStringLiteral("If..Then..ElseIf..Else..Statement")}};
    tv::MenuItem dos{0, QStringLiteral("Do Statement")};
    dos.submenu = {{kDoWhile, QStringLiteral("Do..While..Loop")}, {kDoUntil, QStringLiteral("Do..Loop..Until")}};
    tv::MenuItem fors{0, QStringLiteral("For Statement")};
    fors.submenu = {{kForNext, QStringLiteral("For..To..Next")}, {kForFor, QStringLiteral("For..For..")}};
    tv::MenuItem constructs{0, QStringLiteral("Конструкции языка")};
    constructs.submenu = {ifs, dos, fors};
    tv::MenuItem procedures{0, QStringLiteral("Процедуры и функции")};
    procedures.submenu = {{kAddFunction, QStringLiteral("Добавить функцию")}};
    tv::MenuItem channelMenu{0, QStringLiteral("Каналы")};
    channelMenu.submenu = std::move(channels);
    tv::MenuItem objectMenu{0, QStringLiteral("Объекты")};
    objectMenu.submenu = std::move(objects);
    const std::vector<tv::MenuItem> menu = {channelMenu, objectMenu, constructs, procedures};
    const int id = tv::Questions::Current().PopupMenu(host->OwnerWindow(), menu, x, y);
    // The submenu headings carry id 0, so stopping here also means the search below can never
    // match a heading.
    if (id == 0) return;
    // The command's text, as the menu showed it.
    std::function<QString(const std::vector<tv::MenuItem>&)> find = [&](const std::vector<tv::MenuItem>& items) {
        for (const tv::MenuItem& item : items) {
            if (item.id == id) return item.text;
            if (QString t = find(item.submenu); !t.isEmpty()) return t;
        }
        return QString();
    };
    RunCommand(id, find(menu));
}

void CodeEditor::RunCommand(int id, const QString& text) {
    // Comes before any insertion, so that the snapshot holds the text without it.
    TakeUndoSnapshot();
    if (id >= kChannelFirst && id < kObjectFirst) {
        InsertAtCaret(u'\'' + text);
    } else if (id >= kObjectFirst && id <= kObjectLast) {
        InsertAtCaret(text);
    } else if (id >= kIfThen && id <= kForFor) {
        InsertAtCaret(Construct(id));
    } else if (id == kAddFunction) {
        const EditorHost* host = owner_.Host();
        const QString name = AskFunctionName(host != nullptr ? host->OwnerWindow() : 0);
        // The call goes in first, at the caret. Adding the function at the top first would move
        // the caret there, and the call would land in the wrong place.
        InsertAtCaret(kLf + kTab + QStringLiteral("res = ") + name + QStringLiteral("(\"Параметр\", ..)") + kLf + kTab);
        const int remembered = CaretPosition();
        ReplaceRange(0, 0,
                     kLf + QStringLiteral("Function ") + name + QStringLiteral("(param1, ..)") + kLf + kTab + kTab +
                         name + QStringLiteral("= param1 'Возвращаемое значение") + kLf +
                         QStringLiteral("End Function") + kLf);
        // The place does not count the text just put above it, as users of the command know it.
        SetCaretPosition(remembered);
    }
}

}  // namespace jov::scripts
