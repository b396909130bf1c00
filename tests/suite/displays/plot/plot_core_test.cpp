// The plotting core alone: the reduction keeps every peak and never invents one, and the grid chart control driven
// by dispatch id as its hosts drive it.
#include "suite/displays/plot/plot_core.h"
#include "platform/automation/array.h"
#include "platform/automation/registry.h"
#include "platform/files/text_files.h"
#include "tests/support/rig.h"

#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <cmath>
#include <limits>

namespace {

using tv::plot::Point;

float MaxOf(const std::vector<Point>& pts) {
    float m = -1e30f;
    for (const Point& p : pts)
        if (!std::isnan(p.y)) m = std::max(m, static_cast<float>(p.y));
    return m;
}

TEST(Reduction, KeepsEveryPeakWithinAFewPointsPerColumn) {
    std::vector<float> y(500000, 0.0f);
    y[123457] = 9.0f;   // a single-sample spike
    y[400001] = -7.0f;  // and a dip
    std::vector<Point> out;
    tv::plot::ReduceUniform(y, 0.0, 1.0, 0.0, 499999.0, 1000, out);
    EXPECT_LE(out.size(), 2004u);
    EXPECT_FLOAT_EQ(MaxOf(out), 9.0f);
    bool dip = false, spikeAtItsX = false;
    for (const Point& p : out) {
        dip = dip || p.y == -7.0;
        spikeAtItsX = spikeAtItsX || (p.y == 9.0 && p.x == 123457.0);
    }
    EXPECT_TRUE(dip);
    EXPECT_TRUE(spikeAtItsX);
    // x stays in order, so a line through the points is the series' outline.
    for (std::size_t i = 1; i < out.size(); ++i)
        ASSERT_LE(out[i - 1].x, out[i].x);
}

TEST(Reduction, ShortSeriesAndTheViewEdges) {
    const std::vector<float> y{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::vector<Point> out;
    // Fits the columns: as it is, with one sample beyond each end of the view.
    tv::plot::ReduceUniform(y, 0.0, 1.0, 2.5, 5.5, 100, out);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out.front().x, 2.0);
    EXPECT_EQ(out.back().x, 6.0);
    // Empty data, no columns, or an empty view never crash.
    tv::plot::ReduceUniform({}, 0, 1, 0, 1, 10, out);
    EXPECT_TRUE(out.empty());
    tv::plot::ReduceUniform(y, 0, 1, 5, 5, 0, out);
    EXPECT_EQ(out.size(), y.size());
    const std::vector<double> x{0, 1, 2};
    tv::plot::ReduceSorted(x, std::span<const float>(y).first(3), 0, 2, 10, out);
    EXPECT_EQ(out.size(), 3u);
}

TEST(Reduction, AllNaNColumnsBreakTheLine) {
    std::vector<float> y(10000, 1.0f);
    std::fill(y.begin() + 5000, y.begin() + 6000, std::numeric_limits<float>::quiet_NaN());
    std::vector<Point> out;
    tv::plot::ReduceUniform(y, 0.0, 1.0, 0.0, 9999.0, 100, out);
    int gaps = 0;
    for (const Point& p : out)
        gaps += std::isnan(p.y) ? 1 : 0;
    EXPECT_GE(gaps, 5);
    EXPECT_FLOAT_EQ(MaxOf(out), 1.0f);
}

TEST(Reduction, UnsortedXIsThinnedEvenly) {
    std::vector<double> x(100000);
    std::vector<float> y(100000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(i * 0.01), y[i] = static_cast<float>(i);
    std::vector<Point> out;
    tv::plot::ReduceSorted(x, y, -1, 1, 10, out);
    EXPECT_LE(out.size(), 641u);
    EXPECT_GT(out.size(), 500u);
}

// Tick labels never run into each other, at an oscilloscope's 160 x 160 as on a wide screen, for numbers, long
// numbers and the two-line labels of a time axis; a plot with room keeps the ticker's usual five or so.
TEST(PlotTicks, LabelsStandClearOfEachOtherAtEverySize) {
    rig::Rig rig;  // the application
    const struct {
        const char* what;
        tv::plot::Range x;
        int precision;
        bool time;
    } cases[] = {
        {"seconds", {0, 1}, -1, false},
        {"a long interval with decimals", {0, 0.1}, 6, false},
        {"large numbers", {1234560.5, 1234570.5}, 2, false},
        {"a time axis", {46000.0, 46000.01}, -1, true},
    };
    const QSize sizes[] = {{140, 90}, {160, 160}, {200, 120}, {320, 240}, {640, 400}, {1600, 900}};
    for (const auto& c : cases)
        for (QSize size : sizes) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << size.width() << " x " << size.height());
            tv::plot::PlotCore core;
            core.SetAxisText(core.XAxis(), QStringLiteral("t"), c.precision);
            core.SetAxisText(core.YAxis(), QStringLiteral("y"), -1);
            core.SetTimeAxis(c.time);
            core.SetXView(c.x);
            const QImage shot = core.Picture(size);
            ASSERT_FALSE(shot.isNull());
            const QCPAxis& axis = core.XAxis();
            const QVector<double> ticks = axis.tickVector();
            const QVector<QString> labels = axis.tickVectorLabels();
            ASSERT_TRUE(axis.tickLabels());
            ASSERT_EQ(ticks.size(), labels.size());
            // Short labels share even the smallest plot; long ones have at least one there, and two from 320.
            EXPECT_GE(ticks.size(), c.precision < 0 && !c.time ? 2 : size.width() >= 320 ? 2 : 1);
            if (size.width() >= 640) {
                EXPECT_GE(ticks.size(), 4);
            }
            const QFontMetrics metrics(axis.tickLabelFont());
            double previousRight = -1e9;
            for (qsizetype i = 0; i < ticks.size(); ++i) {
                const double half =
                    metrics.boundingRect(QRect(), Qt::TextDontClip | Qt::AlignHCenter, labels[i]).width() / 2.0;
                const double at = axis.coordToPixel(ticks[i]);
                EXPECT_GT(at - half, previousRight + 1) << labels[i].toStdString();
                previousRight = at + half;
            }
        }
}

// A label centred on a tick at the very end of an axis is drawn whole, inside the plot: the plot leaves it room at
// the top for the y axis and at the right for the x axis, where a label reaching past the edge would be left out.
TEST(PlotTicks, LabelsAtTheEndsOfTheAxesStayInside) {
    rig::Rig rig;  // the application
    const QSize sizes[] = {{140, 90}, {160, 140}, {160, 160}, {320, 240}, {640, 400}};
    for (QSize size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        tv::plot::PlotCore core;
        core.SetXView({0, 1000});
        core.SetYView({-100, 100});
        ASSERT_FALSE(core.Picture(size).isNull());
        const QCPAxis& y = core.YAxis();
        ASSERT_TRUE(y.tickLabels());
        ASSERT_FALSE(y.tickVector().isEmpty());
        EXPECT_EQ(y.tickVector().back(), 100.0) << "the top of the view is a tick";
        const QFontMetrics yMetrics(y.tickLabelFont());
        for (qsizetype i = 0; i < y.tickVector().size(); ++i) {
            const double at = y.coordToPixel(y.tickVector()[i]);
            EXPECT_GE(at - yMetrics.height() / 2.0, 0) << y.tickVectorLabels()[i].toStdString();
            EXPECT_LE(at + yMetrics.height() / 2.0, size.height()) << y.tickVectorLabels()[i].toStdString();
        }
        const QCPAxis& x = core.XAxis();
        ASSERT_FALSE(x.tickVector().isEmpty());
        EXPECT_EQ(x.tickVector().back(), 1000.0) << "the right end of the view is a tick";
        const QFontMetrics xMetrics(x.tickLabelFont());
        const double half =
            xMetrics.boundingRect(QRect(), Qt::TextDontClip | Qt::AlignHCenter, x.tickVectorLabels().back()).width() /
            2.0;
        EXPECT_LE(x.coordToPixel(1000) + half, size.width() - 1);
    }
}

// The grid chart on its own, as a host reaches it.
class GridChartControl : public ::testing::Test {
protected:
    void SetUp() override {
        chart_ = tv::classes::Create(QUuid(QStringLiteral("{2C9986C7-18D6-4474-BD2D-DE6CA0362B99}")));
        ASSERT_NE(chart_, nullptr);
        chart_->InitNew();
        ASSERT_TRUE(chart_->CreateControl(nullptr, nullptr, 1001, tv::Rect::FromSize(0, 0, 400, 250), true));
    }
    void TearDown() override {
        if (chart_ != nullptr) chart_->Close();
    }
    void Put(tv::DispId id, tv::Variant v) {
        tv::Variant arg[] = {std::move(v)};
        ASSERT_TRUE(tv::Succeeded(chart_->Invoke(id, tv::InvokeKind::PropertyPut, arg, nullptr)));
    }
    tv::Variant Get(tv::DispId id) {
        tv::Variant r;
        chart_->Invoke(id, tv::InvokeKind::PropertyGet, {}, &r);
        return r;
    }
    tv::Variant Call(tv::DispId id, std::vector<tv::Variant> args) {
        tv::Variant r;
        chart_->Invoke(id, tv::InvokeKind::Method, args, &r);
        return r;
    }
    void Graph(int slot, std::vector<float> values, std::uint32_t colour) {
        Put(18, slot);
        Put(20, 1);
        Put(2, colour);
        Call(28, {tv::ArrayView::FromFloats(values)});
    }
    QImage Shot(int w = 400, int h = 250) {
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        chart_->OnDraw(p, tv::Rect::FromSize(0, 0, w, h));
        return image;
    }
    rig::Rig rig_;  // the application and the registry
    std::unique_ptr<tv::Control> chart_;
};

TEST_F(GridChartControl, ShorterGraphsArePaddedNeverReadBeyond) {
    QTemporaryDir dir;
    Put(7, 4);
    Put(8, 2);
    Put(11, 1.0);
    Put(12, 5.0);
    Graph(0, {1, 2, 3, 4}, 0x0000FF);
    Graph(1, {7, 8}, 0x00FF00);  // two points of four
    Put(59, 0);
    Put(60, QStringLiteral("Заголовок"));
    Put(59, 1);
    Put(60, QStringLiteral("x\ta\tb"));
    const QString path = QDir(dir.path()).filePath(QStringLiteral("sub/out.dtu"));
    EXPECT_EQ(Call(61, {path}), tv::Variant(std::int32_t{1}));
    EXPECT_EQ(tv::ReadTextFileUtf8(path).value_or(QString()), QStringLiteral("Заголовок\nx\ta\tb\n"
                                                                             "1.000000\t1.000000\t7.000000\n"
                                                                             "2.000000\t2.000000\t8.000000\n"
                                                                             "3.000000\t3.000000\t0.000000\n"
                                                                             "4.000000\t4.000000\t0.000000\n"));
}

TEST_F(GridChartControl, ViewsReadBackAndAutoscaleFitsTheData) {
    Put(7, 3);
    Put(8, 1);
    Put(11, 0.0);
    Put(12, 3.0);
    Graph(0, {10, 20, 15}, 0xFF0000);  // blue: the system's colours hold red in the low byte
    Put(13, 0.5);
    Put(14, 2.0);
    EXPECT_EQ(Get(13), tv::Variant(0.5));
    EXPECT_EQ(Get(14), tv::Variant(2.0));
    Call(58, {});
    const double lo = *Get(15).ToDouble(), len = *Get(16).ToDouble();
    // The points in view (x = 1 and 2) with a margin.
    EXPECT_LT(lo, 15.0);
    EXPECT_GT(lo, 10.0);
    EXPECT_GT(lo + len, 20.0);
    EXPECT_LT(len, 10.0);
    // The picture shows the graph in its colour.
    const QImage shot = Shot();
    int blue = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            blue += c.blue() > 200 && c.red() < 80 && c.green() < 80 ? 1 : 0;
        }
    EXPECT_GT(blue, 50);
}

TEST_F(GridChartControl, NaNAndEmptyDataDrawWithoutHarm) {
    Put(7, 5);
    Put(8, 2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Graph(0, {nan, nan, nan, nan, nan}, 0x0000FF);
    Graph(1, {}, 0x00FF00);
    Call(28, {tv::ArrayView()});
    Call(58, {});
    Put(37, 1);  // logarithmic, with nothing positive
    EXPECT_FALSE(Shot().isNull());
    Put(37, 2);
    Put(43, 0.0);  // decibels over a zero reference
    EXPECT_FALSE(Shot().isNull());
    Put(17, 1000);  // a cursor beyond the points
    EXPECT_FALSE(Shot().isNull());
}

// The cursor's read-out, a near-white box over the plot, is shown where it leaves the traces in sight and left out
// on a chart as small as an oscilloscope's 160 x 160.
TEST_F(GridChartControl, TheReadOutGivesWayToTheTracesOnASmallChart) {
    Put(7, 5);
    Put(8, 2);
    // The read-outs an oscilloscope asks for: the time, and each channel with its value and unit.
    Call(30, {QStringLiteral("Время %.6f c")});
    Graph(0, {1, 2, 3, 2, 1}, 0x0000FF);
    Call(31, {QStringLiteral("Вибрация 1 = %.2f мм/с")});
    Graph(1, {2, 1, 0, 1, 2}, 0x00FF00);
    Call(31, {QStringLiteral("Вибрация 2 = %.2f мм/с")});
    const auto boxPixels = [&](int w, int h) {
        chart_->MoveWindow(0, 0, w, h);
        const QImage shot = Shot(w, h);
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                n += c.red() >= 248 && c.green() >= 248 && c.blue() >= 248 ? 1 : 0;
            }
        return n;
    };
    EXPECT_GT(boxPixels(640, 400), 500);
    EXPECT_LT(boxPixels(160, 160), 50);
}

}  // namespace
