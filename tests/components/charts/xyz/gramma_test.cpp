// The gramma on the rig with the suite's gramma chart and colour scale inside it: sequential and indexed lines, the
// square picture, the X markup, the cursor line it sends, the colour range, and the gramma file it has the chart
// write, which the chart reads back as its picture, as it survives any file given in its place.
#include "tests/components/charts/xyz/xyz_support.h"

#include "platform/files/text_files.h"
#include "tests/support/failure_log.h"
#include "tests/support/text_recorder.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace xyz;

enum Pin { kY = 1, kX, kWrite, kReset, kIndex = 6, kCursorX, kCursorY, kLine };
enum Chart : tv::DispId { kXFirst = 1, kXLast = 2, kPoints = 13, kUneven = 24, kLines = 25, kLower = 40, kUpper = 41 };

std::vector<float> Filled(int n, float v) {
    return std::vector<float>(static_cast<std::size_t>(n), v);
}

class Gramma : public ::testing::Test {
protected:
    void SetUp() override {
        gramma_ = rig_.Create(u"JOV.GrammaCtrl.1", true);
        ASSERT_NE(gramma_, nullptr);
        chart_ = Hosted(gramma_->Operator());
        scale_ = Hosted(gramma_->Operator(), 1002);
        ASSERT_NE(chart_, nullptr);
        ASSERT_NE(scale_, nullptr);
    }
    // One tick of the cursor poll.
    void Tick() { rig_.Wait(100); }
    rig::Rig rig_;
    rig::Instance* gramma_ = nullptr;
    tv::Control* chart_ = nullptr;
    tv::Control* scale_ = nullptr;
};

TEST_F(Gramma, PinsSizesAndDefaults) {
    const auto& pins = gramma_->Pins();
    ASSERT_EQ(pins.size(), 9u);
    EXPECT_EQ(pins[5].number, 6);
    EXPECT_EQ(pins[8].shortName, QStringLiteral("Текущий"));
    EXPECT_EQ(chart_->WindowRect(), tv::Rect::FromSize(0, 0, 260, 250));
    EXPECT_EQ(scale_->WindowRect(), tv::Rect::FromSize(258, -2, 75, 255));
    EXPECT_EQ(Hosted(&gramma_->Scheme()), nullptr);
    EXPECT_EQ(gramma_->Get(u"LineQuantity")->ToInt32(), 10);
    EXPECT_EQ(gramma_->Get(u"FillType")->ToText(), QStringLiteral("последовательное"));
    EXPECT_EQ(gramma_->Get(u"XString")->ToText(), QStringLiteral("Гц"));
}

TEST_F(Gramma, SequentialLinesAndTheCursorLineThatOutlivesItsSender) {
    rig_.Run(true);
    gramma_->SendFloats(kY, {1, 2, 3, 4}, QStringLiteral("U"));
    gramma_->SendFloats(kY, {5, 6, 7, 8}, QStringLiteral("U"));
    EXPECT_EQ(Number(chart_, kPoints), 4.0);
    EXPECT_EQ(Number(chart_, kXFirst), 0.0);
    EXPECT_EQ(Number(chart_, kXLast), 4.0);
    Tick();
    // The cursor rests on line 0, the newest; it is sent on every tick.
    ASSERT_NE(gramma_->Last(kLine), nullptr);
    EXPECT_EQ(gramma_->Last(kLine)->Floats(), (std::vector<float>{5, 6, 7, 8}));
    const std::size_t sent = gramma_->SentOn(kLine).size();
    Tick();
    EXPECT_EQ(gramma_->SentOn(kLine).size(), sent + 1);
    // What was sent is a copy of its own: the chart clearing keeps it.
    const rig::Sent kept = *gramma_->Last(kLine);
    gramma_->SendInt(kReset, 1);
    EXPECT_EQ(kept.Floats(), (std::vector<float>{5, 6, 7, 8}));
}

TEST_F(Gramma, IndexedLinesLandWithinTheLinesOnly) {
    gramma_->Set(u"FillType", QStringLiteral("по индексам"));
    gramma_->Set(u"LineQuantity", std::int32_t{10});
    rig_.Run(true);
    struct Case {
        float index;
        bool atCursor;  // the line written is line 0, where the cursor rests
    };
    // Beyond 32 bits the truncation gives the indefinite integer, the lowest: line 0 too.
    for (const Case& c :
         {Case{25, false}, Case{-3, true}, Case{std::nanf(""), true}, Case{3e9f, true}, Case{4.9f, false}}) {
        gramma_->SendInt(kIndex, std::bit_cast<std::int32_t>(c.index), jov::kind::kFloat);
        gramma_->SendFloats(kY, Filled(512, 7), QStringLiteral("S"));
        gramma_->ClearSent();
        Tick();
        ASSERT_NE(gramma_->Last(kLine), nullptr);
        EXPECT_EQ(gramma_->Last(kLine)->Floats(), Filled(512, c.atCursor ? 7 : 0)) << c.index;
        EXPECT_EQ(Number(chart_, kLines), 10.0);
    }
    // An empty array keeps the picture; with no lines at all nothing is written anywhere.
    gramma_->SendInt(kIndex, std::bit_cast<std::int32_t>(0.0f), jov::kind::kFloat);
    gramma_->SendFloats(kY, Filled(512, 3), QStringLiteral("S"));
    gramma_->SendFloats(kY, {}, QStringLiteral("S"));
    Tick();
    EXPECT_EQ(gramma_->Last(kLine)->Floats(), Filled(512, 3));
    gramma_->Set(u"LineQuantity", std::int32_t{0});
    gramma_->SendInt(kIndex, std::bit_cast<std::int32_t>(5.0f), jov::kind::kFloat);
    gramma_->SendFloats(kY, Filled(512, 1), QStringLiteral("S"));
    Tick();
}

// The program saves at every save, autosave and view switch; the live instance keeps its fill mode and picture, while
// the instance opened from the file starts sequential.
TEST_F(Gramma, ASaveKeepsTheLiveIndexedPictureAndTheOpenedOneIsSequential) {
    gramma_->Set(u"FillType", QStringLiteral("по индексам"));
    gramma_->Set(u"LineQuantity", std::int32_t{10});
    rig_.Run(true);
    gramma_->SendInt(kIndex, std::bit_cast<std::int32_t>(0.0f), jov::kind::kFloat);
    gramma_->SendFloats(kY, Filled(512, 7), QStringLiteral("S"));
    rig::Instance& opened = rig_.SaveAndOpen(*gramma_);
    EXPECT_EQ(gramma_->Get(u"FillType")->ToText(), QStringLiteral("по индексам"));
    EXPECT_EQ(opened.Get(u"FillType")->ToText(), QStringLiteral("последовательное"));
    // Another line in its own place: line 0, under the cursor and the index, still holds what came before the save.
    gramma_->SendInt(kIndex, std::bit_cast<std::int32_t>(3.0f), jov::kind::kFloat);
    gramma_->SendFloats(kY, Filled(512, 5), QStringLiteral("S"));
    gramma_->SendInt(kIndex, std::bit_cast<std::int32_t>(0.0f), jov::kind::kFloat);
    gramma_->ClearSent();
    Tick();
    ASSERT_NE(gramma_->Last(kLine), nullptr);
    EXPECT_EQ(gramma_->Last(kLine)->Floats(), Filled(512, 7));
}

TEST_F(Gramma, TheSquarePictureOnlyFromAWholeSquare) {
    rig_.Run(true);
    gramma_->SendFloats(kY, Filled(100, 1), QStringLiteral("XY"));
    EXPECT_EQ(Number(chart_, kLines), 10.0);
    gramma_->SendFloats(kY, Filled(65536, 1), QStringLiteral("XY"));
    EXPECT_EQ(Number(chart_, kLines), 256.0);
    EXPECT_EQ(Number(chart_, kPoints), 256.0);
}

TEST_F(Gramma, TheMarkupSetsTheXAxisAndTooShortCountsAsMissing) {
    gramma_->Set(u"XAxis", tv::VBool(true));
    rig_.Run(true);
    gramma_->SendFloats(kX, {0, 1, 2, 3}, QStringLiteral("Частота"));
    gramma_->SendFloats(kY, {1, 2, 3, 4}, QStringLiteral("A"));
    EXPECT_EQ(Number(chart_, kXFirst), 0.0);
    EXPECT_EQ(Number(chart_, kXLast), 4.0);
    EXPECT_EQ(Number(chart_, kUneven), 0.0);
    gramma_->SendFloats(kX, {1, 2, 4, 8}, QStringLiteral("Частота"));
    gramma_->SendFloats(kY, {1, 2, 3, 4}, QStringLiteral("A"));
    EXPECT_EQ(Number(chart_, kXFirst), 1.0);
    EXPECT_EQ(Number(chart_, kXLast), 8.0);
    EXPECT_EQ(Number(chart_, kUneven), 1.0);
    // A markup of one point against lines of four: no line is drawn, and its second value is never read.
    gramma_->SendFloats(kX, {100}, QStringLiteral("Частота"));
    gramma_->SendFloats(kY, {1, 2, 3, 4}, QStringLiteral("A"));
    EXPECT_EQ(Number(chart_, kXFirst), 1.0);
}

// Names and units are text inside the cursor's read-out format: "50%d" and "%s" read as they stand, where, taken for
// directives, they would swallow the values.
TEST_F(Gramma, PercentInNamesAndUnitsStaysText) {
    gramma_->Set(u"XString", QStringLiteral("%s"));
    rig_.Run(true);
    gramma_->SendFloats(kY, {1, 2, 3, 4}, QStringLiteral("50%d"));
    gramma_->Shot();
    const tv::Rect area = chart_->WindowRect();
    rig::TextRecorder device(QSize(area.Width(), area.Height()));
    {
        QPainter p(&device);
        chart_->OnDraw(p, tv::Rect::FromSize(0, 0, area.Width(), area.Height()));
    }
    // The read-out is one line, though its text may be drawn in pieces.
    QString drawn;
    for (const auto& t : device.texts)
        drawn += t.text;
    EXPECT_TRUE(drawn.contains(QRegularExpression(QStringLiteral("Частота -?[0-9.]+ %s ")))) << drawn.toStdString();
    EXPECT_TRUE(drawn.contains(QRegularExpression(QStringLiteral("50%d -?[0-9.]+")))) << drawn.toStdString();
}

TEST_F(Gramma, TheScaleSetsTheColourRange) {
    rig_.Run(true);
    tv::Variant upper[] = {tv::Variant(40.0)}, lower[] = {tv::Variant(-20.0)};
    scale_->Invoke(2, tv::InvokeKind::PropertyPut, upper, nullptr);
    scale_->Invoke(1, tv::InvokeKind::PropertyPut, lower, nullptr);
    gramma_->Operator()->MoveWindow(0, 0, 330, 250, true);
    // A drag on the upper half of the bar raises the upper value.
    const int x = 258 + 10;
    gramma_->Press(x, 40);
    gramma_->Move(x, 20, 1);
    gramma_->Release(x, 20);
    EXPECT_GT(Number(chart_, kUpper), 40.0);
    EXPECT_FLOAT_EQ(Number(chart_, kLower), -20.0f);
}

TEST_F(Gramma, TheGrammaFileIsWrittenAndReadBackAsThePicture) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("g/spec"));
    gramma_->Set(u"FileName", path);
    rig_.Run(true);
    gramma_->SendFloats(kY, {1, 2, 3}, QStringLiteral("50% Z"));
    gramma_->SendFloats(kY, {4, std::nanf(""), 6}, QStringLiteral("50% Z"));
    gramma_->SendInt(kWrite, 1);
    const QString file = path + QStringLiteral(".gru");
    const auto text = tv::ReadTextFileUtf8(file);
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->contains(QStringLiteral("Файл записан из программы Talvane")));
    // A second gramma shows it as its picture while it has no lines of its own.
    rig::Instance* viewer = rig_.Create(u"JOV.GrammaCtrl.1", true);
    viewer->Set(u"allowPicture", tv::VBool(true));
    viewer->Set(u"PictureFile", file);
    const QImage shot = viewer->Shot();
    shot.save(QStringLiteral("gramma_picture.png"));
    int coloured = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < 250; ++x)
            if (const QColor c = shot.pixelColor(x, y); c.saturation() > 150) ++coloured;
    EXPECT_GT(coloured, 1000);
}

TEST_F(Gramma, AGrammaFileTheChartCannotWriteIsRecordedInTheEventLog) {
    const rig::FailureLog log;
    QTemporaryDir dir;
    const QString path = rig::Unwritable(dir, QStringLiteral("spec"));
    gramma_->Set(u"FileName", path);
    rig_.Run(true);
    gramma_->SendFloats(kY, {1, 2, 3}, QStringLiteral("Z"));
    gramma_->SendInt(kWrite, 1);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".gru")));
    EXPECT_EQ(log.Count(*gramma_, QStringLiteral("Файл не записан: %1.gru (").arg(path)), 1);
}

TEST_F(Gramma, AnyFileAsThePictureNeitherCrashesNorHangs) {
    QTemporaryDir dir;
    const QString good = QStringLiteral("Грамма\n#\tx\nТочек\t3\nСтрок\t2\nX\t0\t3\nШаг\t1\n1\t2\t3\n4\t5\t6\n");
    QByteArray random(4096, 0);
    QRandomGenerator gen(20240601);
    for (char& b : random)
        b = static_cast<char>(gen.bounded(256));
    const std::pair<const char*, QByteArray> files[] = {
        {"truncated", good.toUtf8().left(good.toUtf8().size() - 5)},
        {"random", random},
        {"huge", QStringLiteral("Грамма\nТочек\t1000000\nСтрок\t99999999999\n1\n").toUtf8()},
        {"random_after_header", QStringLiteral("Грамма\nТочек\t2\nСтрок\t3\n").toUtf8() + random},
        {"empty", QByteArray()},
    };
    rig_.Run(true);
    for (const auto& [name, bytes] : files) {
        const QString path = QDir(dir.path()).filePath(QString::fromLatin1(name) + QStringLiteral(".gru"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        gramma_->Set(u"allowPicture", tv::VBool(true));
        gramma_->Set(u"PictureFile", path);
        EXPECT_FALSE(gramma_->Shot().isNull()) << name;
    }
}

TEST_F(Gramma, LooksAtEachSize) {
    rig_.Run(true);
    for (int k = 0; k < 30; ++k) {
        std::vector<float> line(128);
        for (int i = 0; i < 128; ++i)
            line[static_cast<std::size_t>(i)] = std::sin(i * 0.1f + k * 0.3f);
        gramma_->SendFloats(kY, line, QStringLiteral("Спектр"));
    }
    for (const auto& [w, h] : {std::pair{330, 250}, {90, 40}, {1200, 800}}) {
        gramma_->Operator()->MoveWindow(0, 0, w, h, true);
        const QImage shot = gramma_->Shot();
        ASSERT_EQ(shot.size(), QSize(w, h));
        shot.save(QStringLiteral("gramma_%1x%2.png").arg(w).arg(h));
    }
}

}  // namespace
