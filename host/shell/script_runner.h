// Runs one function of a VBScript text with one text argument and answers its result. The main frame owns one, whose
// default text asks the user for a comment; errors are shown to the user and answer an empty text.
#pragma once

#include "platform/script/value.h"
#include "platform/window/window.h"

#include <QString>

#include <memory>

namespace tv::script {
class Engine;
}

namespace tv::shell {

class CScriptRunner {
public:
    // `owner` (may be null) is the window that the error boxes and the script's own questions belong to.
    explicit CScriptRunner(const Window* owner);
    ~CScriptRunner();
    CScriptRunner(const CScriptRunner&) = delete;
    CScriptRunner& operator=(const CScriptRunner&) = delete;

    // The text added before every run.
    void SetCode(QString code) { code_ = std::move(code); }
    const QString& Code() const { return code_; }
    bool Busy() const { return busy_; }

    // Drops everything a run left and sets the language again; a failure is thrown as the engine's error.
    void ResetScript();
    // Runs the function with the argument as text. A run already in progress (a script's input box runs a modal
    // loop) answers an empty text at once, and so does any error, after the box that tells it.
    script::Value RunFunction(const QString& function, const QString& argument);

    static QString DefaultCode();

private:
    WindowHandle Owner() const;

    const Window* owner_;
    QString code_;
    QString language_ = QStringLiteral("VBScript");
    std::unique_ptr<script::Engine> engine_;
    bool busy_ = false;
};

}  // namespace tv::shell
