// The connection over unixODBC's wide calls: every text travels as UTF-16, every value as a bound parameter.
#include "components/database/common/odbc_connection.h"

#include "platform/files/numbers.h"
#include "platform/files/paths.h"

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <QDateTime>

#include <cstring>
#include <mutex>

// Opens one ODBC connection from a component's settings and runs statements over it. ConnectOdbc
// enters the data source, connects and settles dialect_ and wide_, which later calls use to write
// names and to choose between UTF-16 and UTF-8. Writes go through ExecuteStatement, which keeps
// its last prepared statement, or through ExecuteMany for a batch; reads go through OpenQuery,
// which holds a single cursor in query_, then FetchAll and CloseQuery. A failing statement leaves
// its state and message through Failed, and ConnectionLost judges from that state whether the link
// is gone.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t));
// FetchAll hands its vector of SQLULEN to FetchBlocks, whose parameter is a vector of unsigned
// long; this stops a build where the driver manager's lengths have another width.
static_assert(sizeof(SQLLEN) == sizeof(long));

namespace jov::database {

namespace {

// A local static is constructed once, at the first call, even when two threads make that call
// together, so all connection objects share the same mutex.
std::mutex& DataSourceLock() {
    static std::mutex lock;
    return lock;
}

// Both limits are in seconds. A statement that runs out of time with state HYT00 counts as a lost
// link in ConnectionLost, so kQuerySeconds also decides how slow a statement may be before the
// connection is closed.
constexpr SQLULEN kLoginSeconds = 2;
constexpr SQLULEN kQuerySeconds = 5;

// The pointer goes into the string's own buffer, NUL-terminated as SQL_NTS expects, and is good
// only while that string lives unchanged.
const SQLWCHAR* Wide(const QString& text) {
    return reinterpret_cast<const SQLWCHAR*>(text.utf16());
}

// The length counts UTF-16 units, not bytes; a caller that gets a byte count from ODBC halves it
// first.
QString FromWide(const SQLWCHAR* text, qsizetype length) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

// SQL_SUCCESS_WITH_INFO also covers a value cut to its buffer, which the reading loops rely on.
// SQL_NO_DATA counts as no success: that ends the fetch loops, while the executing methods test
// for it separately.
bool Succeeded(SQLRETURN result) {
    return result == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO;
}

// ODBC passes an integer attribute in the place of its pointer argument.
SQLPOINTER AsAttribute(SQLULEN value) {
    return reinterpret_cast<SQLPOINTER>(value);  // NOLINT(performance-no-int-to-ptr)
}

// The names that odbcinst.ini gives the drivers of each kind, the first installed one serving.
QStringList DriverCandidates(ServerKind kind) {
    switch (kind) {
        case ServerKind::MySql:
            return {QStringLiteral("MariaDB Unicode"), QStringLiteral("MariaDB"),
                    QStringLiteral("MySQL ODBC 5.1 Driver"), QStringLiteral("MySQL")};
        case ServerKind::Firebird:
            return {QStringLiteral("Firebird/InterBase(r) driver"), QStringLiteral("Firebird")};
        case ServerKind::Sqlite:
            return {QStringLiteral("SQLite3")};
    }
    // An empty list makes DriverName return an empty name, which AddSystemDsn refuses.
    return {};
}

// ODBC gives the fraction in billionths of a second; dividing by 1000000 leaves milliseconds, so
// 123456789 is written as .123, cut and not rounded.
QString Timestamp(const SQL_TIMESTAMP_STRUCT& t) {
    return QString::asprintf("%04i-%02i-%02i %02i:%02i:%02i.%03u", int(t.year), int(t.month), int(t.day), int(t.hour),
                             int(t.minute), int(t.second), unsigned(t.fraction / 1000000));
}

// One value of the current row as text, by its column's type; NULL, bits and bytes give an empty text. Texts come
// as UTF-16 from a driver of wide calls and as UTF-8 from one of narrow calls.
QString ReadValue(SQLHSTMT query, SQLUSMALLINT column, SQLSMALLINT type, bool wide) {
    // Receives the length of the value in bytes, or one of the markers SQL_NULL_DATA and
    // SQL_NO_TOTAL.
    SQLLEN indicator = 0;
    switch (type) {
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER: {
            SQLINTEGER value = 0;
            // Reading a NULL succeeds and leaves the value untouched, so without the test of the
            // indicator a NULL would show as 0.
            if (!Succeeded(SQLGetData(query, column, SQL_C_SLONG, &value, 0, &indicator)) || indicator == SQL_NULL_DATA)
                return {};
            return QString::asprintf("%i", int(value));
        }
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE: {
            double value = 0;
            if (!Succeeded(SQLGetData(query, column, SQL_C_DOUBLE, &value, 0, &indicator)) ||
                indicator == SQL_NULL_DATA)
                return {};
            return tv::FormatFixed(value);
        }
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP:
        case SQL_TYPE_DATE:
        case SQL_DATE: {
            // A plain date is read through the same structure; the conversion sets its time to
            // zero, so it is written with 00:00:00.000.
            SQL_TIMESTAMP_STRUCT value{};
            if (!Succeeded(SQLGetData(query, column, SQL_C_TYPE_TIMESTAMP, &value, 0, &indicator)) ||
                indicator == SQL_NULL_DATA)
                return {};
            return Timestamp(value);
        }
        case SQL_BIT:
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return {};
        default:
            break;
    }
    // Everything else (texts, decimals, big integers, times) as the driver writes it, read in pieces.
    if (!wide) {
        // The pieces are gathered as bytes and decoded once at the end, because a UTF-8 character
        // may be split between two pieces.
        QByteArray bytes;
        char buffer[4096];
        for (;;) {
            const SQLRETURN result = SQLGetData(query, column, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
            if (!Succeeded(result) || indicator == SQL_NULL_DATA) break;
            // One byte of the buffer goes to the terminating NUL. For a text of 5000 bytes the
            // first call reports 5000 and yields 4095; the second reports the remaining 905 and
            // returns SQL_SUCCESS, which ends the loop.
            const SQLLEN capacity = SQLLEN(sizeof buffer) - 1;
            bytes.append(buffer, indicator == SQL_NO_TOTAL || indicator > capacity ? capacity : indicator);
            if (result == SQL_SUCCESS) break;
        }
        return QString::fromUtf8(bytes);
    }
    QString text;
    SQLWCHAR buffer[1024];
    for (;;) {
        const SQLRETURN result = SQLGetData(query, column, SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
        if (!Succeeded(result) || indicator == SQL_NULL_DATA) break;
        // Here the capacity is 1023 units, while the indicator counts bytes. A text of 1500 units
        // reports 3000 bytes, so 1023 units are taken first; the next call reports 954 bytes, the
        // last 477 units. SQL_NO_TOTAL means that the driver does not know the rest's length, and
        // the buffer is then taken as full.
        const qsizetype capacity = qsizetype(sizeof buffer / sizeof buffer[0]) - 1;
        const qsizetype got = indicator == SQL_NO_TOTAL || indicator / qsizetype(sizeof(SQLWCHAR)) > capacity
                                  ? capacity
                                  : qsizetype(indicator / qsizetype(sizeof(SQLWCHAR)));
        text += FromWide(buffer, got);
        if (result == SQL_SUCCESS) break;
    }
    return text;
}

}  // namespace

// dialect_ is never null: it starts as MySQL's and is replaced only by another dialect, so names
// can be quoted before a first connection.
COdbcConnection::COdbcConnection() : dialect_(&Dialect::For(ServerKind::MySql)) {}

COdbcConnection::~COdbcConnection() {
    // The environment goes last, since ODBC does not free one that still has a connection
    // allocated.
    CloseConnection();
    if (environment_) SQLFreeHandle(SQL_HANDLE_ENV, environment_);
}

// The order of the candidates decides, not the order of installation: with both "MySQL" and
// "MariaDB" installed, "MariaDB" is returned. When none is found or the list cannot be read, the
// first candidate is returned all the same.
QString COdbcConnection::DriverName(ServerKind kind) {
    const QStringList candidates = DriverCandidates(kind);
    std::vector<char> names(16384);
    WORD used = 0;
    if (SQLGetInstalledDrivers(names.data(), WORD(names.size()), &used)) {
        QStringList installed;
        // The names lie one after another, each ended by a NUL, with an empty name after the last;
        // strlen + 1 steps to the next one.
        for (const char* name = names.data(); *name && name < names.data() + used; name += strlen(name) + 1)
            installed << QString::fromUtf8(name);
        for (const QString& candidate : candidates)
            if (installed.contains(candidate, Qt::CaseInsensitive)) return candidate;
    }
    return candidates.value(0);
}

// The first attribute must be the DSN pair, as DataSourceAttributes puts it: its value names the
// section, and the loop writes the entries from index 1 on. True means that one of the two modes
// took the whole entry.
bool COdbcConnection::AddSystemDsn(const QString& driver, const std::vector<Attribute>& attributes) {
    if (driver.isEmpty() || attributes.empty()) return false;
    const QByteArray dsn = attributes.front().second.toUtf8();
    const QByteArray driverName = driver.toUtf8();
    // The entry is written by the driver manager itself, since not every driver has a setup library; a user entry
    // where the system's may not be written.
    for (UWORD mode : {UWORD(ODBC_SYSTEM_DSN), UWORD(ODBC_USER_DSN)}) {
        SQLSetConfigMode(mode);
        bool written = SQLWriteDSNToIni(dsn.constData(), driverName.constData());
        for (std::size_t i = 1; written && i < attributes.size(); ++i)
            written = SQLWritePrivateProfileString(dsn.constData(), attributes[i].first.toUtf8().constData(),
                                                   attributes[i].second.toUtf8().constData(), "odbc.ini");
        // The mode holds for the whole process, so it is put back after each attempt, failed or
        // not; otherwise later lookups would see just the system's or just the user's data
        // sources.
        SQLSetConfigMode(ODBC_BOTH_DSN);
        if (written) return true;
    }
    return false;
}

bool COdbcConnection::ConnectOdbc(const QString& server, const QString& dataSource, const QString& database,
                                  const QString& user, const QString& password, int32_t kind) {
    // A number outside the enum, such as 7, becomes kind -1. Such a kind speaks MySQL's dialect,
    // needs a user name and gets no data source entry, nor the OPTION keyword in its connection
    // string.
    ConnectionSettings settings{server, dataSource, database, user, password, ServerKind::MySql};
    if (kind == int32_t(ServerKind::Firebird) || kind == int32_t(ServerKind::Sqlite))
        settings.kind = static_cast<ServerKind>(kind);
    else if (kind != int32_t(ServerKind::MySql))
        settings.kind = static_cast<ServerKind>(-1);
    return ConnectOdbc(settings);
}

bool COdbcConnection::ConnectOdbc(const ConnectionSettings& given) {
    // A file database's bare name is the file beside the open project, as every file name of a project is.
    ConnectionSettings settings = given;
    if (settings.kind == ServerKind::Sqlite && !settings.database.isEmpty())
        settings.database = tv::MakeFullPath(settings.database);
    // The former connection is closed before the settings are checked, so a refused attempt leaves
    // this object disconnected and not still tied to the old server.
    CloseConnection();
    lastError_.clear();
    // A missing setting returns false with lastError_ empty, unlike a setting that cannot be
    // carried, which gets a message. The file database alone may go without a user.
    if (settings.dataSource.isEmpty() || settings.database.isEmpty()) return false;
    if (settings.user.isEmpty() && settings.kind != ServerKind::Sqlite) return false;
    // Provisional: the dialect of the configured kind stands until the server has told its own
    // name below.
    dialect_ = &Dialect::For(settings.kind);
    const auto attributes = DataSourceAttributes(settings);
    const auto text = ConnectionString(settings);
    if (!attributes || !text) {
        lastError_ = QStringLiteral("a setting holds a character or a length that a data source cannot carry");
        return false;
    }
    // A kind without a driver registers nothing; the connection then opens only over an existing data source.
    const bool known = settings.kind == ServerKind::MySql || settings.kind == ServerKind::Firebird ||
                       settings.kind == ServerKind::Sqlite;
    // The driver manager keeps its configuration mode for the whole process and rewrites the data source file in
    // place, while a connection reads it: entering a data source and connecting through it are one step for the
    // process, so that two threads connecting at once (two components, a component and a tool) never read a half
    // written entry.
    std::unique_lock registry(DataSourceLock());
    // The result is not looked at: if the entry cannot be written, the connection may still open
    // over one that exists under that name.
    if (known) AddSystemDsn(DriverName(settings.kind), *attributes);

    // The environment is allocated once and kept over reconnections; the destructor frees it. Its
    // ODBC version has to be set before a connection handle can be allocated from it.
    if (!environment_) {
        if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment_))) {
            environment_ = nullptr;
            return false;
        }
        SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION, AsAttribute(SQL_OV_ODBC3), 0);
    }
    SQLHDBC handle = nullptr;
    // Returning here releases the data source lock too, through the destructor of registry.
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, environment_, &handle))) return false;
    // The login time-out acts on the connecting call itself, so it must be set before
    // SQLDriverConnectW.
    SQLSetConnectAttr(handle, SQL_ATTR_LOGIN_TIMEOUT, AsAttribute(kLoginSeconds), 0);
    SQLSetConnectAttr(handle, SQL_ATTR_CONNECTION_TIMEOUT, AsAttribute(kQuerySeconds), 0);
    SQLWCHAR out[1024];
    SQLSMALLINT outLength = 0;
    const SQLRETURN result = SQLDriverConnectW(handle, nullptr, const_cast<SQLWCHAR*>(Wide(*text)), SQL_NTS, out,
                                               SQLSMALLINT(std::size(out)), &outLength, SQL_DRIVER_NOPROMPT);
    // The data source file has been read by now. Releasing the lock here lets other threads
    // connect while this one reads diagnostics or asks for the server's name.
    registry.unlock();
    if (!Succeeded(result)) {
        // The diagnostics belong to the handle and must be read before it is freed. connection_ is
        // still null at this point, so the object stays disconnected.
        Failed(handle, SQL_HANDLE_DBC);
        SQLFreeHandle(SQL_HANDLE_DBC, handle);
        return false;
    }
    connection_ = handle;
    // The name that the server gives overrides the configured kind, since a data source may lead
    // to another server than the settings say. An unknown name keeps the configured dialect. The
    // length comes in bytes, hence the halving. wide_ is derived from the dialect and must be set
    // after it.
    SQLWCHAR name[256];
    SQLSMALLINT nameLength = 0;
    if (Succeeded(SQLGetInfoW(handle, SQL_DBMS_NAME, name, sizeof name, &nameLength)))
        if (const Dialect* spoken = Dialect::ForServerName(FromWide(name, nameLength / 2))) dialect_ = spoken;
    // The file database's driver has no wide calls, and the driver manager's conversion for it follows the
    // process's locale; it is spoken to in UTF-8, its own encoding.
    wide_ = dialect_->Kind() != ServerKind::Sqlite;
    return true;
}

// Statement handles belong to the connection and are freed before it is. Each step does nothing
// when its handle is null, so a second call, or one without a connection, has no effect.
void COdbcConnection::CloseConnection() {
    CloseQuery();
    DropPrepared();
    if (!connection_) return;
    SQLDisconnect(connection_);
    SQLFreeHandle(SQL_HANDLE_DBC, connection_);
    connection_ = nullptr;
}

// Reads the first diagnostic record, so it must run after the failing call and before the handle
// is freed or used again. The state is five characters, and the message is held to 511 units
// because the reported length is that of the full text, also when it was cut.
void COdbcConnection::Failed(void* handle, short type) {
    SQLWCHAR state[6] = {};
    SQLWCHAR message[512];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (Succeeded(SQLGetDiagRecW(type, handle, 1, state, &native, message, SQLSMALLINT(std::size(message)), &length))) {
        lastState_ = FromWide(state, 5);
        lastError_ = lastState_ + QStringLiteral(": ") + FromWide(message, std::min<qsizetype>(length, 511));
    } else {
        lastState_.clear();
        lastError_ = QStringLiteral("unknown error");
    }
}

// The state is judged first; only then is the driver asked, and a driver that cannot answer counts
// as still connected. A syntax error such as 42000 on a live link therefore gives false.
bool COdbcConnection::ConnectionLost(const QString& state) const {
    // A connection exception (08...), a time-out or a driver that tells that the link is dead.
    if (state.startsWith(u"08") || state == u"HYT00" || state == u"HYT01") return true;
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (connection_ && Succeeded(SQLGetConnectAttr(connection_, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)))
        return dead == SQL_CD_TRUE;
    return false;
}

// On failure the handle may still be set: the caller reads its diagnostics and frees it. It is
// null only when there is no connection or the allocation failed.
bool COdbcConnection::Prepare(const Statement& statement, void*& handle) {
    handle = nullptr;
    if (!connection_) return false;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, connection_, &handle))) {
        handle = nullptr;
        return false;
    }
    SQLSetStmtAttr(handle, SQL_ATTR_QUERY_TIMEOUT, AsAttribute(kQuerySeconds), 0);
    const bool prepared =
        wide_ ? Succeeded(SQLPrepareW(handle, const_cast<SQLWCHAR*>(Wide(statement.text)), SQL_NTS))
              : Succeeded(SQLPrepare(handle, reinterpret_cast<SQLCHAR*>(statement.text.toUtf8().data()), SQL_NTS));
    return prepared && Bind(statement, handle);
}

// ODBC keeps the addresses given here and reads them at SQLExecute, so the bytes and lengths live
// in the members bound_ and lengths_. They serve one statement at a time: another Bind replaces
// them, which is why a reused statement is bound anew before each run.
bool COdbcConnection::Bind(const Statement& statement, void* handle) {
    SQLFreeStmt(handle, SQL_RESET_PARAMS);
    // Both vectors get their full size before the loop; growing them inside it would move the
    // elements whose addresses are already bound.
    bound_.assign(statement.values.size(), {});
    lengths_.assign(statement.values.size(), 0);
    for (qsizetype i = 0; i < statement.values.size(); ++i) {
        const QString& value = statement.values[i];
        bound_[i] = wide_ ? QByteArray(reinterpret_cast<const char*>(value.utf16()), value.size() * 2) : value.toUtf8();
        lengths_[i] = SQLLEN(bound_[i].size());
        // The size counts units in wide mode and bytes otherwise: "Хорошо" gives 12 bytes either
        // way, but a size of 6 wide and 12 narrow. An empty text is declared with size 1, as a
        // character parameter may not have size 0, while its length stays 0.
        const SQLULEN size = std::max<SQLULEN>(1, wide_ ? value.size() : bound_[i].size());
        if (!Succeeded(SQLBindParameter(handle, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, wide_ ? SQL_C_WCHAR : SQL_C_CHAR,
                                        wide_ ? SQL_WVARCHAR : SQL_VARCHAR, size, 0, bound_[i].data(), lengths_[i],
                                        &lengths_[i])))
            return false;
    }
    return true;
}

void COdbcConnection::DropPrepared() {
    if (prepared_) SQLFreeHandle(SQL_HANDLE_STMT, prepared_);
    prepared_ = nullptr;
    preparedText_.clear();
}

// Neither server keeps a NUL inside a text, and its drivers would cut the text there: such a value is refused.
bool COdbcConnection::Carried(const QStringList& values) {
    for (const QString& value : values)
        if (value.contains(QChar(0))) {
            lastError_ = QStringLiteral("a value holds a NUL character");
            return false;
        }
    return true;
}

// Runs a statement that returns no rows to the caller. The handle of the last success is kept, so
// a repeated text, such as the same INSERT with new values, is bound and run without being
// prepared again. Lost means that the connection is closed on return; Rejected leaves it open
// unless closeOnError_ is set, and a value refused by Carried leaves it open in any case.
Outcome COdbcConnection::ExecuteStatement(const Statement& statement) {
    lastError_.clear();
    affectedRows_ = 0;
    if (!connection_) return Outcome::Lost;
    if (!Carried(statement.values)) return Outcome::Rejected;
    void* handle = nullptr;
    bool done = false;
    if (prepared_ && preparedText_ == statement.text) {
        handle = prepared_;
        done = Bind(statement, handle);
    } else {
        DropPrepared();
        done = Prepare(statement, handle);
    }
    if (done) {
        const SQLRETURN result = SQLExecute(handle);
        // SQL_NO_DATA is how ODBC 3 reports an UPDATE or DELETE that touched no row; it is no
        // failure.
        done = Succeeded(result) || result == SQL_NO_DATA;
    }
    if (done) {
        SQLLEN count = 0;
        // A driver that does not know the count gives -1; affectedRows_ then stays 0.
        if (Succeeded(SQLRowCount(handle, &count)) && count > 0) affectedRows_ = count;
        // SQL_CLOSE ends the run but keeps the prepared plan, so the handle can be executed again.
        SQLFreeStmt(handle, SQL_CLOSE);
        prepared_ = handle;
        preparedText_ = statement.text;
        return Outcome::Done;
    }
    if (handle) {
        Failed(handle, SQL_HANDLE_STMT);
        SQLFreeHandle(SQL_HANDLE_STMT, handle);
    }
    // The freed handle may have been prepared_ itself; clearing it before CloseConnection keeps
    // DropPrepared from freeing it a second time.
    prepared_ = nullptr;
    preparedText_.clear();
    const bool lost = ConnectionLost(lastState_);
    if (lost || closeOnError_) CloseConnection();
    return lost ? Outcome::Lost : Outcome::Rejected;
}

// Sends all sets in one execution of a single prepared text. The first set fixes the number of
// parameters; a shorter set is filled up with empty texts and the surplus of a longer one is
// ignored. All values are checked for NULs before anything is sent. It opens no transaction of its
// own, so rows that must stand or fall together need BeginTransaction first.
Outcome COdbcConnection::ExecuteMany(const QString& text, const std::vector<QStringList>& sets) {
    lastError_.clear();
    if (!connection_) return Outcome::Lost;
    if (sets.empty()) return Outcome::Done;
    for (const QStringList& set : sets)
        if (!Carried(set)) return Outcome::Rejected;
    DropPrepared();
    const qsizetype count = sets.front().size();
    const SQLULEN rows = sets.size();
    // Column-wise arrays: for each parameter, every set's value in a slot of the widest value's size.
    std::vector<QByteArray> buffers(count);
    std::vector<std::vector<SQLLEN>> lengths(count, std::vector<SQLLEN>(rows));
    // Widths are in bytes and include two spare ones for an end mark. In wide mode "7" takes 2
    // bytes and "12.5" takes 8, so each slot is 10 bytes: the second set's value starts at offset
    // 10, and the declared size is (10 - 2) / 2 = 4 characters.
    std::vector<SQLLEN> widths(count, 2);
    std::vector<std::vector<QByteArray>> encoded(count, std::vector<QByteArray>(rows));
    for (qsizetype p = 0; p < count; ++p)
        for (SQLULEN r = 0; r < rows; ++r) {
            const QString value = sets[r].value(p);
            encoded[p][r] =
                wide_ ? QByteArray(reinterpret_cast<const char*>(value.utf16()), value.size() * 2) : value.toUtf8();
            widths[p] = std::max<SQLLEN>(widths[p], encoded[p][r].size() + 2);
        }
    SQLHSTMT handle = nullptr;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, connection_, &handle))) return Outcome::Rejected;
    SQLSetStmtAttr(handle, SQL_ATTR_QUERY_TIMEOUT, AsAttribute(kQuerySeconds), 0);
    // The driver fills status and processed during SQLExecute, so both must outlive that call.
    std::vector<SQLUSMALLINT> status(rows);
    SQLULEN processed = 0;
    bool done = wide_ ? Succeeded(SQLPrepareW(handle, const_cast<SQLWCHAR*>(Wide(text)), SQL_NTS))
                      : Succeeded(SQLPrepare(handle, reinterpret_cast<SQLCHAR*>(text.toUtf8().data()), SQL_NTS));
    done =
        done && Succeeded(SQLSetStmtAttr(handle, SQL_ATTR_PARAM_BIND_TYPE, AsAttribute(SQL_PARAM_BIND_BY_COLUMN), 0));
    done = done && Succeeded(SQLSetStmtAttr(handle, SQL_ATTR_PARAMSET_SIZE, AsAttribute(rows), 0));
    SQLSetStmtAttr(handle, SQL_ATTR_PARAM_STATUS_PTR, status.data(), 0);
    SQLSetStmtAttr(handle, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
    for (qsizetype p = 0; done && p < count; ++p) {
        buffers[p] = QByteArray(qsizetype(widths[p] * SQLLEN(rows)), '\0');
        for (SQLULEN r = 0; r < rows; ++r) {
            // Only the text is copied; the rest of the slot stays zero from the allocation, and
            // the length array tells the driver where the value ends.
            memcpy(buffers[p].data() + r * widths[p], encoded[p][r].constData(), size_t(encoded[p][r].size()));
            lengths[p][r] = encoded[p][r].size();
        }
        const SQLULEN size = std::max<SQLULEN>(1, SQLULEN(widths[p] - 2) / (wide_ ? 2 : 1));
        done = Succeeded(SQLBindParameter(handle, SQLUSMALLINT(p + 1), SQL_PARAM_INPUT,
                                          wide_ ? SQL_C_WCHAR : SQL_C_CHAR, wide_ ? SQL_WVARCHAR : SQL_VARCHAR, size, 0,
                                          buffers[p].data(), widths[p], lengths[p].data()));
    }
    if (done) {
        const SQLRETURN result = SQLExecute(handle);
        done = Succeeded(result) || result == SQL_NO_DATA;
        // With arrays the execution as a whole may succeed with information while a single set
        // failed, so each set's status is looked at too. One failed set makes the whole batch
        // count as failed.
        for (SQLULEN r = 0; done && r < rows; ++r)
            done = status[r] != SQL_PARAM_ERROR;
    }
    if (done) {
        SQLFreeHandle(SQL_HANDLE_STMT, handle);
        return Outcome::Done;
    }
    Failed(handle, SQL_HANDLE_STMT);
    SQLFreeHandle(SQL_HANDLE_STMT, handle);
    const bool lost = ConnectionLost(lastState_);
    if (lost || closeOnError_) CloseConnection();
    return lost ? Outcome::Lost : Outcome::Rejected;
}

// Switches autocommit off; ODBC then starts the transaction with the next statement, and it lasts
// until CommitTransaction.
bool COdbcConnection::BeginTransaction() {
    if (!connection_) return false;
    return Succeeded(
        SQLSetConnectAttr(connection_, SQL_ATTR_AUTOCOMMIT, AsAttribute(SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER));
}

bool COdbcConnection::CommitTransaction() {
    if (!connection_) return false;
    // Failed reads the diagnostics before the next call on the same handle replaces them.
    // Autocommit is switched on again whether or not the commit succeeded, and after a failed
    // commit the connection is closed, so the caller has to connect again.
    const bool written = Succeeded(SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_COMMIT));
    if (!written) Failed(connection_, SQL_HANDLE_DBC);
    SQLSetConnectAttr(connection_, SQL_ATTR_AUTOCOMMIT, AsAttribute(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
    if (!written) CloseConnection();
    return written;
}

// The engine is asked through Query, so the answer is also false when a cursor is already open,
// when the query fails or when the current database has no such table.
bool COdbcConnection::KeepsTransactions(const QString& table) {
    if (!connection_) return false;
    // The file database and Firebird keep every table in transactions; a server of the MySQL kind by its engine.
    if (dialect_->Kind() != ServerKind::MySql) return true;
    const Statement engine{QStringLiteral("SELECT e.TRANSACTIONS FROM information_schema.TABLES t JOIN "
                                          "information_schema.ENGINES e ON e.ENGINE = t.ENGINE WHERE t.TABLE_SCHEMA = "
                                          "DATABASE() AND t.TABLE_NAME = ?"),
                           {table}};
    QStringList columns;
    std::vector<Row> rows;
    return Query(engine, columns, rows) && !rows.empty() &&
           rows.front().value(0).compare(u"YES", Qt::CaseInsensitive) == 0;
}

// There is one cursor per connection: while query_ is set, a further call is refused with
// lastError_ empty. On success the caller must end with CloseQuery. Unlike in ExecuteStatement,
// the handle is not kept for reuse.
bool COdbcConnection::OpenQuery(const Statement& statement) {
    lastError_.clear();
    if (!connection_ || query_ || !Carried(statement.values)) return false;
    void* handle = nullptr;
    bool opened = Prepare(statement, handle);
    if (opened) opened = Succeeded(SQLExecute(handle));
    if (opened) {
        query_ = handle;
        return true;
    }
    if (handle) {
        Failed(handle, SQL_HANDLE_STMT);
        SQLFreeHandle(SQL_HANDLE_STMT, handle);
    }
    if (closeOnError_ || ConnectionLost(lastState_)) CloseConnection();
    return false;
}

// Opens, reads and closes in one step, so no cursor is left behind. True means that the statement
// ran; an empty result is true with no rows.
bool COdbcConnection::Query(const Statement& statement, QStringList& columns, std::vector<Row>& rows) {
    columns.clear();
    rows.clear();
    if (!OpenQuery(statement)) return false;
    FetchAll(columns, rows);
    CloseQuery();
    return true;
}

// Takes the names from the description of a SELECT limited to one row, which an empty table gives
// as well. No value means that the name could not be quoted or the query failed.
std::optional<QStringList> COdbcConnection::TableColumns(const QString& table) {
    const auto first = dialect_->FirstRow(table);
    QStringList columns;
    std::vector<Row> rows;
    if (!first || !Query({*first, {}}, columns, rows)) return std::nullopt;
    return columns;
}

void COdbcConnection::CloseQuery() {
    if (!query_) return;
    SQLFreeHandle(SQL_HANDLE_STMT, query_);
    query_ = nullptr;
}

// Zero stands both for an empty table and for a count that could not be had.
int32_t COdbcConnection::CountRows(const QString& table) {
    const auto text = dialect_->CountRows(table);
    if (!text || !OpenQuery({*text, {}})) return 0;
    int32_t count = 0;
    SQLSMALLINT columns = 0;
    if (Succeeded(SQLNumResultCols(query_, &columns)) && columns > 0 && Succeeded(SQLFetch(query_))) {
        // The count is read in 64 bits and clamped: 5000000000 rows give 2147483647 instead of a
        // wrapped number.
        SQLBIGINT value = 0;
        SQLLEN indicator = 0;
        if (Succeeded(SQLGetData(query_, 1, SQL_C_SBIGINT, &value, 0, &indicator)) && indicator != SQL_NULL_DATA)
            count = int32_t(std::clamp<SQLBIGINT>(value, INT32_MIN, INT32_MAX));
    }
    CloseQuery();
    return count;
}

// Reads the open cursor to its end but leaves closing it to the caller. Without an open query both
// lists come back empty.
void COdbcConnection::FetchAll(QStringList& columns, std::vector<Row>& rows) {
    columns.clear();
    rows.clear();
    fetchedRows_ = 0;
    if (!query_) return;
    SQLSMALLINT count = 0;
    if (!Succeeded(SQLNumResultCols(query_, &count))) return;
    std::vector<SQLSMALLINT> types(count);
    std::vector<SQLULEN> sizes(count);
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
        SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (wide_) {
            SQLWCHAR name[256];
            SQLDescribeColW(query_, i, name, SQLSMALLINT(std::size(name)), &length, &type, &size, &digits, &nullable);
            // The reported length is that of the full name even when the buffer held less, so it
            // is clamped to what the buffer can hold beside the NUL.
            columns << FromWide(name, std::clamp<qsizetype>(length, 0, 255));
        } else {
            SQLCHAR name[1024];
            SQLDescribeCol(query_, i, name, SQLSMALLINT(sizeof name), &length, &type, &size, &digits, &nullable);
            columns << QString::fromUtf8(reinterpret_cast<const char*>(name), std::clamp<qsizetype>(length, 0, 1023));
        }
        types[i - 1] = type;
        sizes[i - 1] = size;
    }
    // FetchBlocks refuses before it has fetched a row, so the loop below starts at the first row
    // and none is read twice.
    if (wide_ && FetchBlocks(types, sizes, rows)) return;
    while (Succeeded(SQLFetch(query_))) {
        Row row;
        row.reserve(count);
        for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i)
            row << ReadValue(query_, i, types[i - 1], wide_);
        rows.push_back(std::move(row));
        ++fetchedRows_;
    }
}

// Reads blocks of rows into bound column arrays, which saves a driver call for each cell. False
// means that nothing was fetched and the cursor is ready for reading row by row; true means that
// it was read to the end.
bool COdbcConnection::FetchBlocks(const std::vector<short>& types, const std::vector<unsigned long>& sizes,
                                  std::vector<Row>& rows) {
    // Only columns of a bounded size are bound; a result with a long text or value is read cell by cell.
    struct Column {
        SQLSMALLINT target = 0;  // 0: not bound, read as empty
        SQLLEN width = 0;
        std::vector<char> data;
        std::vector<SQLLEN> indicators;
    };
    // The two limits bound the memory: a text column of 4000 characters takes (4000 * 2 + 4) * 2 =
    // 16008 bytes a row, about 8 MB for a block of 512.
    constexpr SQLULEN kBlock = 512;
    constexpr SQLULEN kLongest = 4000;
    std::vector<Column> columns(types.size());
    for (std::size_t i = 0; i < types.size(); ++i) {
        Column& c = columns[i];
        switch (types[i]) {
            case SQL_TINYINT:
            case SQL_SMALLINT:
            case SQL_INTEGER:
                c.target = SQL_C_SLONG, c.width = sizeof(SQLINTEGER);
                break;
            case SQL_REAL:
            case SQL_FLOAT:
            case SQL_DOUBLE:
                c.target = SQL_C_DOUBLE, c.width = sizeof(double);
                break;
            case SQL_TYPE_TIMESTAMP:
            case SQL_TIMESTAMP:
            case SQL_TYPE_DATE:
            case SQL_DATE:
                c.target = SQL_C_TYPE_TIMESTAMP, c.width = sizeof(SQL_TIMESTAMP_STRUCT);
                break;
            case SQL_BIT:
            case SQL_BINARY:
            case SQL_VARBINARY:
            case SQL_LONGVARBINARY:
                break;
            default:
                // A size of 0 means that the driver does not know the length. A column of 20
                // characters gets (20 * 2 + 4) * 2 = 88 bytes.
                if (sizes[i] == 0 || sizes[i] > kLongest) return false;
                // Room for two UTF-16 units a character, a sign and a point of a number, and the end.
                c.target = SQL_C_WCHAR, c.width = SQLLEN((sizes[i] * 2 + 4) * sizeof(SQLWCHAR));
                break;
        }
    }
    SQLULEN fetched = 0;
    // The row-by-row read that follows a refusal fetches one row at a time again, into nothing bound.
    const auto refused = [this] {
        SQLFreeStmt(query_, SQL_UNBIND);
        SQLSetStmtAttr(query_, SQL_ATTR_ROW_ARRAY_SIZE, AsAttribute(1), 0);
        SQLSetStmtAttr(query_, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        return false;
    };
    if (!Succeeded(SQLSetStmtAttr(query_, SQL_ATTR_ROW_BIND_TYPE, AsAttribute(SQL_BIND_BY_COLUMN), 0)) ||
        !Succeeded(SQLSetStmtAttr(query_, SQL_ATTR_ROW_ARRAY_SIZE, AsAttribute(kBlock), 0)) ||
        !Succeeded(SQLSetStmtAttr(query_, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0)))
        return refused();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        Column& c = columns[i];
        if (c.target == 0) continue;
        // The arrays are sized before SQLBindCol takes their addresses, and they are not resized
        // while bound.
        c.data.assign(std::size_t(c.width) * kBlock, 0);
        c.indicators.assign(kBlock, 0);
        if (!Succeeded(SQLBindCol(query_, SQLUSMALLINT(i + 1), c.target, c.data.data(), c.width, c.indicators.data())))
            return refused();
    }
    while (Succeeded(SQLFetch(query_))) {
        // The last block is usually short, so the loop runs to the fetched count; the slots past
        // it still hold rows of the block before.
        for (SQLULEN r = 0; r < fetched; ++r) {
            Row row;
            row.reserve(qsizetype(columns.size()));
            for (const Column& c : columns) {
                const char* at = c.data.data() + r * std::size_t(c.width);
                const SQLLEN indicator = c.target == 0 ? SQL_NULL_DATA : c.indicators[r];
                if (indicator == SQL_NULL_DATA) {
                    row << QString();
                } else if (c.target == SQL_C_SLONG) {
                    row << QString::asprintf("%i", int(*reinterpret_cast<const SQLINTEGER*>(at)));
                } else if (c.target == SQL_C_DOUBLE) {
                    row << tv::FormatFixed(*reinterpret_cast<const double*>(at));
                } else if (c.target == SQL_C_TYPE_TIMESTAMP) {
                    row << Timestamp(*reinterpret_cast<const SQL_TIMESTAMP_STRUCT*>(at));
                } else {
                    // The indicator is in bytes and may exceed the slot when a value was cut; the
                    // clamp keeps the read inside it and leaves out the NUL. A slot of 88 bytes
                    // gives at most 43 units.
                    const qsizetype units = std::clamp<qsizetype>(indicator / qsizetype(sizeof(SQLWCHAR)), 0,
                                                                  c.width / qsizetype(sizeof(SQLWCHAR)) - 1);
                    row << FromWide(reinterpret_cast<const SQLWCHAR*>(at), units);
                }
            }
            rows.push_back(std::move(row));
            ++fetchedRows_;
        }
    }
    // The bound arrays are locals of this call, so the cursor must let go of them before they are
    // destroyed.
    SQLFreeStmt(query_, SQL_UNBIND);
    return true;
}

}  // namespace jov::database
