// Runs one function of a VBScript text with one text argument and answers its result. The main frame owns one, whose
// default text asks the user for a comment; errors are shown to the user and answer an empty text.
#pragma once

#include "platform/script/value.h"
#include "platform/window/window.h"

#include <QString>

#include <cstdint>
#include <memory>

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
    bool Busy() const;

    // Drops everything a run left and sets the language again; a failure is thrown as the engine's error.
    void ResetScript();
    // Runs the function with the argument as text. A run already in progress (a script's input box runs a modal
    // loop) answers an empty text at once, and so does any error, after the box that tells it. While the script
    // runs, the program goes on handling its events, so that a Stop can reach it.
    script::Value RunFunction(const QString& function, const QString& argument);
    // Stop: ends the run under way at its next step, which then fails as interrupted. Safe from any thread; made
    // while nothing runs, it ends the next run as that starts.
    void Interrupt();
    // A run that takes longer than this on the clock is interrupted; 0, the default, lets a run take its time.
    void SetTimeout(std::int32_t ms) { timeoutMs_ = ms; }

    static QString DefaultCode();

private:
    struct State;

    WindowHandle Owner() const;

    const Window* owner_;
    QString code_;
    QString language_ = QStringLiteral("VBScript");
    std::int32_t timeoutMs_ = 0;
    // What a run needs beyond the runner's own life: its events may close the frame and destroy the runner while
    // the script still runs; the run then unwinds into this state alone.
    std::shared_ptr<State> state_;
};

}  // namespace tv::shell
