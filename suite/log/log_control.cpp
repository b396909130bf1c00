// The log control: the program writes its notices here (record type, flag word, text), and each becomes one record
// of the user's event log, under the source through which the suite's programs report. Readers ask a log by its
// name for the records after a number.
#include "suite/log/log_store.h"

#include "platform/automation/library.h"

#include <QFileInfo>

#include <algorithm>

namespace {

class LogControl final : public tv::Control {
public:
    static void Describe(tv::Members<LogControl>& members) {
        members.Method(1, "Write", "Записать в журнал событий: тип записи, слово флагов, текст", &LogControl::Write);
        members.Method(2, "Read", "Записи журнала после номера: имя журнала, номер, строки записей, последний номер",
                       &LogControl::Read);
        members.Method(3, "ReadFrom",
                       "Записи журнала после номера с места в файле: имя журнала, номер, место, строки записей, "
                       "последний номер",
                       &LogControl::ReadFrom);
    }

private:
    // The flag word comes as a signed 32-bit value (0xC0020008 arrives negative); the record keeps its bits.
    void Write(std::int32_t type, std::int32_t flags, const QString& text) {
        // The event log is where failures are told, so its own failure has nowhere to go: the record is lost.
        (void)store_.Append(type, static_cast<std::uint32_t>(flags), QStringLiteral("JOV"), text);
    }

    // The records numbered above `after`, as lines of the log file, and the newest number the log holds: 0, or -1
    // when there is no such log. Record numbers stay far below 2^53, so a double carries them.
    std::int32_t Read(const QString& log, double after, QString& lines, double& newest) {
        const std::optional<QString> path = tv::LogStore::PathOfLog(log);
        if (!path || !QFileInfo::exists(*path)) return kNoSuchLog;
        QByteArray bytes;
        std::uint64_t last = 0;
        for (const tv::LogRecord& record : tv::LogStore(*path).Records()) {
            last = std::max(last, record.number);
            if (static_cast<double>(record.number) > after) bytes += tv::FormatLogLine(record);
        }
        lines = QString::fromUtf8(bytes);
        newest = static_cast<double>(last);
        return 0;
    }

    // Read goes through the whole log; ReadFrom goes on from where the line of record `after` begins (`offset`, as
    // the last call left it) and moves `offset` to the newest record's line. An offset of -1 asks only for the newest
    // record's number and place, read back from the log's end, so that a reader starting to watch a long log does
    // not parse it all.
    std::int32_t ReadFrom(const QString& log, double after, double& offset, QString& lines, double& newest) {
        const std::optional<QString> path = tv::LogStore::PathOfLog(log);
        if (!path || !QFileInfo::exists(*path)) return kNoSuchLog;
        const tv::LogStore store(*path);
        if (offset < 0) {
            const tv::LogPosition end = store.End();
            offset = static_cast<double>(end.offset);
            newest = static_cast<double>(end.number);
            lines.clear();
            return 0;
        }
        tv::LogPosition at{static_cast<qint64>(offset), static_cast<std::uint64_t>(std::max(after, 0.0))};
        std::uint64_t last = 0;
        QByteArray bytes;
        for (const tv::LogRecord& record : store.RecordsAfter(at, &last))
            bytes += tv::FormatLogLine(record);
        lines = QString::fromUtf8(bytes);
        offset = static_cast<double>(at.offset);
        newest = static_cast<double>(last);
        return 0;
    }

    static constexpr std::int32_t kNoSuchLog = -1;
    tv::LogStore store_{tv::LogStore::DefaultPath()};
};

}  // namespace

TV_CONTROL_LIBRARY(LogControl, {.progId = "Suite.Log.1", .classId = "{D1394A2C-0FEB-46AC-8058-B7B2BCD1AC5E}"})
