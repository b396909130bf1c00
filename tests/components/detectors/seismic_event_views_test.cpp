// The distant and the near seismic event components in a rig: their pins, sources located from the arrival times
// they are sent, the windows and resets of the stations, their pictures, their settings sheet and every setting
// through a saved project. Neither has a dispatch property, so what they hold is read from their exchange.
#include "tests/support/dialogs.h"
#include "tests/support/rig.h"

#include "base/contract.h"
#include "platform/automation/prop_exchange.h"
#include "platform/window/questions.h"

#include <QCheckBox>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>

namespace {

using namespace Qt::StringLiterals;

struct Point {
    double x, y;
};

// The values of the exchange entries of one name, in their order.
std::vector<tv::Variant> Entries(tv::Control& c, const QString& name) {
    tv::PropertyStream stream;
    c.Save(stream);
    std::vector<tv::Variant> values;
    for (const tv::PropertyStream::Entry& e : stream.entries)
        if (e.name == name) values.push_back(e.value);
    return values;
}
double Number(tv::Control& c, const QString& name, std::size_t index = 0) {
    const auto values = Entries(c, name);
    return index < values.size() ? values[index].ToDouble().value_or(NAN) : NAN;
}

void Shoot(const QImage& shot, const char* name) {
    if (const char* folder = std::getenv("EVENT_SHOTS"))
        shot.save(QStringLiteral("%1/%2.png").arg(QString::fromUtf8(folder), QString::fromLatin1(name)));
}

bool Reddish(QRgb p) {
    return qRed(p) > 200 && qGreen(p) < 170 && qBlue(p) < 170;
}
bool White(QRgb p) {
    return qRed(p) == 255 && qGreen(p) == 255 && qBlue(p) == 255;
}

// Fills the sheet's numbered fields and confirms it.
void FillSheet(std::map<int, QString> fields, std::map<int, bool> checks = {}) {
    rig::OnNextDialog([fields, checks](QDialog& d) {
        for (const auto& [number, text] : fields) {
            auto* edit = d.findChild<QLineEdit*>(QString::number(number));
            ASSERT_NE(edit, nullptr) << number;
            edit->setText(text);
        }
        for (const auto& [number, on] : checks) {
            auto* box = d.findChild<QCheckBox*>(QString::number(number));
            ASSERT_NE(box, nullptr) << number;
            box->setChecked(on);
        }
        rig::ButtonText(d, QStringLiteral("OK"))->click();
    });
}

// ---- distant events ----

constexpr auto kDistant = u"JOV.SeismicPelengCtrl.1";
const QString kResultX = QStringLiteral("координата X центра сейсмических волн");
const QString kResultY = QStringLiteral("координата Y сейсмических волн");
const QString kResultValid = QStringLiteral("флаг нахождения центра сейсмических волн");
const QString kBearing = QStringLiteral("направление на предполагаемый центр сейсмических волн");
const QString kStationSolved = QStringLiteral("флаг результата работы станции");

// The default sensors of station s (0 to 2).
Point DistantSensor(int s, int k) {
    const double offsets[4][2] = {{520, -480}, {500, 500}, {-480, 480}, {-500, -520}};
    return {(s - 1) * 50000.0 + offsets[k][0], offsets[k][1]};
}

class DistantEventTest : public ::testing::Test {
protected:
    // The times a wave from `source` at 250 units a second brings the sensors of the stations given.
    void SendWave(rig::Instance& c, Point source, std::initializer_list<int> stations, double origin = 1000) {
        for (const int s : stations)
            for (int k = 0; k < 4; ++k) {
                const Point p = DistantSensor(s, k);
                c.Send(4 * s + k + 1, static_cast<float>(origin + std::hypot(p.x - source.x, p.y - source.y) / 250));
            }
    }
    rig::Rig rig_;
};

TEST_F(DistantEventTest, TwelveTimePinsAndNoManagerPin) {
    rig::Instance& c = rig_.Make(kDistant);
    const auto& pins = c.Pins();
    ASSERT_EQ(pins.size(), 12u);
    for (int p = 0; p < 12; ++p) {
        EXPECT_EQ(pins[p].number, p + 1);
        EXPECT_EQ(pins[p].shortName, QStringLiteral("Время сигнала"));
        EXPECT_EQ(pins[p].description, QStringLiteral("Время сигнала"));
        EXPECT_EQ(pins[p].side, jov::PinSide::Left);
        EXPECT_EQ(pins[p].type, jov::PinType::IN_SIGNAL);
        EXPECT_EQ(pins[p].kind, jov::kind::kFloat);
        EXPECT_FLOAT_EQ(pins[p].y, static_cast<float>(p + 1) / 13);
    }
}

// The bearings of three stations meet at the source; each bearing is the true one within a degree. A station
// cleared by a later time takes the result with it until two stations are solved again.
TEST_F(DistantEventTest, ThreeStationsLocateTheSource) {
    rig::Instance& c = rig_.Make(kDistant, true);
    rig_.Run(true);
    const Point source{30000, 140000};
    SendWave(c, source, {0, 1});
    EXPECT_EQ(Entries(c.Target(), kResultValid).front().ToBool(), true) << "two stations suffice";
    SendWave(c, source, {2});
    ASSERT_EQ(Entries(c.Target(), kResultValid).front().ToBool(), true);
    const double far = std::hypot(source.x, source.y);
    EXPECT_LT(std::hypot(Number(c.Target(), kResultX) - source.x, Number(c.Target(), kResultY) - source.y), 0.01 * far);
    for (int s = 0; s < 3; ++s) {
        const double cx = (s - 1) * 50000.0 + 10, cy = -5;
        const double truth = std::atan2(source.y - cy, source.x - cx);
        EXPECT_LT(std::abs(std::remainder(Number(c.Target(), kBearing, s) - truth, 2 * std::numbers::pi)),
                  std::numbers::pi / 180)
            << s;
        EXPECT_EQ(Entries(c.Target(), kStationSolved)[s].ToBool(), true) << s;
    }

    // A time more than the window later on one sensor clears the other three of its station.
    c.Send(1, 2000);
    EXPECT_EQ(Entries(c.Target(), kResultValid).front().ToBool(), true) << "two stations still solved";
    EXPECT_EQ(Entries(c.Target(), kStationSolved)[0].ToBool(), false);
    // Times of another kind change nothing: taken, they would give the station its four times again.
    for (int pin = 2; pin <= 4; ++pin)
        c.SendInt(pin, 2000, jov::kind::kInteger);
    EXPECT_EQ(Entries(c.Target(), kStationSolved)[0].ToBool(), false);
    for (int pin = 2; pin <= 4; ++pin)
        c.Send(pin, 2000);
    EXPECT_EQ(Entries(c.Target(), kStationSolved)[0].ToBool(), true) << "the same times as times";
    // A pin beyond the twelve only goes through the base.
    c.Send(13, 3000);

    // A change of run mode unsolves the stations and keeps the result.
    rig_.Run(false);
    EXPECT_EQ(Entries(c.Target(), kResultValid).front().ToBool(), true);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(Entries(c.Target(), kStationSolved)[s].ToBool(), false) << s;
        EXPECT_EQ(Number(c.Target(), kBearing, s), 0) << s;
    }
}

// Two stations of one bearing, side by side along it, give no point: the result is invalid, not a division by zero,
// and the point found before is left as it was.
TEST_F(DistantEventTest, ParallelBearingsLeaveTheResultInvalid) {
    rig::Instance& c = rig_.Make(kDistant, true);
    rig_.Run(true);
    SendWave(c, {30000, 140000}, {0, 2});
    ASSERT_EQ(Entries(c.Target(), kResultValid).front().ToBool(), true);
    const double x = Number(c.Target(), kResultX), y = Number(c.Target(), kResultY);
    ASSERT_NE(x, 0);
    rig_.Run(false);
    rig_.Run(true);
    // A plane wave along the y axis: every station sees the same bearing, straight up.
    for (int s : {0, 1})
        for (int k = 0; k < 4; ++k)
            c.Send(4 * s + k + 1, static_cast<float>(1000 - DistantSensor(s, k).y / 250));
    EXPECT_NEAR(Number(c.Target(), kBearing, 0), std::numbers::pi / 2, 0.02);
    EXPECT_EQ(Entries(c.Target(), kStationSolved)[1].ToBool(), true);
    EXPECT_EQ(Entries(c.Target(), kResultValid).front().ToBool(), false);
    EXPECT_EQ(Number(c.Target(), kResultX), x);
    EXPECT_EQ(Number(c.Target(), kResultY), y);
}

// The stations as created: each centre at (xc + 10, -5), xc = -50000, 0 and 50000, and each window 22.65: four first
// times of 22 are dropped, four of 23 are taken and solve the station.
TEST_F(DistantEventTest, DefaultStationsAndTheirWindows) {
    rig::Instance& c = rig_.Make(kDistant);
    for (int s = 0; s < 3; ++s) {
        EXPECT_DOUBLE_EQ(Number(c.Target(), QStringLiteral("координата X центра станции"), s), (s - 1) * 50000.0 + 10)
            << s;
        EXPECT_DOUBLE_EQ(Number(c.Target(), QStringLiteral("координата Y центра станции"), s), -5) << s;
    }
    rig_.Run(true);
    for (int s = 0; s < 3; ++s) {
        for (int k = 1; k <= 4; ++k)
            c.Send(4 * s + k, 22);
        EXPECT_EQ(Entries(c.Target(), kStationSolved)[s].ToBool(), false) << s;
        for (int k = 1; k <= 4; ++k)
            c.Send(4 * s + k, 23);
        EXPECT_EQ(Entries(c.Target(), kStationSolved)[s].ToBool(), true) << s;
    }
}

// With only one station solved, as a project may bring it back, no centre is computed: a further call leaves the old
// result valid and drawn. (While running, the first time of a new event clears the empty sensors of its station,
// and with them the result.)
TEST_F(DistantEventTest, OneSolvedStationKeepsTheOldResultDrawn) {
    rig::Instance& c = rig_.Make(kDistant, true);
    rig_.Run(true);
    SendWave(c, {30000, 140000}, {0, 1});
    ASSERT_EQ(Entries(c.Target(), kResultValid).front().ToBool(), true);
    const double x = Number(c.Target(), kResultX), y = Number(c.Target(), kResultY);
    tv::PropertyStream stream;
    c.Target().Save(stream);
    int station = 0;
    for (tv::PropertyStream::Entry& e : stream.entries)
        if (e.name == kStationSolved && station++ == 1) e.value = tv::Variant(false);
    rig_.Run(false);
    rig::Instance& opened = rig_.MakeFromExchange(kDistant, stream, true);
    ASSERT_EQ(Entries(opened.Target(), kStationSolved)[0].ToBool(), true);
    ASSERT_EQ(Entries(opened.Target(), kStationSolved)[1].ToBool(), false);

    opened.SendInt(1, 5, jov::kind::kInteger);
    EXPECT_EQ(Entries(opened.Target(), kResultValid).front().ToBool(), true);
    EXPECT_EQ(Number(opened.Target(), kResultX), x);
    EXPECT_EQ(Number(opened.Target(), kResultY), y);
    // A point on the ring of 40 pixels, 20 to the right of the result: some 17 pixels off the bearing ray at 61
    // degrees.
    const QImage shot = opened.Shot();
    const double px = (x + 200000) / 400000 * shot.width(), py = shot.height() - (y + 200000) / 400000 * shot.height();
    EXPECT_TRUE(Reddish(shot.pixel(static_cast<int>(std::lround(px + 20)), static_cast<int>(std::lround(py)))))
        << "the rings are still drawn";
}

// The map: white, or the image stretched over it when one is asked for, read again when the file changes; a folder
// gives white. The bearing ray keeps
// its angle on an area that is no square.
TEST_F(DistantEventTest, MapBackgroundAndBearingRay) {
    QTemporaryDir dir;
    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 255));
    const QString bmp = dir.filePath(QStringLiteral("map.bmp"));
    ASSERT_TRUE(blue.save(bmp));

    rig::Instance& c = rig_.Make(kDistant, true);
    EXPECT_TRUE(White(c.Shot().pixel(3, 3)));
    FillSheet({{227, bmp}}, {{226, true}});
    EXPECT_EQ(c.Target().SendMessage(jov::message::kOpenSettings), 1);
    EXPECT_EQ(c.Shot().pixel(3, 3), qRgb(0, 0, 255));
    // The file replaced under the same name is shown as it now is.
    QImage green(16, 16, QImage::Format_RGB32);
    green.fill(qRgb(0, 255, 0));
    ASSERT_TRUE(green.save(bmp));
    EXPECT_EQ(c.Shot().pixel(3, 3), qRgb(0, 255, 0));
    FillSheet({{227, dir.path()}});
    c.Target().SendMessage(jov::message::kOpenSettings);
    EXPECT_TRUE(White(c.Shot().pixel(3, 3))) << "a folder";

    // A wide area, 400000 by 100000: a bearing of 45 degrees from station 2 crosses the map at 45 degrees on the
    // map's units, that is at a quarter of the height over the same width in pixels.
    FillSheet({{230, QStringLiteral("-50000")}, {232, QStringLiteral("50000")}}, {{226, false}});
    c.Target().SendMessage(jov::message::kOpenSettings);
    rig_.Run(true);
    const Point source{10 + 40000, -5 + 40000};
    SendWave(c, source, {1});
    const QImage shot = c.Shot();
    ASSERT_FALSE(shot.isNull());
    const auto pixel = [&](Point p) {
        return QPoint(static_cast<int>((p.x + 200000) / 400000 * shot.width()),
                      static_cast<int>(shot.height() - (p.y + 50000) / 100000 * shot.height()));
    };
    EXPECT_TRUE(Reddish(shot.pixel(pixel({10 + 30000, -5 + 30000})))) << "along the true bearing";
    EXPECT_TRUE(White(shot.pixel(pixel({10 + 30000, -5 + 7500})))) << "where width and height scales would aim";
}

// Every setting, the stations' bearings and the result come back from a saved project as they were.
TEST_F(DistantEventTest, SettingsSurviveAProject) {
    rig::Instance& c = rig_.Make(kDistant, true);
    FillSheet({{201, QStringLiteral("-49470")},
               {224, QStringLiteral("-510")},
               {233, QStringLiteral("260")},
               {235, QStringLiteral("240.5")},
               {229, QStringLiteral("-210000")},
               {232, QStringLiteral("190000")},
               {227, QStringLiteral("карта.bmp")}},
              {{226, true}});
    c.Target().SendMessage(jov::message::kOpenSettings);
    rig_.Run(true);
    SendWave(c, {-90000, 120000}, {0, 1, 2});
    ASSERT_EQ(Entries(c.Target(), kResultValid).front().ToBool(), true);
    tv::PropertyStream saved;
    c.Target().Save(saved);
    rig::Instance& opened = rig_.SaveAndOpen(c);
    tv::PropertyStream loaded;
    opened.Target().Save(loaded);
    ASSERT_EQ(loaded.entries.size(), saved.entries.size());
    for (std::size_t i = 0; i < saved.entries.size(); ++i) {
        EXPECT_EQ(loaded.entries[i].name, saved.entries[i].name) << i;
        EXPECT_EQ(loaded.entries[i].value, saved.entries[i].value) << i << " " << saved.entries[i].name.toStdString();
    }
    EXPECT_EQ(Number(opened.Target(), QStringLiteral("скорость распространения волны"), 2), 240.5);
    EXPECT_EQ(Number(opened.Target(), QStringLiteral("координаты участка исследований"), 3), 190000);
    EXPECT_EQ(Entries(opened.Target(), QStringLiteral("имя файла с изображением")).front().ToText(),
              QStringLiteral("карта.bmp"));
}

// ---- near events ----

constexpr auto kNear = u"JOV.SeismicCtrl.1";
const QString kPointX = QStringLiteral("координата X центра сейсмических волн");
const QString kPointY = QStringLiteral("координата Y сейсмических волн");
const std::array<Point, 4> kNearSensors{{{1.4, 3.2}, {1.2, 10.7}, {9.2, 10.7}, {9.1, 3.3}}};

class NearEventTest : public ::testing::Test {
protected:
    void SendWave(rig::Instance& c, Point source, double speed = 250, double origin = 10) {
        for (int k = 0; k < 4; ++k)
            c.Send(k + 1, static_cast<float>(
                              origin + std::hypot(kNearSensors[k].x - source.x, kNearSensors[k].y - source.y) / speed));
    }
    rig::Rig rig_;
};

TEST_F(NearEventTest, FourTimePinsAndNoManagerPin) {
    rig::Instance& c = rig_.Make(kNear);
    const auto& pins = c.Pins();
    ASSERT_EQ(pins.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(pins[k].number, k + 1);
        EXPECT_EQ(pins[k].shortName, QStringLiteral("t датчика %1").arg(k + 1));
        EXPECT_EQ(pins[k].description, QStringLiteral("Время сигнала от %1-го датчика").arg(k + 1));
        EXPECT_EQ(pins[k].type, jov::PinType::IN_SIGNAL);
        EXPECT_EQ(pins[k].kind, jov::kind::kFloat);
        EXPECT_FLOAT_EQ(pins[k].y, static_cast<float>(k + 1) / 5);
    }
    rig::Instance& op = rig_.Make(kNear, true);
    const QImage shot = op.Shot();
    EXPECT_EQ(shot.size(), QSize(256, 256));
}

// Sources among the four sensors come back within 1 % of the array's size; every further time moves the point.
TEST_F(NearEventTest, SourceAmongTheSensorsIsLocated) {
    rig::Instance& c = rig_.Make(kNear, true);
    rig_.Run(true);
    const double size = std::hypot(9.2 - 1.4, 10.7 - 3.2);
    for (const Point source : {Point{4.5, 6.0}, Point{7.8, 9.5}, Point{2.4, 4.0}, Point{5.2, 7.0}}) {
        SendWave(c, source);
        EXPECT_LT(std::hypot(Number(c.Target(), kPointX) - source.x, Number(c.Target(), kPointY) - source.y),
                  0.01 * size)
            << source.x << ", " << source.y;
    }
    // A change of run mode needs four new times before the next location.
    rig_.Run(false);
    rig_.Run(true);
    for (int k = 1; k <= 3; ++k)
        c.Send(k, 10);
    EXPECT_EQ(Entries(c.Target(), QStringLiteral("флаг результата работы станции")).front().ToBool(), false);
}

// The picture: the located point in red rings, and the pair speeds in black when asked for; equal times give no
// finite speed.
TEST_F(NearEventTest, PictureShowsThePointAndTheSpeeds) {
    rig::Instance& c = rig_.Make(kNear, true);
    rig_.Run(true);
    const Point source{4.5, 6.0};
    const QPoint at(static_cast<int>((source.x + 4) / 21 * 256), static_cast<int>(256 - (source.y + 4) / 21 * 256));
    EXPECT_FALSE(Reddish(c.Shot().pixel(at)));
    SendWave(c, source);
    EXPECT_TRUE(Reddish(c.Shot().pixel(at)));

    const auto inkIn = [](const QImage& shot, QRect box) {
        int dark = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (qGray(shot.pixel(x, y)) < 60) ++dark;
        return dark;
    };
    const QRect whole(0, 0, 256, 256);
    const int without = inkIn(c.Shot(), whole);
    FillSheet({}, {{217, true}});
    c.Target().SendMessage(jov::message::kOpenSettings);
    const QImage shot = c.Shot();
    Shoot(shot, "near_point_speeds");
    EXPECT_GT(inkIn(shot, whole), without + 100) << "six lines of speeds";

    // The image is kept and edited, never drawn; an area of no width draws the white page alone.
    FillSheet({{215, QStringLiteral("фон.bmp")}}, {{214, true}});
    c.Target().SendMessage(jov::message::kOpenSettings);
    EXPECT_EQ(c.Shot(), shot);

    // A change of run mode clears the point from the picture; the speeds stay in the text, black for black.
    rig_.Run(false);
    const QImage stopped = c.Shot();
    EXPECT_FALSE(Reddish(stopped.pixel(at)));
    // Black, not the green of a time over the blue of a pair line.
    const auto black = [](QRgb p) { return std::max({qRed(p), qGreen(p), qBlue(p)}) < 60; };
    int differ = 0, ink = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            differ += black(stopped.pixel(x, y)) != black(shot.pixel(x, y)) ? 1 : 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            ink += black(shot.pixel(x, y)) ? 1 : 0;
    EXPECT_GT(ink, 200);
    EXPECT_EQ(differ, 0);

    FillSheet({{212, QStringLiteral("-4")}});
    c.Target().SendMessage(jov::message::kOpenSettings);
    const QImage blank = c.Shot();
    for (const QPoint p : {QPoint(10, 10), at, QPoint(200, 200)})
        EXPECT_TRUE(White(blank.pixel(p)));
}

// At the default size, times of four digits: the labels near the right edge leave their places rather than run into
// their neighbours', and the speeds leave sensor 2 and its labels uncovered.
TEST_F(NearEventTest, LabelsStayApartAndTheSpeedsUncoverTheSensors) {
    rig::Instance& c = rig_.Make(kNear, true);
    rig_.Run(true);
    const std::array<float, 4> times{1000.1f, 1004.2f, 1003.9f, 1000.3f};
    for (int k = 0; k < 4; ++k)
        c.Send(k + 1, times[k]);
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    font.setBold(true);
    const QFontMetricsF metrics(font);
    const auto pixel = [](Point p) { return QPointF((p.x + 4) / 21 * 256, 256 - (p.y + 4) / 21 * 256); };
    const auto darkGreen = [](QRgb p) { return qRed(p) < 120 && qGreen(p) > qRed(p) + 50 && qBlue(p) < 120; };
    // The dark green ink in a box, and in the columns right of `x` in the rows of the box.
    const auto inkIn = [&](const QImage& shot, QRectF box) {
        int ink = 0;
        for (int y = static_cast<int>(box.top()); y < static_cast<int>(box.bottom()); ++y)
            for (int x = std::max(0, static_cast<int>(box.left())); x < std::min(256, static_cast<int>(box.right()));
                 ++x)
                if (darkGreen(shot.pixel(x, y))) ++ink;
        return ink;
    };
    // The time of sensor k where the picture places it: right of the ring, 16 pixels up.
    const auto timeBox = [&](int k) {
        const QPointF at = pixel(kNearSensors[k]) + QPointF(5, -16);
        return QRectF(
            at, QSizeF(metrics.horizontalAdvance(QString::asprintf("%.3f (сек)", times[k])) + 2, metrics.height()));
    };
    const QImage shot = c.Shot();
    Shoot(shot, "near_labels");
    for (const int k : {0, 1}) {
        const QRectF own = timeBox(k);
        EXPECT_GT(inkIn(shot, own), 40) << k;
        // The rows of the label, from 2 pixels past its end to the edge: nothing of another label.
        const QRectF beyond(own.right() + 2, own.top() + 2, 256, own.height() - 4);
        EXPECT_EQ(inkIn(shot, beyond), 0) << "sensor " << k + 1 << "'s time runs into another";
    }
    // Sensors 3 and 4 still show their times, inside the picture, right of the middle.
    EXPECT_GT(inkIn(shot, QRectF(128, 0, 128, 256)), 2 * inkIn(shot, timeBox(0)) * 3 / 4);

    FillSheet({}, {{217, true}});
    c.Target().SendMessage(jov::message::kOpenSettings);
    const QImage speeds = c.Shot();
    Shoot(speeds, "near_speeds");
    EXPECT_EQ(inkIn(speeds, timeBox(1)), inkIn(shot, timeBox(1))) << "sensor 2's time is not covered";
    const QPointF ring = pixel(kNearSensors[1]) - QPointF(10, 0);
    EXPECT_EQ(speeds.pixel(ring.toPoint()), shot.pixel(ring.toPoint())) << "nor is its ring";
    int black = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            black += qGray(speeds.pixel(x, y)) < 60 && qGray(shot.pixel(x, y)) >= 60 ? 1 : 0;
    EXPECT_GT(black, 100) << "the speeds are drawn";
}

// Every setting and the located point come back from a saved project as they were.
TEST_F(NearEventTest, SettingsSurviveAProject) {
    rig::Instance& c = rig_.Make(kNear, true);
    FillSheet({{201, QStringLiteral("1.5")},
               {208, QStringLiteral("3.25")},
               {209, QStringLiteral("300")},
               {210, QStringLiteral("-5")},
               {213, QStringLiteral("18")},
               {215, QStringLiteral("фон.bmp")}},
              {{214, true}, {217, true}});
    c.Target().SendMessage(jov::message::kOpenSettings);
    rig_.Run(true);
    SendWave(c, {5, 6}, 300);
    tv::PropertyStream saved;
    c.Target().Save(saved);
    rig::Instance& opened = rig_.SaveAndOpen(c);
    tv::PropertyStream loaded;
    opened.Target().Save(loaded);
    ASSERT_EQ(loaded.entries.size(), saved.entries.size());
    for (std::size_t i = 0; i < saved.entries.size(); ++i) {
        EXPECT_EQ(loaded.entries[i].name, saved.entries[i].name) << i;
        EXPECT_EQ(loaded.entries[i].value, saved.entries[i].value) << i << " " << saved.entries[i].name.toStdString();
    }
    EXPECT_EQ(Number(opened.Target(), QStringLiteral("координаты датчиков"), 7), 3.25);
    EXPECT_EQ(Number(opened.Target(), QStringLiteral("скорость распространения волны")), 300);
    EXPECT_EQ(
        Entries(opened.Target(), QStringLiteral("флаг расчёта скорости волны между парами датчиков")).front().ToBool(),
        true);
    EXPECT_EQ(Entries(opened.Target(), QStringLiteral("флаг результата работы станции")).front().ToBool(), true);
}

// ---- both ----

// Counts the messages shown.
class Messages final : public tv::UnattendedQuestions {
public:
    Messages() { tv::Questions::Install(this); }
    ~Messages() override { tv::Questions::Install(nullptr); }
    tv::Answer Message(tv::WindowHandle, const QString& text, const QString&, tv::Buttons, tv::Icon) override {
        shown.push_back(text);
        return tv::Answer::Ok;
    }
    QStringList shown;
};

// Either sheet refuses a text that is no number with a message and stays open; once the text reads, OK takes it.
TEST(EventSheets, RefuseATextThatIsNoNumber) {
    struct Case {
        const char16_t* progId;
        int field;
        QString entry;
        std::size_t index;
    };
    for (const Case& t : {Case{kDistant, 234, u"скорость распространения волны"_s, 1},
                          Case{kNear, 209, u"скорость распространения волны"_s, 0}}) {
        rig::Rig rig;
        rig::Instance& c = rig.Make(t.progId, true);
        Messages messages;
        bool stayed = false;
        rig::OnNextDialog([&](QDialog& d) {
            d.show();
            auto* edit = d.findChild<QLineEdit*>(QString::number(t.field));
            ASSERT_NE(edit, nullptr);
            edit->setText(u"25O"_s);
            rig::ButtonText(d, u"OK"_s)->click();
            stayed = d.isVisible();
            edit->setText(u"275"_s);
            rig::ButtonText(d, u"OK"_s)->click();
        });
        c.Target().SendMessage(jov::message::kOpenSettings);
        EXPECT_TRUE(stayed) << t.field;
        EXPECT_EQ(messages.shown.size(), 1) << t.field;
        EXPECT_EQ(Number(c.Target(), t.entry, t.index), 275) << t.field;
    }
}

}  // namespace
