// The event log's store: a UTF-8 file of bounded size, one line a record (see log_record.h). The program's log
// control and the components write to it; readers list its records. Appends are safe from any thread; when a record
// would take the file over its bound, the oldest half of the file is dropped first, written aside and renamed.
#pragma once

#include "suite/log/log_record.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tv {

// Where a reader of a log stands: the byte at which the line of the last record it looked at begins, and that
// record's number. The default stands before the first record.
struct LogPosition {
    qint64 offset = -1;
    std::uint64_t number = 0;
};

class LogStore {
public:
    static constexpr qint64 kDefaultBound = qint64{2} * 1024 * 1024;
    static constexpr qint64 kSmallestBound = 256;

    // The store in `path`; the file and its folder are made with the first record. A bound below the smallest is
    // raised to it.
    explicit LogStore(QString path, qint64 bound = kDefaultBound);

    // The user's event log, in the user's data folder.
    static QString DefaultPath();
    // The store of a log by its name: "Application" is the user's event log, into which the log control and the
    // components write; any other log is a file of that name beside it. A name that could reach beyond the log
    // folder names no log.
    static std::optional<QString> PathOfLog(const QString& name);

    // Appends a record stamped with the clock's wall time. A text too long for half the bound is cut and ends in
    // "…". Answers the record's number, or nothing when the file could not be written.
    [[nodiscard]] std::optional<std::uint64_t> Append(std::int32_t type, std::uint32_t flags, const QString& source,
                                                      const QString& text);

    // Every record of the file, oldest first. Lines that are not records (a hand edit, a line cut off by a crash)
    // are passed over.
    std::vector<LogRecord> Records() const;

    // The records after the position, oldest first, read from the position on, and the position moved to the
    // newest record. A position that no longer finds its record there (the oldest half was dropped, the file was
    // begun again) costs one read of the whole file, and gives every record numbered above it. `newest` gets the
    // highest number the file holds, which is below the position's in a file begun again.
    std::vector<LogRecord> RecordsAfter(LogPosition& at, std::uint64_t* newest = nullptr) const;
    // The position of the newest record, found by reading back from the file's end; the default for an empty file.
    LogPosition End() const;

    const QString& Path() const { return path_; }
    qint64 Bound() const { return bound_; }

private:
    QString path_;
    qint64 bound_;
};

}  // namespace tv
