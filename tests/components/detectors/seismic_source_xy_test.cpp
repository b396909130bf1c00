// The near-event epicentre in a rig: a source among its four default sensors comes back within 1 % of the array
// once per filled window, the window and the reset pins start counting anew, missing data sends nothing, and the
// settings keep their limits through a project.
#include "tests/support/rig.h"

#include <QRegularExpression>

#include <GeographicLib/Geodesic.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr auto kProgId = u"JOV.SeismicSourceXY.1";
enum Pin { kOnOff = 5, kReset, kLatitude, kLongitude, kTime, kTimeText, kDR, kDT };

constexpr double kRadius = 6371.3;    // km, the solver's sphere
constexpr double kOrigin = 46012.25;  // an OLE date of 2025
struct Site {
    double latitude, longitude;
};
const std::array<Site, 4> kStations{{{48.04034, 45.0}, {48.04034, 45.02698}, {48.0, 45.0}, {48.0, 45.02698}}};
const Site kSource{48.012, 45.009};

// Along the great circle of the solver's sphere, from an independent geodesy library.
double Kilometres(Site a, Site b) {
    static const GeographicLib::Geodesic sphere(kRadius * 1000, 0);
    double metres = 0;
    sphere.Inverse(a.latitude, a.longitude, b.latitude, b.longitude, metres);
    return metres / 1000;
}
double ArrivalAt(int station) {
    return kOrigin + Kilometres(kStations[station], kSource) / 4.9 / 86400;
}

class SeismicSourceXYTest : public ::testing::Test {
protected:
    void SendArrivals(rig::Instance& r, std::initializer_list<int> pins) {
        for (const int pin : pins)
            r.SendDouble(pin, ArrivalAt(pin - 1), jov::kind::kDouble, QStringLiteral("Датчик %1").arg(pin));
    }
    rig::Rig rig_;
};

TEST_F(SeismicSourceXYTest, PinsAsPublished) {
    rig::Instance& r = rig_.Make(kProgId);
    const std::vector<rig::PublishedPin>& pins = r.Pins();
    ASSERT_EQ(pins.size(), 13u);
    const char* names[] = {"Tp 1",   "Tp 2",    "Tp 3",     "Tp 4",       "Вкл/Выкл", "Reset",
                           "Широта", "Долгота", "T (DATE)", "T (String)", "dR",       "dT"};
    const jov::PinType types[] = {jov::PinType::IN_DOUBLE,  jov::PinType::IN_DOUBLE,  jov::PinType::IN_DOUBLE,
                                  jov::PinType::IN_DOUBLE,  jov::PinType::IN_BOOL,    jov::PinType::IN_BOOL,
                                  jov::PinType::OUT_SIGNAL, jov::PinType::OUT_SIGNAL, jov::PinType::OUT_DOUBLE,
                                  jov::PinType::OUT_STRING, jov::PinType::OUT_SIGNAL, jov::PinType::OUT_SIGNAL};
    const std::int32_t kinds[] = {14, 14, 14, 14, 0, 0, 1, 1, 14, 4, 1, 1};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(pins[i].number, i + 1);
        EXPECT_EQ(pins[i].shortName, QString::fromUtf8(names[i])) << i;
        EXPECT_EQ(pins[i].type, types[i]) << i;
        EXPECT_EQ(pins[i].kind, kinds[i]) << i;
        EXPECT_FLOAT_EQ(pins[i].y, static_cast<float>(i % 6 + 1) / 7) << i;
        EXPECT_EQ(pins[i].x, i < 6 ? 0.0f : 1.0f) << i;
        EXPECT_EQ(pins[i].flagA, i >= 4) << i;
    }
    EXPECT_EQ(pins[12].type, jov::PinType::IN_MANAGE);
}

TEST_F(SeismicSourceXYTest, FourArrivalsGiveTheEpicentreOnce) {
    rig::Instance& r = rig_.Make(kProgId);
    SendArrivals(r, {3, 1, 4, 2});
    for (const int pin : {kLatitude, kLongitude, kTime, kTimeText, kDR, kDT})
        ASSERT_EQ(r.SentOn(pin).size(), 1u) << pin;
    const Site found{r.Last(kLatitude)->AsFloat(), r.Last(kLongitude)->AsFloat()};
    EXPECT_LT(Kilometres(found, kSource), 0.01 * Kilometres(kStations[0], kStations[3]))
        << found.latitude << ", " << found.longitude;
    EXPECT_EQ(r.Last(kLatitude)->label, QStringLiteral("Датчик 2")) << "the label of the last arrival";
    EXPECT_NEAR((r.Last(kTime)->value - kOrigin) * 86400, 0, 0.01);
    const rig::Sent& text = *r.Last(kTimeText);
    ASSERT_TRUE(text.typed.has_value());
    ASSERT_NE(text.typed->Text(), nullptr);
    const QString shown = *text.typed->Text();
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^(21\.12\.2025 06:00:00|21\.12\.2025 05:59:59)\.\d{4}$)"))
                    .match(shown)
                    .hasMatch())
        << shown.toStdString();
    EXPECT_TRUE(text.label.startsWith(QStringLiteral("Эпицентр близких событий_")));
    // At least the measurement terms (the default time uncertainty of 0.002 s): dT ≥ 2·√(σt²/3).
    EXPECT_GT(r.Last(kDR)->AsFloat(), 0);
    EXPECT_GE(r.Last(kDT)->AsFloat(), 2 * 0.002 / std::sqrt(3.0) * (1 - 1e-5));
    EXPECT_LT(r.Last(kDT)->AsFloat(), 0.02);

    // A fifth arrival solves nothing until the count is reset.
    SendArrivals(r, {1});
    EXPECT_EQ(r.SentOn(kLatitude).size(), 1u);
}

TEST_F(SeismicSourceXYTest, WindowAndResetsStartTheCountAnew) {
    rig::Instance& r = rig_.Make(kProgId);
    SendArrivals(r, {1, 2, 3});
    rig_.Wait(5000);
    SendArrivals(r, {4});
    EXPECT_TRUE(r.SentOn(kLatitude).empty()) << "the window closed after three";
    SendArrivals(r, {1, 2, 3});
    EXPECT_EQ(r.SentOn(kLatitude).size(), 1u);

    // While running and enabled the reset pin lets the next four solve again; disabled it does not.
    rig_.Run(true);
    r.SendInt(kOnOff, 1);
    SendArrivals(r, {1, 2, 3, 4});
    EXPECT_EQ(r.SentOn(kLatitude).size(), 2u);
    r.SendInt(kReset, 1);
    SendArrivals(r, {1, 2, 3, 4});
    EXPECT_EQ(r.SentOn(kLatitude).size(), 3u);
    r.SendInt(kOnOff, 0);
    r.SendInt(kReset, 1);
    SendArrivals(r, {1});
    EXPECT_EQ(r.SentOn(kLatitude).size(), 3u);
    rig_.Run(false);
}

// An interval beyond what a timer holds, infinity too, keeps the window open as long as a timer can.
TEST_F(SeismicSourceXYTest, AnEndlessIntervalKeepsTheWindowOpen) {
    for (const float interval : {std::numeric_limits<float>::infinity(), 1e30f}) {
        rig::Instance& r = rig_.Make(kProgId);
        ASSERT_EQ(r.Set(u"TimeInterval", interval), tv::HResult::Ok);
        SendArrivals(r, {1, 2, 3});
        rig_.Wait(1'000'000'000);
        SendArrivals(r, {4});
        EXPECT_EQ(r.SentOn(kLatitude).size(), 1u) << interval;
        rig_.Destroy(&r);
    }
}

// A sensor that never reported, or a sensor without its place, sends nothing; the count starts anew then, so the
// next complete set is solved.
TEST_F(SeismicSourceXYTest, MissingDataSendsNothing) {
    rig::Instance& r = rig_.Make(kProgId);
    SendArrivals(r, {1, 1, 2, 3});
    EXPECT_TRUE(r.SentOn(kLatitude).empty()) << "sensor 4 never reported";
    r.Set(u"Longitude2", 0.0f);
    SendArrivals(r, {1, 2, 3, 4});
    EXPECT_TRUE(r.SentOn(kLatitude).empty()) << "sensor 2 has no place";
    r.Set(u"Longitude2", static_cast<float>(kStations[1].longitude));
    SendArrivals(r, {1, 2, 3, 4});
    EXPECT_EQ(r.SentOn(kLatitude).size(), 1u);

    // Three sensors: their places and arrivals are cleared, pin 4 counts without being stored.
    rig_.Run(true);
    r.SendInt(kOnOff, 1);  // after the solution, a reset
    r.Set(u"NumberDetectors", 3);
    EXPECT_EQ(r.Get(u"Latitude1")->ToFloat(), 0.0f);
    for (int i = 0; i < 3; ++i) {
        r.Set(QStringLiteral("Latitude%1").arg(i + 1), static_cast<float>(kStations[i].latitude));
        r.Set(QStringLiteral("Longitude%1").arg(i + 1), static_cast<float>(kStations[i].longitude));
    }
    EXPECT_EQ(r.Get(u"Latitude4")->ToFloat(), 0.0f);
    r.Set(u"Latitude4", 48.0f);
    EXPECT_EQ(r.Get(u"Latitude4")->ToFloat(), 0.0f);
    SendArrivals(r, {1, 4, 2});
    EXPECT_EQ(r.SentOn(kLatitude).size(), 1u) << "three counted, without sensor 3";
    SendArrivals(r, {1, 2, 3});
    EXPECT_EQ(r.SentOn(kLatitude).size(), 2u);
    rig_.Run(false);
}

TEST_F(SeismicSourceXYTest, SettingsKeepTheirLimitsThroughAProject) {
    rig::Instance& r = rig_.Make(kProgId);
    struct Case {
        const char16_t* name;
        float set, expected;
    };
    const Case cases[] = {
        {u"Latitude1", 90, 48.04034f},
        {u"Latitude1", 47.5f, 47.5f},
        {u"Longitude1", 180, 180},
        {u"Longitude1", -180, 180},
        {u"FreqADC", 50, 2500},
        {u"FreqADC", 1000, 1000},
        {u"TimeInterval", 0, 5},
        {u"TimeInterval", 2.5f, 2.5f},
        {u"VelocityPropagation", 0, 4.9f},
        {u"VelocityPropagation", 6, 6},
        {u"UncertaintyVelocity", -1, 0.2f},
        {u"UncertaintyVelocity", 0.3f, 0.3f},
    };
    for (const Case& c : cases) {
        r.Set(QStringView(c.name), c.set);
        EXPECT_EQ(r.Get(QStringView(c.name))->ToFloat(), c.expected) << QString::fromUtf16(c.name).toStdString();
    }
    for (const std::int32_t refused : {2, 257, std::numeric_limits<std::int32_t>::max()}) {
        r.Set(u"NumberDetectors", refused);
        EXPECT_EQ(r.Get(u"NumberDetectors")->ToInt32(), 4) << refused;
    }
    rig::Instance& opened = rig_.SaveAndOpen(r);
    for (const char16_t* name : {u"Latitude1", u"Longitude1", u"FreqADC", u"TimeInterval", u"VelocityPropagation",
                                 u"UncertaintyVelocity", u"Latitude4"})
        EXPECT_EQ(*opened.Get(QStringView(name)), *r.Get(QStringView(name))) << QString::fromUtf16(name).toStdString();
}

}  // namespace
