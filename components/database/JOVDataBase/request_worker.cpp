// One pass a second of the request thread; results reach the GUI thread only by posted tasks.
#include "components/database/JOVDataBase/request_worker.h"

#include "components/database/common/odbc_connection.h"
#include "platform/window/post.h"

#include <chrono>

namespace jov::database {

namespace {

constexpr auto kPass = std::chrono::milliseconds(1000);

}  // namespace

RequestWorker::RequestWorker(tv::WindowHandle window, Hooks hooks) : window_(window), hooks_(std::move(hooks)) {}

RequestWorker::~RequestWorker() {
    Stop();
}

void RequestWorker::Start() {
    worker_.Start([this](std::stop_token stop) {
        COdbcConnection connection;
        do {
            Pass(connection);
        } while (tv::Worker::Wait(stop, kPass));
        Flush(connection);
        connection.CloseConnection();
    });
}

void RequestWorker::Stop() {
    worker_.Stop();
}

void RequestWorker::SetSettings(const LoggerSettings& settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
}

void RequestWorker::RequestSearch(const SearchRequest& search) {
    std::lock_guard lock(mutex_);
    search_ = search;
}

void RequestWorker::QueueInsert(const QString& table, const QStringList& values) {
    std::lock_guard lock(mutex_);
    inserts_.push_back({table, values});
}

void RequestWorker::RequestReconnect() {
    std::lock_guard lock(mutex_);
    reconnect_ = true;
}

void RequestWorker::Post(std::function<void()> task) const {
    tv::PostTask(window_, std::move(task));
}

void RequestWorker::Status(const QString& text) const {
    Post([hook = hooks_.status, text] { hook(text); });
}

void RequestWorker::DefaultSearch() {
    SearchRequest search;
    search.table = copy_.table;
    search.columns = lastTable_ == copy_.table ? lastColumns_ : QStringList();
    search.firstKey = copy_.firstKey;
    search.limit = true;
    search.rows = copy_.limit;
    std::lock_guard lock(mutex_);
    search_ = search;
}

void RequestWorker::Pass(COdbcConnection& connection) {
    std::optional<SearchRequest> search;
    std::deque<Insert> batch;
    bool reconnect = false;
    {
        std::lock_guard lock(mutex_);
        copy_ = settings_;
        search.swap(search_);
        batch.swap(inserts_);
        std::swap(reconnect, reconnect_);
    }

    if (reconnect) {
        connection.CloseConnection();
        needConnect_ = true;
        Status(QStringLiteral("Подключение ..."));
    }

    // Rows first, so that a search sees them; what could not be written waits, in order, for the next pass. A pass
    // that wrote rows looks for no new ones.
    bool wrote = false;
    if (!batch.empty()) {
        const std::size_t queued = batch.size();
        if (WriteInserts(connection, batch))
            wrote = batch.size() < queued;
        else
            needConnect_ = true;
        std::lock_guard lock(mutex_);
        inserts_.insert(inserts_.begin(), batch.begin(), batch.end());
    }

    if (search) {
        if (connection.IsConnected()) {
            RunSearch(connection, *search);
        } else {
            needConnect_ = true;
            std::lock_guard lock(mutex_);
            if (!search_) search_ = search;
        }
    }

    bool searchPending = false;
    {
        std::lock_guard lock(mutex_);
        searchPending = search_.has_value();
    }
    if (copy_.autoUpdate && !searchPending && !search && !wrote) {
        if (connection.IsConnected()) {
            const int32_t count = connection.CountRows(copy_.table);
            if (count != lastCount_) {
                newCount_ = count - lastCount_;
                DefaultSearch();
            }
        } else {
            needConnect_ = true;
        }
    }

    if (!connection.IsConnected() && needConnect_) {
        if (copy_.refusal.isEmpty() && connection.ConnectOdbc(copy_.connection)) {
            needConnect_ = false;
            keepsTransactions_.clear();
            reported_.clear();
            DefaultSearch();
        } else {
            Status(QStringLiteral("Нет подключения"));
            // Told once for each new reason, not at every try.
            const QString reason = QStringLiteral("нет подключения к базе данных: ") +
                                   (!copy_.refusal.isEmpty() ? copy_.refusal
                                    : connection.LastError().isEmpty()
                                        ? QStringLiteral("не заданы источник данных, база данных или пользователь")
                                        : connection.LastError());
            if (reason != reported_) {
                reported_ = reason;
                hooks_.failure(reason);
            }
        }
    }
    Post([hook = hooks_.state, connected = connection.IsConnected()] { hook(connected); });
}

bool RequestWorker::Columns(COdbcConnection& connection, const QString& table, QStringList& refused) {
    if (table == lastTable_ && !lastColumns_.isEmpty()) return true;
    if (auto columns = connection.TableColumns(table)) {
        lastTable_ = table;
        lastColumns_ = std::move(*columns);
        unreadable_.remove(table);
        return true;
    }
    if (connection.IsConnected() && !unreadable_.contains(table)) {
        unreadable_.insert(table);
        refused << QStringLiteral("таблица \"%1\" недоступна: %2").arg(table, connection.LastError());
    }
    return false;
}

bool RequestWorker::WriteInserts(COdbcConnection& connection, std::deque<Insert>& batch) {
    if (!connection.IsConnected()) return false;
    if (!connection.BeginTransaction()) {
        connection.CloseConnection();  // a server gone away refuses even this: connect again
        return false;
    }
    // A refused row is undone alone and the others go on; a lost connection keeps the batch, and the rows of a table
    // that cannot be read now stay in it for a later pass.
    connection.SetCloseOnError(false);
    std::deque<Insert> kept;
    QStringList refused;
    // Rows of tables without transactions are written one by one and stay written whatever is undone after them:
    // they are never sent again.
    std::vector<bool> landed(batch.size(), false);
    const Statement savepoint{QStringLiteral("SAVEPOINT logged_rows"), {}};
    const Statement undo{QStringLiteral("ROLLBACK TO SAVEPOINT logged_rows"), {}};
    bool lost = false;
    for (std::size_t i = 0; i < batch.size() && !lost;) {
        const Insert& first = batch[i];
        // Rows of one table with as many values make one statement, written with arrays of values.
        std::size_t end = i + 1;
        while (end < batch.size() && batch[end].table == first.table && batch[end].values.size() == first.values.size())
            ++end;
        if (!Columns(connection, first.table, refused)) {
            lost = !connection.IsConnected();
            kept.insert(kept.end(), batch.begin() + std::ptrdiff_t(i), batch.begin() + std::ptrdiff_t(end));
            i = end;
            continue;
        }
        const auto statement = BuildInsert(connection.SqlDialect(), first.table, lastColumns_, first.values);
        if (!statement) {
            refused << QStringLiteral("недопустимое имя таблицы или столбца \"%1\"").arg(first.table);
            i = end;
            continue;
        }
        auto keeps = keepsTransactions_.constFind(first.table);
        if (keeps == keepsTransactions_.cend())
            keeps = keepsTransactions_.insert(first.table, connection.KeepsTransactions(first.table));
        if (!connection.IsConnected()) break;
        // An array statement that is refused may have written some of its rows; only a table that undoes them with
        // the savepoint may have them sent again one by one.
        if (*keeps && end - i > 1 && connection.ExecuteStatement(savepoint) == Outcome::Done) {
            std::vector<QStringList> sets;
            for (std::size_t r = i; r < end; ++r)
                sets.push_back(batch[r].values);
            const Outcome outcome = connection.ExecuteMany(statement->text, sets);
            if (outcome == Outcome::Done) {
                i = end;
                continue;
            }
            if (outcome == Outcome::Lost || connection.ExecuteStatement(undo) != Outcome::Done) {
                lost = true;
                break;
            }
        }
        for (; i < end; ++i) {
            const Outcome outcome = connection.ExecuteStatement({statement->text, batch[i].values});
            // A row whose statement was lost on the way may or may not have landed; it is kept to be sent again
            // rather than lost.
            if (outcome == Outcome::Lost) {
                lost = true;
                break;
            }
            if (outcome == Outcome::Rejected)
                refused << QStringLiteral("строка не записана: ") + connection.LastError();
            else if (!*keeps)
                landed[i] = true;
        }
    }
    connection.SetCloseOnError(true);
    if (lost || !connection.IsConnected() || !connection.CommitTransaction()) {
        connection.CloseConnection();
        // Nothing of the transaction was written: all of it again, but what landed outside it.
        std::deque<Insert> again;
        for (std::size_t r = 0; r < batch.size(); ++r)
            if (!landed[r]) again.push_back(std::move(batch[r]));
        batch = std::move(again);
        return false;
    }
    batch = std::move(kept);
    for (const QString& text : refused)
        hooks_.failure(text);
    return true;
}

void RequestWorker::RunSearch(COdbcConnection& connection, const SearchRequest& search) {
    Status(QStringLiteral("Отправлен запрос ..."));
    Fetch fetch;
    // Columns named in brackets are looked up in the table itself, so that a name it lacks is told by name before
    // anything runs, on every server alike.
    SearchRequest request = search;
    if (!BracketedColumns(search.filter).isEmpty())
        request.tableColumns = connection.TableColumns(search.table).value_or(QStringList());
    std::optional<QString> missing;
    const auto statement = BuildSearch(connection.SqlDialect(), request, &missing);
    if (missing) fetch.refusal = QStringLiteral("Ошибка: нет столбца \"%1\"").arg(*missing);
    if (statement && connection.Query(*statement, fetch.columns, fetch.rows)) {
        // Only a search that opened tells the columns, and they are its own table's: a failed one may have been
        // built with another table's names.
        lastTable_ = search.table;
        lastColumns_ = fetch.columns;
    } else {
        fetch.failed = true;
        fetch.columns = search.columns;
    }
    if (connection.IsConnected()) lastCount_ = connection.CountRows(copy_.table);
    fetch.newRows = NewRowTexts(fetch.rows, newCount_, copy_.delimiter);
    // The new rows go out once: a later search is no update.
    newCount_ = 0;
    fetch.columnText = ColumnText(fetch.columns, fetch.rows, copy_.column, copy_.limit, copy_.delimiter, false);
    Post([hook = hooks_.fetched, fetch = std::move(fetch)]() mutable { hook(std::move(fetch)); });
}

void RequestWorker::Flush(COdbcConnection& connection) {
    std::deque<Insert> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(inserts_);
    }
    if (batch.empty()) return;
    // The last write: rows it cannot write now have no later pass, so they are told as lost.
    if (connection.IsConnected() && WriteInserts(connection, batch) && batch.empty()) return;
    hooks_.failure(QStringLiteral("при закрытии не записано строк: %1 (%2)")
                       .arg(batch.size())
                       .arg(connection.IsConnected() ? QStringLiteral("таблица недоступна")
                                                     : QStringLiteral("нет подключения к базе данных")));
}

}  // namespace jov::database
