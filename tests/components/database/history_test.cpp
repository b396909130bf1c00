// The value-history writer on the rig, against a file database and a MariaDB server alike: each value written is
// one row of the server's time, the value and its quality word, at once or on the synchronisation pulse.
#include "components/database/common/odbc_connection.h"
#include "tests/components/database/database_fixture.h"
#include "tests/support/failure_log.h"
#include "tests/support/rig.h"

#include "base/contract.h"
#include "platform/secret/secret.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <algorithm>

namespace jov::database {
namespace {

using testing::Backend;
using testing::ServerTypeText;
using testing::SetConnection;

// Input pin numbers of the history writer: the value to store, its quality, and the pulse that
// writes in manual mode.
constexpr std::int32_t kValue = 1, kQuality = 2, kSync = 3;

// Each test gets a rig and a fresh database of its own, and runs once per backend name. Rows
// written by one test are therefore never seen by another.
class History : public ::testing::TestWithParam<std::string> {
protected:
    // The ODBC sandbox comes first, so that the driver manager already looks at the temporary
    // folder when the backend is made. A skip or a failed assertion here keeps the test body from
    // running, so bodies use backend_ without a null check.
    void SetUp() override {
        testing::OdbcSandbox();
        backend_ = Backend::Make(GetParam());
        if (!backend_) GTEST_SKIP() << "no MariaDB server installed";
        // MakeTable puts the row number in front, so in a row read back index 0 is "#", 1 the
        // time, 2 the value and 3 the quality.
        ASSERT_TRUE(backend_->MakeTable("history", {"Время", "Значение", "Качество"}));
    }

    // Places a writer set up for the test's database but does not run it: the caller starts the
    // rig, and may change settings before that. The instance belongs to the rig, so the reference
    // is good only until the rig destroys it.
    rig::Instance& MakeWriter(const QString& table) {
        rig::Instance& writer = rig_.Make(u"JOV.OPCHistory.1");
        const ConnectionSettings s = backend_->Settings();
        writer.Set(u"ServerType", ServerTypeText(s));
        SetConnection(writer, s);
        writer.Set(u"Table", table);
        return writer;
    }

    // Reads the table over a connection of its own, so the tests judge what reached the database
    // and not what the writer believes. The checks are EXPECT because gtest's ASSERT cannot be
    // used in a function that returns a value.
    std::vector<QStringList> Rows(const QString& table) {
        rig_.Wait(1);  // the queued writes are done
        COdbcConnection connection;
        EXPECT_TRUE(connection.ConnectOdbc(backend_->Settings()));
        QStringList columns;
        std::vector<QStringList> rows;
        // The name is quoted because one test's table is called "order". ORDER BY 1 sorts by the
        // first column, the row number, which gives the order of insertion.
        EXPECT_TRUE(connection.OpenQuery({"SELECT * FROM " + backend_->Quoted(table) + " ORDER BY 1", {}}));
        connection.FetchAll(columns, rows);
        return rows;
    }

    rig::Rig rig_;
    std::unique_ptr<Backend> backend_;
};

TEST_P(History, EveryValueIsARowWithTheServersTimeAndTheLastQuality) {
    rig::Instance& writer = MakeWriter("history");
    writer.Send(kValue, 0.5f);  // not running: not stored
    rig_.Run(true);
    // The two seconds of slack here and at `after` allow for rounding and small differences
    // between the clock of the test and the time the database gives.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    writer.Send(kValue, 1.5f);
    // The quality holds for the values that follow it. The row of 1.5 keeps "Плохо", the word in
    // force before any quality arrived, and only -2.25 gets "Хорошо".
    writer.SendInt(kQuality, 1);
    writer.Send(kValue, -2.25f);
    const auto rows = Rows("history");
    const QDateTime after = QDateTime::currentDateTime().addSecs(2);
    ASSERT_EQ(rows.size(), 2u);
    // mid(2) leaves out the row number and the time. Values are written with six decimals, and 1.5
    // and -2.25 are exact in binary, so the texts can be compared literally.
    EXPECT_EQ(rows[0].mid(2), QStringList({"1.500000", "Плохо"}));
    EXPECT_EQ(rows[1].mid(2), QStringList({"-2.250000", "Хорошо"}));
    for (const QStringList& row : rows) {
        // The first 19 characters are the stamp down to the second; a fraction, which not every
        // backend need write, is cut off.
        const QDateTime at = QDateTime::fromString(row[1].left(19), "yyyy-MM-dd HH:mm:ss");
        // The stamp has lost its fraction, so the lower bound must lose its own too: with a bound
        // of 10:00:05.700, a row of 10:00:05.900 reads as 10:00:05 and would seem too early.
        EXPECT_TRUE(at >= before.addMSecs(-before.time().msec()) && at <= after) << row[1].toStdString();
    }
}

TEST_P(History, ValuesAcceptedBeforeTheWriterClosesAreStillWritten) {
    rig::Instance& writer = MakeWriter("history");
    rig_.Run(true);
    for (float value : {1.0f, 2.0f, 3.0f})
        writer.Send(kValue, value);
    // There is no wait between the last value and this call, so writes may still be queued when
    // the writer goes. `writer` dangles from here on; only the database is looked at.
    rig_.Destroy(&writer);
    const auto rows = Rows("history");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2][2], QStringLiteral("3.000000"));
}

// In manual mode a value is only remembered. The pulses 1, 0, 1 give two rows, because zero writes
// nothing, and both hold 3.0, because a pulse repeats the last value even when no new one has
// come.
TEST_P(History, ManualSyncWritesTheLastValueOnEachNonZeroPulse) {
    rig::Instance& writer = MakeWriter("history");
    writer.Set(u"Type", QStringLiteral("Вручную"));
    EXPECT_EQ(writer.Get(u"Type")->ToText(), QStringLiteral("Вручную"));
    rig_.Run(true);
    writer.Send(kValue, 3.0f);
    EXPECT_TRUE(Rows("history").empty());
    writer.SendInt(kSync, 1);
    writer.SendInt(kSync, 0);
    writer.SendInt(kSync, 1);
    const auto rows = Rows("history");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][2], "3.000000");
    EXPECT_EQ(rows[1][2], "3.000000");
}

TEST_P(History, ATableChangedWhileRunningIsWrittenWithItsOwnColumns) {
    // None of these column names occurs in "history", so an insert that still named the columns of
    // the first table would be rejected and leave "other" empty.
    ASSERT_TRUE(backend_->MakeTable("other", {"t", "v", "q"}));
    rig::Instance& writer = MakeWriter("history");
    rig_.Run(true);
    writer.Set(u"Table", QStringLiteral("other"));
    writer.Send(kValue, 7.0f);
    EXPECT_EQ(Rows("other").size(), 1u);
    EXPECT_TRUE(Rows("history").empty());
}

// The table and columns may be words that the servers reserve.
TEST_P(History, ATableAndColumnsNamedByReservedWordsAreWritten) {
    ASSERT_TRUE(backend_->MakeTable("order", {"Time", "desc", "Rank"}));
    rig::Instance& writer = MakeWriter("order");
    rig_.Run(true);
    writer.SendInt(kQuality, 1);
    writer.Send(kValue, 4.5f);
    const auto rows = Rows("order");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].mid(2), QStringList({"4.500000", "Хорошо"}));
}

TEST_P(History, WithoutAConnectionValuesAreDroppedAndAHostileTableStoresNothing) {
    // The name contains both a double quote and a backtick, so it would break out of either style
    // of quoting if it were not escaped. That "history" survives shows in Rows, which expects its
    // query on that table to succeed.
    rig::Instance& writer = MakeWriter("history\"`; DROP TABLE history; --");
    rig_.Run(true);
    writer.Send(kValue, 1.0f);
    EXPECT_TRUE(Rows("history").empty());
    writer.Set(u"DSN", QString());  // no connection at all
    writer.Set(u"Table", QStringLiteral("history"));
    writer.Send(kValue, 2.0f);
    EXPECT_TRUE(Rows("history").empty());
    // A stored password that does not open is never replaced by an empty one, not even for the file database.
    QString sealed = *tv::secret::Protect(QStringLiteral("x"));
    const qsizetype middle = sealed.size() / 2;
    // Exchanges one character for another that surely differs: an A becomes B, anything else
    // becomes A. The text keeps its length but can no longer be opened.
    sealed[middle] = sealed[middle] == u'A' ? u'B' : u'A';
    writer.Set(u"Password", sealed);
    // The damaged text is kept exactly as given; it is neither cleared nor protected a second time
    // as if it were a plain password.
    EXPECT_EQ(writer.Get(u"Password")->ToText(), sealed);
    writer.Set(u"DSN", backend_->Settings().dataSource);
    // With the data source back and the rig started again, the password is the one thing left that
    // can stop the write, so an empty table shows that it did.
    rig_.Run(false);
    rig_.Run(true);
    writer.Send(kValue, 3.0f);
    EXPECT_TRUE(Rows("history").empty());
}

// A connection that cannot be made is recorded in the log once for each new reason, not at every try.
TEST_P(History, AConnectionThatCannotBeMadeIsRecordedOnceForEachReason) {
    rig::Instance& writer = MakeWriter("history");
    writer.Set(u"DSN", QString());
    // Set up before the rig runs, so that the message of the very first try is counted as well.
    const rig::FailureLog failures;
    rig_.Run(true);
    rig_.Wait(1100);
    const QString none = QStringLiteral(
        "нет подключения к базе данных: не заданы источник данных, база данных или "
        "пользователь");
    // The count after the first tries is the baseline. The test demands at least one message and
    // then that the number stays put over four more tries.
    const int told = failures.Count(writer, none);
    EXPECT_GE(told, 1);
    for (int i = 0; i < 4; ++i)
        rig_.Wait(1100);  // tried again each second
    EXPECT_EQ(failures.Count(writer, none), told);
    // Counted by the words that come before the reason, so a message with any other reason raises
    // this number too.
    const int all = failures.Count(writer, QStringLiteral("нет подключения к базе данных: "));
    // Another reason: a database that cannot be opened.
    writer.Set(u"Database", backend_->Name() == "server" ? QStringLiteral("talvane_no_such_database")
                                                         : testing::OdbcSandbox() + QStringLiteral("/no/such.sqlite"));
    writer.Set(u"DSN", backend_->Settings().dataSource);
    for (int i = 0; i < 4; ++i)
        rig_.Wait(1100);
    EXPECT_EQ(failures.Count(writer, QStringLiteral("нет подключения к базе данных: ")), all + 1);
    rig_.Run(false);
}

// A value accepted when the server goes away is written once it is back: a connection is tried again a second
// after the writer found its server gone.
TEST(HistoryServer, AValueAcceptedWhenTheServerWentAwayIsWrittenWhenItIsBack) {
    testing::OdbcSandbox();
    auto backend = Backend::Make("MariaDB");
    if (!backend) GTEST_SKIP() << "no MariaDB server installed";
    ASSERT_TRUE(backend->MakeTable("history", {"Время", "Значение", "Качество"}));
    rig::Rig rig;
    rig::Instance& writer = rig.Make(u"JOV.OPCHistory.1");
    const ConnectionSettings s = backend->Settings();
    SetConnection(writer, s);
    writer.Set(u"Table", QStringLiteral("history"));
    rig.Run(true);
    writer.Send(kQuality, 1);
    writer.Send(kValue, 1.0f);
    // Lets the first value reach the table before the server stops, so that only the second one is
    // caught by the outage.
    rig.Wait(1);
    backend->Server()->Stop();
    writer.Send(kValue, 2.0f);  // accepted: the writer does not know yet
    for (int i = 0; i < 3; ++i)
        rig.Wait(1000);
    // The server returns on the same folder and port, so the first row is still there and the
    // writer's settings still lead to it.
    ASSERT_TRUE(backend->Server()->Start());
    for (int i = 0; i < 3; ++i)
        rig.Wait(1000);
    writer.Send(kValue, 3.0f);
    rig.Wait(1);
    COdbcConnection connection;
    ASSERT_TRUE(connection.ConnectOdbc(s));
    QStringList columns;
    std::vector<QStringList> rows;
    ASSERT_TRUE(connection.OpenQuery({"SELECT `Значение` FROM history ORDER BY `#`", {}}));
    connection.FetchAll(columns, rows);
    // The middle value appears once and in its place: it was neither lost, nor written twice, nor
    // overtaken by the value sent after the restart.
    EXPECT_EQ(rows, (std::vector<QStringList>{{"1.000000"}, {"2.000000"}, {"3.000000"}}));
}

// Runs every TEST_P above once per backend; the lambda puts the backend's name at the end of the
// test's name, as in ".../SQLite".
INSTANTIATE_TEST_SUITE_P(Backends, History, ::testing::ValuesIn(Backend::Names()),
                         [](const auto& info) { return info.param; });

TEST(HistorySettings, TheAddressAndThePasswordSurviveASavedProjectAndOldProjectsHaveNoSyncPin) {
    rig::Rig rig;
    rig::Instance& writer = rig.Make(u"JOV.OPCHistory.1");
    EXPECT_EQ(writer.Get(u"IP")->ToText(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(writer.Get(u"Type")->ToText(), QStringLiteral("Авто"));
    writer.Set(u"IP", QStringLiteral("10.1.2.3"));
    writer.Set(u"Password", QStringLiteral("clear"));
    writer.Set(u"Type", QStringLiteral("Вручную"));
    writer.Set(u"Table", QStringLiteral("h"));
    writer.Set(u"DSN", QStringLiteral("Архив"));
    writer.Set(u"Database", QStringLiteral("plant"));
    writer.Set(u"User", QStringLiteral("op"));
    writer.Set(u"ServerType", QStringLiteral("SQLite"));
    // Reading the password back gives its protected form, not "clear". The saved project must
    // return this same text, which also shows that it is not protected again on the way.
    const QString kept = writer.Get(u"Password")->ToText().value_or("");
    EXPECT_TRUE(tv::secret::IsProtected(kept));
    rig::Instance& opened = rig.SaveAndOpen(writer);
    EXPECT_EQ(opened.Get(u"IP")->ToText(), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(opened.Get(u"Password")->ToText(), kept);
    EXPECT_EQ(opened.Get(u"Type")->ToText(), QStringLiteral("Вручную"));
    EXPECT_EQ(opened.Get(u"Table")->ToText(), QStringLiteral("h"));
    EXPECT_EQ(opened.Get(u"DSN")->ToText(), QStringLiteral("Архив"));
    EXPECT_EQ(opened.Get(u"Database")->ToText(), QStringLiteral("plant"));
    EXPECT_EQ(opened.Get(u"User")->ToText(), QStringLiteral("op"));
    EXPECT_EQ(opened.Get(u"ServerType")->ToText(), QStringLiteral("SQLite"));

    // Gives the pin numbers in ascending order, so that the comparison does not depend on the
    // order in which a component lists its pins.
    auto numbers = [](rig::Instance& instance) {
        std::vector<std::int32_t> all;
        for (const auto& pin : instance.Pins())
            all.push_back(pin.number);
        std::sort(all.begin(), all.end());
        return all;
    };
    EXPECT_EQ(numbers(writer), (std::vector<std::int32_t>{1, 2, 3, 4}));
    tv::PropertyStream stream;
    // A stream with a single unnamed number stands for an old project: the writer built from it
    // has three pins, while one placed anew has four.
    stream.entries.push_back({QString(), tv::Variant(std::int32_t(0x10000))});
    EXPECT_EQ(numbers(rig.MakeFromExchange(u"JOV.OPCHistory.1", stream)), (std::vector<std::int32_t>{1, 2, 3}));
}

// A choice's help lists the names that its setter takes, so that the property grid's list and a scenario's value
// menu offer only names that work.
TEST(ChoiceSettings, TheNamesAChoicesHelpListsAreTheOnesItsSetterTakes) {
    struct Case {
        const char16_t* progId;
        const char16_t* property;
        int count;
    };
    const Case cases[] = {{u"JOV.OPCHistory.1", u"Type", 2},
                          {u"JOV.OPCHistory.1", u"ServerType", 2},
                          {u"JOV.DataBase.1", u"ServerType", 3},
                          {u"JOV.JOVDataBaseLogin.1", u"ServerType", 2}};
    rig::Rig rig;
    for (const Case& c : cases) {
        rig::Instance& component = rig.Make(QString::fromUtf16(c.progId));
        const QString property = QString::fromUtf16(c.property);
        QString help;
        // If the component has no variable of this name, the help stays empty and the check for a
        // colon fails, so a renamed property is noticed.
        for (const tv::VarInfo& v : component.Scheme().GetTypeInfo().Variables())
            if (v.name == property) help = v.doc;
        ASSERT_TRUE(help.contains(u':')) << help.toStdString();
        // The names follow the first colon, each ended by a semicolon. "Mode: a; b;" splits into
        // "a", " b" and an empty piece, which is dropped; the spaces are trimmed below.
        QStringList names = help.mid(help.indexOf(u':') + 1).split(u';');
        names.removeLast();  // after the last ";"
        // The fixed count also catches a help text without its last semicolon: a real name would
        // then be dropped as the empty piece, and the number would be one short.
        ASSERT_EQ(names.size(), c.count) << help.toStdString();
        for (QString name : names) {
            name = name.trimmed();
            component.Set(property, name);
            // A refused name would leave the former value in place. At most one of the names can
            // be that value already, so going through all of them shows that each is taken.
            EXPECT_EQ(component.Get(property)->ToText(), name) << help.toStdString();
        }
    }
}

}  // namespace
}  // namespace jov::database
