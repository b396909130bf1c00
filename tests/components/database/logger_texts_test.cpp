// The logger's statements and texts alone: what a search selects, how rows are cut, coloured and printed.
#include "components/database/JOVDataBase/excel_export.h"
#include "components/database/JOVDataBase/panel.h"
#include "components/database/JOVDataBase/statements.h"
#include "components/database/JOVDataBase/table_view.h"

#include <gtest/gtest.h>

namespace jov::database {
namespace {

// Most statements here are checked in this dialect, which quotes names with backticks; Firebird
// appears where its rules differ.
const Dialect& MySql = Dialect::For(ServerKind::MySql);

// The pieces always number one more than the delimiters found, so "a|b|" gives three and an empty
// text gives one empty piece. An empty delimiter splits nothing.
TEST(LoggerTexts, SplitTextKeepsEmptyPieces) {
    EXPECT_EQ(SplitText("a|b|", "|"), QStringList({"a", "b", ""}));
    EXPECT_EQ(SplitText("ab", "|"), QStringList({"ab"}));
    EXPECT_EQ(SplitText("", "|"), QStringList({""}));
    EXPECT_EQ(SplitText("a<>b", "<>"), QStringList({"a", "b"}));
    EXPECT_EQ(SplitText("a|b", ""), QStringList({"a|b"}));
}

// The row number is left out because the database fills it, and the values pair with the remaining
// columns in order. With no column left to name, the statement has no column list at all, and an
// empty table name gives no statement.
TEST(LoggerTexts, InsertNamesTheColumnsAfterTheRowNumber) {
    const auto insert = BuildInsert(MySql, "log", {"#", "A", "Дата и время"}, {"x", "y"});
    ASSERT_TRUE(insert);
    EXPECT_EQ(insert->text, "INSERT INTO `log` (`A`, `Дата и время`) VALUES (?, ?)");
    EXPECT_EQ(insert->values, QStringList({"x", "y"}));
    EXPECT_EQ(BuildInsert(MySql, "one", {"#"}, {"x"})->text, "INSERT INTO `one` VALUES (?)");
    EXPECT_FALSE(BuildInsert(MySql, "", {"#", "A"}, {"x"}));
    // Firebird finds a plain name by the upper case it keeps it in.
    EXPECT_EQ(
        BuildInsert(Dialect::For(ServerKind::Firebird), "log", {"#", "Value_1", "Дата и время"}, {"x", "y"})->text,
        "INSERT INTO \"LOG\" (\"VALUE_1\", \"Дата и время\") VALUES (?, ?)");
}

// A filter's terms are joined by "&" and all must match, each in any one of the searched columns.
// Names go into the text quoted, while everything the user typed as a term or a date goes into the
// values, one for each "?".
TEST(LoggerTexts, SearchesSelectAsAsked) {
    const QStringList plain{"#", "A", "B"};
    const QStringList dated{"#", "A", "Дата и время"};
    // One search and the statement expected of it: `limit` asks for the row limit, and `values`
    // lists the bound values in the order of the placeholders.
    struct Case {
        const char* what;
        ServerKind kind;
        QStringList columns;
        QString filter, from, to;
        bool limit;
        const char* text;
        QStringList values;
    };
    // The values must follow the placeholders. In the first case two terms over two columns give
    // four values, the first term twice and then the second twice; where there is also a date
    // range, its two values come before those of the terms.
    const Case cases[] = {
        {"terms over every column but the first",
         ServerKind::MySql,
         plain,
         "error & pump",
         {},
         {},
         true,
         "SELECT * FROM `log` WHERE (`A` LIKE ? OR `B` LIKE ?) AND (`A` LIKE ? OR `B` LIKE ?) ORDER BY `#` DESC LIMIT "
         "5",
         {"%error%", "%error%", "%pump%", "%pump%"}},
        {"a bracketed column",
         ServerKind::MySql,
         plain,
         "[B]pump",
         {},
         {},
         false,
         "SELECT * FROM `log` WHERE (`B` LIKE ?) ORDER BY `#` DESC",
         {"%pump%"}},
        {"equal dates give no range",
         ServerKind::MySql,
         plain,
         "",
         "2020-01-01 00:00:00",
         "2020-01-01 00:00:00",
         false,
         "SELECT * FROM `log` ORDER BY `#` DESC",
         {}},
        {"a range over every column without a date column",
         ServerKind::MySql,
         plain,
         "",
         "a",
         "b",
         false,
         "SELECT * FROM `log` WHERE (`#` BETWEEN ? AND ? OR `A` BETWEEN ? AND ? OR `B` BETWEEN ? AND ?) ORDER BY `#` "
         "DESC",
         {"a", "b", "a", "b", "a", "b"}},
        {"the date column takes the range and the order",
         ServerKind::MySql,
         dated,
         " x ",
         "a",
         "b",
         false,
         "SELECT * FROM `log` WHERE (`Дата и время` BETWEEN ? AND ?) AND (`A` LIKE ? OR `Дата и время` LIKE ?) ORDER "
         "BY "
         "`Дата и время` DESC",
         {"a", "b", "%x%", "%x%"}},
        {"Firebird limits after SELECT",
         ServerKind::Firebird,
         plain,
         "",
         {},
         {},
         true,
         "SELECT FIRST 5 * FROM \"LOG\" ORDER BY \"#\" DESC",
         {}},
        {"only bracketed names select everything",
         ServerKind::MySql,
         plain,
         "[A][B]",
         {},
         {},
         false,
         "SELECT * FROM `log` ORDER BY `#` DESC",
         {}},
        {"a hostile term is a value",
         ServerKind::MySql,
         plain,
         "[A]' OR 1=1 --",
         {},
         {},
         false,
         "SELECT * FROM `log` WHERE (`A` LIKE ?) ORDER BY `#` DESC",
         {"%' OR 1=1 --%"}},
        {"a hostile bracketed name is a quoted name",
         ServerKind::MySql,
         plain,
         "[x`; DROP TABLE log]v",
         {},
         {},
         false,
         "SELECT * FROM `log` WHERE (`x``; DROP TABLE log` LIKE ?) ORDER BY `#` DESC",
         {"%v%"}},
    };
    for (const Case& c : cases) {
        // The order column is "#" throughout, yet the case with a date column expects that one to
        // be sorted by instead. The 5 is always passed but shows in the text only when `limit` is
        // set. The table's own columns are left out, so bracketed names go through unchecked.
        SearchRequest request{"log", c.columns, "#", c.filter, c.from, c.to, c.limit, 5};
        const auto search = BuildSearch(Dialect::For(c.kind), request);
        ASSERT_TRUE(search) << c.what;
        EXPECT_EQ(search->text, QString::fromUtf8(c.text)) << c.what;
        EXPECT_EQ(search->values, c.values) << c.what;
    }
    // With an empty order column the statement has no ORDER BY.
    SearchRequest unordered{"log", {"A"}, "", "", {}, {}, false, 5};
    EXPECT_EQ(BuildSearch(MySql, unordered)->text, "SELECT * FROM `log`");
}

// Keys shared by the colour, print and export tests. Words and colours pair by index; the indexes
// without words match no cell, so their colours never show.
RowKeys Keys() {
    RowKeys keys;
    keys.words[0] = KeyWords("warn");       // warning 1
    keys.words[3] = KeyWords("fail;;err");  // error 1
    // Colours have red in the lowest byte: 255 is pure red and 0xFFFF is red with green, that is
    // yellow.
    keys.colours = {0xFFFF, 2, 3, 255, 5, 6};
    return keys;
}

// With the table's columns read, a bracketed name takes the table's spelling, and one it lacks gives no statement.
TEST(LoggerTexts, BracketedNamesAreTheTablesOwn) {
    // The last list holds the columns as read from the table. It is what lets "[b]" become `B`;
    // the list before it holds the columns searched when no name is bracketed.
    SearchRequest request{"log", {"#", "A", "B"}, "", "[b]pump", {}, {}, false, 5, {"#", "A", "B"}};
    std::optional<QString> missing;
    EXPECT_EQ(BuildSearch(MySql, request, &missing)->text, "SELECT * FROM `log` WHERE (`B` LIKE ?)");
    EXPECT_FALSE(missing);
    request.filter = "[A][Nosuch]pump";
    // One unknown name is enough to refuse the whole search, even though "[A]" beside it is good,
    // and the name is handed back for the message.
    EXPECT_FALSE(BuildSearch(MySql, request, &missing));
    EXPECT_EQ(missing, "Nosuch");
    // A name differing from a column in case is that column where the server takes it so: on MariaDB and SQLite
    // any name, on Firebird only a plain one, which it reads in upper case.
    const Dialect& firebird = Dialect::For(ServerKind::Firebird);
    request.tableColumns = {"#", "LEVEL", "Дата"};
    request.filter = "[level][дата]x";
    EXPECT_EQ(BuildSearch(MySql, request, &missing)->text,
              "SELECT * FROM `log` WHERE (`LEVEL` LIKE ? OR `Дата` LIKE ?)");
    // `missing` still holds a name from an earlier refusal, so it is emptied to make sure that the
    // next one comes from this call.
    missing.reset();
    // "level" is plain and is found as LEVEL, but "дата" is not plain, so Firebird must have its
    // exact spelling and it does not match "Дата".
    EXPECT_FALSE(BuildSearch(firebird, request, &missing));
    EXPECT_EQ(missing, "дата");
    request.filter = "[level][Дата]x";
    EXPECT_EQ(BuildSearch(firebird, request, &missing)->text,
              "SELECT * FROM \"LOG\" WHERE (\"LEVEL\" LIKE ? OR \"Дата\" LIKE ?)");
    // Without them the names go as they are, for the server to judge.
    request.tableColumns.clear();
    request.filter = "[A][Nosuch]pump";
    EXPECT_EQ(BuildSearch(MySql, request)->text, "SELECT * FROM `log` WHERE (`A` LIKE ? OR `Nosuch` LIKE ?)");
}

TEST(LoggerTexts, RowsTakeTheColourOfTheirFirstMatchingCellAndKey) {
    const RowKeys keys = Keys();
    // The keys are tried in order within a cell, so where the words stand in the text does not
    // matter: "warn" at index 0 wins over "fail" at index 3.
    EXPECT_EQ(RowColour({"1", "fail and warn"}, keys), 0xFFFF);  // warnings win within a cell
    EXPECT_EQ(RowColour({"1", "err", "warn"}, keys), 255);       // an earlier cell wins
    EXPECT_EQ(RowColour({"warn", "ok"}, keys), -1);              // the row number never colours
    // The only cell of this row is the row number, so there is nothing to match and the result is
    // -1, no colour.
    EXPECT_EQ(RowColour({"fail"}, keys), -1);
    EXPECT_EQ(RowColour({"1", "Fail"}, keys), -1);  // case-sensitive
    // A key ending in ";" holds no empty keyword that every cell would contain.
    RowKeys trailing;
    trailing.words[3] = KeyWords("fail;");
    trailing.colours[3] = 255;
    EXPECT_EQ(RowColour({"1", "ok"}, trailing), -1);
}

// The text colour is the background's complement: 0xFFFFFF less 0x0000FF is 0xFFFF00. A row
// without a colour of its own (-1) gets light grey at an odd index and white at an even one.
TEST(LoggerTexts, ListColoursAlternateAndInvertTheText) {
    EXPECT_EQ(ListItemColours(255, 0).background, 0x0000FFu);
    EXPECT_EQ(ListItemColours(255, 0).text, 0xFFFF00u);  // RGB(0, 255, 255)
    EXPECT_EQ(ListItemColours(-1, 1).background, 0xF8F8F8u);
    EXPECT_EQ(ListItemColours(-1, 1).text, 0x070707u);
    EXPECT_EQ(ListItemColours(-1, 2).background, 0xFFFFFFu);
}

TEST(LoggerTexts, ShownColumnsAndTheirWidths) {
    // The key columns are hidden unless the last argument asks for all of them. The result holds
    // indexes into the full column list, not names.
    EXPECT_EQ(ShownColumns({"#", "A", "B"}, {"#"}, false), (std::vector<int>{1, 2}));
    EXPECT_EQ(ShownColumns({"#", "A", "B"}, {"#"}, true), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ShownColumns({"#", "A"}, {}, false), (std::vector<int>{0, 1}));
    // One column is left out of the division: 430 is shared by two when the table has three
    // columns, which gives 215.
    EXPECT_EQ(DefaultColumnWidth(450, 3), 215);
    EXPECT_EQ(DefaultColumnWidth(450, 1), 430);  // a one-column table divides by one
    EXPECT_EQ(ParseColumnWidths("80;120;"), (QList<int32_t>{80, 120}));
    // A width counts only once its semicolon closes it, so the unfinished 120 is dropped. An empty
    // piece at the start yields no widths at all.
    EXPECT_EQ(ParseColumnWidths("80;120"), (QList<int32_t>{80}));
    EXPECT_TRUE(ParseColumnWidths(";80;").isEmpty());
    // Read as decimal integers: the leading number of each, 0 for none.
    EXPECT_EQ(ParseColumnWidths(" 80px;wide;-5;"), (QList<int32_t>{80, 0, -5}));
    EXPECT_EQ(FormatColumnWidths({80, 120}), "80;120;");
}

TEST(LoggerTexts, OutputTextsOfHeldRows) {
    const std::vector<Row> rows{{"3", "c", "z"}, {"2", "b", "y"}, {"1", "a", "x"}};  // newest first
    // Rows are held newest first but put out oldest first: the newest two are c and b, and the
    // text reads b, then c. The last argument decides whether the final delimiter is trimmed.
    EXPECT_EQ(ColumnText({"#", "A", "B"}, rows, "A", 2, "|", false), "b|c|");
    // A limit beyond the rows held simply takes them all.
    EXPECT_EQ(ColumnText({"#", "A", "B"}, rows, "A", 100, "|", true), "a|b|c");
    // An unknown column gives no value, which a caller can tell from an empty text.
    EXPECT_FALSE(ColumnText({"#", "A", "B"}, rows, "C", 100, "|", true));
    EXPECT_EQ(NewRowTexts(rows, 2, "|"), QStringList({"2|b|y", "3|c|z"}));
    // Asking for more new rows than are held gives nothing, unlike ColumnText, which makes do with
    // what there is.
    EXPECT_TRUE(NewRowTexts(rows, 4, "|").isEmpty());
    EXPECT_TRUE(NewRowTexts(rows, 0, "|").isEmpty());
    // Starts at column 1, past the row number, and ends every cell with the delimiter, the last
    // one included.
    EXPECT_EQ(RowText({"1", "a", "b"}, ";", 1), "a;b;");
    // All delimiters at the end go, not just one; those between the pieces stay.
    EXPECT_EQ(TrimDelimiter("a|b||", "|"), "a|b");
}

// The text is read as local time, so the expected number is built from a local date too and the
// test holds in any time zone. A fraction of a second is ignored, and a text that is no stamp
// gives no value.
TEST(LoggerTexts, TimeStampsAreLocalSecondsSince1970) {
    const QDateTime moment(QDate(2015, 3, 1), QTime(10, 20, 30), Qt::LocalTime);
    EXPECT_EQ(StampSeconds("2015-03-01 10:20:30"), moment.toSecsSinceEpoch());
    EXPECT_EQ(StampSeconds("2015-03-01 10:20:30.120"), moment.toSecsSinceEpoch());
    EXPECT_FALSE(StampSeconds("yesterday"));
}

TEST(LoggerTexts, ThePrintedPageEscapesAndColoursItsRows) {
    const RowKeys keys = Keys();
    const QDateTime now(QDate(2020, 5, 6), QTime(7, 8, 9));
    // Without rows the page still has its heading and the header row. The time is passed in, which
    // makes the text predictable.
    const QString empty = HtmlReport({"#", "A"}, {}, {1}, keys, now);
    EXPECT_TRUE(empty.contains(
        "Дата и время составления отчета - 06.05.2020 07:08:09<tr bgcolor=#AAAAAA>\n<td>A</td>\n</tr></table>"));
    const QString page = HtmlReport({"#", "A"}, {{"1", "a<b & fail"}, {"2", "ok"}}, {1}, keys, now);
    // HTML wants red first, so the key colour 255 is turned round into #FF0000. The row is
    // coloured by "fail", and its markup characters come out as entities.
    EXPECT_TRUE(page.contains("<tr bgcolor=#FF0000>\n<td>a&lt;b &amp; fail</td>\n</tr>\n"));
    EXPECT_TRUE(page.contains("<tr bgcolor=#FFFFFF>\n<td>ok</td>\n</tr>\n"));
    // Only column 1 is shown, so the row number must not appear in any cell.
    EXPECT_FALSE(page.contains("<td>1</td>"));
}

TEST(LoggerTexts, TheExportLeavesKeyColumnsOutWithoutAGap) {
    // ShownColumns gives the indexes 1 and 2 here, and the sheet has to place them as its first
    // and second columns.
    ExportData data{
        {"#", "A", "B"}, {{"1", "warn", "b"}, {"2", "x", "y"}}, ShownColumns({"#", "A", "B"}, {"#"}, false), Keys()};
    const ExportSheet sheet = MakeExportSheet(data);
    EXPECT_EQ(sheet.header, QStringList({"A", "B"}));
    EXPECT_EQ(sheet.cells, (std::vector<QStringList>{{"warn", "b"}, {"x", "y"}}));
    // One colour per row: the first is matched by "warn", the second by nothing, hence -1.
    EXPECT_EQ(sheet.colours, (std::vector<int32_t>{0xFFFF, -1}));
}

// Year, month and day are compared in turn. A lower field is raised to that of `from`, an equal
// one passes on to the next, and a higher one ends the raise.
TEST(LoggerTexts, TheDateToIsRaisedFieldByField) {
    const QDate from(2021, 5, 20);
    // The year goes from 2020 to 2021, the month from 3 to 5 and the day from 10 to 20.
    EXPECT_EQ(RaiseDate(QDate(2020, 3, 10), from), QDate(2021, 5, 20));
    EXPECT_EQ(RaiseDate(QDate(2020, 7, 10), from), QDate(2021, 7, 10));  // a later month stops the raise
    EXPECT_EQ(RaiseDate(QDate(2021, 5, 25), from), QDate(2021, 5, 25));
    EXPECT_EQ(RaiseDate(QDate(2022, 1, 1), from), QDate(2022, 1, 1));
    // Only the month is raised, from 1 to 2, as day 31 is already above 3. February 2021 has no
    // 31st, so the day is brought down to 28 and the result stays a valid date.
    EXPECT_EQ(RaiseDate(QDate(2021, 1, 31), QDate(2021, 2, 3)), QDate(2021, 2, 28));
}

}  // namespace
}  // namespace jov::database
