// The structure log over SQLite, shared between writers through write-ahead logging and a busy wait on the log's own
// thread.
#include "components/detectors/common/seismo/structure_log.h"

#include "components/structures/common/frame.h"
#include "components/structures/common/structure_tools.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <sqlite3.h>

#include <memory>

namespace jov::logging {

namespace {

// How long a writer waits for another to finish its transaction, in milliseconds. Components write from their
// log's queue, so the wait holds up no GUI thread.
constexpr int kBusyWait = 2000;

// Finalizes a statement on every way out, including the throws of Fail. A statement left open
// would make sqlite3_close refuse to close the connection.
struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

}  // namespace

// The second parameter is ignored, and limit is the page cache size in bytes. The connection is
// opened in SQLite's serialized mode.
Logger::Logger(std::string name, std::string, unsigned limit) {
    if (sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. It carries the message and
        // must still be closed; it is null only when there was no memory for it. The text is
        // copied first because closing frees it.
        const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw jov::Exception("Logger: cannot open " + name + ": " + message, -1);
    }
    // A constructor that throws gets no destructor call, so the connection has to be closed here.
    try {
        // Set before the first statement, so that the setup below also waits for another writer.
        sqlite3_busy_timeout(db_, kBusyWait);
        Execute("PRAGMA journal_mode=WAL");
        // A negative cache_size counts KiB instead of pages: the 0xA00000 bytes passed by
        // QueuedLog become -10240, which is 10 MiB.
        const std::string cache = "PRAGMA cache_size=" + std::to_string(-static_cast<long long>(limit / 1024));
        Execute(cache.c_str());
        Execute("CREATE TABLE IF NOT EXISTS schemas (type INTEGER PRIMARY KEY, bytes BLOB NOT NULL)");
        // SQLite assigns the id on insertion, and ReadAll sorts by it to return structures in the
        // order they were written, whatever their time stamps say.
        Execute(
            "CREATE TABLE IF NOT EXISTS structures (id INTEGER PRIMARY KEY, type INTEGER NOT NULL, "
            "producer BLOB NOT NULL, seconds INTEGER NOT NULL, nanoseconds INTEGER NOT NULL, bytes BLOB NOT NULL)");
        Execute("CREATE INDEX IF NOT EXISTS structures_time ON structures (seconds, nanoseconds)");
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

Logger::~Logger() {
    // The kept statement goes first, since a connection with open statements does not close.
    // Finalizing null does nothing, so a log that was never written to needs no check.
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
}

void Logger::Execute(const char* sql) const {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The text is allocated by SQLite, so it is copied and then released with sqlite3_free
        // before the throw.
        const std::string message = error != nullptr ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw jov::Exception("Logger: " + message, -2);
    }
}

// Always throws, and callers rely on it not returning. The message belongs to the connection's
// latest failed call, so this must run before other work on db_ replaces it.
void Logger::Fail(const std::string& what) const {
    throw jov::Exception("Logger: " + what + ": " + sqlite3_errmsg(db_), -3);
}

void Logger::Register(const std::vector<std::span<const std::uint8_t>>& schemas) {
    for (const auto& schema : schemas) {
        // The check runs inside the loop and each insert commits by itself, so an invalid schema
        // stops the registration but leaves the earlier ones stored.
        if (!configuration::schema::IsStructureValid(schema)) throw jov::Exception("Logger: invalid schema", -4);
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO schemas (type, bytes) VALUES (?, ?)", -1, &raw, nullptr) !=
            SQLITE_OK)
            Fail("register");
        const Statement statement(raw);
        const std::uint32_t size = ReadU32(schema, kSizeOffset);
        // The schema flag is cleared so that a schema is filed under the type of its structures;
        // Schema clears it too, so either form finds the row. Registering a type again replaces
        // its bytes.
        sqlite3_bind_int64(raw, 1, ReadU32(schema, kTypeOffset) & ~kSchemaFlag);
        sqlite3_bind_blob(raw, 2, schema.data(), static_cast<int>(size), SQLITE_TRANSIENT);
        if (sqlite3_step(raw) != SQLITE_DONE) Fail("register");
    }
}

void Logger::Write(std::span<const std::uint8_t> structure, bool) {
    if (!configuration::schema::IsStructureValid(structure)) throw jov::Exception("Logger: invalid structure", -4);
    const TimeStamp stamp = TimeStamp::Read(structure.subspan(kTimeStampOffset, kTimeStampSize));
    // Prepared on the first write and then kept for the life of the logger, so later writes only
    // bind new values.
    if (insert_ == nullptr &&
        sqlite3_prepare_v2(
            db_, "INSERT INTO structures (type, producer, seconds, nanoseconds, bytes) VALUES (?, ?, ?, ?, ?)", -1,
            &insert_, nullptr) != SQLITE_OK)
        Fail("write");
    sqlite3_stmt* raw = insert_;
    sqlite3_reset(raw);
    sqlite3_clear_bindings(raw);
    // The length comes from the structure's own header, so spare bytes at the end of a larger
    // buffer are not stored.
    const std::uint32_t size = ReadU32(structure, kSizeOffset);
    sqlite3_bind_int64(raw, 1, ReadU32(structure, kTypeOffset));
    sqlite3_bind_blob(raw, 2, structure.data() + kSourceOffset, static_cast<int>(kSourceSize), SQLITE_TRANSIENT);
    sqlite3_bind_int64(raw, 3, stamp.Seconds());
    sqlite3_bind_int64(raw, 4, stamp.Nanoseconds());
    sqlite3_bind_blob(raw, 5, structure.data(), static_cast<int>(size), SQLITE_TRANSIENT);
    const int step = sqlite3_step(raw);
    // Resetting right after the step leaves the statement idle even when the step failed. The
    // reset reports the failed step's error again, so Fail still finds its message.
    sqlite3_reset(raw);
    if (step != SQLITE_DONE) Fail("write");
}

std::vector<LoggedStructure> Logger::ReadAll(std::uint32_t type) const {
    sqlite3_stmt* raw = nullptr;
    // Type 0 stands for all types and has its own query without a parameter, which is why the
    // binding below is conditional.
    const char* sql = type == 0 ? "SELECT type, seconds, nanoseconds, producer, bytes FROM structures ORDER BY id"
                                : "SELECT type, seconds, nanoseconds, producer, bytes FROM structures WHERE type = ? "
                                  "ORDER BY id";
    if (sqlite3_prepare_v2(db_, sql, -1, &raw, nullptr) != SQLITE_OK) Fail("read");
    const Statement statement(raw);
    if (type != 0) sqlite3_bind_int64(raw, 1, type);
    std::vector<LoggedStructure> found;
    // SQLite's blob pointer is valid only until the next step, so the bytes are copied at once. An
    // empty blob gives an empty vector.
    const auto blob = [raw](int column) {
        const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(raw, column));
        return std::vector<std::uint8_t>(p, p + sqlite3_column_bytes(raw, column));
    };
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW)
        found.push_back({static_cast<std::uint32_t>(sqlite3_column_int64(raw, 0)), sqlite3_column_int64(raw, 1),
                         static_cast<std::uint32_t>(sqlite3_column_int64(raw, 2)), blob(3), blob(4)});
    // The loop also ends on an error, and this turns a read that broke off into an exception
    // instead of a shortened list.
    if (step != SQLITE_DONE) Fail("read");
    return found;
}

std::vector<std::uint8_t> Logger::Schema(std::uint32_t type) const {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT bytes FROM schemas WHERE type = ?", -1, &raw, nullptr) != SQLITE_OK)
        Fail("read");
    const Statement statement(raw);
    sqlite3_bind_int64(raw, 1, type & ~kSchemaFlag);
    // A type that was never registered gives an empty vector, not an exception.
    if (sqlite3_step(raw) != SQLITE_ROW) return {};
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(raw, 0));
    return std::vector<std::uint8_t>(p, p + sqlite3_column_bytes(raw, 0));
}

QueuedLog::QueuedLog(std::string name, std::vector<std::span<const std::uint8_t>> schemas,
                     std::function<void(const QString&)> failed)
    : name_(QString::fromLocal8Bit(name)), failed_(std::move(failed)) {
    // The database is opened in a job, so the constructor returns before it is known whether that
    // worked. Only the spans move into the job, not the schema bytes, which must therefore stay
    // alive until it has run.
    queue_.Post([this, name = std::move(name), schemas = std::move(schemas)](std::stop_token) {
        try {
            logger_ = std::make_unique<Logger>(name, std::string(), 0xA00000);
        } catch (const std::exception& error) {
            // logger_ stays null after this, and later writes are dropped without further reports.
            // A failed registration below is milder: the logger remains and structures are still
            // written.
            Failed(QStringLiteral("журнал структур не открыт"), error);
            return;
        }
        if (schemas.empty()) return;
        try {
            logger_->Register(schemas);
        } catch (const std::exception& error) {
            Failed(QStringLiteral("схемы журнала структур не записаны"), error);
        }
    });
}

QueuedLog::~QueuedLog() {
    // The logger is closed by a job behind the writes already queued. The jobs use this object, so
    // the queue is drained before its members go.
    queue_.Post([this](std::stop_token) { logger_.reset(); });
    queue_.Drain();
}

void QueuedLog::Write(std::span<const std::uint8_t> structure) {
    // The bytes are copied because the caller's buffer may be reused before the job runs.
    queue_.Post([this, bytes = std::vector<std::uint8_t>(structure.begin(), structure.end())](std::stop_token) {
        if (logger_ == nullptr) return;
        try {
            logger_->Write(bytes, false);
        } catch (const std::exception& error) {
            Failed(QStringLiteral("структура не записана в журнал структур"), error);
        }
    });
}

void QueuedLog::Failed(const QString& what, const std::exception& error) {
    // Only the first failure is reported, so a full disk does not bring one message per structure.
    // The callback runs inside a queue job, not on the thread that called Write.
    if (told_ || !failed_) return;
    told_ = true;
    failed_(QStringLiteral("%1: %2 (%3)").arg(what, name_, QString::fromLocal8Bit(error.what())));
}

QString LogDatabaseName(const QString& signalFolder, const QString& programName) {
    // Only the signal folder's own name is looked at: an underscore higher up (a user's or a data folder's name)
    // keeps the folder whole.
    const auto separator = [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); };
    // Trailing separators are skipped to find the folder's own name. With the program name
    // "detector", "D:/data/st_1/" gives "D:/data/detector", while "D:/my_data/st1/" gives
    // "D:/my_data/st1/detector". No separator is added, so the folder has to end in one.
    qsizetype end = signalFolder.size();
    while (end > 0 && separator(signalFolder[end - 1]))
        --end;
    qsizetype begin = end;
    while (begin > 0 && !separator(signalFolder[begin - 1]))
        --begin;
    if (signalFolder.mid(begin, end - begin).contains(QLatin1Char('_'))) return signalFolder.left(begin) + programName;
    return signalFolder + programName;
}

std::unique_ptr<QueuedLog> OpenProgramLog(const QString& signalFolder,
                                          const std::vector<std::vector<std::uint8_t>>& compiled,
                                          std::function<void(const QString&)> failed) {
    // These spans point into compiled, so the caller has to keep it until the log's first job has
    // registered them.
    std::vector<std::span<const std::uint8_t>> schemas;
    for (const auto& schema : compiled)
        if (!schema.empty()) schemas.emplace_back(schema);
    // Without a single schema no log is opened, and callers must be ready for null.
    if (schemas.empty()) return nullptr;
    // Only the last suffix is dropped, so a program file "station.v2.exe" logs to "station.v2".
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return std::make_unique<QueuedLog>(LogDatabaseName(signalFolder, program).toLocal8Bit().toStdString(),
                                       std::move(schemas), std::move(failed));
}

}  // namespace jov::logging
