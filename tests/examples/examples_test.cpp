// The example projects as a user gets them: each is opened by the program's main window from a copy of the examples
// folder, run with the measurement server stand-in and the units, and judged by what its screen shows.
#include "tests/host/e2e/program_fixture.h"

#include "components/detectors/common/seismo/false_event.h"
#include "components/detectors/common/seismo/network_structures.h"
#include "components/detectors/common/seismo/structure_log.h"
#include "components/instruments/common/serial_port.h"
#include "host/shell/commands.h"
#include "host/shell/file_commands.h"
#include "host/shell/page_area.h"
#include "platform/window/clock.h"
#include "suite/clients/jov_path.h"
#include "suite/server/server.h"
#include "tools/simulated-instruments/pty_instrument.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <GeographicLib/Geodesic.hpp>

#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace tv::workbench {
namespace {

using namespace e2e;

class Examples : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        ASSERT_TRUE(dir_.isValid());
        const QDir source(QStringLiteral(TALVANE_EXAMPLES_DIR));
        for (const QString& name : source.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(source.filePath(name), dir_.filePath(name))) << name.toStdString();
        // File names in the examples are bare, as a user types them: they name files in the current folder.
        previous_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
    }
    void TearDown() override {
        if (model_.running) frame_->Commands().Execute(shell::kRunProject);
        QDir::setCurrent(previous_);
        Program::TearDown();
    }

    // Opens an example, runs it and answers the live operator record of each caption.
    void OpenAndRun(const QString& file) {
        ASSERT_TRUE(bench_->Files().OpenProject(dir_.filePath(file)));
        DeliverPostedMessages();
        ASSERT_GT(model_.ComponentCount(), 0);
        ASSERT_TRUE(frame_->Commands().Execute(shell::kRunProject));
        DeliverPostedMessages();
        ASSERT_TRUE(model_.running);
    }

    // The live record of a component by its caption, on the operator screen or on the scheme.
    int Named(const QString& caption, bool operatorView) const {
        for (int i = 0; i < model_.ComponentCount(); ++i) {
            const CompRecord& r = model_.Component(i);
            if (r.HasLiveWindow() && r.caption == caption && r.isOperatorView == operatorView) return i;
        }
        return -1;
    }
    // A method of a live record by name, as a script calls it.
    void Call(int index, QStringView name, std::vector<Variant> args) const {
        ASSERT_TRUE(model_.HasWindow(index));
        Control* control = model_.GetWindow(index);
        const auto id = control->GetIdOfName(name);
        ASSERT_TRUE(id.has_value()) << name.toString().toStdString();
        control->Invoke(*id, InvokeKind::Method, args, nullptr);
    }
    float Shown(const QString& caption) const {
        const int index = Named(caption, true);
        EXPECT_GE(index, 0) << caption.toStdString();
        return index < 0 ? NAN : Property(index, u"IndValue").ToFloat().value_or(NAN);
    }

    // The operator window of a live record, as the open page's run view shows it.
    QWidget* WidgetOf(int index) const {
        RunPageView* run = Workbench::RunOf(*frame_->Pages().ActivePage());
        return run != nullptr && model_.HasWindow(index) ? run->Host().WidgetOf(*model_.GetWindow(index)) : nullptr;
    }

    QTemporaryDir dir_;
    QString previous_;
};

TEST_F(Examples, TheTankLevelSettlesAtTheSetPointAndRaisesTheAlarmAboveIt) {
    const ManualClock clock;
    OpenAndRun(QStringLiteral("tank_level.tpx"));
    const auto level = [&] { return Shown(QStringLiteral("Уровень, %")); };
    const int alarm = Named(QStringLiteral("Авария: переполнение"), true);
    ASSERT_GE(alarm, 0);
    const auto lit = [&] { return Property(alarm, u"currentStatus").ToInt32().value_or(-1) != 0; };
    EXPECT_FALSE(lit()) << "the tank is empty";

    // The operator switches the regulator on; the level rises to the set point of 60 and holds there.
    QWidget* shown = WidgetOf(Named(QStringLiteral("Регулятор включён"), true));
    ASSERT_NE(shown, nullptr);
    QTest::mouseClick(shown->findChildren<QWidget*>().value(0, shown), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_TRUE(StepUntil(20, [&] { return std::abs(level() - 60.0f) < 0.5f; })) << level();
    EXPECT_FALSE(lit());

    // The slider's thumb dragged to the top: a set point above the alarm's threshold, which the level follows.
    const int slider = Named(QStringLiteral("Задание уровня"), true);
    ASSERT_GE(slider, 0);
    QWidget* track = WidgetOf(slider);
    ASSERT_NE(track, nullptr);
    const float before = Property(slider, u"CurrentValue").ToFloat().value_or(NAN);
    for (int i = 0; i < 80 && Property(slider, u"CurrentValue").ToFloat().value_or(0) < 90.0f; ++i)
        QTest::mouseClick(track, Qt::LeftButton, {}, QPoint(track->width() / 2, 4));
    const float target = Property(slider, u"CurrentValue").ToFloat().value_or(NAN);
    ASSERT_GT(target, before);
    ASSERT_GE(target, 90.0f);
    EXPECT_TRUE(StepUntil(20, [&] { return std::abs(level() - target) < 0.5f; })) << level();
    EXPECT_TRUE(lit());
}

TEST_F(Examples, TheVibrationBenchMeasuresTheGeneratorsLevelAndFrequency) {
    const ManualClock clock;
    OpenAndRun(QStringLiteral("vibration_bench.tpx"));
    // The oscilloscope opens on the five periods it was saved with, from the trigger on.
    const int scope = Named(QStringLiteral("Осциллограф"), true);
    ASSERT_GE(scope, 0);
    EXPECT_FLOAT_EQ(Property(scope, u"Xstart").ToFloat().value_or(NAN), 0.0f);
    EXPECT_FLOAT_EQ(Property(scope, u"XInterval").ToFloat().value_or(NAN), 0.005f);
    // A sine of amplitude 1 V has an RMS of 1/sqrt(2) V.
    const float rms = static_cast<float>(1.0 / std::sqrt(2.0));
    EXPECT_TRUE(StepUntil(20, [&] { return std::abs(Shown(QStringLiteral("СКЗ, В")) - rms) < 0.02f; }))
        << Shown(QStringLiteral("СКЗ, В"));
    EXPECT_TRUE(StepUntil(20, [&] { return std::abs(Shown(QStringLiteral("Частота, Гц")) - 976.5625f) < 1.0f; }))
        << Shown(QStringLiteral("Частота, Гц"));
}

// The least-squares line through the points of a result file, computed here in closed form.
struct Line {
    double slope = 0, offset = 0;
    int count = 0;
};
Line FitFile(const QString& path) {
    QFile file(path);
    Line line;
    if (!file.open(QIODevice::ReadOnly)) return line;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(u'\t');
        bool okX = false, okY = false;
        const double x = fields.value(0).toDouble(&okX), y = fields.value(1).toDouble(&okY);
        if (!okX || !okY) continue;
        sx += x, sy += y, sxx += x * x, sxy += x * y, ++line.count;
    }
    const double n = line.count;
    line.slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    line.offset = (sy - line.slope * sx) / n;
    return line;
}

TEST_F(Examples, TheCalibrationFitShowsTheLeastSquaresLineAndWritesIt) {
    const Line expected = FitFile(dir_.filePath(QStringLiteral("calibration.dtu")));
    ASSERT_EQ(expected.count, 100);
    const QString written = dir_.filePath(QStringLiteral("calibration_fit.dtu"));
    QFile::remove(written);
    const ManualClock clock;
    OpenAndRun(QStringLiteral("calibration_fit.tpx"));
    EXPECT_TRUE(StepUntil(10, [&] { return std::abs(Shown(QStringLiteral("Наклон K")) - expected.slope) < 1e-3; }))
        << Shown(QStringLiteral("Наклон K")) << " against " << expected.slope;
    EXPECT_NEAR(Shown(QStringLiteral("Смещение B")), expected.offset, 1e-3);
    // The chart draws both the measured points and the line: what it shows, written out, holds the measurements
    // and, beside them, the fitted line at each point (0.1 kN apart).
    const int chart = Named(QStringLiteral("Данные и прямая"), true);
    ASSERT_GE(chart, 0);
    const QString shown = dir_.filePath(QStringLiteral("shown.txt"));
    const auto rows = [&] {
        QFile::remove(shown);
        Call(chart, u"SaveGridToFile", {shown});
        QFile file(shown);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                              : QStringList();
    };
    EXPECT_TRUE(StepUntil(10, [&] { return rows().value(0).split(u'\t').size() == 3; }))
        << rows().value(0).toStdString();
    const QStringList lines = rows();
    ASSERT_EQ(lines.size(), expected.count);
    for (int k = 0; k < lines.size(); ++k) {
        const QStringList fields = lines[k].split(u'\t');
        ASSERT_EQ(fields.size(), 3) << k;
        EXPECT_NEAR(fields[2].toDouble(), expected.slope * (0.1 * k) + expected.offset, 1e-3) << k;
    }
    // The written line is the fit itself: fitted again, it gives the same coefficients.
    ASSERT_TRUE(StepUntil(10, [&] { return QFile::exists(written); }));
    const Line again = FitFile(written);
    EXPECT_EQ(again.count, expected.count);
    EXPECT_NEAR(again.slope, expected.slope, 1e-3);
    EXPECT_NEAR(again.offset, expected.offset, 1e-3);
}

TEST_F(Examples, TheGalleryHoldsEveryComponentWithAnOperatorAppearanceAndRuns) {
    OpenAndRun(QStringLiteral("gallery.tpx"));
    for (const PaletteEntry& entry : model_.catalogue.palette) {
        if (!entry.inOperate) continue;
        bool found = false;
        for (int i = 0; i < model_.ComponentCount() && !found; ++i)
            found =
                model_.HasWindow(i) && model_.Component(i).isOperatorView && model_.Component(i).progId == entry.progId;
        EXPECT_TRUE(found) << entry.progId.toStdString() << " is not in the gallery: make the examples again";
    }
    EXPECT_GE(frame_->Pages().PageCount(), 4);
    // Every one of them is seen: a running screen shows a window for it.
    for (int i = 0; i < model_.ComponentCount(); ++i) {
        const CompRecord& r = model_.Component(i);
        if (!r.HasLiveWindow() || !r.isOperatorView) continue;
        bool shown = false;
        for (shell::CChildFrame* page : frame_->Pages().Pages()) {
            RunPageView* run = Workbench::RunOf(*page);
            shown = shown || (run != nullptr && run->Host().WidgetOf(*model_.GetWindow(i)) != nullptr);
        }
        EXPECT_TRUE(shown) << r.progId.toStdString() << " is not shown";
    }
}

// The driver manager reads its drivers and data sources from a folder of the test's own, so that the data source the
// example enters goes there; the folder lives as long as the program.
void SandboxOdbc() {
    static QTemporaryDir folder;
    static const bool done = [] {
        QFile::copy(QStringLiteral("/etc/odbcinst.ini"), folder.filePath(QStringLiteral("odbcinst.ini")));
        QFile(folder.filePath(QStringLiteral("odbc.ini"))).open(QIODevice::WriteOnly);
        setenv("ODBCSYSINI", folder.path().toUtf8().constData(), 1);
        setenv("ODBCINI", folder.filePath(QStringLiteral("user-odbc.ini")).toUtf8().constData(), 1);
        return true;
    }();
    (void)done;
}

// The rows of a table of a file database, read with SQLite itself, each value as SQLite gives it as text.
std::vector<QStringList> ReadSqlite(const QString& file, const char* select) {
    std::vector<QStringList> rows;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, select, -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)));
            rows.push_back(row);
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// The test bench on the simulated supply and meter, as the example's screen tells a user to start them: the supply
// on COM1, the meter on COM2. Nothing is measured until the operator logs in; then the supply's first channel steps
// through 1, 2.5, 5, 7.5 and 10 V. The simulated supply reads back what it was set to while its output is on, and
// the simulated meter reads 1.2345 V on DC volts: each step's row in the database and in the report holds those.
TEST_F(Examples, TheTestBenchStepsTheSupplyAndKeepsEachStepsReadingsInTheDatabaseAndTheReport) {
    constexpr double kVolts[] = {1, 2.5, 5, 7.5, 10};
    constexpr double kMeterReads = 1.2345;
    SandboxOdbc();
    const ManualClock clock;
    jov::simulated::PtyInstrument supply(jov::simulated::MakeModel(u"ppe3323"));
    jov::simulated::PtyInstrument meter(jov::simulated::MakeModel(u"a34401a"));
    ASSERT_TRUE(supply.Ok());
    ASSERT_TRUE(meter.Ok());
    EXPECT_TRUE(SetSerialDevicePath(1, supply.Device()));
    EXPECT_TRUE(SetSerialDevicePath(2, meter.Device()));
    const QString report = dir_.filePath(QStringLiteral("протокол.xlsx"));
    questions_.savePaths.push_back(report);
    const QString database = dir_.filePath(QStringLiteral("test_bench.sqlite"));
    const auto rows = [&] {
        return ReadSqlite(database,
                          "SELECT \"Шаг\", \"Задано, В\", \"Источник, В\", \"Мультиметр, В\", \"Оператор\" "
                          "FROM \"Измерения\" ORDER BY \"#\"");
    };
    // The database as the build makes it beside the example, empty, whatever earlier runs have added to the one in
    // the examples folder; once there, the build leaves it alone.
    const auto makeDatabase = [&] {
        QProcess maker;
        maker.start(QStringLiteral(TALVANE_MAKE_EXAMPLES), {QStringLiteral("--bench-database"), database});
        // A child process on the wall clock, as the report's reader below.
        return maker.waitForFinished(60000) && maker.exitStatus() == QProcess::NormalExit && maker.exitCode() == 0;
    };
    QFile::remove(database);
    ASSERT_TRUE(makeDatabase());
    OpenAndRun(QStringLiteral("test_bench.tpx"));
    // The login is asked for at the start; until somebody logs in, the output stays off and nothing is logged.
    QDialog* login = nullptr;
    ASSERT_TRUE(StepUntil(10, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("login") && w->isVisible()) login = qobject_cast<QDialog*>(w);
        return login != nullptr;
    }));
    ASSERT_TRUE(StepUntil(10, [&] { return meter.Received().contains("READ?"); })) << "the meter is not polled";
    EXPECT_EQ(supply.Value(u"on"), 0);
    EXPECT_TRUE(rows().empty());

    auto* user = login->findChild<QComboBox*>(QStringLiteral("user"));
    auto* password = login->findChild<QLineEdit*>(QStringLiteral("password"));
    auto* enter = login->findChild<QPushButton*>(QStringLiteral("enter"));
    ASSERT_TRUE(user != nullptr && password != nullptr && enter != nullptr);
    user->setEditText(QStringLiteral("Испытатель"));
    password->setText(QStringLiteral("Stend-2026"));
    enter->click();
    ASSERT_TRUE(StepUntil(10, [&] { return !login->isVisible(); })) << "the login was refused";

    ASSERT_TRUE(StepUntil(120, [&] { return rows().size() >= std::size(kVolts) && QFile::exists(report); }))
        << rows().size() << " rows logged";
    // Each voltage was set on the line, in order, and the output went off after the last.
    const QByteArray sent = supply.Received();
    qsizetype at = sent.indexOf("OUT1");
    EXPECT_GE(at, 0);
    for (double volts : kVolts) {
        const QByteArray command = "VSET1 " + QByteArray::number(volts, 'f', 2);
        at = at < 0 ? -1 : sent.indexOf(command, at);
        EXPECT_GE(at, 0) << command.toStdString();
    }
    EXPECT_GT(sent.indexOf("OUT0", at < 0 ? 0 : at), 0);
    EXPECT_EQ(supply.Value(u"on"), 0);

    const std::vector<QStringList> logged = rows();
    ASSERT_EQ(logged.size(), std::size(kVolts));
    for (std::size_t k = 0; k < logged.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(logged[k].size(), 5);
        EXPECT_EQ(logged[k][0].toInt(), int(k + 1));
        EXPECT_DOUBLE_EQ(logged[k][1].toDouble(), kVolts[k]);
        EXPECT_DOUBLE_EQ(logged[k][2].toDouble(), kVolts[k]);
        EXPECT_NEAR(logged[k][3].toDouble(), kMeterReads, 1e-6);
        EXPECT_EQ(logged[k][4], QStringLiteral("Испытатель"));
    }

    // The report holds the operator and, on the line of each step, the same three values as numbers.
    QProcess reader;
    reader.start(TALVANE_SYSTEM_PYTHON, {"-c",
                                         "import openpyxl, sys\n"
                                         "s = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                         "print(s['B3'].value)\n"
                                         "for r in range(8, 13):\n"
                                         "    print('\\t'.join(repr(s.cell(r, c).value) for c in range(1, 5)))\n",
                                         report});
    // The reader is a child process, on the wall clock: this waits for it to end, bounded, and paces nothing.
    ASSERT_TRUE(reader.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + qsizetype(std::size(kVolts))) << reader.readAllStandardError().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Испытатель, группа Испытатели"));
    for (std::size_t k = 0; k < std::size(kVolts); ++k) {
        SCOPED_TRACE(k);
        const QStringList cells = lines[qsizetype(k) + 1].split(u'\t');
        ASSERT_EQ(cells.size(), 4) << lines[qsizetype(k) + 1].toStdString();
        EXPECT_EQ(cells[0].toInt(), int(k + 1));
        EXPECT_DOUBLE_EQ(cells[1].toDouble(), kVolts[k]);
        EXPECT_DOUBLE_EQ(cells[2].toDouble(), kVolts[k]);
        EXPECT_NEAR(cells[3].toDouble(), kMeterReads, 1e-6);
    }
    ASSERT_TRUE(frame_->Commands().Execute(shell::kRunProject));
    DeliverPostedMessages();
    ASSERT_TRUE(makeDatabase());
    EXPECT_EQ(rows().size(), std::size(kVolts)) << "a database that is there keeps its rows";
}

// The seismic post on the simulated ground. Its one sensor is heard by all three stations, which stand 90 km from
// the post's centre: a quake that reaches the sensor from 100 km away reaches each of them as it would reach a
// station standing there, at once, and the places equally far from all three lie under the centre. It and the tests
// after it step the clock minutes ahead and leave the server with their stand-ins: they come last.
TEST_F(Examples, TheSeismicPostLocatesTheQuakeAtTheCentreOfItsStationsAndRaisesTheAlarm) {
    constexpr double kCentreLatitude = 55.5, kCentreLongitude = 37.6, kGridStep = 0.1;
    const ManualClock clock;
    // The server starts afresh with the ground, so that the ground's noise before the quake, on which the
    // detectors' picks depend, is the same in every run: the S - P time that a detector measures, and so a
    // station's distance, varies by a second or more with it, and the post takes estimates of 90 to 103 km.
    server::Server& server = server::Server::Instance();
    server.Reset();
    ASSERT_GE(server.AddSimulatedGround({}), 0);
    const auto ground = server.SimulatedGround();
    ASSERT_NE(ground, nullptr);
    OpenAndRun(QStringLiteral("seismic_post.tpx"));

    // Each station stands 90 km from the centre, by an independent geodesic.
    for (int k = 1; k <= 3; ++k) {
        const int station = Named(QStringLiteral("Сейсмостанция %1").arg(k), false);
        ASSERT_GE(station, 0) << k;
        double metres = 0;
        GeographicLib::Geodesic::WGS84().Inverse(kCentreLatitude, kCentreLongitude,
                                                 Property(station, u"Latitude").ToDouble().value_or(NAN),
                                                 Property(station, u"Longitude").ToDouble().value_or(NAN), metres);
        EXPECT_NEAR(metres / 1000, 90, 0.01) << k;
    }
    // The channel fields find the ground's channels on the server.
    const int field = Named(QStringLiteral("Станция 2, ось Y"), true);
    ASSERT_GE(field, 0);
    EXPECT_NE(Property(field, u"IsActive").ToInt32().value_or(0), 0);

    // The P wave reaches the sensor a minute after the project started, when the detectors have long known the
    // ground's rest.
    server::simulated::Quake quake;
    quake.time = server.Time() + 60 - quake.distance / quake.speedP;
    ground->SetOffQuake(quake);
    const int alarm = Named(QStringLiteral("Землетрясение"), true);
    ASSERT_GE(alarm, 0);
    const auto lit = [&] { return Property(alarm, u"currentStatus").ToInt32().value_or(0) != 0; };
    for (int step = 0; step < 1500 && !lit(); ++step) {
        Clock::Advance(100);
        DeliverPostedMessages();
    }
    ground->Calm();
    ASSERT_TRUE(lit()) << "no quake located in 150 s";
    // The focus is the grid point of the search nearest the centre, a grid step at most away.
    EXPECT_NEAR(Shown(QStringLiteral("Широта очага")), kCentreLatitude, kGridStep);
    EXPECT_NEAR(Shown(QStringLiteral("Долгота очага")), kCentreLongitude, kGridStep);
    const float depth = Shown(QStringLiteral("Глубина очага"));
    EXPECT_GE(depth, 1.0f);
    EXPECT_LE(depth, 50.0f) << "the search goes down to 50 km";
    EXPECT_GT(Shown(QStringLiteral("Магнитуда")), 0.1f);
    const int origin = Named(QStringLiteral("Время в очаге"), true);
    ASSERT_GE(origin, 0);
    EXPECT_FALSE(Property(origin, u"String").ToText().value_or(QString()).isEmpty());
    // The peaks of each second went on while the ground shook: the S burst's peak is 0.18 m/s² along its plane.
    EXPECT_GT(Shown(QStringLiteral("Станция 3: ускорение Z, м/с²")), 0.0f);

    // The region's results are in the program's structure log: the zero results of the first stations to answer
    // and the located focus.
    struct NoSite final : ControlSite {
        void OnControlEvent(Control&, DispId, std::span<Variant>) override {}
    } site;
    CDJovPath paths;
    ASSERT_TRUE(paths.Create(nullptr, &site, 1701, {}, false));
    const QString folder = paths.GetPath(QStringLiteral("DirSignal"));
    paths.Destroy();
    namespace seismo = jov::detectors::seismo;
    const jov::logging::Logger log(
        jov::logging::LogDatabaseName(folder, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName())
            .toStdString(),
        {}, 0xA00000);
    const auto results = log.ReadAll(seismo::TypeWord(seismo::kRegionResultId));
    ASSERT_GE(results.size(), 2u);
    EXPECT_NEAR(seismo::ReadField<double>(results.back().bytes, seismo::region_result::kLatitude), kCentreLatitude,
                kGridStep);
}

// Leak detection on the simulated line as the example's screen tells a user to set it up: the settings' line with its
// hydrophones at 1024 Hz and its valve at 3 km, the pipeline the device after the simulated one. The sensors learn the
// line for five minutes; then the operator opens the valve. The top level suspects the leak about two minutes later,
// confirms it after the five minutes of its decision and places it from the hydrophones at the ends, within a
// hundredth of the line.
TEST_F(Examples, TheLeakLineConfirmsAndPlacesTheLeakThatTheOperatorOpens) {
    constexpr double kValveKm = 3, kLengthKm = 10;
    const ManualClock clock;
    server::Server& server = server::Server::Instance();
    server.Reset();
    server::simulated::PipelineSpec spec = server::simulated::Pipeline::DefaultSpec();
    spec.hydrophoneRate = 1024;
    spec.valvePosition = kValveKm * 1000;
    ASSERT_EQ(server.AddSimulatedPipeline(spec), 1) << "the device that the example's port names";
    const auto line = server.SimulatedPipeline();
    OpenAndRun(QStringLiteral("leak_line.tpx"));
    const int alarm = Named(QStringLiteral("Утечка"), true);
    ASSERT_GE(alarm, 0);
    const auto lit = [&] { return Property(alarm, u"currentStatus").ToInt32().value_or(0) != 0; };
    // When the top level first suspected the leak and first confirmed it, in server seconds.
    double suspected = -1, confirmed = -1;
    const auto step = [&](int seconds, const std::function<bool()>& done) {
        for (int i = 0; i < seconds * 5 && !done(); ++i) {
            Clock::Advance(200);
            DeliverPostedMessages();
            const float event = Shown(QStringLiteral("Тип события"));
            if (event == 7.0f && suspected < 0) suspected = server.Time();
            if (event == 4.0f && confirmed < 0) confirmed = server.Time();
        }
    };
    step(310, [] { return false; });
    ASSERT_FALSE(line->CurrentLeak().has_value());
    EXPECT_FALSE(lit());
    EXPECT_LT(suspected, 0) << "five minutes of the line's rest raise nothing";

    // The operator ticks the valve's switch: the leak opens at the valve, from then on.
    QWidget* shown = WidgetOf(Named(QStringLiteral("Задвижка утечки"), true));
    ASSERT_NE(shown, nullptr);
    const double opened = server.Time();
    QTest::mouseClick(shown->findChildren<QWidget*>().value(0, shown), Qt::LeftButton, {}, QPoint(8, 8));
    DeliverPostedMessages();
    ASSERT_TRUE(line->CurrentLeak().has_value()) << "the valve did not open";
    EXPECT_DOUBLE_EQ(line->CurrentLeak()->position, kValveKm * 1000);
    EXPECT_NEAR(line->CurrentLeak()->time, opened, 0.5);

    // Heard at the far end 6.7 s after the opening, suspected once heard for a while and confirmed five minutes after
    // it was first heard.
    step(6 + 120 + 300 + 30, lit);
    ASSERT_TRUE(lit()) << "no leak confirmed in seven minutes";
    // As the running screen and the README tell the operator: suspected about two minutes after the opening, and
    // confirmed about three and a half minutes after that.
    ASSERT_GE(suspected, 0);
    EXPECT_NEAR(suspected - opened, 120, 30);
    EXPECT_NEAR(confirmed - suspected, 210, 30);
    EXPECT_EQ(Shown(QStringLiteral("Тип события")), 4.0f) << "confirmed";
    EXPECT_NEAR(Shown(QStringLiteral("Координата утечки")), kValveKm, 0.01 * kLengthKm);
    EXPECT_GT(Shown(QStringLiteral("Интенсивность утечки")), 0.0f);

    // The chart holds the leak found, a point at its place and intensity: its data as the operator copies them.
    const int chart = Named(QStringLiteral("Место утечки"), true);
    ASSERT_GE(chart, 0);
    QGuiApplication::clipboard()->clear();
    Call(chart, u"CopyData", {});
    const QStringList points = QGuiApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(points.size(), 1) << points.join(u'|').toStdString();
    // Number, time, X, Y, Z.
    const QStringList fields = points[0].split(u'\t');
    EXPECT_NEAR(fields.value(2).toDouble(), kValveKm, 0.01 * kLengthKm) << points[0].toStdString();
    EXPECT_FLOAT_EQ(fields.value(3).toFloat(), Shown(QStringLiteral("Интенсивность утечки")));

    // Its events cleared and new thresholds sent, the top level reports no leak at its next decision, a fast period
    // later; the lamp goes out with the field, while the place found stays in its field and on the chart.
    const float place = Shown(QStringLiteral("Координата утечки"));
    step(15, [&] { return Shown(QStringLiteral("Тип события")) == 0.0f; });
    EXPECT_EQ(Shown(QStringLiteral("Тип события")), 0.0f);
    EXPECT_FALSE(lit()) << "the lamp says more than the line's event";
    EXPECT_EQ(Shown(QStringLiteral("Координата утечки")), place);
    QGuiApplication::clipboard()->clear();
    Call(chart, u"CopyData", {});
    EXPECT_EQ(QGuiApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts).size(), 1);
}

}  // namespace
}  // namespace tv::workbench
