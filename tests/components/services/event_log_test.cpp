// The event log on the rig, its operator instance with the list: the columns of its header and width texts, each
// message a row and a line of its journal file, the list filled from the file at a run start, clearing, deleting,
// sorting and rewriting without losing a field, files that vanish or cannot be written, and its settings.
#include "tests/support/rig.h"

#include "components/services/common/log_list_view.h"
#include "components/services/common/log_table.h"
#include "platform/files/paths.h"
#include "suite/log/log_store.h"
#include "tests/support/file_size_limit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QTableView>
#include <QTemporaryDir>

namespace {

const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArrayLiteral("<missing>");
}
void Put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class EventLog : public ::testing::Test {
protected:
    rig::Instance& Make() {
        rig::Instance& c = rig_.Make(u"JOV.TextLogCtrl.1", true);
        c.Set(u"m_sFileName", path_);
        return c;
    }
    static QString Cell(rig::Instance& c, int row, int column) {
        return c.Call(u"GetColumnText", {row, column})->ToText().value();
    }
    static QStringList Column(rig::Instance& c, int column, int rows) {
        QStringList cells;
        for (int row = 0; row < rows; ++row)
            cells << Cell(c, row, column);
        return cells;
    }

    QTemporaryDir dir_;
    QString path_ = dir_.filePath(QStringLiteral("journal.txt"));
    rig::Rig rig_;
};

TEST_F(EventLog, ColumnsOfTheHeaderAndWidthTexts) {
    rig::Instance& c = Make();
    EXPECT_EQ(c.Get(u"CollumnWidth")->ToText().value(), u"20\t100\t150\t");
    for (auto [headers, widths, shown] : {std::tuple{u"A;B", u"20\t100\t150\t", u"20\t"},
                                          {u"A;;B;", u"20\t100\t150\t", u"20\t100\t150\t"},
                                          {u"#;Событие;Время;", u"50", u"100\t100\t100\t"},
                                          {u"a;b;", u"7\tx\t", u"7\t100\t"},
                                          {u"", u"", u""}}) {
        c.Set(u"CollumnWidth", QStringView(widths).toString());
        c.Set(u"CollumnHeaders", QStringView(headers).toString());
        EXPECT_EQ(c.Get(u"CollumnWidth")->ToText().value(), QStringView(shown).toString())
            << QStringView(headers).toString().toStdString();
    }
}

TEST_F(EventLog, EachMessageIsARowAndALineOfTheFile) {
    rig::Instance& c = Make();
    c.SendText(1, QStringLiteral("1\t\tx"));
    c.SendText(1, QStringLiteral("a\tb\tc\tsurplus"));
    EXPECT_EQ(Column(c, 0, 2), (QStringList{u"1"_qs, u"a"_qs}));
    EXPECT_EQ(Column(c, 1, 2), (QStringList{u"x"_qs, u"b"_qs})) << "the empty field is dropped";
    EXPECT_EQ(Cell(c, 1, 3), QString()) << "no fourth column";
    EXPECT_EQ(Cell(c, 5, 0), QString());
    EXPECT_FALSE(c.Shot().isNull()) << "the list shows the rows";
    EXPECT_EQ(Bytes(path_), kBom + "1\t\tx\r\na\tb\tc\tsurplus\r\n") << "written while stopped too";
    // Control characters reach the file as they came.
    c.SendText(1, QString::fromUtf16(u"\x01\x1b\r"));
    EXPECT_TRUE(Bytes(path_).endsWith("\x01\x1b\r\n"));

    // A run start fills the list from the file again: a line with an empty cell comes back shifted left.
    c.SendInt(2, 0);
    EXPECT_EQ(Cell(c, 0, 0), u"1") << "0 clears nothing";
    c.SendInt(2, -1);
    EXPECT_EQ(Cell(c, 0, 0), QString());
    EXPECT_EQ(Bytes(path_).count('\n'), 3) << "clearing keeps the file";
    rig_.Run(true);
    EXPECT_EQ(Column(c, 1, 2), (QStringList{u"x"_qs, u"b"_qs}));
}

TEST_F(EventLog, DeletingAndRewritingKeepEveryField) {
    rig::Instance& c = Make();
    Put(path_, kBom + "a\tb\tc\tsurplus\r\nz\r\nm\tn\r\n");
    const QByteArray stored = Bytes(path_);
    c.Call(u"DeleteLine", {0});
    EXPECT_EQ(Bytes(path_), stored) << "no such row while the list is empty: the journal stays";

    rig_.Run(true);
    c.Call(u"DeleteLine", {7});
    EXPECT_EQ(Bytes(path_), stored);
    c.Call(u"DeleteLine", {1});
    EXPECT_EQ(Bytes(path_), kBom + "a\tb\tc\tsurplus\t\r\nm\tn\t\t\r\n");
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files) == QStringList{u"journal.txt"_qs}) << "nothing left aside";

    c.Set(u"CollumnHeaders", QStringLiteral("x;"));  // one column: the rows keep their cells
    c.Call(u"ReWriteFile");
    EXPECT_EQ(Bytes(path_), kBom + "a\tb\tc\tsurplus\t\r\nm\tn\t\r\n");
    c.Set(u"CollumnHeaders", QStringLiteral("x;y;"));
    EXPECT_EQ(Cell(c, 1, 1), u"n");
}

TEST_F(EventLog, NoRewriteBeforeTheListIsLoadedOrAfterAClear) {
    rig::Instance& c = Make();
    Put(path_, kBom + "old 1\r\nold 2\r\n");
    c.SendText(1, QStringLiteral("new"));  // before the first run start the list holds this row alone
    QByteArray stored = kBom + "old 1\r\nold 2\r\nnew\r\n";
    ASSERT_EQ(Bytes(path_), stored);
    const auto refusals = [&] {
        int said = 0;
        for (const tv::LogRecord& r : tv::LogStore(tv::LogStore::DefaultPath()).Records())
            said += r.text.contains(QStringLiteral("список не загружен из него: ") + path_);
        return said;
    };
    const int before = refusals();
    c.Call(u"ReWriteFile");
    c.Call(u"DeleteLine", {0});
    EXPECT_EQ(Bytes(path_), stored) << "not loaded yet";

    rig_.Run(true);
    c.SendInt(2, 1);
    c.SendText(1, QStringLiteral("after"));
    stored += "after\r\n";
    c.Call(u"ReWriteFile");
    c.Call(u"DeleteLine", {0});
    EXPECT_EQ(Bytes(path_), stored) << "cleared";
    EXPECT_EQ(refusals(), before + 4) << "each refusal is said";

    c.Call(u"ReReadFile");  // loaded again: rewrites work
    c.Call(u"DeleteLine", {2});
    EXPECT_EQ(Bytes(path_), kBom + "old 1\t\t\t\r\nold 2\t\t\t\r\nafter\t\t\t\r\n");
}

TEST_F(EventLog, SortingComparesCodeUnits) {
    rig::Instance& c = Make();
    for (const char* text : {"9", "b", "10", "B", "9"})
        c.SendText(1, QString::fromUtf8(text) + u"\tkept"_qs);
    c.Call(u"SortItems", {0});
    EXPECT_EQ(Column(c, 0, 5), (QStringList{u"10"_qs, u"9"_qs, u"9"_qs, u"B"_qs, u"b"_qs}));
    EXPECT_EQ(Column(c, 1, 5), QStringList(5, u"kept"_qs));
    EXPECT_EQ(c.Call(u"GetSelectedItem")->ToInt32().value(), -1);
    EXPECT_FLOAT_EQ(c.Call(u"CaclMeanBySelected", {0})->ToFloat().value(), 0.0f);
}

TEST_F(EventLog, MeanOverTheSelectedRows) {
    jov::services::LogTable table;
    table.SetColumns({{u"v"_qs, 50}, {u"w"_qs, 50}});
    for (const char* cell : {"1", "5", "2", "x", "2.5e1abc"})
        table.Append({QString::fromUtf8(cell)});
    table.SetSelected({3, 0, 2, 9});
    EXPECT_FLOAT_EQ(table.MeanOfSelected(0), 1.0f) << "1, 2 and x";
    table.SetSelected({4, 1});
    EXPECT_FLOAT_EQ(table.MeanOfSelected(0), 15.0f);
    EXPECT_FLOAT_EQ(table.MeanOfSelected(1), 0.0f);
    table.Remove(1);
    EXPECT_EQ(table.Selected(), (std::vector<int>{3}));
}

// A sort key is a shown column: a field beyond the columns sorts as empty, so the order stays. A new header forgets
// the selection, as the view does.
TEST_F(EventLog, SortingAndHeadersMindOnlyTheShownColumns) {
    jov::services::LogTable table;
    table.SetColumns({{u"a"_qs, 50}, {u"b"_qs, 50}});
    table.Append({u"1"_qs, u"x"_qs, u"z hidden"_qs});
    table.Append({u"2"_qs, u"y"_qs, u"a hidden"_qs});
    table.SortBy(2);
    EXPECT_EQ(table.Cell(0, 0), u"1") << "the hidden third field is no key";
    table.SortBy(-1);
    EXPECT_EQ(table.Cell(0, 0), u"1");
    table.SetSelected({1});
    EXPECT_FLOAT_EQ(table.MeanOfSelected(0), 2.0f);
    table.SetColumns({{u"a"_qs, 50}});
    EXPECT_TRUE(table.Selected().empty());
    EXPECT_FLOAT_EQ(table.MeanOfSelected(0), 0.0f);
}

// Rows reach the view together when the event loop comes round; under a limit the oldest leave, a tenth at a time,
// and the selection keeps to its rows.
TEST_F(EventLog, ViewHearsOfRowsInBatchesAndALimitKeepsTheNewest) {
    jov::services::LogTable table;
    table.SetColumns({{u"n"_qs, 50}});
    table.SetRowLimit(100);
    int insertions = 0;
    QObject::connect(&table, &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
    for (int i = 0; i < 100; ++i)
        table.Append({QString::number(i)});
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_EQ(table.Cell(99, 0), u"99") << "the table itself knows every row at once";
    QCoreApplication::processEvents();
    EXPECT_EQ(table.rowCount(), 100);
    EXPECT_EQ(insertions, 1);
    table.SetSelected({5, 50});

    table.Append({u"100"_qs});  // over the limit: rows 0 to 9 leave
    EXPECT_EQ(table.Rows().size(), 91u);
    EXPECT_EQ(table.Dropped(), 10);
    EXPECT_EQ(table.Cell(0, 0), u"10");
    EXPECT_EQ(table.Selected(), std::vector<int>{40}) << "row 50 is now row 40; row 5 went";
    EXPECT_EQ(table.data(table.index(0, 0), Qt::DisplayRole), QVariant()) << "a row gone, until the view hears";
    QCoreApplication::processEvents();
    EXPECT_EQ(table.rowCount(), 91);
    EXPECT_EQ(table.data(table.index(90, 0), Qt::DisplayRole).toString(), u"100");

    table.Load({{u"a"_qs}, {u"b"_qs}});
    EXPECT_EQ(table.Dropped(), 0);
    EXPECT_EQ(table.rowCount(), 2);
    EXPECT_TRUE(table.Selected().empty());
}

// A journal longer than the list: the list shows its newest rows, and the file, which holds more, is never
// rewritten from it.
TEST_F(EventLog, AJournalLongerThanTheListIsNeverRewrittenFromIt) {
    rig::Instance& c = Make();
    QByteArray journal = kBom;
    constexpr int kLines = 110'000;
    for (int i = 0; i < kLines; ++i)
        journal += QByteArray::number(i) + "\tзапись\r\n";
    Put(path_, journal);
    rig_.Run(true);
    EXPECT_EQ(Cell(c, 0, 0), QString::number(kLines - 100'000));
    EXPECT_EQ(Cell(c, 99'999, 0), QString::number(kLines - 1));
    c.Call(u"ReWriteFile");
    c.Call(u"DeleteLine", {0});
    EXPECT_EQ(Bytes(path_), journal);
    EXPECT_EQ(Cell(c, 0, 0), QString::number(kLines - 100'000 + 1)) << "the row leaves the list";
    c.SendText(1, QStringLiteral("новая"));
    EXPECT_TRUE(Bytes(path_).endsWith("109999\tзапись\r\nновая\r\n"));
}

TEST_F(EventLog, FilesThatVanishOrCannotBeWritten) {
    rig::Instance& c = Make();
    rig_.Run(true);
    c.SendText(1, QStringLiteral("first"));
    ASSERT_TRUE(QFile::remove(path_));
    c.SendText(1, QStringLiteral("second"));
    EXPECT_EQ(Bytes(path_), kBom + "second\r\n") << "a new file, with its mark";
    EXPECT_EQ(Cell(c, 0, 0), u"first");

    // A folder where the file should be: nothing is written, the rows stay, the list is not emptied.
    const QString blocked = dir_.filePath(QStringLiteral("blocked.txt"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    c.Set(u"m_sFileName", blocked);
    c.SendText(1, QStringLiteral("third"));
    c.Call(u"ReWriteFile");
    EXPECT_EQ(Cell(c, 2, 0), u"third");
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    int said = 0;
    for (const tv::LogRecord& r : tv::LogStore(tv::LogStore::DefaultPath()).Records())
        said += r.text.contains(QStringLiteral(": Файл не записан: ") + blocked);
    EXPECT_EQ(said, 2) << "the message and the rewrite each say so";

    // A damaged file (no UTF-8, no line end) still gives its rows.
    const QString damaged = dir_.filePath(QStringLiteral("damaged"));
    Put(damaged + u".txt"_qs, QByteArrayLiteral("\xC3\x28\x80 ok\tfield"));
    c.Set(u"m_sFileName", damaged);
    EXPECT_EQ(Cell(c, 0, 1), u"field");

    // A name in a folder that does not exist yet: the folder is made at the reload.
    c.Set(u"m_sFileName", dir_.filePath(QStringLiteral("logs/day")));
    EXPECT_TRUE(QFileInfo(dir_.filePath(QStringLiteral("logs"))).isDir());
    c.SendText(1, QStringLiteral("x"));
    EXPECT_EQ(Bytes(dir_.filePath(QStringLiteral("logs/day.txt"))), kBom + "x\r\n");
    c.Set(u"m_sFileName", dir_.filePath(QStringLiteral("a.TXT")));
    c.SendText(1, QStringLiteral("y"));
    EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("a.TXT.txt")))) << "the search for .txt minds the case";
}

// A rewrite or delete that cannot be written whole, as on a full disk (here a file size limit): the journal stays as
// it was and nothing is left beside it. The limit holds the event log too, so the failure told is looked at where a
// folder blocks the file. With room again a rewrite goes through, the deleted row gone.
TEST_F(EventLog, ARewriteThatCannotBeWrittenLeavesTheJournalWhole) {
    rig::Instance& c = Make();
    Put(path_, kBom + "a\tb\r\nc\td\r\ne\tf\r\n");
    const QByteArray stored = Bytes(path_);
    rig_.Run(true);
    {
        const rig::FileSizeLimit limit(8);
        c.Call(u"ReWriteFile");
        c.Call(u"DeleteLine", {0});
    }
    EXPECT_EQ(Bytes(path_), stored);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"journal.txt"_qs});
    c.Call(u"ReWriteFile");
    EXPECT_EQ(Bytes(path_), kBom + "c\td\t\t\r\ne\tf\t\t\r\n");
}

// The stock journal at the root of drive C:, in any case, lies in the project's folder; a bare name does too.
TEST_F(EventLog, TheStockJournalLiesInTheProjectsFolder) {
    tv::SetCurrentFolder(dir_.path());
    struct Restore {
        ~Restore() { tv::SetCurrentFolder({}); }
    } restore;
    rig::Instance& c = rig_.Make(u"JOV.TextLogCtrl.1", true);
    EXPECT_EQ(c.Get(u"m_sFileName")->ToText().value(), u"C:\\TextLog.txt");
    c.SendText(1, QStringLiteral("new"));
    c.Set(u"m_sFileName", QStringLiteral("c:\\textlog.TXT"));
    c.SendText(1, QStringLiteral("stored"));
    c.Set(u"m_sFileName", QStringLiteral("TextLog.txt"));
    c.SendText(1, QStringLiteral("bare"));
    EXPECT_EQ(Bytes(dir_.filePath(QStringLiteral("TextLog.txt"))), kBom + "new\r\nstored\r\nbare\r\n");
}

TEST_F(EventLog, SettingsSurviveAProject) {
    rig::Instance& c = Make();
    c.Set(u"CollumnHeaders", QStringLiteral("Время;Текст;"));
    c.Set(u"CollumnWidth", QStringLiteral("80\t200\t"));
    rig::Instance& opened = rig_.SaveAndOpen(c);
    EXPECT_EQ(opened.Get(u"m_sFileName")->ToText().value(), path_);
    EXPECT_EQ(opened.Get(u"CollumnHeaders")->ToText().value(), u"Время;Текст;");
    EXPECT_EQ(opened.Get(u"CollumnWidth")->ToText().value(), u"80\t200\t");
}

// The run screen lends its windows the page's colour; the header beyond the last column keeps the header's own.
TEST(LogListView, HeaderBeyondTheColumnsIsNotThePageColour) {
    const QColor page(255, 251, 240);
    QWidget screen;
    QPalette palette = screen.palette();
    palette.setColor(QPalette::Window, page);
    screen.setPalette(palette);
    jov::services::LogTable table;
    table.SetColumns({{u"#"_qs, 20}, {u"Событие"_qs, 100}});
    auto* view = qobject_cast<QTableView*>(jov::services::CreateLogListView(table, &screen));
    ASSERT_NE(view, nullptr);
    view->resize(300, 100);
    const QImage image = view->grab().toImage();
    const int header = view->horizontalHeader()->sizeHint().height();
    ASSERT_GT(header, 4);
    EXPECT_NE(image.pixelColor(260, header / 2), page);
}

}  // namespace
