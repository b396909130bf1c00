// One record of the event log and its line in the log file: number, time, type, flag word, source and text, separated
// by tabs. Tabs, line breaks and backslashes inside the source and the text are escaped, so a record is always one
// line whatever its text holds.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace tv {

struct LogRecord {
    std::uint64_t number = 0;  // rises by one for every record of a file; never reused, also after trimming
    QDateTime time;            // UTC, to the millisecond
    std::int32_t type = 0;     // the writer's record type (1 failure, 2 warning, 4 progress note, ...)
    std::uint32_t flags = 0;   // the writer's flag word, kept as its 32 bits
    QString source;            // who wrote it
    QString text;

    bool operator==(const LogRecord&) const = default;
};

// The record's line in UTF-8, ending in LF.
QByteArray FormatLogLine(const LogRecord& record);

// Reads one line (with or without its LF); nothing when it is not a record line.
std::optional<LogRecord> ParseLogLine(QByteArrayView line);

// The escaping of the free-text fields, and its reverse.
QString EscapeLogField(QStringView text);
QString UnescapeLogField(QStringView field);

}  // namespace tv
