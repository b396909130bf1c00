// The polar chart on the rig with the suite's polar chart inside it: its graph table, the radial autoscale, the
// run colours and the result file it appends to.
#include "platform/files/text_files.h"
#include "tests/components/charts/hosted.h"
#include "tests/support/failure_log.h"
#include "tests/support/rig.h"
#include "tests/support/text_recorder.h"

#include <QDir>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

enum Pin { kY = 1, kSync, kClear, kWrite };

using namespace charts_test;
using rig::TextRecorder;

class PolarChart : public ::testing::Test {
protected:
    void SetUp() override {
        chart_ = rig_.Create(u"JOV.PolarGrid.1", true);
        ASSERT_NE(chart_, nullptr);
        polar_ = Hosted(chart_->Operator());
        ASSERT_NE(polar_, nullptr);
    }
    rig::Rig rig_;
    rig::Instance* chart_ = nullptr;
    tv::Control* polar_ = nullptr;
};

// The values of the rings and the angles of the spokes stand clear of each other and inside the chart, at its own
// 200 x 200 with the default range of -1e6 to 1e6 as on a large chart, which has room for every ring's value.
TEST_F(PolarChart, LabelsNeverRunTogether) {
    for (const int side : {200, 600}) {
        SCOPED_TRACE(side);
        polar_->MoveWindow(0, 0, side, side);
        TextRecorder device(QSize(side, side));
        {
            QPainter p(&device);
            polar_->OnDraw(p, tv::Rect::FromSize(0, 0, side, side));
        }
        int rings = 0;
        for (std::size_t i = 0; i < device.texts.size(); ++i) {
            const auto& [text, box] = device.texts[i];
            rings += text.endsWith(u'°') ? 0 : 1;
            EXPECT_TRUE(QRectF(0, 0, side, side).adjusted(-1, -1, 1, 1).contains(box)) << text.toStdString();
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_FALSE(box.intersects(device.texts[j].box))
                    << text.toStdString() << " runs into " << device.texts[j].text.toStdString();
        }
        EXPECT_GE(rings, side >= 600 ? 4 : 1);
    }
}

TEST_F(PolarChart, AutoscaleFitsTheValuesAndEmptyArraysAreNotRead) {
    rig_.Run(true);
    chart_->SendFloats(kY, {10, 15, 20, 12}, QStringLiteral("A"));
    chart_->SendInt(kSync, 1);
    EXPECT_NEAR(Number(polar_, 12), 12.0, 1e-5);
    EXPECT_NEAR(Number(polar_, 13), 9.0, 1e-5);
    EXPECT_EQ(Number(polar_, 6), 4.0);
    EXPECT_EQ(Number(polar_, 27), 1.0);
    // An empty array counts as one point and so does not redraw. Nothing of it is read (the 100 beyond its count
    // would stretch the scale to 108 from 1), and the graph's range, a new slot's 0 to 10 or the 50 to 60 it showed
    // before, no longer enters the scale.
    const tv::ArrayView beyond = tv::ArrayView::FromFloats(std::vector<float>{100});
    chart_->SendArray(kY, beyond, 0, jov::kind::kFloatArray, QStringLiteral("B"));
    chart_->SendInt(kSync, 1);
    EXPECT_EQ(Number(polar_, 6), 4.0);
    EXPECT_EQ(Number(polar_, 27), 2.0);
    for (const bool shownBefore : {false, true}) {
        SCOPED_TRACE(shownBefore);
        if (shownBefore) {
            chart_->SendFloats(kY, {50, 60}, QStringLiteral("B"));
            chart_->SendArray(kY, beyond, 0, jov::kind::kFloatArray, QStringLiteral("B"));
        }
        chart_->SendFloats(kY, {10, 15, 20, 12}, QStringLiteral("A"));
        chart_->SendInt(kSync, 1);
        EXPECT_NEAR(Number(polar_, 12), 12.0, 1e-5);
        EXPECT_NEAR(Number(polar_, 13), 9.0, 1e-5);
    }
    chart_->SendFloats(kY, {std::nanf(""), 1, 2}, QStringLiteral("C"));
    chart_->SendInt(kSync, 1);
    EXPECT_FALSE(chart_->Shot().isNull());
}

TEST_F(PolarChart, RunStartGivesTheFirst24SlotsTheirColours) {
    chart_->Set(u"BackColor", std::int32_t{0x202020});
    rig_.Run(true);
    chart_->SendFloats(kY, {1, 2, 3, 4, 5, 6, 7, 8}, QStringLiteral("A"));
    chart_->SendInt(kSync, 1);
    // Slot 0 draws in 0x000080 (dark red) over the dark background.
    const QImage shot = chart_->Shot();
    int red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            red += c.red() > 90 && c.green() < 40 && c.blue() < 40 ? 1 : 0;
        }
    EXPECT_GT(red, 30);
}

TEST_F(PolarChart, WritePulsesAppendWholeBlocks) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("p/polar.dtu"));
    chart_->Set(u"FileName", path);
    chart_->Set(u"YString", QStringLiteral("мм"));
    rig_.Run(true);
    chart_->SendFloats(kY, {5, 6}, QStringLiteral("S"));
    chart_->SendFloats(kY, {1, 2, 3, 4}, QStringLiteral("R"));
    chart_->SendInt(kSync, 1);
    chart_->SendInt(kWrite, 2);  // only 1 writes
    EXPECT_FALSE(QFile::exists(path));
    chart_->SendInt(kWrite, 1);
    chart_->SendInt(kWrite, 1);
    const QString text = tv::ReadTextFileUtf8(path).value_or(QString());
    EXPECT_EQ(text.count(QStringLiteral("Данные эксперимента\n")), 2);
    EXPECT_EQ(text.count(QStringLiteral("Угол\tS\tR\n°\tмм\tмм\n")), 2);
    EXPECT_EQ(text.count(QStringLiteral("90.000000\t6.000000\t2.000000\n")), 2);
    // Beyond its own count a graph is padded.
    EXPECT_EQ(text.count(QStringLiteral("180.000000\t0.000000\t3.000000\n")), 2);
}

TEST_F(PolarChart, AResultFileThatCannotBeOpenedIsRecordedInTheEventLog) {
    const rig::FailureLog log;
    QTemporaryDir dir;
    const QString path = rig::Unwritable(dir, QStringLiteral("polar.dtu"));
    chart_->Set(u"FileName", path);
    rig_.Run(true);
    chart_->SendFloats(kY, {5, 6}, QStringLiteral("S"));
    chart_->SendInt(kWrite, 1);
    EXPECT_EQ(log.Count(*chart_, QStringLiteral("Файл не записан: %1 (").arg(path)), 1);
}

// A graph's name and the unit go into the read-out's format: their "%" stay text, where "%d" would take the value and
// the format's own "%.2f" would be left without one.
TEST_F(PolarChart, PercentInLabelsStaysText) {
    rig_.Run(true);
    chart_->Set(u"YString", QStringLiteral("%s%n"));
    chart_->SendFloats(kY, {1, 2, 3}, QStringLiteral("50%d"));
    chart_->SendInt(kSync, 1);
    chart_->Click(150, 100);
    const QSize size = chart_->Shot().size();
    TextRecorder device(size);
    {
        QPainter p(&device);
        polar_->OnDraw(p, tv::Rect::FromSize(0, 0, size.width(), size.height()));
    }
    QStringList texts;
    for (const auto& t : device.texts)
        texts << t.text;
    const QRegularExpression readOut(QStringLiteral("^50%d = [123](\\.\\d+)? %s%n$"));
    EXPECT_NE(texts.indexOf(readOut), -1) << texts.join(u" | ").toStdString();
}

}  // namespace
