// The XYZ plotter on the rig with the suite's XY plotter inside it: the points each coordinate system draws, the
// clearing pulse, the view limits, the labels and the result file that the deterministic array reads back.
#include "tests/components/charts/xyz/xyz_support.h"

#include "suite/log/log_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace xyz;

// Pin numbers count from 1, while Pins() is indexed from 0: kClear = 4 is the pin checked as
// pins[3].
enum Pin { kX = 1, kY, kZ, kClear, kWrite };
// Ids of the hosted plotter's own properties, read with Number on plotter_; the component's
// properties go by name through plot_.
enum Plotter : tv::DispId { kPoints = 19, kSystem = 20, kXStart = 14, kXLength = 13 };

// Gives from, from + 1 and so on: Ramp(4) is 0, 1, 2, 3. n must not be negative, since the cast
// would turn it into a huge size.
std::vector<float> Ramp(int n, float from = 0) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = from + static_cast<float>(i);
    return v;
}

// Each test gets a fresh rig with one plotter component. plot_ is the component, which takes pins
// and named properties; plotter_ is the control hosted in its operator instance, where the tests
// read what was really drawn.
class XYZPlotter : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so the tests use both pointers without
    // checking them again.
    void SetUp() override {
        plot_ = rig_.Create(u"JOV.XYZPlot.1", true);
        ASSERT_NE(plot_, nullptr);
        plotter_ = Hosted(plot_->Operator());
        ASSERT_NE(plotter_, nullptr);
    }
    rig::Rig rig_;
    rig::Instance* plot_ = nullptr;
    tv::Control* plotter_ = nullptr;
};

TEST_F(XYZPlotter, PinsSizeAndThePlotterOnlyInTheOperatorInstance) {
    const auto& pins = plot_->Pins();
    ASSERT_EQ(pins.size(), 6u);
    const char* names[] = {"Канал X", "Канал Y", "Канал Z", "Очистка", "Запись"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pins[i].shortName, QString::fromUtf8(names[i])) << i;
    EXPECT_EQ(plot_->Operator()->WindowRect(), tv::Rect::FromSize(0, 0, 100, 100));
    // The scheme instance has no child with the default id, so plotter_ can only be found through
    // Operator().
    EXPECT_EQ(Hosted(&plot_->Scheme()), nullptr);
    EXPECT_EQ(plotter_->WindowRect(), tv::Rect::FromSize(0, 0, 100, 100));
    EXPECT_FALSE(plotter_->IsWindowEnabled());
    rig_.Run(true);
    EXPECT_TRUE(plotter_->IsWindowEnabled());
}

// The rows share one instance, so the point count carries over from row to row. After YT has drawn
// 80 points, the XY row with X alone must leave 80; with 100 and 80 values XY draws 80, the
// shorter of the two.
TEST_F(XYZPlotter, EachCoordinateSystemDrawsTheLeastCountOfTheInputsItNeeds) {
    struct Case {
        const char* system;
        int x, y, z;  // counts; 0 = no array on that input
        int points;   // 0: nothing drawn, the point count stays
    };
    const Case cases[] = {
        {"XT", 100, 0, 0, 100},  {"YT", 0, 80, 0, 80},      {"XY", 100, 0, 0, 0},   {"XY", 100, 80, 0, 80},
        {"YZT", 0, 80, 120, 80}, {"XYZ", 100, 80, 120, 80}, {"XYZ", 100, 80, 0, 0}, {"XZ", 5, 0, 7, 5},
    };
    for (const Case& c : cases) {
        // Without this pulse the arrays of the row before would still be held: the 80 Y values of
        // the YT row would complete the XY row that expects no drawing.
        plot_->SendInt(kClear, 1);
        plot_->Set(u"CoordinateSystem", QString::fromLatin1(c.system));
        // Taken after the system is set and before the arrays go out, so the comparison covers the
        // arrays alone.
        const int before = static_cast<int>(Number(plotter_, kPoints));
        if (c.x) plot_->SendFloats(kX, Ramp(c.x), QStringLiteral("x"));
        if (c.y) plot_->SendFloats(kY, Ramp(c.y), QStringLiteral("y"));
        if (c.z) plot_->SendFloats(kZ, Ramp(c.z), QStringLiteral("z"));
        EXPECT_EQ(Number(plotter_, kPoints), c.points ? c.points : before) << c.system << c.x << c.y << c.z;
    }
}

TEST_F(XYZPlotter, AnArrayShorterThanItsCountIsNeverReadBeyondItsEnd) {
    plot_->Set(u"CoordinateSystem", QStringLiteral("XY"));
    // The array holds 3 values but is announced as 1000. With 50 values on Y the plot must have 3
    // points, not 50, so the real length limits the announced one.
    const tv::ArrayView three = tv::ArrayView::FromFloats(std::vector<float>{1, 2, 3});
    plot_->SendArray(kX, three, 1000, jov::kind::kFloatArray);
    plot_->SendFloats(kY, Ramp(50));
    EXPECT_EQ(Number(plotter_, kPoints), 3.0);
}

TEST_F(XYZPlotter, OnlyTheValueOneOnTheClearPinEmptiesTheInputs) {
    // No system has been chosen yet and X alone gives 10 points, so the starting system needs no
    // other input.
    plot_->SendFloats(kX, Ramp(10), QStringLiteral("x"));
    EXPECT_EQ(Number(plotter_, kPoints), 10.0);
    plot_->SendInt(kClear, 2);
    plot_->Set(u"CoordinateSystem", QStringLiteral("XT"));
    EXPECT_EQ(Number(plotter_, kPoints), 10.0);
    plot_->SendFloats(kX, Ramp(12), QStringLiteral("x"));
    // The pulse empties the inputs but does not reset the point count, which still shows the 12 of
    // the last drawing.
    plot_->SendInt(kClear, 1);
    plot_->SendFloats(kY, Ramp(4), QStringLiteral("y"));  // XT: nothing to draw without X
    EXPECT_EQ(Number(plotter_, kPoints), 12.0);
}

TEST_F(XYZPlotter, TextPropertiesColoursAndViewPairs) {
    // The defaults, as the plotter holds them.
    const std::pair<const char16_t*, std::int32_t> colours[] = {
        {u"GridColor", 0x20BFBF},       {u"CursorColor", 0x800000},   {u"BackColor", 0xF0FBFF},
        {u"StartGraphColor", 0xD8E9EC}, {u"EndGraphColor", 0x101060}, {u"DigitsColor", 0xBE0000},
        {u"LegendColor", 0x9400}};
    for (const auto& [name, value] : colours)
        EXPECT_EQ(plot_->Get(name)->ToInt32(), value) << QString::fromUtf16(name).toStdString();
    // The name is matched without regard to case and reads back in capitals; the plotter itself
    // holds a number for it.
    plot_->Set(u"CoordinateSystem", QStringLiteral("xyz"));
    EXPECT_EQ(Number(plotter_, kSystem), 16.0);
    EXPECT_EQ(plot_->Get(u"CoordinateSystem")->ToText(), QStringLiteral("XYZ"));
    plot_->Set(u"CoordinateGrid", QStringLiteral("Сетка по Y"));
    EXPECT_EQ(plot_->Get(u"CoordinateGrid")->ToText(), QStringLiteral("Сетка по Y"));
    // The property returns its own wording, not the text that was put: this one reads back as the
    // grid along both axes.
    plot_->Set(u"CoordinateGrid", QStringLiteral("сетка"));
    EXPECT_EQ(plot_->Get(u"CoordinateGrid")->ToText(), QStringLiteral("Сетка по X и Y"));
    // Xend = 5, then Xstart = 10: the start stays a millionth below the end.
    plot_->Set(u"Xend", 5.0f);
    // The end must be set first, as it is what pulls the start back. Floats near 5 lie about
    // 4.8e-7 apart, so the millionth is held as two steps, about 9.5e-7, and the length below is
    // compared with a tolerance.
    plot_->Set(u"Xstart", 10.0f);
    EXPECT_FLOAT_EQ(*plot_->Get(u"Xstart")->ToDouble(), 5.0f - 0.000001f);
    EXPECT_NEAR(Number(plotter_, kXLength), 0.000001, 1e-6);
    EXPECT_FLOAT_EQ(Number(plotter_, kXStart), 5.0f - 0.000001f);
}

TEST_F(XYZPlotter, ResultFileHoldsTheHeldInputsAndIsReadBack) {
    QTemporaryDir dir;
    // The folder "runs" does not exist yet, so the write has to create it; the plotter also adds
    // ".dtu" to the name itself.
    const QString path = QDir(dir.path()).filePath(QStringLiteral("runs/plot"));
    plot_->Set(u"FileName", path);
    // A pulse while stopped writes nothing.
    plot_->SendFloats(kY, {1.5f, -2.0f, 3.25f, 9.0f}, QStringLiteral("Давление, 50%"));
    // Y has 4 values and Z has 3, so the file gets 3 rows and the 9.0 of Y is left out.
    plot_->SendFloats(kZ, {7.0f, 8.0f, 9.0f}, QStringLiteral("Z"));
    plot_->SendFloats(kX, {}, QStringLiteral("пусто"));  // an empty array is no column
    plot_->SendInt(kWrite, 1);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".dtu")));
    // The arrays sent while stopped are still held after the start, so this pulse writes them
    // without their being sent again.
    rig_.Run(true);
    plot_->SendInt(kWrite, 1);
    QFile file(path + QStringLiteral(".dtu"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A byte order mark would otherwise stay in front of the title and break the comparison of the
    // first line.
    const QStringList lines = QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"));
    // Five heading lines and three rows; checked before the lines are indexed.
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[0], QStringLiteral("XYZ-плоттер"));
    EXPECT_EQ(lines[1], QStringLiteral("Количество точек = 3"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Дата:   ")));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Время:  ")));
    // The names become tab-separated headings unchanged, comma and percent sign included, and the
    // empty X array adds no heading.
    EXPECT_EQ(lines[4], QStringLiteral("Точка\tДавление, 50%\tZ"));
    // ReadBack starts and stops the rig itself, so the run ends here first.
    rig_.Run(false);
    // Columns count from 1 after the point number: 1 is the first array, 2 is Z. The point numbers
    // come back as the X values.
    const Columns y = ReadBack(rig_, path + QStringLiteral(".dtu"), 1);
    EXPECT_EQ(y.x, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(y.y, (std::vector<float>{1.5f, -2.0f, 3.25f}));
    EXPECT_EQ(ReadBack(rig_, path + QStringLiteral(".dtu"), 2).y, (std::vector<float>{7, 8, 9}));
}

TEST_F(XYZPlotter, AResultFileWithoutArraysHasItsHeadingAndNoRows) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("none"));
    plot_->Set(u"FileName", path);
    rig_.Run(true);
    plot_->SendInt(kWrite, 1);
    QFile file(path + QStringLiteral(".dtu"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[1], QStringLiteral("Количество точек = 0"));
    // The tab after the point heading is there even when no column follows.
    EXPECT_EQ(lines[4], QStringLiteral("Точка\t"));
    rig_.Run(false);
}

TEST_F(XYZPlotter, AResultFileThatCannotBeWrittenIsRecordedInTheEventLog) {
    QTemporaryDir dir;
    QFile blocker(QDir(dir.path()).filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A path below a regular file cannot be created whatever the rights of the account, so the
    // failure does not depend on who runs the test.
    const QString path = blocker.fileName() + QStringLiteral("/plot");  // its folder is a file
    plot_->Set(u"FileName", path);
    plot_->SendFloats(kY, {1, 2}, QStringLiteral("Y"));
    rig_.Run(true);
    plot_->SendInt(kWrite, 1);
    rig_.Run(false);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".dtu")));
    const QString caption = plot_->Get(u"Caption")->ToText().value_or(QString());
    ASSERT_FALSE(caption.isEmpty());
    // Both texts go in by one arg call, so a percent sign in either is not taken for a
    // placeholder. The text stops at the bracket, leaving the reason for the failure open.
    const QString expected = QStringLiteral(": %1: Файл не записан: %2.dtu (").arg(caption, path);
    int found = 0;
    // The path contains this run's temporary folder, which keeps records of other runs in the same
    // log out of the count. One failed write must leave exactly one record.
    for (const tv::LogRecord& r : tv::LogStore(tv::LogStore::DefaultPath()).Records())
        found += r.text.contains(expected) && r.flags == 0xC0020008u;
    EXPECT_EQ(found, 1);
}

// One point, such as the one place found so far, has no path between points: it is drawn as a dot.
TEST_F(XYZPlotter, ALonePointIsDrawn) {
    plot_->Set(u"CoordinateSystem", QStringLiteral("XY"));
    plot_->Set(u"Autoscale", tv::VBool(true));
    rig_.Run(true);
    plot_->Operator()->MoveWindow(0, 0, 300, 200, true);
    // Counts the pixels near the end colour, with some room for blended edges: red from 73 to 119,
    // green and blue below 48.
    const auto ink = [&] {
        const QImage shot = plot_->Shot();
        int dark = 0;
        for (int yy = 0; yy < shot.height(); ++yy)
            for (int xx = 0; xx < shot.width(); ++xx)
                // The end colour, 0x101060 as the plotter keeps it: red 0x60, green and blue 0x10.
                if (const QColor c = shot.pixelColor(xx, yy);
                    std::abs(c.red() - 0x60) < 24 && c.green() < 0x30 && c.blue() < 0x30)
                    ++dark;
        return dark;
    };
    // The picture without data is the baseline, so the dot has to add more than 15 pixels of its
    // own.
    const int empty = ink();
    EXPECT_LT(empty, 5);
    plot_->SendFloats(kX, std::vector<float>{3.0f}, QStringLiteral("X"));
    plot_->SendFloats(kY, std::vector<float>{3.8f}, QStringLiteral("Y"));
    EXPECT_EQ(Number(plotter_, kPoints), 1);
    EXPECT_GT(ink(), empty + 15);
}

TEST_F(XYZPlotter, APictureAtEachSizeWithNaNInTheData) {
    plot_->Set(u"CoordinateSystem", QStringLiteral("XY"));
    plot_->Set(u"Autoscale", tv::VBool(true));
    rig_.Run(true);
    std::vector<float> x(200), y(200);
    // 200 steps of 0.0314 reach about 6.25 radians, almost a full circle of radius 50.
    for (int i = 0; i < 200; ++i)
        x[i] = std::cos(i * 0.0314f) * 50, y[i] = std::sin(i * 0.0314f) * 50;
    // Index 50 is at 1.57 radians, the top of the circle, so the gap falls where Autoscale would
    // find the largest Y.
    y[50] = std::nanf("");
    plot_->SendFloats(kX, x, QStringLiteral("X"));
    plot_->SendFloats(kY, y, QStringLiteral("Y"));
    for (const auto& [w, h] : {std::pair{100, 100}, {20, 15}, {900, 700}}) {
        plot_->Operator()->MoveWindow(0, 0, w, h, true);
        const QImage shot = plot_->Shot();
        ASSERT_EQ(shot.size(), QSize(w, h));
        // Left in the working directory to be looked at; the result of the save is not checked and
        // cannot fail the test.
        shot.save(QStringLiteral("xyz_plot_%1x%2.png").arg(w).arg(h));
        // The path of the end colour (dark blue) crosses the plot.
        int dark = 0;
        for (int yy = 0; yy < h; ++yy)
            for (int xx = 0; xx < w; ++xx)
                if (const QColor c = shot.pixelColor(xx, yy); c.blue() - c.red() > 30) ++dark;
        // The 20 by 15 picture only has to be drawn at the right size; the path is looked for from
        // a width of 100 up.
        if (w >= 100) {
            EXPECT_GT(dark, 10) << w;
        }
    }
}

}  // namespace
