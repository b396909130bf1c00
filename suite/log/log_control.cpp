// The log control: the program writes its notices here (record type, flag word, text), and each becomes one record
// of the user's event log, under the source through which the suite's programs report.
#include "suite/log/log_store.h"

#include "platform/automation/library.h"

namespace {

class LogControl final : public tv::Control {
public:
    static void Describe(tv::Members<LogControl>& members) {
        members.Method(1, "Write", "Записать в журнал событий: тип записи, слово флагов, текст", &LogControl::Write);
    }

private:
    // The flag word comes as a signed 32-bit value (0xC0020008 arrives negative); the record keeps its bits.
    void Write(std::int32_t type, std::int32_t flags, const QString& text) {
        store_.Append(type, static_cast<std::uint32_t>(flags), QStringLiteral("JOV"), text);
    }

    tv::LogStore store_{tv::LogStore::DefaultPath()};
};

}  // namespace

TV_CONTROL_LIBRARY(LogControl, {.progId = "Suite.Log.1", .classId = "{D1394A2C-0FEB-46AC-8058-B7B2BCD1AC5E}"})
