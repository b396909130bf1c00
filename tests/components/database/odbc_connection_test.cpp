// The connection against a file database and a MariaDB server alike: values arrive literally, rejected statements
// and lost servers are told apart, result types become the texts the components show.
#include "components/database/common/odbc_connection.h"
#include "platform/files/paths.h"
#include "tests/components/database/database_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace jov::database {
namespace {

using testing::Backend;

// Each test gets a fresh database with an empty table "log" and an open connection. The connection
// is declared after the backend, so it is destroyed first, while its database still exists.
class Connection : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        testing::OdbcSandbox();
        backend_ = Backend::Make(GetParam());
        if (!backend_) GTEST_SKIP() << "no MariaDB server installed";
        ASSERT_TRUE(backend_->MakeTable("log", {"A", "B"}));
        // Left at its defaults, this connection closes itself when the server rejects a statement;
        // tests that go on after such an error connect again.
        ASSERT_TRUE(connection_.ConnectOdbc(backend_->Settings())) << connection_.LastError().toStdString();
    }

    // Runs a query without values and reads it to the end, then closes it, so that the next
    // statement on the same connection does not meet an open result. The column names are handed
    // over only when the caller asks for them.
    std::vector<COdbcConnection::Row> Select(const QString& sql, QStringList* columns = nullptr) {
        QStringList names;
        std::vector<COdbcConnection::Row> rows;
        EXPECT_TRUE(connection_.OpenQuery({sql, {}})) << connection_.LastError().toStdString();
        connection_.FetchAll(names, rows);
        connection_.CloseQuery();
        if (columns) *columns = names;
        return rows;
    }

    std::unique_ptr<Backend> backend_;
    COdbcConnection connection_;
};

TEST_P(Connection, HostileValuesAreStoredLiterally) {
    // Quotes of each kind, backslashes, comment signs and Cyrillic letters. Each value is also
    // stored doubled in B, which shows that two values of one statement keep their places.
    const QStringList hostile{"'); DROP TABLE log; --", "a`b\"c", "Привет; --", "x' OR '1'='1", "\\'\\\\", "nul'; --"};
    for (const QString& value : hostile)
        ASSERT_EQ(connection_.ExecuteStatement({"INSERT INTO log (A, B) VALUES (?, ?)", {value, value + value}}),
                  Outcome::Done);
    // A NUL would be cut by the drivers: refused without reaching the server, which stays connected.
    EXPECT_EQ(connection_.ExecuteStatement({"INSERT INTO log (A) VALUES (?)", {QString("a") + QChar(0) + "b"}}),
              Outcome::Rejected);
    // A single bad set refuses the whole call: the "x" before it is not stored either, as the row
    // count below shows.
    EXPECT_EQ(connection_.ExecuteMany("INSERT INTO log (A) VALUES (?)", {{"x"}, {QString("a") + QChar(0)}}),
              Outcome::Rejected);
    // This refusal differs from one by the server, which would have closed the connection under
    // its default setting.
    EXPECT_TRUE(connection_.IsConnected());
    QStringList columns;
    // The backticks serve both backends, since SQLite also accepts them around a name.
    const auto rows = Select("SELECT * FROM log ORDER BY `#`", &columns);
    EXPECT_EQ(columns, QStringList({"#", "A", "B"}));
    ASSERT_EQ(rows.size(), hostile.size());
    for (qsizetype i = 0; i < hostile.size(); ++i) {
        // The database numbers the rows from 1, hence i + 1.
        EXPECT_EQ(rows[i], QStringList({QString::number(i + 1), hostile[i], hostile[i] + hostile[i]}));
    }
    EXPECT_EQ(connection_.FetchedRows(), hostile.size());
    EXPECT_EQ(connection_.CountRows("log"), hostile.size());
}

// The count is of rows that the condition found, not of rows whose content changed.
TEST_P(Connection, AWriteTellsTheRowsItFoundAndOneThatFindsNoneTellsZero) {
    struct Case {
        const char* sql;
        QStringList values;
        int64_t rows;
    };
    // The cases run in order on one table and build on each other. The two inserts leave (a, b)
    // and (c, b); the fourth case turns A into "x" in both, so the last delete finds 2. Moving a
    // case changes the counts after it.
    const Case cases[] = {
        {"INSERT INTO log (A, B) VALUES (?, ?)", {"a", "b"}, 1},
        {"INSERT INTO log (A, B) VALUES (?, ?)", {"c", "b"}, 1},
        {"UPDATE log SET B = ? WHERE A = ?", {"b", "a"}, 1},  // found, though the value stood already
        {"UPDATE log SET A = ? WHERE B = ?", {"x", "b"}, 2},
        {"UPDATE log SET A = ? WHERE A = ?", {"y", "gone"}, 0},
        {"DELETE FROM log WHERE A = ?", {"gone"}, 0},
        {"DELETE FROM log WHERE A = ?", {"x"}, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(connection_.ExecuteStatement({c.sql, c.values}), Outcome::Done) << c.sql;
        EXPECT_EQ(connection_.AffectedRows(), c.rows) << c.sql << " " << c.values.join(u',').toStdString();
    }
    EXPECT_EQ(connection_.ExecuteStatement({"UPDATE nowhere SET A = 1", {}}), Outcome::Rejected);
    // A rejected statement resets the count; the 2 of the last delete must not linger.
    EXPECT_EQ(connection_.AffectedRows(), 0);
}

TEST_P(Connection, ManySetsOfValuesGoInOneCallAndAStatementIsPreparedOnce) {
    std::vector<QStringList> sets;
    sets.reserve(700);
    for (int i = 0; i < 700; ++i)
        sets.push_back({QString::number(i), i % 2 ? "нечёт'; --" : ""});
    EXPECT_EQ(connection_.ExecuteMany("INSERT INTO log (A, B) VALUES (?, ?)", sets), Outcome::Done)
        << connection_.LastError().toStdString();
    // The same statement text is run one set at a time after the bulk call, and its rows must
    // simply follow the 700 before them.
    for (int i = 700; i < 703; ++i)
        ASSERT_EQ(connection_.ExecuteStatement({"INSERT INTO log (A, B) VALUES (?, ?)", {QString::number(i), "x"}}),
                  Outcome::Done);
    const auto rows = Select("SELECT A, B FROM log ORDER BY `#`");
    ASSERT_EQ(rows.size(), 703u);  // more than one block of rows read
    // A holds the loop number and the rows come in order of insertion, so row i must read i: 699
    // is the last of the bulk call and 702 the last of the single ones.
    EXPECT_EQ(rows[1], QStringList({"1", "нечёт'; --"}));
    EXPECT_EQ(rows[699], QStringList({"699", "нечёт'; --"}));
    EXPECT_EQ(rows[702], QStringList({"702", "x"}));
}

// The server's default engine keeps transactions and MyISAM does not; every table of the file database does.
TEST_P(Connection, TellsWhetherATableKeepsTransactions) {
    EXPECT_TRUE(connection_.KeepsTransactions("log"));
    if (backend_->Name() == "server") {
        // The engine clause exists only on the server, so this part is left out for the file
        // database.
        ASSERT_TRUE(backend_->Run("CREATE TABLE plain (A INT) ENGINE=MyISAM;"));
        EXPECT_FALSE(connection_.KeepsTransactions("plain"));
        // A table that does not exist counts as keeping no transactions, and asking about it
        // leaves the connection open, as the last line checks.
        EXPECT_FALSE(connection_.KeepsTransactions("nowhere"));
    }
    EXPECT_TRUE(connection_.IsConnected());
}

TEST_P(Connection, AHostileTableNameIsOneQuotedName) {
    const QString name = "t`; DROP TABLE log; --";
    // Quoted by the connection's own dialect, so the table created by the server's tool and the
    // one named in the insert are the same on either backend.
    const auto quoted = connection_.SqlDialect().QuoteIdentifier(name);
    ASSERT_TRUE(backend_->Run("CREATE TABLE " + *quoted + " (`#` INT, v " + backend_->Text() + ");"));
    EXPECT_EQ(connection_.ExecuteStatement({"INSERT INTO " + *quoted + " (v) VALUES (?)", {"1"}}), Outcome::Done);
    // CountRows takes the bare name and quotes it itself; passing the quoted one would look for
    // another table.
    EXPECT_EQ(connection_.CountRows(name), 1);
    EXPECT_EQ(connection_.CountRows("log"), 0);  // still there
}

TEST_P(Connection, ARejectedStatementClosesTheLoggersConnectionButNotTheHistoryWriters) {
    // Three placeholders for two columns: the server can be reached but refuses the statement,
    // which is Rejected and not Lost.
    EXPECT_EQ(connection_.ExecuteStatement({"INSERT INTO log (A, B) VALUES (?, ?, ?)", {"1", "2", "3"}}),
              Outcome::Rejected);
    EXPECT_FALSE(connection_.IsConnected());
    // A closed connection does not open itself again. The statement is sound, but without a
    // connection the outcome is Lost.
    EXPECT_EQ(connection_.ExecuteStatement({"INSERT INTO log (A) VALUES (?)", {"1"}}), Outcome::Lost);

    ASSERT_TRUE(connection_.ConnectOdbc(backend_->Settings()));
    // From here on an error of the statement leaves the connection open, for queries as well as
    // for writes.
    connection_.SetCloseOnError(false);
    EXPECT_EQ(connection_.ExecuteStatement({"INSERT INTO nowhere (A) VALUES (?)", {"1"}}), Outcome::Rejected);
    EXPECT_TRUE(connection_.IsConnected());
    EXPECT_FALSE(connection_.OpenQuery({"SELECT * FROM nowhere", {}}));
    EXPECT_TRUE(connection_.IsConnected());
}

// Zero alone does not tell a missing table from an empty one; the closed connection does.
TEST_P(Connection, CountingAMissingTableGivesZeroAndClosesTheConnection) {
    EXPECT_EQ(connection_.CountRows("nowhere"), 0);
    EXPECT_FALSE(connection_.IsConnected());
}

// Decimals and 64-bit integers come as the driver writes them, whole, not as empty texts.
TEST_P(Connection, ValuesBecomeTextsByTheirType) {
    const bool server = backend_->Name() == "server";
    // The two backends name their types differently, but the columns stand in the same order and
    // hold the same values, so one list of expected texts serves both.
    ASSERT_TRUE(backend_->Run(server ? "CREATE TABLE kinds (i INT, s SMALLINT, d DOUBLE, t DATETIME(3), n "
                                       "VARCHAR(10), b VARBINARY(4), g BIGINT, m DECIMAL(10,2), dd DATE, tt TIME); "
                                       "INSERT INTO kinds VALUES (-7, 12, 2.5, '2014-10-21 08:05:03.120', NULL, "
                                       "x'0102', 5000000000, 12.34, '2014-10-21', '08:05:03');"
                                     : "CREATE TABLE kinds (i INTEGER, s SMALLINT, d DOUBLE, t TIMESTAMP, n TEXT, b "
                                       "BLOB, g BIGINT, m DECIMAL(10,2), dd DATE, tt TIME); INSERT INTO kinds VALUES "
                                       "(-7, 12, 2.5, '2014-10-21 08:05:03.120', NULL, x'0102', 5000000000, 12.34, "
                                       "'2014-10-21', '08:05:03');"));
    const auto rows = Select("SELECT * FROM kinds");
    ASSERT_EQ(rows.size(), 1u);
    // A date is a stamp at midnight; a time comes as the driver writes it.
    EXPECT_EQ(rows[0], QStringList({"-7", "12", "2.500000", "2014-10-21 08:05:03.120", "", "", "5000000000", "12.34",
                                    "2014-10-21 00:00:00.000", "08:05:03"}));
}

TEST_P(Connection, RefusesWithoutDataSourceDatabaseOrUserAndEntersNothing) {
    // Blanks one required setting at a time by way of a pointer to the member, leaving the others
    // good, so each refusal has a single cause.
    for (QString ConnectionSettings::*field :
         {&ConnectionSettings::dataSource, &ConnectionSettings::database, &ConnectionSettings::user}) {
        ConnectionSettings settings = backend_->Settings();
        if (field == &ConnectionSettings::user && settings.kind == ServerKind::Sqlite) continue;  // needs none
        settings.*field = QString();
        // The suffix marks the data source of this test, so it can be found in the configuration
        // only if a refused connection had entered it. When the data source is itself the blank
        // setting, it has to stay empty.
        settings.dataSource = settings.dataSource.isEmpty() ? QString() : settings.dataSource + "_unused";
        COdbcConnection other;
        EXPECT_FALSE(other.ConnectOdbc(settings));
    }
    QFile entries(testing::OdbcSandbox() + "/user-odbc.ini");
    // Asserted, because a file that could not be read would also contain no "_unused" and the
    // check would pass for nothing.
    ASSERT_TRUE(entries.open(QIODevice::ReadOnly));
    EXPECT_FALSE(entries.readAll().contains("_unused"));
}

TEST_P(Connection, AWrongPasswordOrAHostilePasswordDoesNotConnect) {
    if (backend_->Name() != "server") GTEST_SKIP() << "a file database has no passwords";
    // The second password holds semicolons and the keywords of an ODBC connection string. Put in
    // without quoting, it would end the password early and name another user.
    for (const QString& password : {QString("wrong"), QString("x;UID=root;PWD="), QString("s3cret")}) {
        ConnectionSettings settings = backend_->Settings();
        settings.password = password;
        COdbcConnection other;
        EXPECT_FALSE(other.ConnectOdbc(settings)) << password.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, Connection, ::testing::ValuesIn(Backend::Names()),
                         [](const auto& info) { return info.param; });

// A bare name is the file in the open project's folder, whatever the process's working folder.
TEST(ConnectionFile, ABareNameIsTheFileInTheProjectsFolder) {
    const ConnectionSettings settings = testing::SqliteSettings(QStringLiteral("talvane_lite_bare"), "bare.sqlite");
    // A file left by an earlier run would make CREATE TABLE fail or add to the row count.
    QFile::remove(settings.database);
    ASSERT_TRUE(testing::RunSqlite(settings.database,
                                   "CREATE TABLE log (\"#\" INTEGER PRIMARY KEY, A TEXT);"
                                   "INSERT INTO log (A) VALUES ('beside the project');"));
    ConnectionSettings bare = settings;
    bare.database = QStringLiteral("bare.sqlite");
    tv::SetCurrentFolder(testing::OdbcSandbox());
    COdbcConnection connection;
    const bool connected = connection.ConnectOdbc(bare);
    // The folder is a setting of the whole process, so it is put back before the assertion; a
    // failure would otherwise leave it in force for later tests.
    tv::SetCurrentFolder({});
    ASSERT_TRUE(connected) << connection.LastError().toStdString();
    // The row proves that the prepared file was opened. SQLite creates a file that is missing, so
    // connecting alone would not show it.
    EXPECT_EQ(connection.CountRows("log"), 1);
}

TEST(ConnectionServer, AServerThatIsDownDoesNotConnectAndOneThatWentAwayIsLost) {
    testing::OdbcSandbox();
    auto backend = Backend::Make("MariaDB");
    if (!backend) GTEST_SKIP() << "no MariaDB server installed";
    ASSERT_TRUE(backend->MakeTable("log", {"A"}));
    COdbcConnection connection;
    ASSERT_TRUE(connection.ConnectOdbc(backend->Settings()));
    backend->Server()->Stop();
    // The connection was open when the server stopped and learns of it only through this
    // statement. The outcome must be Lost, so that a caller can tell an outage from a statement
    // the server refuses.
    EXPECT_EQ(connection.ExecuteStatement({"INSERT INTO log (A) VALUES (?)", {"kept"}}), Outcome::Lost);
    EXPECT_FALSE(connection.IsConnected());
    COdbcConnection other;
    EXPECT_FALSE(other.ConnectOdbc(backend->Settings()));
    ASSERT_TRUE(backend->Server()->Start());
    // The object that failed to connect while the server was down is used again: a failed try does
    // not spoil it for a later one.
    EXPECT_TRUE(other.ConnectOdbc(backend->Settings()));
}

}  // namespace
}  // namespace jov::database
