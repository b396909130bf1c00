// The block, the group box, the picture and the figure on the rig: what they draw and what their inputs and
// properties choose.
#include "tests/components/texts/static/shots.h"
#include "tests/support/rig.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using texts_test::InkBox;
using texts_test::Near;

constexpr QRgb kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

class FramesTest : public ::testing::Test {
protected:
    rig::Instance& Make(const char* progId) { return rig_.Make(QString::fromUtf8(progId), true); }
    static void Resize(rig::Instance& i, int w, int h) { i.Operator()->MoveWindow(0, 0, w, h, true); }

    rig::Rig rig_;
};

TEST_F(FramesTest, BlockReadsBackItsChoicesAndDrawsFrameFillAndText) {
    rig::Instance& block = Make("JOV.BlockCtrl.1");
    EXPECT_TRUE(block.Pins().empty());
    const std::pair<const char*, const char*> positions[] = {
        {"Horizontal", "Horizontal"},
        {"Rotation by 90°", "Rotation by 90°"},
        {"rotation by 90°", "Rotation by -90°"},
        {"", "Rotation by -90°"},
    };
    for (const auto& [put, read] : positions) {
        block.Set(u"TextPosition", QString::fromUtf8(put));
        EXPECT_EQ(block.Get(u"TextPosition")->ToText(), QString::fromUtf8(read)) << put;
    }
    block.Set(u"Alignment", QStringLiteral("middle"));
    EXPECT_EQ(block.Get(u"Alignment")->ToText(), QStringLiteral("Right edge"));

    // Transparent: the page's colour whatever BackColor holds; the frame is the colour at alpha 150.
    block.Set(u"BackColor", std::int32_t{0xFF0000});
    block.Set(u"FrameColor", std::int32_t{0x0000FF});
    QImage shot = block.Shot();
    EXPECT_EQ(shot.pixel(50, 100), kWhite);
    const QRgb frame = shot.pixel(0, 100);
    EXPECT_EQ(qRed(frame), 255);
    EXPECT_NEAR(qGreen(frame), 255 - 150, 2);
    block.Set(u"Transparent", tv::VBool(false));
    EXPECT_EQ(block.Shot().pixel(50, 100), kBlue);

    // A caption turned by 90 degrees runs down the block, horizontal one across it.
    block.Set(u"Transparent", tv::VBool(true));
    block.Set(u"TextColor", std::int32_t{0x00FF00});
    block.Set(u"Text", QStringLiteral("Насосная"));
    block.Set(u"TextPosition", QStringLiteral("Rotation by 90°"));
    const QRect down = InkBox(block.Shot(), kGreen);
    ASSERT_FALSE(down.isEmpty());
    EXPECT_GT(down.height(), down.width());
    Resize(block, 200, 40);
    block.Set(u"TextPosition", QStringLiteral("Horizontal"));
    const QRect across = InkBox(block.Shot(), kGreen);
    ASSERT_FALSE(across.isEmpty());
    EXPECT_GT(across.width(), across.height());
    EXPECT_GT(across.left(), 100);  // "Right edge"
}

TEST_F(FramesTest, GroupBoxDrawsAnEtchedEdgeAndLeavesItsInside) {
    rig::Instance& box = Make("JOV.GroupBoxCtrl.1");
    EXPECT_TRUE(box.Pins().empty());
    EXPECT_EQ(box.Get(u"Width")->ToInt32(), 100);
    const QImage shot = box.Shot();
    EXPECT_TRUE(Near(shot.pixel(0, 100), 0xFF808080));
    EXPECT_EQ(shot.pixel(1, 100), kWhite);
    EXPECT_EQ(qAlpha(shot.pixel(50, 100)), 0);
}

TEST_F(FramesTest, FigureTakesItsColourFromTheInputTruncated) {
    rig::Instance& figure = Make("JOV.GeometricFigure.1");
    Resize(figure, 200, 100);
    // Red before any colour arrives, though the colour word is 0.
    EXPECT_EQ(figure.Get(u"Color")->ToInt32(), 0);
    EXPECT_EQ(figure.Shot().pixel(50, 50), kRed);
    const std::pair<float, QRgb> colours[] = {{255.0f, kRed}, {65280.0f, kGreen}, {16711680.0f, kBlue}, {255.9f, kRed}};
    for (const auto& [value, rgb] : colours) {
        figure.Send(1, value);
        EXPECT_EQ(figure.Shot().pixel(50, 50), rgb) << value;
    }
    EXPECT_EQ(figure.Get(u"Color")->ToInt32(), 255);
    // A circle of diameter 99 at the left of a 200 x 100 area.
    const QRect circle = InkBox(figure.Shot(), kRed, 200);
    EXPECT_EQ(circle.left(), 0);
    EXPECT_NEAR(circle.width(), 99, 1);
    EXPECT_EQ(figure.Shot().pixel(150, 50), kWhite);

    figure.Set(u"FigureType", QStringLiteral("звезда"));
    EXPECT_EQ(figure.Get(u"FigureType")->ToText(), QStringLiteral("Треугольник"));
    const QImage triangle = figure.Shot();
    EXPECT_EQ(triangle.pixel(100, 5), kRed);   // near the apex at (100, 0)
    EXPECT_EQ(triangle.pixel(20, 5), kWhite);  // beside it
    EXPECT_EQ(triangle.pixel(5, 98), kRed);
    figure.Set(u"FigureType", QStringLiteral("Прямоугольник"));
    EXPECT_EQ(figure.Shot().pixel(199, 0), kRed);
}

TEST_F(FramesTest, PictureShowsTheChosenSlotWithWhiteSeeThrough) {
    QTemporaryDir dir;
    // Slot 4: the left half red, the right half white; slot 10 blue.
    QImage halves(20, 20, QImage::Format_RGB32);
    halves.fill(Qt::white);
    QPainter(&halves).fillRect(0, 0, 10, 20, Qt::red);
    ASSERT_TRUE(halves.save(dir.filePath(QStringLiteral("halves.png"))));
    QImage blue(4, 4, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(dir.filePath(QStringLiteral("blue.png"))));

    rig::Instance& picture = Make("JOV.Picture.1");
    ASSERT_EQ(picture.Pins().size(), 2u);
    picture.Set(u"Pic4_FileName", dir.filePath(QStringLiteral("halves.png")));
    picture.Set(u"pic10_FileName", dir.filePath(QStringLiteral("blue.png")));
    picture.Set(u"pic1_FileName", dir.filePath(QStringLiteral("missing.png")));
    picture.Operator()->SendMessage(jov::message::kBackColor, 0x00FFFF);  // a yellow page
    const auto at = [&](int x, int y) { return picture.Shot().pixel(x, y); };

    picture.Send(1, 3.7f);  // slot 4
    EXPECT_EQ(picture.Get(u"CurrentPicture")->ToInt32(), 3);
    EXPECT_EQ(at(20, 64), kRed);
    EXPECT_EQ(at(108, 64), 0xFFFFFF00);  // white shows the page
    picture.SendInt(1, 12);
    EXPECT_EQ(at(64, 64), kBlue);
    picture.SendText(1, QStringLiteral("3"));
    picture.SendBits(1, 0, jov::kind::kText);
    EXPECT_EQ(picture.Get(u"CurrentPicture")->ToInt32(), 9);
    // A missing file, and an empty name, leave only the background.
    picture.Send(1, -2.0f);
    EXPECT_EQ(picture.Get(u"CurrentPicture")->ToInt32(), 0);
    EXPECT_EQ(at(64, 64), 0xFFFFFF00);
    picture.Set(u"CurrentPicture", std::int32_t{15});
    EXPECT_EQ(picture.Get(u"CurrentPicture")->ToInt32(), 9);
    picture.Set(u"CurrentPicture", std::int32_t{1});
    EXPECT_EQ(at(64, 64), 0xFFFFFF00);

    // The index is saved with the settings.
    rig::Instance& loaded = rig_.SaveAndOpen(picture);
    EXPECT_EQ(loaded.Get(u"CurrentPicture")->ToInt32(), 1);
}

}  // namespace
