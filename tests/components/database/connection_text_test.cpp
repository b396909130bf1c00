// Connection texts and quoted names: no value adds a keyword, no name leaves its quotes.
#include "components/database/common/connection_text.h"
#include "components/database/common/dialect.h"

#include <gtest/gtest.h>

namespace jov::database {
namespace {

ConnectionSettings Plain() {
    return {QStringLiteral("db.local"), QStringLiteral("Журнал"), QStringLiteral("plant"),
            QStringLiteral("op"),       QStringLiteral("pw"),     ServerKind::MySql};
}

TEST(ConnectionText, NamesEachSettingInOrderWithoutThePasswordInTheEntry) {
    const auto attributes = DataSourceAttributes(Plain());
    ASSERT_TRUE(attributes);
    std::vector<Attribute> expected{{"DSN", "Журнал"}, {"SERVER", "db.local"}, {"DATABASE", "plant"}, {"UID", "op"}};
    EXPECT_EQ(*attributes, expected);
    EXPECT_EQ(ConnectionString(Plain()), QStringLiteral("DSN=Журнал;SERVER=db.local;UID=op;PWD=pw;OPTION=2;"));
}

TEST(ConnectionText, AnEmptyServerIsTheLoopbackAndAPortIsItsOwnKeyword) {
    EXPECT_EQ(SplitServer(""), std::make_pair(QStringLiteral("127.0.0.1"), QString()));
    EXPECT_EQ(SplitServer("10.0.0.5:3307"), std::make_pair(QStringLiteral("10.0.0.5"), QStringLiteral("3307")));
    // An IPv6 address and a port out of range stay whole.
    EXPECT_EQ(SplitServer("::1"), std::make_pair(QStringLiteral("::1"), QString()));
    EXPECT_EQ(SplitServer("h:70000"), std::make_pair(QStringLiteral("h:70000"), QString()));
    ConnectionSettings settings = Plain();
    settings.server.clear();
    EXPECT_EQ(ConnectionString(settings), QStringLiteral("DSN=Журнал;SERVER=127.0.0.1;UID=op;PWD=pw;OPTION=2;"));
}

TEST(ConnectionText, HostileValuesStayValuesOrAreRefused) {
    struct Case {
        QString ConnectionSettings::*field;
        QString value;
        const char* expected;  // the string, or nullptr when refused
    };
    const Case cases[] = {
        {&ConnectionSettings::password, "x;DRIVER=/tmp/evil.so",
         "DSN=Журнал;SERVER=db.local;UID=op;PWD={x;DRIVER=/tmp/evil.so};OPTION=2;"},
        {&ConnectionSettings::password, "a}b;c", "DSN=Журнал;SERVER=db.local;UID=op;PWD={a}}b;c};OPTION=2;"},
        {&ConnectionSettings::user, " op", "DSN=Журнал;SERVER=db.local;UID={ op};PWD=pw;OPTION=2;"},
        {&ConnectionSettings::server, "h;UID=root", "DSN=Журнал;SERVER={h;UID=root};UID=op;PWD=pw;OPTION=2;"},
        {&ConnectionSettings::password, QString("a") + QChar(0) + "b", nullptr},
        {&ConnectionSettings::dataSource, "x;DRIVER=y", nullptr},
        {&ConnectionSettings::dataSource, "[odbc]", nullptr},
    };
    for (const Case& c : cases) {
        ConnectionSettings settings = Plain();
        settings.*c.field = c.value;
        const auto text = ConnectionString(settings);
        if (c.expected)
            EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.value.toStdString();
        else
            EXPECT_FALSE(text) << c.value.toStdString();
    }
    // A line break would start another entry of the data source.
    ConnectionSettings settings = Plain();
    settings.database = "plant\n[other]\nDriver=/tmp/evil.so";
    EXPECT_FALSE(DataSourceAttributes(settings));
}

TEST(ConnectionText, AValueLongerThanALineOfTheEntryIsRefused) {
    // The driver manager holds a line of its data source file in 1,000 bytes; "Ж" takes two of them.
    for (QString ConnectionSettings::*field : {&ConnectionSettings::dataSource, &ConnectionSettings::server,
                                               &ConnectionSettings::database, &ConnectionSettings::user}) {
        ConnectionSettings settings = Plain();
        settings.*field = QString(450, u'Ж');
        EXPECT_TRUE(DataSourceAttributes(settings));
        settings.*field = QString(500, u'Ж');
        EXPECT_FALSE(DataSourceAttributes(settings)) << (settings.*field).size();
        settings.*field = QString(1000, u'a');
        EXPECT_FALSE(DataSourceAttributes(settings));
    }
}

// Every name is quoted: a bare word of letters and digits may be reserved by the server (groups and rank since
// MySQL 8.0, order, desc, select) or be no name at all to it (123).
TEST(Dialect, QuotesEveryNameWithTheServersOwnQuoteDoubled) {
    struct Case {
        ServerKind kind;
        const char* name;
        const char* quoted;
    };
    const Case cases[] = {
        {ServerKind::MySql, "Value_2", "`Value_2`"},
        {ServerKind::MySql, "groups", "`groups`"},
        {ServerKind::MySql, "Rank", "`Rank`"},
        {ServerKind::MySql, "123", "`123`"},
        {ServerKind::Sqlite, "order", "\"order\""},
        {ServerKind::Sqlite, "#", "\"#\""},
        // Firebird: a plain name as the server keeps it unquoted, any other as it is
        {ServerKind::Firebird, "select", "\"SELECT\""},
        {ServerKind::Firebird, "log", "\"LOG\""},
        {ServerKind::Firebird, "_Value_2", "\"_VALUE_2\""},
        {ServerKind::Firebird, "2a", "\"2a\""},
        {ServerKind::Firebird, "Дата", "\"Дата\""},
        {ServerKind::Firebird, "Log Time", "\"Log Time\""},
        {ServerKind::MySql, "Дата и время", "`Дата и время`"},
        {ServerKind::MySql, "a-b", "`a-b`"},
        {ServerKind::MySql, "x` OR 1=1 -- ", "`x`` OR 1=1 -- `"},
        {ServerKind::Sqlite, "a`b;", "\"a`b;\""},
        {ServerKind::Firebird, "a`b", "\"a`b\""},
        {ServerKind::Firebird, "a\"; DROP TABLE t", "\"a\"\"; DROP TABLE t\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Dialect::For(c.kind).QuoteIdentifier(QString::fromUtf8(c.name)), QString::fromUtf8(c.quoted));
    EXPECT_FALSE(Dialect::For(ServerKind::MySql).QuoteIdentifier(""));
    EXPECT_FALSE(Dialect::For(ServerKind::MySql).QuoteIdentifier(QString("a") + QChar(0)));
}

TEST(Dialect, LimitsAndCountsAsEachServerWritesThem) {
    EXPECT_EQ(Dialect::For(ServerKind::Firebird).FirstRow("t t"), QStringLiteral("SELECT FIRST 1 * FROM \"t t\""));
    EXPECT_EQ(Dialect::For(ServerKind::MySql).FirstRow("t"), QStringLiteral("SELECT * FROM `t` LIMIT 1"));
    EXPECT_EQ(Dialect::For(ServerKind::Sqlite).CountRows("a\"b"), QStringLiteral("SELECT COUNT(*) FROM \"a\"\"b\""));
    EXPECT_EQ(Dialect::ForServerName("MariaDB")->Kind(), ServerKind::MySql);
    EXPECT_EQ(Dialect::ForServerName("SQLite")->Kind(), ServerKind::Sqlite);
    EXPECT_EQ(Dialect::ForServerName("Firebird 3.0")->Kind(), ServerKind::Firebird);
}

}  // namespace
}  // namespace jov::database
