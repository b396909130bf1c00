// The array chart on the rig with the suite's grid chart inside its operator instance: what reaches the grid, the
// graph table, the X axis rules, the cursor exchange, the legend and the result file that the deterministic array
// reads back.
#include "platform/window/questions.h"
#include "tests/components/charts/hosted.h"
#include "tests/support/failure_log.h"
#include "tests/support/rig.h"

#include <QDir>
#include <QFontMetrics>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

enum Pin { kY = 1, kX, kSync, kClear, kWrite, kCursorOut, kCursorIn };

using namespace charts_test;

class ColourAnswer final : public tv::UnattendedQuestions {
public:
    std::optional<std::uint32_t> ChooseColor(tv::WindowHandle, std::uint32_t initial) override {
        asked = initial;
        return 0x123456;
    }
    std::optional<std::uint32_t> asked;
};

class ArrayChart : public ::testing::Test {
protected:
    void SetUp() override {
        chart_ = rig_.Create(u"JOV.ChartGrid.1", true);
        ASSERT_NE(chart_, nullptr);
        grid_ = Hosted(chart_->Operator());
        ASSERT_NE(grid_, nullptr);
    }
    void Running() {
        rig_.Run(true);
        rig_.Wait(0);
    }
    rig::Rig rig_;
    rig::Instance* chart_ = nullptr;
    tv::Control* grid_ = nullptr;
};

TEST_F(ArrayChart, PinsSizeAndTheGridOnlyInTheOperatorInstance) {
    const auto& pins = chart_->Pins();
    ASSERT_EQ(pins.size(), 8u);
    const char* names[] = {"{ Y }", "{ X }", "Синхро", "Сброс", "Запись", "Курсор", "Курсор"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(pins[i].shortName, QString::fromUtf8(names[i])) << i;
    EXPECT_EQ(chart_->Operator()->WindowRect(), tv::Rect::FromSize(0, 0, 350, 200));
    EXPECT_EQ(Hosted(&chart_->Scheme()), nullptr);
    EXPECT_FALSE(grid_->IsWindowEnabled());
    Running();
    EXPECT_TRUE(grid_->IsWindowEnabled());
    EXPECT_EQ(Read(grid_, 1), tv::Variant(std::uint32_t{0xD8E9EC}));
    EXPECT_EQ(Read(grid_, 3), tv::Variant(std::uint32_t{0xC0C0}));
}

TEST_F(ArrayChart, LabelsNameTheGraphsCaseSensitively) {
    Running();
    chart_->SendFloats(kY, {1, 2, 3}, QStringLiteral("A"));
    chart_->SendFloats(kY, {4, 5, 6}, QStringLiteral("a"));
    chart_->SendFloats(kY, {7, 8, 9}, QStringLiteral("A"));
    chart_->SendFloats(kY, {1, 2}, QString());  // no label: no graph
    EXPECT_EQ(Read(grid_, 8), tv::Variant(std::int32_t{2}));
    chart_->SendInt(kSync, 1);
    // Slot 0 keeps "A" with the replaced data and its colour; the Y point count is that of the latest array (2).
    EXPECT_EQ(Read(grid_, 7), tv::Variant(std::int32_t{2}));
    EXPECT_EQ(chart_->Get(u"GraphColors")->ToText()->section(u';', 0, 1), QStringLiteral("128;32768"));
}

TEST_F(ArrayChart, SixtySlotsThenDroppedAndTheLegendCountsSixty) {
    chart_->Set(u"ColorAdjustment", tv::VBool(true));
    Running();
    for (int i = 0; i < 61; ++i)
        chart_->SendFloats(kY, {float(i), float(i)}, QStringLiteral("g%1").arg(i));
    EXPECT_EQ(Read(grid_, 8), tv::Variant(std::int32_t{60}));
    // The legend's arrows sit in the middle of the panel right of the grid.
    const int middle = (Hosted(chart_->Operator())->WindowRect().Width() + 350) / 2;
    // The legend scrolls down to its last rows: the down arrow (filled black) turns hollow at the end.
    auto downArrowFilled = [&] {
        const QImage shot = chart_->Shot();
        return shot.pixelColor(middle, 200 - 10).lightness() < 60;
    };
    EXPECT_TRUE(downArrowFilled());
    for (int i = 0; i < 60; ++i) {
        chart_->Click(middle, 200 - 8);
        chart_->Shot();
    }
    EXPECT_FALSE(downArrowFilled());
}

TEST_F(ArrayChart, LegendSwatchAsksForAColour) {
    ColourAnswer answer;
    chart_->Set(u"ColorAdjustment", tv::VBool(true));
    Running();
    tv::Questions::Install(&answer);
    chart_->SendFloats(kY, {1, 2, 3}, QStringLiteral("U"));
    chart_->Shot();
    chart_->Click(2 * 350 / 3 + 30, 30);
    tv::Questions::Install(nullptr);
    EXPECT_EQ(answer.asked, std::optional<std::uint32_t>(0x000080));
    EXPECT_TRUE(chart_->Get(u"GraphColors")->ToText()->startsWith(QStringLiteral("1193046;")));
    // The swatch shows the new colour (0x123456 is red 0x56, green 0x34, blue 0x12).
    const QColor swatch = chart_->Shot().pixelColor(2 * 350 / 3 + 35, 30);
    EXPECT_EQ(swatch, QColor(0x56, 0x34, 0x12));
}

// The legend keeps the right third while the names fit there, and widens for longer ones up to half the chart, so
// that a row's "n - name" is read whole at the default width; the grid gives up what the legend takes.
TEST_F(ArrayChart, TheLegendMakesRoomForTheNames) {
    ColourAnswer answer;
    chart_->Set(u"ColorAdjustment", tv::VBool(true));
    Running();
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    const QFontMetrics metrics(font);
    const auto gridWidth = [&] { return Hosted(chart_->Operator())->WindowRect().Width(); };
    chart_->SendFloats(kY, {1, 2, 3}, QStringLiteral("U"));
    EXPECT_EQ(gridWidth(), 350 * 2 / 3);
    chart_->SendFloats(kY, {1, 2, 3}, QStringLiteral("Alpha"));
    // A row's text starts 70 pixels into the panel.
    EXPECT_GE(350 - gridWidth() - 70, metrics.horizontalAdvance(QStringLiteral("2 - Alpha")));
    EXPECT_LT(gridWidth(), 350 * 2 / 3);
    chart_->SendFloats(kY, {1, 2, 3}, QStringLiteral("Виброскорость подшипника, мм/с"));
    EXPECT_EQ(gridWidth(), 350 / 2);
    // The swatches moved with the panel: the second one still asks for its colour.
    tv::Questions::Install(&answer);
    chart_->Shot();
    chart_->Click(gridWidth() + 30, 60);
    tv::Questions::Install(nullptr);
    EXPECT_EQ(answer.asked, std::optional<std::uint32_t>(32768));
}

TEST_F(ArrayChart, XAxisByGraphType) {
    chart_->Set(u"XYState", QStringLiteral("y(x) - evenly"));
    Running();
    chart_->SendFloats(kX, {0, 0.5f, 1.0f}, QStringLiteral("t"));
    chart_->SendFloats(kY, {1, 2, 3}, QStringLiteral("U"));
    chart_->SendInt(kSync, 1);
    EXPECT_DOUBLE_EQ(Number(grid_, 11), 0.0);
    EXPECT_DOUBLE_EQ(Number(grid_, 12), 1.5);
    EXPECT_DOUBLE_EQ(Number(grid_, 13), 0.0);
    EXPECT_DOUBLE_EQ(Number(grid_, 14), 1.75);

    rig_.Run(false);
    chart_->Set(u"XYState", QStringLiteral("y(x) - real"));
    Running();
    chart_->SendFloats(kX, {2, 3, 5, 9}, QStringLiteral("t"));
    chart_->SendFloats(kY, {1, 2, 3, 4}, QStringLiteral("U"));
    chart_->SendInt(kSync, 1);
    EXPECT_DOUBLE_EQ(Number(grid_, 11), 2.0);
    EXPECT_DOUBLE_EQ(Number(grid_, 12), 9.0);
    EXPECT_DOUBLE_EQ(Number(grid_, 14), 7.0);
    EXPECT_EQ(Read(grid_, 48), tv::Variant(std::int32_t{1}));
    // The cursor by value: the first interval that holds it.
    chart_->Call(u"SetGrafCursorValue", {4.0f});
    EXPECT_EQ(Read(grid_, 17), tv::Variant(std::int32_t{1}));
    chart_->Call(u"SetGrafCursorValue", {100.0f});
    EXPECT_EQ(Read(grid_, 17), tv::Variant(std::int32_t{0}));
}

TEST_F(ArrayChart, FloatXIsSecondsSince1970ForTheDateType) {
    chart_->Set(u"XYState", QStringLiteral("y(t) - long-term"));
    Running();
    const std::int32_t t0 = 1700000000;
    chart_->SendFloats(kX, {std::bit_cast<float>(t0), std::bit_cast<float>(t0 + 3600)}, QStringLiteral("t"));
    chart_->SendFloats(kY, {1, 2}, QStringLiteral("U"));
    chart_->SendInt(kSync, 1);
    // OLE dates: days since 1899-12-30 in local time; the span is one hour.
    EXPECT_NEAR(Number(grid_, 14), 1.0 / 24, 1e-9);
    EXPECT_EQ(Read(grid_, 48), tv::Variant(std::int32_t{2}));
}

TEST_F(ArrayChart, OnePointHidesAndGraphsAreNeverReadBeyondTheirCount) {
    Running();
    chart_->SendFloats(kY, {5, 5, 5, 5, 5, 5}, QStringLiteral("long"));
    chart_->SendFloats(kY, {1, 2}, QStringLiteral("short"));
    chart_->SendFloats(kY, {3, 3, 3, 3}, QStringLiteral("long"));
    chart_->SendInt(kSync, 1);
    // Four points in common; "short" has two of them and is padded, not read further.
    EXPECT_EQ(Read(grid_, 7), tv::Variant(std::int32_t{4}));
    chart_->SendFloats(kY, {1}, QStringLiteral("long"));
    chart_->SendInt(kSync, 1);
    tv::Variant slot[] = {std::int32_t{0}};
    grid_->Invoke(18, tv::InvokeKind::PropertyPut, slot, nullptr);
    EXPECT_EQ(Read(grid_, 20), tv::Variant(std::int32_t{0}));
    // NaN and empty arrays pass without harm.
    const float nan = std::nanf("");
    chart_->SendFloats(kY, {nan, nan, nan}, QStringLiteral("nan"));
    chart_->SendFloats(kY, {}, QStringLiteral("empty"));
    chart_->SendFloats(kX, {}, QStringLiteral("x"));
    chart_->SendInt(kSync, 1);
    EXPECT_FALSE(chart_->Shot().isNull());
}

// An X array whose sender claims more values than it holds gives no more points than it holds.
TEST_F(ArrayChart, AnXArrayIsReadNoFurtherThanItHolds) {
    chart_->Set(u"XYState", QStringLiteral("y(x) - real"));
    Running();
    const tv::ArrayView three = tv::ArrayView::FromFloats(std::vector<float>{2, 3, 5});
    chart_->SendArray(kX, three, 1000, jov::kind::kFloatArray, QStringLiteral("t"));
    chart_->SendFloats(kY, std::vector<float>(50, 1.0f), QStringLiteral("U"));
    chart_->SendInt(kSync, 1);
    EXPECT_EQ(Read(grid_, 7), tv::Variant(std::int32_t{3}));
    EXPECT_DOUBLE_EQ(Number(grid_, 12), 5.0);
}

TEST_F(ArrayChart, WithoutASyncLinkAnArrayThatComesTooSoonIsDrawnOnceThePauseIsOver) {
    chart_->Unlink(kSync);
    Running();
    rig_.Wait(200);
    const auto shown = [&](std::int32_t slot) {
        tv::Variant select[] = {slot};
        grid_->Invoke(18, tv::InvokeKind::PropertyPut, select, nullptr);
        return Read(grid_, 20) == tv::Variant(std::int32_t{1});
    };
    // Data, then at once a line fitted to it: the first redraws, the second falls within the pause.
    chart_->SendFloats(kY, {1, 3, 2, 4}, QStringLiteral("data"));
    chart_->SendFloats(kY, {1, 2, 3, 4}, QStringLiteral("fit"));
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(1));
    rig_.Wait(60);
    EXPECT_FALSE(shown(1));
    rig_.Wait(60);
    EXPECT_TRUE(shown(1));
}

TEST_F(ArrayChart, PropertiesAndTheirTexts) {
    const struct {
        const char16_t* name;
        const char* put;
        const char* read;
    } cases[] = {
        {u"XPrecision", "0.5", "0.000001"},
        {u"XPrecision", "0.001", "0.001"},
        {u"YPrecision", "1", "1"},
        {u"TypeLine", "Horizontal", "Horizontal"},
        {u"TypeLine", "x", "Broken"},
        {u"TypeYAxis", "dB", "Decibel"},
        {u"TypeXAxis", "Logarithmic", "Logarithmic"},
        {u"XYState", "nonsense", "y(x) - real"},
    };
    for (const auto& c : cases) {
        chart_->Set(c.name, QString::fromUtf8(c.put));
        EXPECT_EQ(chart_->Get(c.name)->ToText(), QString::fromUtf8(c.read)) << c.put;
    }
    chart_->Set(u"GraphColors", QStringLiteral("255;65280;999"));
    const QStringList colours = chart_->Get(u"GraphColors")->ToText()->split(u';');
    ASSERT_EQ(colours.size(), 61);
    EXPECT_EQ(colours.mid(0, 3), (QStringList{"255", "65280", "8388608"}));
    // Each piece is read as a decimal integer: its leading number, 0 for none, the signed range at most.
    chart_->Set(u"GraphColors", QStringLiteral(" 255 red;x;-1;9999999999;"));
    EXPECT_EQ(chart_->Get(u"GraphColors")->ToText()->section(u';', 0, 3), QStringLiteral("255;0;-1;2147483647"));
    EXPECT_EQ(Read(grid_, 37), tv::Variant(std::int32_t{2}));
}

TEST_F(ArrayChart, StopKeepsTheOperatorsYViewAndTheCursorGoesOut) {
    chart_->Set(u"YAutoscale", tv::VBool(false));
    chart_->Set(u"Ystart", -2.0f);
    chart_->Set(u"Yfinish", 3.0f);
    Running();
    EXPECT_DOUBLE_EQ(Number(grid_, 15), -2.0);
    EXPECT_DOUBLE_EQ(Number(grid_, 16), 5.0);
    chart_->SendFloats(kY, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, QStringLiteral("U"));
    chart_->SendInt(kSync, 1);
    // The operator draws a box to zoom into and clicks a point.
    chart_->Shot();
    chart_->Press(120, 60);
    chart_->Move(250, 140, tv::button::kLeft);
    chart_->Release(250, 140);
    chart_->Click(300, 100);
    chart_->ClearSent();
    rig_.Wait(150);
    ASSERT_FALSE(chart_->SentOn(kCursorOut).empty());
    EXPECT_GT(chart_->Last(kCursorOut)->AsFloat(), 0.0f);
    EXPECT_EQ(chart_->Last(kCursorOut)->kind, jov::kind::kFloat);
    // Truncated toward zero; a NaN or a value beyond 32 bits gives the indefinite integer, never an arbitrary one.
    constexpr std::int32_t kIndefinite = std::numeric_limits<std::int32_t>::min();
    const std::pair<float, std::int32_t> cursors[] = {
        {2.7f, 2}, {-2.7f, -2}, {3e9f, kIndefinite}, {std::nanf(""), kIndefinite}};
    for (const auto& [in, out] : cursors) {
        chart_->SendInt(kCursorIn, std::bit_cast<std::int32_t>(in), jov::kind::kFloat);
        EXPECT_EQ(Read(grid_, 17), tv::Variant(out)) << in;
    }
    rig_.Run(false);
    const float start = chart_->Get(u"Ystart")->ToFloat().value(), end = chart_->Get(u"Yfinish")->ToFloat().value();
    EXPECT_GT(start, -2.0f);
    EXPECT_LT(end, 3.0f);
    EXPECT_LT(start, end);
}

TEST_F(ArrayChart, ResultFileIsReadBackByTheDeterministicArray) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("runs/graph"));
    chart_->Set(u"FileName", path);
    chart_->Set(u"XString", QStringLiteral("с"));
    chart_->Set(u"YString", QStringLiteral("В"));
    Running();
    chart_->SendFloats(kY, {1.5f, -2.0f, 3.25f}, QStringLiteral("U1"));
    chart_->SendFloats(kY, {7.0f}, QStringLiteral("U2"));
    chart_->SendFloats(kY, {4.0f, 5.0f, 6.0f}, QStringLiteral("U3"));
    chart_->SendInt(kSync, 1);
    chart_->SendInt(kWrite, 1);

    ASSERT_TRUE(QFile::exists(path + QStringLiteral(".dtu")));
    rig::Instance* reader = rig_.Create(u"JOV.DetArray.1");
    ASSERT_NE(reader, nullptr);
    rig_.Run(true);
    reader->Set(u"FormType", QStringLiteral("File"));
    reader->Set(u"FileName", path + QStringLiteral(".dtu"));
    for (const auto& [column, expected] : std::vector<std::pair<int, std::vector<float>>>{
             {1, {1.5f, -2.0f, 3.25f}}, {2, {7.0f, 0.0f, 0.0f}}, {3, {4, 5, 6}}}) {
        reader->Set(u"ColNumber", std::int32_t{column});
        reader->ClearSent();
        reader->SendInt(1, 1);
        // It reads on a worker and says so on pin 4: 1, then 0 when done; the clock waits for that worker.
        rig_.Wait(0);
        ASSERT_EQ(reader->SentOn(4).size(), 2u);
        ASSERT_NE(reader->Last(2), nullptr);
        EXPECT_EQ(reader->Last(2)->Floats(), expected) << column;
        EXPECT_EQ(reader->Last(3)->Floats(), (std::vector<float>{1, 2, 3}));
    }
}

// The grid's refusal reaches nobody but the event log, once for each file.
TEST_F(ArrayChart, AResultFileTheGridCannotWriteIsRecordedInTheEventLog) {
    const rig::FailureLog log;
    QTemporaryDir dir;
    const QString path = rig::Unwritable(dir, QStringLiteral("graph"));
    chart_->Set(u"FileName", path);
    Running();
    chart_->SendFloats(kY, {1, 2}, QStringLiteral("U1"));
    chart_->SendInt(kWrite, 1);
    chart_->Call(u"SaveGridToFile", {path + QStringLiteral(".txt")});
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".dtu")));
    EXPECT_EQ(log.Count(*chart_, QStringLiteral("Файл не записан: %1.dtu (").arg(path)), 1);
    EXPECT_EQ(log.Count(*chart_, QStringLiteral("Файл не записан: %1.txt (").arg(path)), 1);
    // A file that is written is not a failure.
    const QString good = QDir(dir.path()).filePath(QStringLiteral("data.txt"));
    chart_->Call(u"SaveGridToFile", {good});
    EXPECT_TRUE(QFile::exists(good));
    EXPECT_EQ(log.Count(*chart_, good), 0);
}

}  // namespace
