// The scripts that paste the clipboard into Word and Excel reports, run in the report's own script engine: every
// path and placeholder reaches them as an argument, never as text of their source.
#pragma once

#include "platform/script/value.h"
#include "platform/window/handle.h"

#include <QString>

#include <memory>
#include <vector>

namespace tv::script {
class Engine;
}

namespace jov::report {

class ReportScripts {
public:
    explicit ReportScripts(tv::WindowHandle owner);
    ~ReportScripts();
    ReportScripts(const ReportScripts&) = delete;
    ReportScripts& operator=(const ReportScripts&) = delete;

    // Pastes the clipboard at the placeholder of the report file; with `show` the application stays open and
    // visible. A failure is told in a message box, as the program's script runner tells it; false then.
    bool PasteIntoWord(const QString& path, const QString& placeholder, bool show);
    bool PasteIntoExcel(const QString& path, const QString& placeholder, bool show);

private:
    struct State;

    bool Run(const QString& code, const QString& function, std::vector<tv::script::Value> args);

    tv::WindowHandle owner_;
    // What a run needs beyond the scripts' own life: a script's question runs a modal loop in which the project may
    // close and destroy the report; the run then unwinds into this state alone and tells nobody.
    std::shared_ptr<State> state_;
};

}  // namespace jov::report
