// The structure log of the seismic components: every structure they send, kept in one SQLite database that several
// components and programs may write at once. Each record holds the structure's type word, its producer (the 16
// identity bytes), its time stamp and its bytes; registered schemas are kept once per type.
#pragma once

#include "components/structures/common/time_stamp.h"
#include "platform/window/work_queue.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace jov::logging {

// One logged structure as a reader finds it.
struct LoggedStructure {
    std::uint32_t type = 0;
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
    std::vector<std::uint8_t> producer;
    std::vector<std::uint8_t> bytes;
};

class Logger {
public:
    // Opens or creates the database `name` (a path; the folder must exist). `second` is kept for callers that pass
    // it and means nothing here; `limit` bounds the page cache in bytes. Throws jov::Exception when the file cannot
    // be opened or is not a database.
    Logger(std::string name, std::string second, unsigned limit);
    virtual ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // Keeps the compiled schemas, one per type word (a later one replaces an earlier). Throws jov::Exception for a
    // structure that is not valid or a write that fails.
    void Register(const std::vector<std::span<const std::uint8_t>>& schemas);
    // Appends one complete structure. Throws jov::Exception for an invalid structure or a failed write.
    void Write(std::span<const std::uint8_t> structure, bool flag = false);

    // Every logged structure in the order written; with a type word, only those.
    std::vector<LoggedStructure> ReadAll(std::uint32_t type = 0) const;
    // The registered schema of a type word (without its schema flag), empty when none.
    std::vector<std::uint8_t> Schema(std::uint32_t type) const;

private:
    void Execute(const char* sql) const;
    [[noreturn]] void Fail(const std::string& what) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;  // prepared at the first write
};

// A component's log, written off its GUI thread: opening the database, registering the schemas and appending each
// structure are jobs of one work queue, run in the order they were given, so that a writer that waits for another
// one's transaction never holds up the caller. A log that cannot be opened keeps nothing; a failed write is dropped,
// as a failing log must stop nothing, and only the first failure is told, since one usually repeats at every write.
// Closing writes what is still queued.
class QueuedLog {
public:
    // `schemas` must outlive the log (they are the library's compiled schemas). `failed`, when given, gets the text of
    // the log's first failure, once, on the log's own thread.
    QueuedLog(std::string name, std::vector<std::span<const std::uint8_t>> schemas,
              std::function<void(const QString&)> failed = {});
    ~QueuedLog();
    QueuedLog(const QueuedLog&) = delete;
    QueuedLog& operator=(const QueuedLog&) = delete;

    // Queues a copy of a complete structure.
    void Write(std::span<const std::uint8_t> structure);
    // Waits until everything queued so far has been written (or dropped).
    void Drain() { queue_.Drain(); }

private:
    void Failed(const QString& what, const std::exception& error);

    const QString name_;
    const std::function<void(const QString&)> failed_;
    bool told_ = false;               // the first failure was told; only the queue's jobs touch it
    std::unique_ptr<Logger> logger_;  // only the queue's jobs touch it
    tv::WorkQueue queue_;             // last: joined before the logger goes
};

// The database name of a program's log: the suite's signal folder, or the folder that holds it when the signal
// folder's own name has an underscore (a folder per year, "Signals_2015", shares its parent's log), followed by the
// program's base name.
QString LogDatabaseName(const QString& signalFolder, const QString& programName);

// The log of the running program in the suite's signal folder, with the compiled schemas that are not empty
// registered; null when none are. `compiled` must outlive the log; `failed` is the log's (see QueuedLog).
std::unique_ptr<QueuedLog> OpenProgramLog(const QString& signalFolder,
                                          const std::vector<std::vector<std::uint8_t>>& compiled,
                                          std::function<void(const QString&)> failed = {});

}  // namespace jov::logging
