// The database components against a file database and a MariaDB server of the bench's own. Database/Log: 10,000
// rows a second for three seconds through the table logger's input, counting what was lost and the share of a core
// the process took (the server runs in a process of its own). Database/Search: a search that finds 100,000 rows,
// read into the list's model and shown; the request thread's pacing (a request waits for the next pass of at most
// a second) comes on top.
#include "components/database/JOVDataBase/panel.h"
#include "components/database/JOVDataBase/statements.h"
#include "components/database/common/odbc_connection.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"
#include "tests/components/database/database_fixture.h"
#include "tests/support/rig.h"

#include <QApplication>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>

namespace {

using namespace std::chrono;
using namespace jov::database;

constexpr std::int32_t kInsert = 1;

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The rows stored so far, over a connection of the bench's own.
int32_t Count(COdbcConnection& connection, const testing::Backend& backend, const QString& table) {
    if (!connection.IsConnected() && !connection.ConnectOdbc(backend.Settings())) return -1;
    return connection.CountRows(table);
}

void Log(benchmark::State& state, const std::string& name) {
    testing::OdbcSandbox();
    auto backend = testing::Backend::Make(name);
    // Without a date-time column: the logged texts hold a value for every column after the row number.
    if (!backend || !backend->MakeTable("log", {"A", "B"})) {
        state.SkipWithError("no database");
        return;
    }
    rig::Rig rig;
    tv::Clock::SetManual(false);  // the request thread paces itself in real time, as in the program
    rig::Instance& logger = rig.Make(u"JOV.DataBase.1", true);
    const ConnectionSettings s = backend->Settings();
    logger.Set(u"IP", s.server);
    logger.Set(u"DSN", s.dataSource);
    logger.Set(u"Database", s.database);
    logger.Set(u"User", s.user);
    logger.Set(u"Password", s.password);
    logger.Set(u"ServerType", s.kind == ServerKind::Sqlite ? QStringLiteral("SQLite") : QStringLiteral("MySQL"));
    logger.Set(u"Table", QStringLiteral("log"));
    logger.Set(u"AutoUpdate", tv::VBool(false));
    rig.Run(true);
    constexpr int kPerSecond = 10000;
    constexpr auto kRunFor = seconds(3);
    const std::int64_t total = kPerSecond * duration_cast<seconds>(kRunFor).count();
    double cpu = 0, wall = 0;
    std::int64_t stored = 0;
    for (auto _ : state) {
        const double cpu0 = ProcessSeconds();
        const auto start = steady_clock::now();
        std::int64_t sent = 0;
        while (sent < total) {
            const double due = duration<double>(steady_clock::now() - start).count() * kPerSecond;
            for (; sent < total && static_cast<double>(sent) <= due; ++sent)
                logger.SendText(kInsert, QStringLiteral("значение %1|насос %2").arg(sent).arg(sent % 7));
            tv::WaitForPosted(milliseconds(1));
            tv::DeliverPostedMessages();
        }
        // The rows of the last pass land within the next one or two.
        const auto deadline = steady_clock::now() + seconds(10);
        COdbcConnection counter;
        while (steady_clock::now() < deadline && (stored = Count(counter, *backend, "log")) < total) {
            tv::WaitForPosted(milliseconds(250));
            tv::DeliverPostedMessages();
        }
        wall += duration<double>(steady_clock::now() - start).count();
        cpu += ProcessSeconds() - cpu0;
    }
    rig.Run(false);
    state.counters["core%"] = 100 * cpu / wall;
    state.counters["rows/s"] = static_cast<double>(stored) / wall;
    state.counters["lost"] = static_cast<double>(total - stored);
}

void Search(benchmark::State& state, const std::string& name) {
    testing::OdbcSandbox();
    auto backend = testing::Backend::Make(name);
    constexpr int kRows = 100000;
    const QString fill =
        name == "SQLite"
            ? QStringLiteral(
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) INSERT INTO "
                  "log (A, B, \"Дата и время\") SELECT 'значение ' || i, 'насос ' || (i % 7), datetime('2026-01-01', "
                  "'+' || i "
                  "|| ' seconds') FROM n;")
                  .arg(kRows)
            : QStringLiteral(
                  "INSERT INTO log (A, B, `Дата и время`) SELECT CONCAT('значение ', seq), CONCAT('насос ', seq "
                  "% 7), DATE_ADD('2026-01-01', INTERVAL seq SECOND) FROM seq_1_to_%1;")
                  .arg(kRows);
    if (!backend || !backend->MakeTable("log", {"A", "B"}, true) || !backend->Run(fill)) {
        state.SkipWithError("no database");
        return;
    }
    rig::Rig rig;  // the widget application
    COdbcConnection connection;
    if (!connection.ConnectOdbc(backend->Settings())) {
        state.SkipWithError("no connection");
        return;
    }
    QStringList columns{"#", "A", "B", kDateTimeColumn};
    std::vector<Row> rows;
    std::vector<int> shown{1, 2, 3};
    RowKeys keys;
    keys.words[3] = QStringList{"насос 3"};
    keys.colours[3] = 255;
    ListContent content{&columns, &rows, &shown, &keys, false, false};
    DatabasePanel panel(content, {}, nullptr);
    panel.resize(800, 600);
    panel.Layout(true, true);
    panel.show();
    std::size_t found = 0;
    double fetchSeconds = 0, showSeconds = 0;
    for (auto _ : state) {
        const auto start = steady_clock::now();
        const auto search =
            BuildSearch(connection.SqlDialect(), {"log", columns, "#", "значение", {}, {}, true, std::uint32_t(kRows)});
        if (!search || !connection.OpenQuery(*search)) {
            state.SkipWithError("query failed");
            return;
        }
        connection.FetchAll(columns, rows);
        connection.CloseQuery();
        const auto fetched = steady_clock::now();
        panel.Refill({}, int(columns.size()));
        QApplication::processEvents();  // laid out and painted
        fetchSeconds += duration<double>(fetched - start).count();
        showSeconds += duration<double>(steady_clock::now() - fetched).count();
        found = rows.size();
    }
    state.counters["rows"] = static_cast<double>(found);
    state.counters["query_s"] = fetchSeconds / double(state.iterations());
    state.counters["show_s"] = showSeconds / double(state.iterations());
}

void BM_LogSqlite(benchmark::State& state) {
    Log(state, "SQLite");
}
void BM_LogMariaDb(benchmark::State& state) {
    Log(state, "MariaDB");
}
void BM_SearchSqlite(benchmark::State& state) {
    Search(state, "SQLite");
}
void BM_SearchMariaDb(benchmark::State& state) {
    Search(state, "MariaDB");
}

BENCHMARK(BM_LogSqlite)->Name("Database/Log/sqlite")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LogMariaDb)->Name("Database/Log/mariadb")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchSqlite)->Name("Database/Search/sqlite")->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchMariaDb)
    ->Name("Database/Search/mariadb")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
