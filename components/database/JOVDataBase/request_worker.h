// The request thread of the table logger and viewer: the only user of its connection. Once a second it connects
// when something needs the database, writes the queued rows, runs the search asked for and, while the project runs
// with automatic update, looks for new rows; what it gets goes to the GUI thread as posted tasks.
#pragma once
#include "components/database/JOVDataBase/statements.h"
#include "components/database/JOVDataBase/table_view.h"
#include "components/database/common/connection_text.h"
#include "platform/window/handle.h"
#include "platform/window/worker.h"

#include <QHash>
#include <QSet>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace jov::database {

// What the thread copies from the control at every pass.
struct LoggerSettings {
    ConnectionSettings connection;
    QString table;
    QString column;     // its values go out on pin 5
    QString delimiter;  // between cells of the output texts
    QString firstKey;   // orders the default search when the table has no date-time column
    uint32_t limit = 100;
    bool autoUpdate = false;  // automatic update and the project runs
    QString refusal;          // why no connection is to be tried (a password that does not open); empty when none
};

// One completed search.
struct Fetch {
    QStringList columns;
    std::vector<Row> rows;
    bool failed = false;                // the query did not open: the status keeps "Ошибка"
    QString refusal;                    // why the search was not run, for the status in its place
    QStringList newRows;                // for pin 12, oldest first
    std::optional<QString> columnText;  // for pin 5
};

class RequestWorker {
public:
    struct Hooks {
        // Run on the GUI thread, through the component's window, while it lives.
        std::function<void(const QString&)> status;
        std::function<void(bool)> state;
        std::function<void(Fetch)> fetched;
        // Called on the request thread itself (the component's PostFailure), so that what the last write at the
        // close could not write is recorded by the close rather than posted to a window that is going.
        std::function<void(const QString&)> failure;
    };

    RequestWorker(tv::WindowHandle window, Hooks hooks);
    ~RequestWorker();

    void Start();
    // Writes what is queued while connected, closes the connection and joins.
    void Stop();

    void SetSettings(const LoggerSettings& settings);
    // A search replaces one that the thread has not yet taken; inserts and reconnects are kept apart from it.
    void RequestSearch(const SearchRequest& search);
    void QueueInsert(const QString& table, const QStringList& values);
    void RequestReconnect();

private:
    struct Insert {
        QString table;
        QStringList values;
    };

    void Pass(class COdbcConnection& connection);
    void Flush(class COdbcConnection& connection);
    // False when the batch's transaction was lost (no connection, or it went away): the batch keeps every row that
    // did not land, which is all of them but those of tables without transactions written before. True otherwise,
    // with the rows of tables that cannot be read now left in the batch; refused rows are reported.
    [[nodiscard]] bool WriteInserts(class COdbcConnection& connection, std::deque<Insert>& batch);
    // The columns of a table into the last columns; false when it cannot be read, with the reason the first time.
    bool Columns(class COdbcConnection& connection, const QString& table, QStringList& refused);
    void RunSearch(class COdbcConnection& connection, const SearchRequest& search);
    void DefaultSearch();
    void Post(std::function<void()> task) const;
    void Status(const QString& text) const;

    const tv::WindowHandle window_;
    const Hooks hooks_;

    mutable std::mutex mutex_;  // guards the shared part below
    LoggerSettings settings_;
    std::optional<SearchRequest> search_;
    std::deque<Insert> inserts_;
    bool reconnect_ = false;

    // The thread's own.
    LoggerSettings copy_;
    QStringList lastColumns_;
    QString lastTable_;
    bool needConnect_ = false;
    int32_t lastCount_ = 0;
    int32_t newCount_ = 0;
    QString reported_;                        // the last reason a connection failed that was reported
    QSet<QString> unreadable_;                // tables whose columns could not be read, reported once each
    QHash<QString, bool> keepsTransactions_;  // of the tables written over this connection

    tv::Worker worker_;  // last: joined before everything it uses goes
};

}  // namespace jov::database
