// The program editor: the modal window in which the user edits the programmable component's program, one procedure
// at a time or whole, and sees the last error with the caret on its line. Widgets stay behind this door.
#pragma once

#include "components/scripts/JovScript/editor_host.h"

#include <QString>

#include <memory>

namespace jov::scripts {

class ProgramDialog {
public:
    explicit ProgramDialog(EditorHost& host);
    ~ProgramDialog();
    ProgramDialog(const ProgramDialog&) = delete;
    ProgramDialog& operator=(const ProgramDialog&) = delete;

    // Set by the opener before Run.
    void SetText(const QString& text) { text_ = text; }
    void SetTitle(const QString& title) { title_ = title; }
    // A failed run: the error's line and text ("\tError (...)\t...\t Строка n"); the next showing shows it.
    void SetError(int line, const QString& text);
    void ClearErrorFlag() { errorFlag_ = false; }
    bool ErrorFlag() const { return errorFlag_; }

    // Runs the dialog modally; answers whether it ended with Apply. When the dialog is destroyed while it runs (its
    // component closed meanwhile), the window closes, answers false and touches neither of them.
    bool Run();
    bool IsOpen() const;
    // Shows the error that was set while the dialog is open.
    void ShowError();

    class Window;

private:
    EditorHost& host_;
    QString text_;
    QString title_;
    QString errorText_;
    int errorLine_ = 0;
    bool errorFlag_ = false;
    bool applied_ = false;
    Window* window_ = nullptr;  // while it runs
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace jov::scripts
