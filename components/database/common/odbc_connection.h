// The connection object of the database components: registers the data source of a server kind, connects without
// ever asking the user, runs statements with bound values and reads whole results as texts. One thread owns it.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>
#include "components/database/common/connection_text.h"
#include "components/database/common/dialect.h"

namespace jov::database {

// How a statement ended.
enum class Outcome {
    Done,      // executed
    Rejected,  // the server refused this statement; the connection is fine for the next
    Lost,      // no connection, or it went away: the statement did not run
};

class COdbcConnection {
public:
    using Row = QStringList;

    COdbcConnection();
    ~COdbcConnection();
    COdbcConnection(const COdbcConnection&) = delete;
    COdbcConnection& operator=(const COdbcConnection&) = delete;

    // Registers the data source and connects; true when the connection is open. Data source, database and user
    // must be given (the file database needs no user); the password may be empty.
    bool ConnectOdbc(const ConnectionSettings& given);
    bool ConnectOdbc(const QString& server, const QString& dataSource, const QString& database, const QString& user,
                     const QString& password, int32_t kind);
    // Enters a system data source of the driver, or a user one where the system's may not be written. False when
    // the entry cannot be written at all.
    static bool AddSystemDsn(const QString& driver, const std::vector<Attribute>& attributes);
    // The installed driver that serves a kind; empty when there is none.
    static QString DriverName(ServerKind kind);

    void CloseConnection();
    bool IsConnected() const { return connection_ != nullptr; }
    // The dialect of the server connected, or of the kind asked for before a connection.
    const Dialect& SqlDialect() const { return *dialect_; }

    // Whether a refused statement closes the connection, as the logger's connection does; the history writer's
    // stays open.
    void SetCloseOnError(bool close) { closeOnError_ = close; }

    // A value holding a NUL is refused without reaching the server.
    [[nodiscard]] Outcome ExecuteStatement(const Statement& statement);
    // The rows that the last statement executed changed, inserted or deleted; 0 when it failed.
    int64_t AffectedRows() const { return affectedRows_; }
    // One statement for each set of values, in one call with arrays of values. When it is refused, some sets may
    // have been written: callers keep it inside a savepoint.
    [[nodiscard]] Outcome ExecuteMany(const QString& text, const std::vector<QStringList>& sets);
    // Statements between these two are one transaction, written together; a refused one is undone alone. False
    // when the transaction could not be begun or written (the connection is then closed when it was lost).
    [[nodiscard]] bool BeginTransaction();
    [[nodiscard]] bool CommitTransaction();
    // Whether the table's rows are undone with their transaction. A server's table may be kept by an engine without
    // transactions (MyISAM), whose rows stay written whatever is undone; false also when that cannot be told.
    bool KeepsTransactions(const QString& table);
    // Opens the one result of this connection; false when not connected, when one is open already or the
    // statement fails.
    bool OpenQuery(const Statement& statement);
    void CloseQuery();
    // Opens a result, reads it to its end and closes it; false when it does not open.
    bool Query(const Statement& statement, QStringList& columns, std::vector<Row>& rows);
    // The column names of a table, read from its first row; nothing when the table cannot be read.
    std::optional<QStringList> TableColumns(const QString& table);
    // Rows of a table; 0 whenever they could not be counted.
    int32_t CountRows(const QString& table);
    // Reads the open result to its end: column names and each row's values as texts.
    void FetchAll(QStringList& columns, std::vector<Row>& rows);
    int32_t FetchedRows() const { return fetchedRows_; }
    // The last error's SQLSTATE and text, for reports.
    QString LastError() const { return lastError_; }

private:
    bool Prepare(const Statement& statement, void*& handle);
    bool Bind(const Statement& statement, void* handle);
    bool Carried(const QStringList& values);
    // The rest of the open result a block of rows at a time; false, with nothing read, when it cannot be bound.
    bool FetchBlocks(const std::vector<short>& types, const std::vector<unsigned long>& sizes, std::vector<Row>& rows);
    void DropPrepared();
    void Failed(void* handle, short type);
    bool ConnectionLost(const QString& state) const;

    void* environment_ = nullptr;
    void* connection_ = nullptr;
    void* query_ = nullptr;
    // The last statement executed, kept prepared: rows of one table are one statement with new values.
    void* prepared_ = nullptr;
    QString preparedText_;
    const Dialect* dialect_;
    int32_t fetchedRows_ = 0;
    int64_t affectedRows_ = 0;
    bool closeOnError_ = true;
    bool wide_ = true;
    QString lastState_;
    QString lastError_;
    // Values of the statement being executed: bound by address, so they must outlive the execution.
    std::vector<QByteArray> bound_;
    std::vector<long> lengths_;
};

}  // namespace jov::database
