// The table logger and viewer on the rig, against a file database and a MariaDB server alike: rows logged at run
// time arrive whole and in order, a refused row loses no other, searches find what they ask for and new rows go out
// once, hostile texts stay texts, and its settings survive a saved project.
#include "components/database/common/odbc_connection.h"
#include "tests/components/database/database_fixture.h"
#include "tests/support/child_program.h"
#include "tests/support/dialogs.h"
#include "tests/support/failure_log.h"
#include "tests/support/rig.h"

#include "base/contract.h"
#include "platform/secret/secret.h"
#include "platform/surface/control_widget.h"
#include "platform/window/clock.h"
#include "platform/window/questions.h"
#include "suite/clients/excel.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <bit>
#include <optional>

namespace jov::database {
namespace {

using testing::Backend;
using testing::ServerTypeText;
using testing::SetConnection;

constexpr std::int32_t kInsert = 1, kSearch = 2, kConnect = 3, kState = 4, kColumnOut = 5, kData = 6, kTime = 7,
                       kTable = 8, kRowText = 9, kRowNumber = 10, kNewRows = 12;

template <class W>
W* Part(rig::Instance& instance, const char* name) {
    instance.Shot();
    for (QWidget* w : QApplication::allWidgets())
        if (auto* face = dynamic_cast<tv::ControlWidget*>(w); face != nullptr && face->Bound() == instance.Operator())
            return face->findChild<W*>(QString::fromUtf8(name));
    return nullptr;
}

QString TextOf(const rig::Sent& sent) {
    return sent.typed && sent.typed->Text() ? *sent.typed->Text() : QStringLiteral("<none>");
}

QStringList TextsOn(rig::Instance& instance, std::int32_t pin) {
    QStringList texts;
    for (const rig::Sent& sent : instance.SentOn(pin))
        texts << TextOf(sent);
    return texts;
}

class Logger : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        testing::OdbcSandbox();
        backend_ = Backend::Make(GetParam());
        if (!backend_) GTEST_SKIP() << "no MariaDB server installed";
    }

    rig::Instance& MakeLogger(const QString& table) {
        rig::Instance& logger = rig_.Make(u"JOV.DataBase.1", true);
        const ConnectionSettings s = backend_->Settings();
        SetConnection(logger, s);
        logger.Set(u"ServerType", ServerTypeText(s));
        logger.Set(u"Table", table);
        return logger;
    }

    // The passes of the request thread: each second one.
    void Passes(int count) {
        for (int i = 0; i < count; ++i)
            rig_.Wait(1000);
    }

    std::vector<QStringList> Rows(const QString& sql) {
        COdbcConnection connection;
        EXPECT_TRUE(connection.ConnectOdbc(backend_->Settings()));
        QStringList columns;
        std::vector<QStringList> rows;
        EXPECT_TRUE(connection.OpenQuery({sql, {}})) << connection.LastError().toStdString();
        connection.FetchAll(columns, rows);
        return rows;
    }

    QStringList Shown(rig::Instance& logger) {
        QTableView* list = Part<QTableView>(logger, "list");
        QStringList lines;
        if (!list) return lines;
        for (int r = 0; r < list->model()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < list->model()->columnCount(); ++c)
                cells << list->model()->index(r, c).data().toString();
            lines << cells.join(u'|');
        }
        return lines;
    }

    rig::Rig rig_;
    std::unique_ptr<Backend> backend_;
};

TEST_P(Logger, RowsArriveWholeAndInOrderAndARefusedRowLosesNoOther) {
    ASSERT_TRUE(backend_->MakeTable("log", {"A", "B"}));
    rig::Instance& logger = MakeLogger("log");
    rig_.Run(true);
    // Sent before the connection exists and before the table's columns are known.
    const QStringList texts{
        "first|1",        "x|y|z", "'); DROP TABLE log; --|a`b\"c;", QString("nul") + QChar(0) + "|z",
        "Привет -- мир|", "last|3"};
    for (const QString& text : texts)
        logger.SendText(kInsert, text);
    Passes(3);
    const auto rows = Rows("SELECT A, B FROM log ORDER BY 1");
    const auto ordered = Rows("SELECT A FROM log ORDER BY `#`");
    std::vector<QStringList> expected{
        {"first", "1"}, {"'); DROP TABLE log; --", "a`b\"c;"}, {"Привет -- мир", ""}, {"last", "3"}};
    ASSERT_EQ(ordered.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(ordered[i].value(0), expected[i].value(0));
    EXPECT_EQ(rows.size(), expected.size());
    ASSERT_NE(logger.Last(kState), nullptr);
    EXPECT_EQ(logger.Last(kState)->AsInt(), 1);
}

// A table without transactions keeps what a refused statement wrote before its refusal, and no undo takes it back:
// the rows around a refused one still land once each, in order.
TEST_P(Logger, RowsOfATableWithoutTransactionsLandOnceAroundARefusedOne) {
    if (backend_->Name() != "server") GTEST_SKIP() << "every table of the file database keeps transactions";
    ASSERT_TRUE(
        backend_->Run("CREATE TABLE log (`#` INT AUTO_INCREMENT PRIMARY KEY, A VARCHAR(250) CHECK (A <> "
                      "'bad'), B VARCHAR(250)) ENGINE=MyISAM;"));
    const rig::FailureLog failures;
    rig::Instance& logger = MakeLogger("log");
    const QString caption = logger.Get(u"Caption")->ToText().value_or(QString());
    rig_.Run(true);
    logger.SendInt(kConnect, 1);
    Passes(2);
    ASSERT_EQ(logger.Last(kState)->AsInt(), 1);
    for (const char* text : {"r1|1", "r2|2", "bad|3", "r4|4", "r5|5"})
        logger.SendText(kInsert, QString::fromUtf8(text));
    Passes(2);
    EXPECT_EQ(Rows("SELECT A, B FROM log ORDER BY `#`"),
              (std::vector<QStringList>{{"r1", "1"}, {"r2", "2"}, {"r4", "4"}, {"r5", "5"}}));
    EXPECT_EQ(failures.Count(caption, "строка не записана: "), 1);
    EXPECT_EQ(logger.Last(kState)->AsInt(), 1);
}

TEST_P(Logger, RowsQueuedWhenTheComponentClosesAreWrittenFirst) {
    ASSERT_TRUE(backend_->MakeTable("log", {"A"}));
    rig::Instance& logger = MakeLogger("log");
    rig_.Run(true);
    logger.SendInt(kConnect, 1);
    Passes(2);
    ASSERT_EQ(logger.Last(kState)->AsInt(), 1);
    logger.SendText(kInsert, "one");
    logger.SendText(kInsert, "two");
    rig_.Destroy(&logger);
    EXPECT_EQ(Rows("SELECT A FROM log ORDER BY `#`"), (std::vector<QStringList>{{"one"}, {"two"}}));
}

TEST_P(Logger, RowsTheLastWriteAtTheCloseCannotWriteAreRecorded) {
    ASSERT_TRUE(backend_->MakeTable("log", {"A"}));
    const rig::FailureLog failures;
    {
        // Connected: a row the server refuses is told, the others are written.
        rig::Instance& logger = MakeLogger("log");
        rig_.Run(true);
        logger.SendInt(kConnect, 1);
        Passes(2);
        ASSERT_EQ(logger.Last(kState)->AsInt(), 1);
        const QString caption = logger.Get(u"Caption")->ToText().value_or(QString());
        logger.SendText(kInsert, "one");
        logger.SendText(kInsert, "x|y|z");
        rig_.Destroy(&logger);
        EXPECT_EQ(failures.Count(caption, "строка не записана: "), 1);
        EXPECT_EQ(failures.Count(caption, "при закрытии не записано строк"), 0);
        EXPECT_EQ(Rows("SELECT A FROM log ORDER BY `#`"), (std::vector<QStringList>{{"one"}}));
    }
    {
        // Never connected: the thread's first pass, which had nothing to do, is over, and the rows have no later one.
        rig::Instance& logger = MakeLogger("log");
        rig_.Wait(0);
        const QString caption = logger.Get(u"Caption")->ToText().value_or(QString());
        logger.SendText(kInsert, "two");
        logger.SendText(kInsert, "three");
        rig_.Destroy(&logger);
        EXPECT_EQ(failures.Count(caption, "при закрытии не записано строк: 2 (нет подключения к базе данных)"), 1);
    }
}

TEST_P(Logger, SearchesFindByTermsAndBracketedColumnsAndNewRowsGoOutOnce) {
    ASSERT_TRUE(backend_->MakeTable("log", {"A", "B"}));
    ASSERT_TRUE(
        backend_->Run("INSERT INTO log (A, B) VALUES ('error one', 'pump'), ('pump', 'ok'), "
                      "('warn', 'error pump'), ('pump error', 'x');"));
    rig::Instance& logger = MakeLogger("log");
    logger.Set(u"PanelVisible", tv::VBool(true));
    logger.Set(u"ErrorKey1", QStringLiteral("error"));
    logger.Set(u"WarningKey1", QStringLiteral("warn"));
    rig_.Run(true);
    logger.SendInt(kConnect, 1);
    Passes(2);
    EXPECT_EQ(Shown(logger), QStringList({"pump error|x", "warn|error pump", "pump|ok", "error one|pump"}));
    EXPECT_EQ(Part<QLabel>(logger, "status")->text(), QStringLiteral("Получено 4 строк"));

    logger.SendText(kSearch, "error & pump");
    EXPECT_TRUE(Shown(logger).isEmpty());  // emptied at once, until the search returns
    Passes(1);
    EXPECT_EQ(Shown(logger), QStringList({"pump error|x", "warn|error pump", "error one|pump"}));
    logger.SendText(kSearch, "[B]pump");
    Passes(1);
    EXPECT_EQ(Shown(logger), QStringList({"warn|error pump", "error one|pump"}));
    // The warning wins in a cell that holds both words; the list colours by it.
    QTableView* list = Part<QTableView>(logger, "list");
    EXPECT_EQ(list->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
    EXPECT_EQ(list->model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(list->model()->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 255, 255));

    // Three rows from another client: the automatic update sends them once, oldest first.
    logger.ClearSent();
    ASSERT_TRUE(
        backend_->Run("INSERT INTO log (A, B) VALUES ('n1', 'a'); INSERT INTO log (A, B) VALUES ('n2', "
                      "'b'); INSERT INTO log (A, B) VALUES ('n3', 'c');"));
    Passes(2);
    EXPECT_EQ(TextsOn(logger, kNewRows), QStringList({"5|n1|a", "6|n2|b", "7|n3|c"}));
    logger.SendText(kSearch, "n");
    Passes(2);
    EXPECT_EQ(TextsOn(logger, kNewRows).size(), 3);
}

// A row queued behind a search that the request thread has not yet taken leaves the search to run (docs/mends.md).
TEST_P(Logger, ARowQueuedBehindASearchLeavesTheSearchItsAnswer) {
    ASSERT_TRUE(backend_->MakeTable("log", {"A", "B"}));
    ASSERT_TRUE(backend_->Run("INSERT INTO log (A, B) VALUES ('alpha', 'one'), ('beta', 'two');"));
    rig::Instance& logger = MakeLogger("log");
    logger.Set(u"PanelVisible", tv::VBool(true));
    rig_.Run(true);
    logger.SendInt(kConnect, 1);
    Passes(2);
    ASSERT_EQ(Shown(logger), QStringList({"beta|two", "alpha|one"}));
    logger.SendText(kSearch, "[A]beta");
    logger.SendText(kInsert, "gamma|three");
    Passes(2);
    EXPECT_EQ(Shown(logger), QStringList({"beta|two"}));
    EXPECT_EQ(Rows("SELECT A, B FROM log ORDER BY 1"),
              (std::vector<QStringList>{{"alpha", "one"}, {"beta", "two"}, {"gamma", "three"}}));
}

// A bracketed name is looked up in the table before the search runs: one that the table lacks is told by name and
// selects nothing (SQLite would read it as a text, which "such" matches in every row), one that differs only in case
// is the table's own.
TEST_P(Logger, ABracketedColumnThatTheTableLacksIsRefusedByName) {
    ASSERT_TRUE(backend_->MakeTable("log", {"A", "B"}));
    ASSERT_TRUE(backend_->Run("INSERT INTO log (A, B) VALUES ('such', 'pump'), ('x', 'such pump'), ('y', 'z');"));
    rig::Instance& logger = MakeLogger("log");
    logger.Set(u"PanelVisible", tv::VBool(true));
    rig_.Run(true);
    logger.Set(u"AutoUpdate", tv::VBool(false));
    logger.SendInt(kConnect, 1);
    Passes(2);
    ASSERT_EQ(Shown(logger).size(), 3);
    for (const char* filter : {"[nosuch]such", "[B][nosuch]such"}) {
        logger.SendText(kSearch, filter);
        Passes(1);
        EXPECT_TRUE(Shown(logger).isEmpty()) << filter;
        EXPECT_EQ(Part<QLabel>(logger, "status")->text(), QStringLiteral("Ошибка: нет столбца \"nosuch\"")) << filter;
    }
    logger.SendText(kSearch, "[b]such");
    Passes(1);
    EXPECT_EQ(Shown(logger), QStringList({"x|such pump"}));
    EXPECT_EQ(Part<QLabel>(logger, "status")->text(), QStringLiteral("Получено 1 строк"));
}

TEST_P(Logger, Pin3ConnectsOnlyWhileRunningAndTheButtonsFollowTheirSettings) {
    ASSERT_TRUE(backend_->MakeTable("log", {"A"}));
    rig::Instance& logger = MakeLogger("log");
    logger.Set(u"PanelVisible", tv::VBool(true));
    logger.SendInt(kConnect, 1);  // stopped: nothing
    Passes(2);
    ASSERT_NE(logger.Last(kState), nullptr);
    EXPECT_EQ(logger.Last(kState)->AsInt(), 0);
    rig_.Run(true);
    logger.Set(u"AutoUpdate", tv::VBool(false));  // nothing asks for the database by itself
    Passes(1);
    EXPECT_EQ(logger.Last(kState)->AsInt(), 0);
    logger.SendInt(kConnect, 1);
    Passes(1);
    EXPECT_EQ(logger.Last(kState)->AsInt(), 1);

    EXPECT_TRUE(Part<QPushButton>(logger, "excel")->isEnabled());
    logger.Set(u"ExcelEnable", tv::VBool(false));
    logger.Set(u"PrintEnable", tv::VBool(false));
    EXPECT_FALSE(Part<QPushButton>(logger, "excel")->isEnabled());
    EXPECT_FALSE(Part<QPushButton>(logger, "print")->isEnabled());
    // In automatic update the pickers are hidden and the filter starts at the left edge.
    logger.Set(u"AutoUpdate", tv::VBool(true));
    EXPECT_TRUE(Part<QWidget>(logger, "dateFrom")->isHidden());
    EXPECT_EQ(Part<QWidget>(logger, "filter")->x(), 0);
    logger.Set(u"AutoUpdate", tv::VBool(false));
    EXPECT_FALSE(Part<QWidget>(logger, "dateFrom")->isHidden());
    EXPECT_GT(Part<QWidget>(logger, "filter")->x(), 0);
}

TEST_P(Logger, AFailedQueryKeepsItsErrorStatus) {
    rig::Instance& logger = MakeLogger("nowhere");
    logger.Set(u"PanelVisible", tv::VBool(true));
    rig_.Run(true);
    logger.SendInt(kConnect, 1);
    Passes(2);
    EXPECT_EQ(Part<QLabel>(logger, "status")->text(), QStringLiteral("Ошибка"));
    EXPECT_TRUE(Shown(logger).isEmpty());
}

TEST_P(Logger, HostileNamesAreQuotedNamesAndHostileFiltersAreValues) {
    const QString table = "t\"`; DROP TABLE log; --";
    const QString column = "c`\"; --";
    ASSERT_TRUE(backend_->MakeTable("log", {"A"}));
    ASSERT_TRUE(backend_->MakeTable(table, {column}));
    rig::Instance& logger = MakeLogger(table);
    rig_.Run(true);
    logger.SendText(kInsert, "' OR 1=1; --");
    logger.SendText(kInsert, "kept");
    Passes(3);
    EXPECT_EQ(Rows("SELECT * FROM " + backend_->Quoted(table)).size(), 2u);
    logger.SendText(kSearch, "[" + column + "]' OR 1=1; --");
    Passes(1);
    EXPECT_EQ(Shown(logger), QStringList({"' OR 1=1; --"}));
    logger.SendText(kSearch, "%' OR '1'='1");
    Passes(1);
    EXPECT_TRUE(Shown(logger).isEmpty());
    EXPECT_EQ(Rows("SELECT * FROM log").size(), 0u);  // still there
}

// Words that the servers reserve, and a name of digits alone, are names like any other: every row lands, the
// search finds by them, and the connection stays up.
TEST_P(Logger, TablesAndColumnsNamedByReservedWordsAreWrittenAndSearched) {
    ASSERT_TRUE(backend_->MakeTable("select", {"order", "desc", "123", "groups"}));
    rig::Instance& logger = MakeLogger("select");
    logger.Set(u"PanelVisible", tv::VBool(true));
    rig_.Run(true);
    logger.SendText(kInsert, "a|pump|1|g");
    logger.SendText(kInsert, "b|valve|2|h");
    Passes(3);
    const auto rows = Rows("SELECT `order`, `desc`, `123`, `groups` FROM `select` ORDER BY `#`");
    EXPECT_EQ(rows, (std::vector<QStringList>{{"a", "pump", "1", "g"}, {"b", "valve", "2", "h"}}));
    logger.SendText(kSearch, "[desc]valve");
    Passes(1);
    EXPECT_EQ(Shown(logger), QStringList({"b|valve|2|h"}));
    ASSERT_NE(logger.Last(kState), nullptr);
    EXPECT_EQ(logger.Last(kState)->AsInt(), 1);
}

TEST_P(Logger, ATableOnPin8SendsTheHeldRowsAndFetchesTheNewTable) {
    ASSERT_TRUE(backend_->MakeTable("one", {"A", "Stamp"}));
    ASSERT_TRUE(backend_->MakeTable("two", {"A"}));
    ASSERT_TRUE(
        backend_->Run("INSERT INTO one (A, Stamp) VALUES ('a', '2015-03-01 10:20:30'), ('b', "
                      "'2015-03-01 10:20:31'); INSERT INTO two (A) VALUES ('z');"));
    rig::Instance& logger = MakeLogger("one");
    logger.Set(u"Column", QStringLiteral("A"));
    logger.Set(u"Timestamp", QStringLiteral("Stamp"));
    rig_.Run(true);
    logger.SendInt(kConnect, 1);
    Passes(2);
    ASSERT_NE(logger.Last(kColumnOut), nullptr);
    EXPECT_EQ(TextOf(*logger.Last(kColumnOut)), "a|b|");  // the fetch's text keeps its last delimiter
    logger.ClearSent();
    logger.SendText(kTable, "two");
    ASSERT_NE(logger.Last(kData), nullptr);
    EXPECT_EQ(logger.Last(kData)->AsInt(), 1);
    EXPECT_EQ(TextsOn(logger, kColumnOut), QStringList({"a|b"}));
    const auto stamps = logger.SentOn(kTime);
    ASSERT_EQ(stamps.size(), 2u);
    const QDateTime first(QDate(2015, 3, 1), QTime(10, 20, 30), Qt::LocalTime);
    EXPECT_EQ(stamps[0].AsInt(), first.toSecsSinceEpoch());
    EXPECT_EQ(stamps[1].AsInt(), first.toSecsSinceEpoch() + 1);
    EXPECT_EQ(stamps[0].kind, jov::kind::kFloat);
    Passes(1);
    EXPECT_EQ(TextOf(*logger.Last(kColumnOut)), "z|");
}

TEST_P(Logger, SelectingARowSendsItsTextAndNumber) {
    ASSERT_TRUE(backend_->MakeTable("log", {"A", "B"}));
    ASSERT_TRUE(backend_->Run("INSERT INTO log (A, B) VALUES ('a', 'b'), ('c', 'd');"));
    rig::Instance& logger = MakeLogger("log");
    rig_.Run(true);
    logger.SendInt(kConnect, 1);
    Passes(2);
    QTableView* list = Part<QTableView>(logger, "list");
    ASSERT_NE(list, nullptr);
    list->selectRow(1);
    ASSERT_NE(logger.Last(kRowText), nullptr);
    EXPECT_EQ(TextOf(*logger.Last(kRowText)), "a|b|");
    EXPECT_EQ(std::bit_cast<float>(logger.Last(kRowNumber)->bits), 1.0f);
    EXPECT_EQ(logger.Last(kRowNumber)->kind, jov::kind::kFloat);
}

TEST_P(Logger, PrintsTheShownRowsThroughThePrintDialog) {
    ASSERT_TRUE(backend_->MakeTable("log", {"A"}));
    ASSERT_TRUE(backend_->Run("INSERT INTO log (A) VALUES ('<b>not bold</b>');"));
    rig::Instance& logger = MakeLogger("log");
    logger.Set(u"PanelVisible", tv::VBool(true));
    rig_.Run(true);
    logger.SendInt(kConnect, 1);
    Passes(2);
    // A cancelled dialog sends nothing, and the status says what it said before. The page is written into a folder
    // of its own under the temporary folder, which only its user may open.
    const QString before = Part<QLabel>(logger, "status")->text();
    rig::OnNextDialog([](QDialog& dialog) { dialog.reject(); });
    const QTemporaryDir temporary;
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    Part<QPushButton>(logger, "print")->click();
    qputenv("TMPDIR", saved);
    EXPECT_EQ(Part<QLabel>(logger, "status")->text(), before);
    const QStringList made = QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    ASSERT_EQ(made.size(), 1) << made.join(u' ').toStdString();
    const QString pages = temporary.filePath(made[0]);
    struct stat mode {};
    ASSERT_EQ(::stat(QFile::encodeName(pages).constData(), &mode), 0);
    EXPECT_TRUE(S_ISDIR(mode.st_mode));
    EXPECT_EQ(mode.st_mode & 07777, 0700u);
    QTemporaryDir folder;
    const QString pdf = folder.filePath("report.pdf");
    rig::OnNextDialog([pdf](QDialog& dialog) {
        auto* print = qobject_cast<QPrintDialog*>(&dialog);
        ASSERT_NE(print, nullptr);
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(pdf);
        dialog.done(QDialog::Accepted);  // as the user leaves it: the dialog's own page would choose a printer
    });
    Part<QPushButton>(logger, "print")->click();
    EXPECT_EQ(Part<QLabel>(logger, "status")->text(), QStringLiteral("Данные на печать отправлены"));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    // The page waits in its folder while the component lives, and goes with it.
    EXPECT_EQ(QDir(pages).entryList(QDir::Files).size(), 1);
    rig_.Destroy(&logger);
    EXPECT_FALSE(QFileInfo::exists(pages));
}

// A connection that cannot be made is said in the status and recorded in the log once for each new reason, not at
// every pass that tries again.
TEST_P(Logger, AConnectionThatCannotBeMadeIsRecordedOnceForEachReason) {
    rig::Instance& logger = MakeLogger("log");
    logger.Set(u"DSN", QString());
    const rig::FailureLog failures;
    rig_.Run(true);
    logger.SendInt(kConnect, 1);
    Passes(4);
    const QString none = QStringLiteral(
        "нет подключения к базе данных: не заданы источник данных, база данных или "
        "пользователь");
    EXPECT_EQ(failures.Count(logger, none), 1);
    EXPECT_EQ(logger.Last(kState)->AsInt(), 0);
    logger.Set(u"Database", backend_->Name() == "server" ? QStringLiteral("talvane_no_such_database")
                                                         : testing::OdbcSandbox() + QStringLiteral("/no/such.sqlite"));
    logger.Set(u"DSN", backend_->Settings().dataSource);
    logger.SendInt(kConnect, 1);
    Passes(4);
    EXPECT_EQ(failures.Count(logger, QStringLiteral("нет подключения к базе данных: ")), 2);
    EXPECT_EQ(failures.Count(logger, none), 1);
}

// A page that cannot be written aside prints nothing, and the status says so instead of telling it sent.
TEST_P(Logger, APageThatCannotBeWrittenPrintsNothingAndSaysSo) {
    ASSERT_TRUE(backend_->MakeTable("log", {"A"}));
    rig::Instance& logger = MakeLogger("log");
    logger.Set(u"PanelVisible", tv::VBool(true));
    rig_.Run(true);
    logger.SendInt(kConnect, 1);
    Passes(2);
    // The temporary folder named is a file, so that no folder can be made in it.
    const QTemporaryDir folder;
    QFile file(folder.filePath("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(file.fileName()));
    bool asked = false;
    QTimer::singleShot(0, [&asked] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            asked = true;
            dialog->reject();
        }
    });
    Part<QPushButton>(logger, "print")->click();
    qputenv("TMPDIR", saved);
    QCoreApplication::processEvents();
    EXPECT_FALSE(asked);
    EXPECT_EQ(Part<QLabel>(logger, "status")->text(), QStringLiteral("Ошибка печати"));
}

// The applications that the exports opened, as children of the operator's window.
std::vector<tv::ExcelObject> Applications(rig::Instance& logger) {
    std::vector<tv::ExcelObject> found;
    for (tv::Window* child : logger.Operator()->Children())
        if (auto* control = dynamic_cast<tv::Control*>(child); control && control->ProgId() == "Excel.Application")
            found.emplace_back(control->Self());
    return found;
}

TEST_P(Logger, ExportsTheShownRowsToANewWorkbookWithTextsKeptLiteral) {
    ASSERT_TRUE(backend_->MakeTable("log", {"A", "B"}));
    ASSERT_TRUE(
        backend_->Run("INSERT INTO log (A, B) VALUES ('=1+1', 'warn here'); INSERT INTO log (A, B) VALUES "
                      "('b', 'c');"));
    rig::Instance& logger = MakeLogger("log");
    logger.Set(u"PanelVisible", tv::VBool(true));
    logger.Set(u"WarningKey1", QStringLiteral("warn"));
    rig_.Run(true);
    logger.SendInt(kConnect, 1);
    Passes(2);
    QPushButton* excel = Part<QPushButton>(logger, "excel");
    excel->click();
    excel->click();  // a second application of its own
    rig_.Wait(1);
    EXPECT_EQ(Part<QLabel>(logger, "status")->text(), QStringLiteral("Данные в Excel отправлены"));
    const auto applications = Applications(logger);
    ASSERT_EQ(applications.size(), 2u);
    namespace id = tv::excel::id;
    for (const tv::ExcelObject& application : applications) {
        tv::Variant count;
        const tv::ExcelObject books = application.Object(id::kWorkbooks);
        ASSERT_TRUE(tv::Succeeded(books.Get(id::kCount, count)));
        EXPECT_EQ(count.ToInt32(), 1);
        tv::Variant visible;
        application.Get(id::kVisible, visible);
        EXPECT_EQ(visible.ToBool(), true);
    }
    const tv::ExcelObject sheet = applications[0]
                                      .Object(id::kWorkbooks)
                                      .Object(id::kItem, {std::int32_t(1)})
                                      .Object(id::kWorksheets)
                                      .Object(id::kItem, {std::int32_t(1)});
    const tv::ExcelObject cells = sheet.Object(id::kCells);
    auto text = [&](std::int32_t r, std::int32_t c) {
        tv::Variant value;
        cells.Object(id::kItem, {r, c}).Get(id::kValue2, value);
        return value.ToText().value_or("<none>");
    };
    // A row's colour, read through the data range's rows as the export set it.
    auto colour = [&](std::int32_t r) {
        const tv::ExcelObject data = sheet.Object(id::kRange, {tv::Variant(cells.Object(id::kItem, {3, 1}).Ref()),
                                                               tv::Variant(cells.Object(id::kItem, {4, 2}).Ref())});
        tv::Variant value;
        data.Object(id::kRows).Object(id::kItem, {r - 2}).Object(id::kInterior).Get(id::kColor, value);
        return value.ToInt32().value_or(-12345);
    };
    EXPECT_EQ(text(1, 1), QStringLiteral("Дата и время составления отчета"));
    EXPECT_EQ(QStringList({text(2, 1), text(2, 2), text(2, 3)}), QStringList({"A", "B", ""}));  // the key left out
    EXPECT_EQ(QStringList({text(3, 1), text(3, 2)}), QStringList({"b", "c"}));                  // newest first
    EXPECT_EQ(QStringList({text(4, 1), text(4, 2)}), QStringList({"=1+1", "warn here"}));       // no formula
    EXPECT_EQ(colour(3), -1);
    EXPECT_EQ(colour(4), 0xFFFF);
    // Saved and read by an independent reader: the text is a text, not a formula.
    QTemporaryDir folder;
    const QString saved = folder.filePath("export.xlsx");
    ASSERT_TRUE(tv::Succeeded(applications[0]
                                  .Object(id::kWorkbooks)
                                  .Object(id::kItem, {std::int32_t(1)})
                                  .Call(id::kSaveAs, {saved, tv::excel::kXlsxFormat})));
    rig::ChildProgram reader(TALVANE_SYSTEM_PYTHON,
                             {"-c",
                              "import openpyxl, sys; c = openpyxl.load_workbook(sys.argv[1]).worksheets[0]['A4']; "
                              "print(c.data_type, c.value)",
                              saved},
                             true);
    ASSERT_TRUE(reader.Finish(60000));
    EXPECT_EQ(QString::fromUtf8(reader.Output()).trimmed(), "s =1+1") << reader.Errors().toStdString();
}

// The search that a table change starts is built with the old table's columns and fails on the new one (no
// "Дата и время" to order by, or no table yet); the rows for the new table are still written with its own columns,
// and rows for a table that cannot be read wait for it.
TEST_P(Logger, RowsForATableWhoseFirstSearchFailedGetItsOwnColumns) {
    struct Case {
        const char* table;
        bool madeLater;
    };
    for (const Case& c : {Case{"plain", false}, Case{"later", true}}) {
        SCOPED_TRACE(c.table);
        const QString dated = QStringLiteral("dated_") + c.table;
        ASSERT_TRUE(backend_->MakeTable(dated, {"A"}, true));
        if (!c.madeLater) {
            ASSERT_TRUE(backend_->MakeTable(c.table, {"B"}));
        }
        rig::Instance& logger = MakeLogger(dated);
        rig_.Run(true);
        logger.SendInt(kConnect, 1);
        Passes(2);
        logger.SendText(kTable, c.table);
        logger.SendText(kInsert, "first");
        Passes(3);
        if (c.madeLater) {
            ASSERT_TRUE(backend_->MakeTable(c.table, {"B"}));
            Passes(3);
        }
        logger.SendText(kInsert, "second");
        Passes(3);
        EXPECT_EQ(Rows(QStringLiteral("SELECT B FROM %1 ORDER BY 1").arg(c.table)),
                  (std::vector<QStringList>{{"first"}, {"second"}}));
        rig_.Run(false);
        rig_.Destroy(&logger);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, Logger, ::testing::ValuesIn(Backend::Names()),
                         [](const auto& info) { return info.param; });

// The logger on a MariaDB server of its own, writing into the table "log" of one text column while it runs.
class LoggerServer : public ::testing::Test {
protected:
    void SetUp() override {
        testing::OdbcSandbox();
        backend_ = Backend::Make("MariaDB");
        if (!backend_) GTEST_SKIP() << "no MariaDB server installed";
        ASSERT_TRUE(backend_->MakeTable("log", {"A"}));
        rig_.emplace();
        logger_ = &rig_->Make(u"JOV.DataBase.1", true);
        settings_ = backend_->Settings();
        SetConnection(*logger_, settings_);
        logger_->Set(u"Table", QStringLiteral("log"));
        rig_->Run(true);
    }
    // Steps the clock by whole seconds, one at a time.
    void Seconds(int n) {
        for (int i = 0; i < n; ++i)
            rig_->Wait(1000);
    }

    std::unique_ptr<Backend> backend_;
    ConnectionSettings settings_;
    std::optional<rig::Rig> rig_;
    rig::Instance* logger_ = nullptr;
};

TEST_F(LoggerServer, RowsAcceptedWhileTheServerIsDownAreWrittenWhenItIsBack) {
    logger_->SendText(kInsert, "before");
    Seconds(2);
    backend_->Server()->Stop();
    logger_->SendText(kInsert, "while down 1");
    logger_->SendText(kInsert, "while down 2");
    Seconds(2);
    EXPECT_EQ(logger_->Last(kState)->AsInt(), 0);
    ASSERT_TRUE(backend_->Server()->Start());
    Seconds(3);
    EXPECT_EQ(logger_->Last(kState)->AsInt(), 1);
    COdbcConnection connection;
    ASSERT_TRUE(connection.ConnectOdbc(settings_));
    QStringList columns;
    std::vector<QStringList> rows;
    ASSERT_TRUE(connection.OpenQuery({"SELECT A FROM log ORDER BY `#`", {}}));
    connection.FetchAll(columns, rows);
    EXPECT_EQ(rows, (std::vector<QStringList>{{"before"}, {"while down 1"}, {"while down 2"}}));
}

// Another client holds the table locked, so the server answers the logger's writes only after a long while (or
// not before they time out); once it lets go, every row is there, in order.
TEST_F(LoggerServer, RowsWrittenWhileTheServerAnswersSlowlyAreAllWritten) {
    logger_->SendText(kInsert, "first");
    Seconds(2);
    COdbcConnection holder;
    ASSERT_TRUE(holder.ConnectOdbc(settings_));
    ASSERT_EQ(holder.ExecuteStatement({"LOCK TABLES log WRITE", {}}), Outcome::Done);
    logger_->SendText(kInsert, "slow 1");
    logger_->SendText(kInsert, "slow 2");
    Seconds(2);
    ASSERT_EQ(holder.ExecuteStatement({"UNLOCK TABLES", {}}), Outcome::Done);
    logger_->SendText(kInsert, "after");
    Seconds(4);
    QStringList columns;
    std::vector<QStringList> rows;
    ASSERT_TRUE(holder.Query({"SELECT A FROM log ORDER BY `#`", {}}, columns, rows));
    EXPECT_EQ(rows, (std::vector<QStringList>{{"first"}, {"slow 1"}, {"slow 2"}, {"after"}}));
}

// The server goes away while a batch is being written (its writes wait for a locked table): nothing of the batch
// was committed, so all of it is written, once, when the server is back.
TEST_F(LoggerServer, ABatchWhoseServerWentAwayMidwayIsWrittenWholeOnceItIsBack) {
    logger_->SendText(kInsert, "first");
    Seconds(2);
    {
        COdbcConnection holder;
        ASSERT_TRUE(holder.ConnectOdbc(settings_));
        ASSERT_EQ(holder.ExecuteStatement({"LOCK TABLES log WRITE", {}}), Outcome::Done);
        for (const char* text : {"batch 1", "batch 2", "batch 3"})
            logger_->SendText(kInsert, text);
        rig_->Wait(1000);
        backend_->Server()->Stop();
    }
    Seconds(2);
    ASSERT_TRUE(backend_->Server()->Start());
    Seconds(4);
    COdbcConnection connection;
    ASSERT_TRUE(connection.ConnectOdbc(settings_));
    QStringList columns;
    std::vector<QStringList> rows;
    ASSERT_TRUE(connection.Query({"SELECT A FROM log ORDER BY `#`", {}}, columns, rows));
    EXPECT_EQ(rows, (std::vector<QStringList>{{"first"}, {"batch 1"}, {"batch 2"}, {"batch 3"}}));
}

// A table without transactions keeps every row that the server confirmed, whatever becomes of the batch: the
// server goes away while a later row of the batch waits (its trigger waits for a lock that another client holds),
// and after the reconnection only the rows not yet confirmed are sent, the one cut off among them.
TEST_F(LoggerServer, RowsOfATableWithoutTransactionsLandOnceWhenTheConnectionIsLost) {
    ASSERT_TRUE(backend_->Run(
        "DROP TABLE log; CREATE TABLE log (`#` INT AUTO_INCREMENT PRIMARY KEY, A VARCHAR(250)) ENGINE=MyISAM; "
        "CREATE TRIGGER gate BEFORE INSERT ON log FOR EACH ROW SET @g = IF(NEW.A = 'wait', "
        "GET_LOCK('talvane_gate', 60), 0);"));
    COdbcConnection reader;
    const auto rows = [&] {
        QStringList columns;
        std::vector<QStringList> found;
        if (!reader.IsConnected()) {
            EXPECT_TRUE(reader.ConnectOdbc(settings_));
        }
        EXPECT_TRUE(reader.Query({"SELECT A FROM log ORDER BY `#`", {}}, columns, found));
        return found;
    };
    {
        COdbcConnection holder;
        ASSERT_TRUE(holder.ConnectOdbc(settings_));
        ASSERT_EQ(holder.ExecuteStatement({"DO GET_LOCK('talvane_gate', 0)", {}}), Outcome::Done);
        for (const char* text : {"r1", "r2", "wait", "r4"})
            logger_->SendText(kInsert, text);
        for (int i = 0; i < 100 && rows().size() < 2; ++i)
            rig_->Wait(100);
        ASSERT_EQ(rows(), (std::vector<QStringList>{{"r1"}, {"r2"}}));
        reader.CloseConnection();
        backend_->Server()->Stop();
    }
    Seconds(2);
    ASSERT_TRUE(backend_->Server()->Start());
    Seconds(4);
    EXPECT_EQ(rows(), (std::vector<QStringList>{{"r1"}, {"r2"}, {"wait"}, {"r4"}}));
}

// --- settings ---

class RecordedMessages final : public tv::UnattendedQuestions {
public:
    RecordedMessages() { tv::Questions::Install(this); }
    ~RecordedMessages() override { tv::Questions::Install(nullptr); }
    tv::Answer Message(tv::WindowHandle, const QString& text, const QString&, tv::Buttons, tv::Icon) override {
        texts << text;
        return tv::Answer::Ok;
    }
    QStringList texts;
};

TEST(LoggerSettings, ATableNameThatNoStatementCarriesIsRefusedWithAMessage) {
    rig::Rig rig;
    RecordedMessages messages;
    rig::Instance& logger = rig.Make(u"JOV.DataBase.1", true);
    logger.Set(u"Table", QStringLiteral("log"));
    logger.SendText(kTable, QString("a") + QChar(0) + "b");
    EXPECT_EQ(messages.texts, QStringList({"Невозможно выставить имя таблицы в БД"}));
    EXPECT_EQ(logger.Get(u"Table")->ToText(), QStringLiteral("log"));
    logger.SendText(kTable, "other");
    EXPECT_EQ(logger.Get(u"Table")->ToText(), QStringLiteral("other"));
    EXPECT_EQ(messages.texts.size(), 1);
}

// The pickers of a new list start at the clock's date and time.
TEST(LoggerSettings, ThePickersStartAtTheClocksNow) {
    rig::Rig rig;
    const QDateTime now(QDate(2021, 6, 1), QTime(13, 45, 10));
    tv::Clock::SetManualWallTime(now);
    rig::Instance& logger = rig.Make(u"JOV.DataBase.1", true);
    for (const char* name : {"dateFrom", "dateTo"}) {
        ASSERT_NE(Part<QDateEdit>(logger, name), nullptr) << name;
        EXPECT_EQ(Part<QDateEdit>(logger, name)->date(), now.date()) << name;
    }
    for (const char* name : {"timeFrom", "timeTo"}) {
        ASSERT_NE(Part<QTimeEdit>(logger, name), nullptr) << name;
        EXPECT_EQ(Part<QTimeEdit>(logger, name)->time(), now.time()) << name;
    }
}

TEST(LoggerSettings, PinsFollowTheStoredVersion) {
    rig::Rig rig;
    tv::PropertyStream stream;
    stream.entries.push_back({QString(), tv::Variant(std::int32_t(0x10008))});
    rig::Instance& old = rig.MakeFromExchange(u"JOV.DataBase.1", stream);
    auto numbers = [](rig::Instance& instance) {
        std::vector<std::int32_t> all;
        std::int32_t manager = 0;
        for (const auto& pin : instance.Pins()) {
            all.push_back(pin.number);
            if (pin.type == jov::PinType::IN_MANAGE) manager = pin.number;
        }
        std::sort(all.begin(), all.end());
        return std::make_pair(all, manager);
    };
    EXPECT_EQ(numbers(old), std::make_pair(std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 12}, 6));
    rig::Instance& fresh = rig.Make(u"JOV.DataBase.1");
    EXPECT_EQ(numbers(fresh), std::make_pair(std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 11));
}

TEST(LoggerSettings, TextPropertiesReadAsThePartsSay) {
    rig::Rig rig;
    rig::Instance& logger = rig.Make(u"JOV.DataBase.1");
    const struct {
        const char16_t* name;
        const char* given;
        const char* read;
    } cases[] = {
        {u"ServerType", "MySQL", "MySQL/MariaDB"},
        {u"ServerType", "Firebird/Interbase", "Firebird/Interbase"},
        {u"ServerType", "SQLite", "SQLite"},
        {u"ServerType", "firebird", "MySQL/MariaDB"},
        {u"ColumnWidths", "80;120;", "80;120;"},
        {u"ColumnWidths", "80;120", "80;"},
        {u"ColumnWidths", ";80;", ""},
        {u"PrimaryKeys", ";;id;;", "id"},
        {u"PrimaryKeys", "a;b", "a;b"},
    };
    for (const auto& c : cases) {
        logger.Set(c.name, QString::fromUtf8(c.given));
        EXPECT_EQ(logger.Get(c.name)->ToText().value_or("<none>"), QString::fromUtf8(c.read)) << c.given;
    }
    EXPECT_EQ(logger.Get(u"Delimiter")->ToText().value_or("<none>"), "|");
    EXPECT_EQ(logger.Get(u"ErrorKey1Color")->ToInt32().value_or(-12345), 255);
    EXPECT_EQ(logger.Get(u"WarningKey3Color")->ToInt32().value_or(-12345), 0xFFFF);
    EXPECT_EQ(logger.Get(u"Limit")->ToInt32().value_or(-12345), 100);
}

TEST(LoggerSettings, SettingsSurviveASavedProjectAndThePasswordIsNeverInClear) {
    rig::Rig rig;
    rig::Instance& logger = rig.Make(u"JOV.DataBase.1", true);
    logger.Set(u"Password", QStringLiteral("clear-secret"));
    const QString kept = logger.Get(u"Password")->ToText().value_or("<none>");
    EXPECT_TRUE(tv::secret::IsProtected(kept));
    EXPECT_EQ(tv::secret::Reveal(kept), QStringLiteral("clear-secret"));
    const struct {
        const char16_t* name;
        tv::Variant value;
    } settings[] = {
        {u"IP", QStringLiteral("10.0.0.7:3307")},
        {u"DSN", QStringLiteral("Журнал")},
        {u"Database", QStringLiteral("plant")},
        {u"User", QStringLiteral("op")},
        {u"Table", QStringLiteral("log")},
        {u"Delimiter", QStringLiteral(";")},
        {u"Column", QStringLiteral("A")},
        {u"Timestamp", QStringLiteral("T")},
        {u"ErrorKey2", QStringLiteral("fail;")},
        {u"WarningKey3", QStringLiteral("warn")},
        {u"ErrorKey3Color", std::int32_t(7)},
        {u"WarningKey1Color", std::int32_t(9)},
        {u"Limit", std::int32_t(20)},
        {u"SearchLimit", std::int32_t(30)},
        {u"PanelVisible", tv::VBool(true)},
        {u"PrimaryKeys", QStringLiteral("id")},
        {u"ShowPrimaryKeys", tv::VBool(true)},
        {u"PrintEnable", tv::VBool(false)},
        {u"ExcelEnable", tv::VBool(false)},
        {u"ColumnWidths", QStringLiteral("50;60;")},
        {u"AutoUpdate", tv::VBool(false)},
        {u"ServerType", QStringLiteral("Firebird/Interbase")},
    };
    for (const auto& s : settings)
        ASSERT_EQ(logger.Set(s.name, s.value), tv::HResult{}) << QString::fromUtf16(s.name).toStdString();
    rig::Instance& opened = rig.SaveAndOpen(logger);
    for (const auto& s : settings)
        EXPECT_EQ(opened.Get(s.name)->ToText().value_or("<none>"), s.value.ToText().value_or("<none>"))
            << QString::fromUtf16(s.name).toStdString();
    EXPECT_EQ(opened.Get(u"Password")->ToText().value_or("<none>"), kept);
}

}  // namespace
}  // namespace jov::database
