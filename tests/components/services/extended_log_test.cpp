// The extended log: its rows, cells, Unix times, columns and keywords alone, and on the rig its pins by stored
// version, the defaults of older projects, its list on the run screen and its settings through a saved project.
#include "components/services/JOVTextLogEx/ext_log_rows.h"

#include "tests/components/services/local_zone.h"
#include "tests/support/rig.h"

#include <QApplication>
#include <QTableView>

namespace {

using namespace jov::services;
using Row = LogTable::Row;

// These tests check the log's text functions directly and then the whole component on a rig, from
// sent text to table cells. The two tests on this fixture need no rig, but they do need its time
// zone, because the expected times are local ones.
class ExtendedLogRows : public InCentralEurope {};

TEST_F(ExtendedLogRows, PiecesBetweenWholeDelimiters) {
    EXPECT_EQ(SplitNonEmpty(u"a;;b"_qs, u";"_qs), (QStringList{u"a"_qs, u"b"_qs}));
    EXPECT_EQ(SplitNonEmpty(u"a::b::::c::"_qs, u"::"_qs), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs}))
        << "the whole delimiter goes, not only its first character";
    // An empty delimiter gives no pieces at all, not the whole text as one piece; the row test
    // below relies on the same rule.
    EXPECT_TRUE(SplitNonEmpty(u"a;b"_qs, QString()).isEmpty());
    EXPECT_TRUE(SplitNonEmpty(QString(), u";"_qs).isEmpty());
}

TEST_F(ExtendedLogRows, RowsOfMessages) {
    // The number becomes a cell of its own before the pieces; with std::nullopt the pieces start
    // at the first cell.
    EXPECT_EQ(ExtLogRow(u"a;b"_qs, u";"_qs, 7), (Row{u"7"_qs, u"a"_qs, u"b"_qs}));
    EXPECT_EQ(ExtLogRow(u"a;b\nc;d"_qs, u";"_qs, std::nullopt), (Row{u"a"_qs, u"b"_qs})) << "up to the line break";
    EXPECT_EQ(ExtLogRow(u"x\ry"_qs, u";"_qs, std::nullopt), (Row{u"x"_qs}));
    // A number alone does not make a row: the message must leave at least one piece, and here each
    // piece is empty.
    EXPECT_FALSE(ExtLogRow(u";;;"_qs, u";"_qs, 1));
    EXPECT_FALSE(ExtLogRow(u"\nabc"_qs, u";"_qs, 1));
    EXPECT_FALSE(ExtLogRow(u"a;b"_qs, QString(), 1)) << "no delimiter, no row";
    // Every control character but the line breaks stays in its cell.
    QString controls;
    // Zero is left out and the two line breaks are skipped, so 29 characters, the tab among them,
    // must come through unchanged.
    for (char16_t c = 1; c < 32; ++c)
        if (c != u'\n' && c != u'\r') controls += QChar(c);
    EXPECT_EQ(ExtLogRow(controls + u"|z"_qs, u"|"_qs, std::nullopt), (Row{controls, u"z"_qs}));

    // 1700000000 s is 2023-11-14 22:13:20 UTC, 23:13:20 in Central Europe.
    EXPECT_EQ(UnixTimeToText(u"1700000000"_qs), u"2023-11-14 23:13:20");
    EXPECT_EQ(ExtLogRow(u"1700000000;1700000000"_qs, u";"_qs, std::nullopt),
              (Row{u"2023-11-14 23:13:20"_qs, u"2023-11-14 23:13:20"_qs}));
    // Each text misses by one trait: a leading zero, nine digits and a space, eleven digits, or a
    // letter after ten digits. Such text is returned as it came.
    for (const char* kept : {"0123456789", "999999999 ", "17000000000", "1700000000x"})
        EXPECT_EQ(UnixTimeToText(QString::fromUtf8(kept)), QString::fromUtf8(kept)) << kept;
    EXPECT_EQ(UnixTimeToText(u"1700000000"_qs.left(9) + u"x"_qs), u"170000000x") << "a leading 170000000 is too small";
}

TEST_F(ExtendedLogRows, ColumnsAndKeywords) {
    const QStringList titles{u"a"_qs, u"b"_qs, u"c"_qs};
    // With one width for each title the total of 350 plays no part, and "30x" counts as 30 by its
    // leading digits.
    const auto given = ExtLogColumns(titles, {u"10"_qs, u"20"_qs, u"30x"_qs}, 350);
    ASSERT_EQ(given.size(), 3u);
    EXPECT_EQ(given[2].width, 30);
    EXPECT_EQ(given[1].title, u"b");
    // One width for three titles does not match, so even the given 10 is dropped and the columns
    // share the total equally.
    const auto equal = ExtLogColumns(titles, {u"10"_qs}, 350);
    ASSERT_EQ(equal.size(), 3u);
    EXPECT_EQ(equal[0].width, 110) << "(350 - 20) / 3";
    EXPECT_TRUE(ExtLogColumns({}, {}, 350).empty()) << "no titles, no columns, no division by none";

    // The closing delimiter must not yield an empty keyword, since an empty string is contained in
    // any text.
    const QStringList keys = SplitNonEmpty(u"авария;отказ;"_qs, u";"_qs);
    EXPECT_TRUE(HoldsKeyword({u"1"_qs, u"насос: отказ"_qs}, keys));
    EXPECT_FALSE(HoldsKeyword({u"1"_qs, u"Отказ"_qs}, keys)) << "case counts";
}

TEST(ExtendedLog, PinsByVersionAndOlderDefaults) {
    rig::Rig rig;
    rig::Instance& c = rig.Make(u"JOV.TextLogEx.1", true);
    EXPECT_EQ(c.Pins().size(), 3u);
    EXPECT_EQ(c.Get(u"Autoincrement")->ToText().value(), u"Нет");
    EXPECT_EQ(c.Get(u"SpecialColor")->ToInt32().value(), 0xFFFF);
    EXPECT_EQ(c.Get(u"Автоинкремент первого столбца")->ToText().value(), u"Нет") << "both names resolve";
    // The pins and the defaults change at different versions: 0x30003 already has three pins but
    // still an empty numbering mode and colour 0.
    for (auto [version, pins, numbering, colour] :
         {std::tuple{0x30001, 1u, u"", 0}, {0x30003, 3u, u"", 0}, {0x30004, 3u, u"Нет", 0xFFFF}}) {
        tv::PropertyStream stream;
        // Only the version entry is altered below; the rest stays as the current component saved
        // it, so any difference in the loaded instance comes from the version number.
        c.Scheme().Save(stream);
        ASSERT_EQ(stream.entries.front().name, u"_Version");
        stream.entries.front().value = tv::Variant(std::int32_t(version));
        rig::Instance& older = rig.MakeFromExchange(c.ProgId(), stream);
        EXPECT_EQ(older.Pins().size(), pins) << version;
        EXPECT_EQ(older.Get(u"Autoincrement")->ToText().value(), QStringView(numbering).toString()) << version;
        EXPECT_EQ(older.Get(u"SpecialColor")->ToInt32().value(), colour) << version;
    }
}

// The list the operator sees, as the run screen shows it: its rows reach it when the event loop comes round.
QTableView* ShownList(rig::Instance& c) {
    (void)c.Shot();
    QCoreApplication::processEvents();
    // The search covers the widgets of the whole application and takes the first table view, so it
    // suits a test with a single list. The caller does not own the result.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* view = qobject_cast<QTableView*>(w)) return view;
    return nullptr;
}

// Reads the display text of each model column, so cells beyond the built columns cannot appear
// here.
QStringList RowOf(const QTableView& view, int row) {
    QStringList cells;
    for (int column = 0; column < view.model()->columnCount(); ++column)
        cells << view.model()->index(row, column).data().toString();
    return cells;
}

TEST(ExtendedLog, RowsOnTheRunScreenAndSettings) {
    rig::Rig rig;
    rig::Instance& c = rig.Make(u"JOV.TextLogEx.1", true);
    c.Set(u"Delimiter", u";"_qs);
    // The closing delimiter adds no third column: two titles match the two widths, which are
    // therefore used as given.
    c.Set(u"Columns", u"№;Сообщение;"_qs);
    c.Set(u"Widths", u"40;200"_qs);
    c.Set(u"Autoincrement", u"Да"_qs);
    c.Set(u"SpecialKey", u"авария;отказ"_qs);
    rig.Run(true);
    c.SendText(1, u"пуск"_qs);
    // With its number this message makes three cells, "2" and two pieces, for two columns; the
    // last piece is not shown.
    c.SendText(1, u"отказ насоса;лишнее поле"_qs);
    QTableView* list = ShownList(c);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(RowOf(*list, 0), (QStringList{u"1"_qs, u"пуск"_qs}));
    EXPECT_EQ(RowOf(*list, 1), (QStringList{u"2"_qs, u"отказ насоса"_qs})) << "the columns built at the run start";
    EXPECT_EQ(list->columnWidth(0), 40);
    EXPECT_EQ(list->columnWidth(1), 200);
    // The keyword's row in the highlight colour (0xFFFF is yellow), its text in the complement; others as usual.
    EXPECT_EQ(list->model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
    // Red is the low byte of the stored colour, then green, then blue: 0xFFFF gives 255, 255, 0,
    // and taking each from 255 leaves 0, 0, 255.
    EXPECT_EQ(list->model()->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
    EXPECT_EQ(list->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));

    c.SendInt(2, 1);
    c.SendText(1, u"снова"_qs);
    // The list is fetched again because the new row arrives only after the screen is drawn and the
    // event loop has run.
    list = ShownList(c);
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(RowOf(*list, 0), (QStringList{u"1"_qs, u"снова"_qs})) << "numbering starts again after a clear";
    c.Set(u"Widths", u"60;100"_qs);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->columnWidth(0), 60) << "widths apply while running";
    EXPECT_EQ(list->columnWidth(1), 100);
    rig.Run(false);

    rig::Instance& opened = rig.SaveAndOpen(c);
    // Compared as text, so the numeric colour goes through the same check; it still has its
    // default, while the other five were set above.
    for (const char16_t* name : {u"Delimiter", u"Columns", u"Widths", u"Autoincrement", u"SpecialKey", u"SpecialColor"})
        EXPECT_EQ(opened.Get(name)->ToText(), c.Get(name)->ToText()) << QStringView(name).toString().toStdString();
}

}  // namespace
