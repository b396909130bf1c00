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
    bool Run(const QString& code, const QString& function, std::vector<tv::script::Value> args);

    tv::WindowHandle owner_;
    std::unique_ptr<tv::script::Engine> engine_;
    bool busy_ = false;
};

}  // namespace jov::report
