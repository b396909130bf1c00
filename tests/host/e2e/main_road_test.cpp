// The product's main road in the real main frame: a sine generator's server channel measured by the AC voltmeter
// (through the host's voltmeter service) and analysed by the narrow-band spectrum (through the host's spectrum
// service), the reading shown on a digital indicator, the spectrum drawn on a grid chart and its peak line found by an
// array maximum. Components are dropped from the palette and linked on the scheme, and the project runs with F5.
#include "tests/host/e2e/program_fixture.h"

#include "host/shell/commands.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/programs.h"

#include <QTemporaryDir>

#include <cmath>

namespace tv::workbench {
namespace {

using namespace e2e;

class MainRoad : public Program {
protected:
    void SetUp() override {
        units::LoadSuitePrograms();
        // Result files and snapshots stay out of the build tree.
        ASSERT_TRUE(folder_.isValid());
        previous_ = QDir::currentPath();
        QDir::setCurrent(folder_.path());
        Program::SetUp();
    }
    void TearDown() override {
        Program::TearDown();
        QDir::setCurrent(previous_);
    }

    // The scheme instance of a component dropped on the scheme.
    int Drop(const char* progId, QPoint at) {
        DragFromPalette(QString::fromUtf8(progId), design_, at);
        const int index = LastScheme();
        EXPECT_EQ(model_.Component(index).progId, QString::fromUtf8(progId));
        return index;
    }
    // Drags the operator twin of a scheme instance on the operator screen by its middle, so that its corner lands
    // at `corner`.
    void PlaceOnScreen(int scheme, QPoint corner) {
        Control* op = model_.GetWindow(model_.FindTwin(scheme));
        ASSERT_NE(op, nullptr);
        QWidget* screen = run_->Host().Screen();
        const Rect r = op->WindowRect();
        const QPoint from((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        const QPoint by = corner - QPoint(r.left, r.top);
        // A click selects the window, and a drag of a selected window moves it.
        QTest::mouseClick(screen, Qt::LeftButton, {}, from);
        QTest::mouseMove(screen, from);
        QTest::mousePress(screen, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(screen, from + by * step / 4);
        QTest::mouseRelease(screen, Qt::LeftButton, {}, from + by);
        model_.ClearSelection();
        EXPECT_EQ(QPoint(op->WindowRect().left, op->WindowRect().top), corner);
    }
    void Put(int index, QStringView name, Variant value) {
        Control* control = model_.GetWindow(index);
        ASSERT_NE(control, nullptr);
        const std::optional<DispId> id = control->GetIdOfName(name);
        ASSERT_TRUE(id.has_value()) << name.toString().toStdString();
        EXPECT_TRUE(Succeeded(control->PutProperty(*id, std::move(value)))) << name.toString().toStdString();
    }
    float Shown(int indicator) const {
        return Property(model_.FindTwin(indicator), u"IndValue").ToFloat().value_or(std::nanf(""));
    }

    QTemporaryDir folder_;
    QString previous_;
};

TEST_F(MainRoad, ASineIsMeasuredByTheVoltmeterAndTheSpectrumOnTheRunningScreen) {
    const ManualClock clock;
    const bool gl = HasGl();
    // The generator's device plays 25000 samples a second; 400 lines take segments of 1024 samples, so lines lie
    // 25000 / 1024 Hz apart and the tone sits on line 40.
    constexpr float kLevel = 2.0f;
    constexpr double kLine = 25000.0 / 1024;
    constexpr int kToneLine = 40;

    // The scheme, left to right in the signal's order.
    const int generator = Drop("JOV.GeneratorSinus.1", {70, 260});
    Put(generator, u"Frequency", static_cast<float>(kToneLine * kLine));
    Put(generator, u"Level", kLevel);
    Put(generator, u"Activate", VBool(true));
    const int voltmeter = Drop("JOV.VoltmetrAC.1", {260, 110});
    const int reading = Drop("JOV.TableCtrl.1", {480, 110});
    const int spectrum = Drop("JOV.SpectrMultiUz.1", {260, 400});
    Put(spectrum, u"FreqResolution", QStringLiteral("400"));
    Put(spectrum, u"CalcTime", 200.0f);
    const int chart = Drop("JOV.ChartGrid.1", {480, 300});
    const int peak = Drop("JOV.ArrayAnalyzerCtrlMax.1", {480, 520});
    const int peakShown = Drop("JOV.TableCtrl.1", {660, 520});
    Put(peak, u"MaxType", QStringLiteral("Index in the array"));

    if (gl) design_->Scheme()->repaint();
    Link(generator, 1, voltmeter, 1);
    Link(generator, 1, spectrum, 1);
    Link(voltmeter, 3, reading, 1);
    Link(spectrum, 4, chart, 1);
    Link(spectrum, 5, chart, 2);
    Link(spectrum, 4, peak, 1);
    Link(peak, 2, peakShown, 1);
    ASSERT_EQ(model_.LinkCount(), 7);
    if (const char* keep = std::getenv("TALVANE_SHOTS"))
        frame_->grab().save(QDir(keep).filePath("main-road-scheme.png"));

    // The operator windows start on one spot, the chart on top, then the first indicator.
    ASSERT_TRUE(frame_->Commands().Execute(shell::kOperatorInterface));
    PlaceOnScreen(chart, {200, 100});
    PlaceOnScreen(reading, {40, 100});
    PlaceOnScreen(peakShown, {40, 200});

    QTest::keyClick(frame_.get(), Qt::Key_F5);
    DeliverPostedMessages();
    ASSERT_TRUE(model_.running);
    ASSERT_EQ(page_->ViewName(), QStringLiteral("operate"));

    // The RMS of a sine of level A is A / sqrt 2, within 0.1 %.
    const double rms = kLevel / std::sqrt(2.0);
    EXPECT_TRUE(StepUntil(15, [&] { return std::abs(Shown(reading) - rms) < rms * 1e-3; }))
        << "the voltmeter shows " << Shown(reading);
    EXPECT_TRUE(StepUntil(15, [&] { return Shown(peakShown) == static_cast<float>(kToneLine); }))
        << "the spectrum's peak is on line " << Shown(peakShown);

    // The running screen, for a look: TALVANE_SHOTS names a folder to keep it in.
    if (const char* keep = std::getenv("TALVANE_SHOTS")) frame_->grab().save(QDir(keep).filePath("main-road.png"));

    QTest::keyClick(frame_.get(), Qt::Key_F5);
    EXPECT_FALSE(model_.running);
    EXPECT_TRUE(questions_.messages.isEmpty()) << questions_.messages.join(u'|').toStdString();
}

}  // namespace
}  // namespace tv::workbench
