// The imbalance on the rig against the server stand-in: a rotor whose tacho pulses and vibration are known in closed
// form, the settings as they are saved and loaded, and the starts that cannot measure or have to stop.
#include "tests/components/channels/channels_fixture.h"

#include "base/contract.h"
#include "components/meters/JOVImBalance/imbalance_math.h"

#include <complex>
#include <vector>

namespace {

using channels_test::ChannelsTest;
namespace server = tv::server;

constexpr std::int32_t kTachoPin = 1, kAccelerometerPin = 2, kOnOffPin = 3;
constexpr std::int32_t kSpeedPin = 4, kImbalancePin = 5, kMaxAnglePin = 6, kMinAnglePin = 7;
constexpr double kPi = std::numbers::pi;

// A rotor turning at `rotation` Hz: a tacho pulse of 5 V during the first millisecond of every turn, and an
// acceleration of amplitude * sin(2 pi rotation t + phase).
struct Rotor {
    double rotation = 200;
    double amplitude = 40;
    double phase = 0;
    double rate = 25000;
    double accelerometerRate = 0;  // 0: the tacho's
    double tachoLow = 0;           // the tacho's level between pulses
    QString unit = QStringLiteral("м/с2");
};

constexpr double kPulseWidth = 1e-3;

class ImbalanceTest : public ChannelsTest {
protected:
    std::int32_t IdOf(const QString& name) {
        for (std::int32_t i = 0; i < server_.GetChannelCount(); ++i) {
            std::int32_t id = 0;
            if (server_.GetChannelName(i) == name && server_.GetChannelId(i, id) == 0) return id;
        }
        return 0;
    }

    // The rotor's two channels on the server; their names.
    std::pair<QString, QString> AddRotor(const Rotor& r) {
        const QString suffix = QString::number(++rotors_);
        server::ChannelSpec tacho{.name = QStringLiteral("ДО ") + suffix, .unit = QStringLiteral("В"), .rate = r.rate};
        server::ChannelSpec accelerometer{.name = QStringLiteral("А1 ") + suffix,
                                          .unit = r.unit,
                                          .rate = r.accelerometerRate > 0 ? r.accelerometerRate : r.rate};
        auto& s = server::Server::Instance();
        s.AddTestChannel(
            tacho, server::MakePulses({.period = 1 / r.rotation, .width = kPulseWidth, .high = 5, .low = r.tachoLow}));
        s.AddTestChannel(accelerometer,
                         server::MakeTone({.frequency = r.rotation, .amplitude = r.amplitude, .phase = r.phase}));
        return {tacho.name, accelerometer.name};
    }

    void Choose(rig::Instance& c, const std::pair<QString, QString>& names) {
        PushChannels(c);
        c.SendInt(kTachoPin, IdOf(names.first), jov::kind::kLabelledText, names.first + u';');
        c.SendInt(kAccelerometerPin, IdOf(names.second), jov::kind::kLabelledText, names.second + u';');
    }

    rig::Instance& Meter(const Rotor& r) {
        rig::Instance& c = Make("JOV.ImBalance.1");
        Choose(c, AddRotor(r));
        return c;
    }

    static float Last(const rig::Instance& c, std::int32_t pin) {
        const rig::Sent* s = c.Last(pin);
        return s == nullptr ? std::nanf("") : s->AsFloat();
    }

    int rotors_ = 0;
};

// What the component must find for a rotor with `points` points per revolution, from the closed forms: the double
// trapezoid integral of the acceleration, pure -90 degrees per pass with the gain (w/2) cot(w/2) / w at w rad per
// sample; the revolution starting one sample before the middle of the pulse; and a revolution of q * points samples
// resampled by averaging q + 1 samples of which the first counts twice.
struct Expected {
    double speed;         // rev/min
    double displacement;  // amplitude of the once-per-revolution component
    double maxAngle;      // degrees from the mark
};

Expected ClosedForm(const Rotor& r, int points) {
    const double perTurn = r.rate / r.rotation;
    const double w = 2 * kPi / perTurn;
    const double gain = (w / 2) / std::tan(w / 2);
    const double omega = 2 * kPi * r.rotation;
    const double width = std::round(kPulseWidth * r.rate);
    const double start = std::floor(width / 2) - 1;
    // Displacement -D sin(w n + phase) = D cos(w n + phase + pi / 2) at sample n of the turn.
    std::complex<double> phasor =
        std::polar(r.amplitude / (omega * omega) * gain * gain, w * start + r.phase + kPi / 2);
    const int q = static_cast<int>(std::lround(perTurn)) / points;
    if (q > 1) {
        std::complex<double> weights = 1;
        for (int m = 0; m < q; ++m)
            weights += std::polar(1.0, w * m);
        phasor *= weights / static_cast<double>(q + 1);
    }
    double angle = std::fmod(-std::arg(phasor) * 180 / kPi, 360.0);
    if (angle < 0) angle += 360;
    return {r.rotation * 60, std::abs(phasor), angle};
}

TEST_F(ImbalanceTest, PublishesItsPins) {
    using enum jov::PinSide;
    using enum jov::PinType;
    rig::Instance& c = Make("JOV.ImBalance.1");
    const struct {
        QString name;
        jov::PinSide side;
        jov::PinType type;
        std::int32_t kind;
    } pins[] = {
        {QStringLiteral("Канал ДО"), Left, IN_POLYSIGNAL, 0}, {QStringLiteral("Канал А1"), Left, IN_POLYSIGNAL, 0},
        {QStringLiteral("Вкл/выкл"), Left, IN_BOOL, 0},       {QStringLiteral("Скорость"), Right, OUT_SIGNAL, 1},
        {QStringLiteral("Дисбаланс"), Right, OUT_SIGNAL, 1},  {QStringLiteral("Угол Max"), Right, OUT_SIGNAL, 1},
        {QStringLiteral("Угол Min"), Right, OUT_SIGNAL, 1}};
    const auto& published = c.Pins();
    ASSERT_GE(published.size(), std::size(pins));
    for (std::size_t i = 0; i < std::size(pins); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(published[i].number, static_cast<std::int32_t>(i + 1));
        EXPECT_EQ(published[i].shortName, pins[i].name);
        EXPECT_EQ(published[i].side, pins[i].side);
        EXPECT_EQ(published[i].type, pins[i].type);
        EXPECT_EQ(published[i].kind, pins[i].kind);
    }
    EXPECT_EQ(c.Get(u"Caption")->ToText(), QStringLiteral("Параметры дисбаланса_1"));
}

TEST_F(ImbalanceTest, SettingsKeepTheirValueThroughSavingAndLoading) {
    rig::Instance& c = Make("JOV.ImBalance.1");
    EXPECT_EQ(c.Get(u"TimeAverage")->ToText(), QStringLiteral("1.0"));
    EXPECT_EQ(c.Get(u"FreqBalance")->ToFloat(), 12000.0f);
    EXPECT_EQ(c.Get(u"Activate")->ToInt32(), 1);
    EXPECT_EQ(c.Get(u"MultiFactor")->ToFloat(), 0.00013f);
    EXPECT_EQ(c.Get(u"DegreFactor")->ToFloat(), 3.5f);

    // Whole tenths of a second, at least one; the value read back is stored again as it is, many times over. A
    // quotient a rounding error short of a whole tenth counts as that tenth: trunc(0.3 / 0.1) is 2 in doubles, which
    // would store 0.3 as 0.2 and take a tenth off at every save and load.
    const struct {
        const char* text;
        const char* stored;
    } times[] = {{"2.37", "2.3"}, {"0.05", "0.1"}, {"0.3", "0.3"},  {"2.3", "2.3"},
                 {"0.7", "0.7"},  {"-4", "0.1"},   {"12.9", "12.9"}};
    for (const auto& t : times) {
        SCOPED_TRACE(t.text);
        c.Set(u"TimeAverage", QString::fromLatin1(t.text));
        for (int round = 0; round < 5; ++round)
            c.Set(u"TimeAverage", c.Get(u"TimeAverage")->ToText().value_or(QString()));
        EXPECT_EQ(c.Get(u"TimeAverage")->ToText(), QString::fromLatin1(t.stored));
    }
    c.Set(u"TimeAverage", QStringLiteral("нет"));
    EXPECT_EQ(c.Get(u"TimeAverage")->ToText(), QStringLiteral("12.9"));

    c.Set(u"FreqBalance", 6000.0f);
    for (float ignored : {0.0f, -60.0f})
        c.Set(u"FreqBalance", ignored);
    EXPECT_EQ(c.Get(u"FreqBalance")->ToFloat(), 6000.0f);
    c.Set(u"Activate", 7);
    EXPECT_EQ(c.Get(u"Activate")->ToInt32(), 1);
    c.Set(u"Activate", 0);
    EXPECT_EQ(c.Get(u"Activate")->ToInt32(), 0);
}

TEST_F(ImbalanceTest, MeasuresAKnownRotor) {
    const struct {
        Rotor rotor;
        float balancing;  // rev/min
        int points;       // per revolution: fs / balancing frequency
        float multi, degree;
        double averaging;  // s
    } cases[] = {
        {{.rotation = 200, .phase = 0.3}, 12000, 125, 0.00013f, 3.5f, 0.3},
        {{.rotation = 200, .amplitude = 3, .phase = -2.2, .unit = QStringLiteral("g")},
         12000,
         125,
         0.00013f,
         3.5f,
         1.0},
        {{.rotation = 100, .phase = 1.9, .rate = 50000}, 6000, 500, 1, 0, 0.7},
        // 250 samples per turn resampled to 125 points.
        {{.rotation = 100, .phase = 2.8}, 12000, 125, 1, 1, 1.0},
    };
    rig_.Wait(500);
    std::vector<rig::Instance*> meters;
    for (const auto& k : cases) {
        rig::Instance& c = Meter(k.rotor);
        c.Set(u"FreqBalance", k.balancing);
        c.Set(u"MultiFactor", k.multi);
        c.Set(u"DegreFactor", k.degree);
        c.Set(u"TimeAverage", QString::number(k.averaging));
        meters.push_back(&c);
    }
    rig_.Run(true);
    rig_.Wait(2500);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const auto& k = cases[i];
        const rig::Instance& c = *meters[i];
        ASSERT_NE(c.Last(kSpeedPin), nullptr);
        EXPECT_EQ(c.Last(kSpeedPin)->kind, jov::kind::kFloat);
        const Expected e = ClosedForm(k.rotor, k.points);
        const double g = k.rotor.unit == u"g" ? 9.807 : 1.0;
        const double imbalance = e.displacement * 1000 * k.multi * std::pow(k.balancing / 60.0, k.degree) * g;
        EXPECT_NEAR(Last(c, kSpeedPin), e.speed, e.speed * 1e-5);
        EXPECT_NEAR(Last(c, kImbalancePin), imbalance, imbalance * 1e-3);
        EXPECT_NEAR(Last(c, kMaxAnglePin), e.maxAngle, 0.01);
        EXPECT_NEAR(Last(c, kMinAnglePin), std::fmod(e.maxAngle + 180, 360.0), 0.01);
    }
    // One set of outputs per averaging time.
    for (rig::Instance* c : meters)
        c->ClearSent();
    rig_.Wait(4200);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(static_cast<double>(meters[i]->SentOn(kSpeedPin).size()), 4.2 / cases[i].averaging, 1) << i;
}

TEST_F(ImbalanceTest, ATachoWithoutPulsesGivesZeros) {
    rig_.Wait(500);
    auto& s = server::Server::Instance();
    s.AddTestChannel({.name = QStringLiteral("ДО"), .rate = 25000}, server::MakeSilence());
    s.AddTestChannel({.name = QStringLiteral("А1"), .rate = 25000}, server::MakeTone({.frequency = 200}));
    rig::Instance& c = Make("JOV.ImBalance.1");
    Choose(c, {QStringLiteral("ДО"), QStringLiteral("А1")});
    rig_.Run(true);
    rig_.Wait(2500);
    for (std::int32_t pin : {kSpeedPin, kImbalancePin, kMaxAnglePin, kMinAnglePin}) {
        ASSERT_FALSE(c.SentOn(pin).empty()) << pin;
        EXPECT_EQ(Last(c, pin), 0.0f) << pin;
    }
}

TEST_F(ImbalanceTest, StartsOnlyWhatItCanMeasure) {
    const struct {
        const char* why;
        Rotor rotor;
        float balancing;  // rev/min
    } cases[] = {
        {"unequal rates", {.accelerometerRate = 50000}, 12000},
        {"no point per revolution", {.rotation = 200}, 30000 * 60},
        {"no block below 10 Hz", {.rotation = 1, .rate = 8}, 60},
    };
    rig_.Wait(500);
    std::vector<rig::Instance*> meters;
    for (const auto& k : cases) {
        rig::Instance& c = Meter(k.rotor);
        c.Set(u"FreqBalance", k.balancing);
        meters.push_back(&c);
    }
    rig_.Run(true);
    rig_.Wait(3000);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].why);
        EXPECT_TRUE(meters[i]->Scheme().HasWindow());
        for (std::int32_t pin : {kSpeedPin, kImbalancePin, kMaxAnglePin, kMinAnglePin})
            EXPECT_TRUE(meters[i]->SentOn(pin).empty()) << pin;
    }
}

TEST_F(ImbalanceTest, SwitchesWithItsInputAndActivate) {
    rig_.Wait(500);
    rig::Instance& c = Meter({});
    c.Set(u"Activate", 0);
    rig_.Run(true);
    rig_.Wait(2500);
    EXPECT_TRUE(c.SentOn(kSpeedPin).empty());
    c.SendInt(kOnOffPin, 1);
    rig_.Wait(2500);
    ASSERT_FALSE(c.SentOn(kSpeedPin).empty());
    EXPECT_NEAR(Last(c, kSpeedPin), 12000, 0.1);
    c.SendInt(kOnOffPin, 0);
    c.ClearSent();
    rig_.Wait(2500);
    EXPECT_TRUE(c.SentOn(kSpeedPin).empty());
}

// A change of the server's list moves the channels; the measurement follows them by their ids.
TEST_F(ImbalanceTest, FollowsItsChannelsWhenTheListChanges) {
    rig_.Wait(500);
    const Rotor rotor{.rotation = 200, .phase = 1.1};
    rig::Instance& c = Meter(rotor);
    rig_.Run(true);
    rig_.Wait(1500);
    ASSERT_FALSE(c.SentOn(kMaxAnglePin).empty());
    // The test tone stands before the rotor's channels.
    ASSERT_TRUE(server::Server::Instance().RemoveChannel(toneId_));
    rig_.Wait(100);
    c.ClearSent();
    rig_.Wait(2500);
    ASSERT_FALSE(c.SentOn(kMaxAnglePin).empty());
    EXPECT_NEAR(Last(c, kSpeedPin), 12000, 0.1);
    EXPECT_NEAR(Last(c, kMaxAnglePin), ClosedForm(rotor, 125).maxAngle, 0.01);
}

// At 25,005 Hz a block is 2,500 samples and a window of 1 s ten of them: 25,000 samples, all read. A window of
// trunc(fs x 1 s) = 25,005 samples keeps 5 that no block fills before its last block, moved down with every step, so
// that every window holds 5 zeros between each two blocks. With the tacho resting at 3.5 V between pulses of 5 V
// they take its minimum to 0 and its threshold below the resting level: the marks would fall half a turn from the
// pulses and every angle would turn by about 180 degrees. The pulses are 26 samples wide here, one more than the
// closed form counts, which moves the angle by 0.22 degrees.
TEST_F(ImbalanceTest, EveryWindowAtARateThatIsNoMultipleOf10HzIsReadWhole) {
    rig_.Wait(500);
    const Rotor rotor{.rotation = 15, .phase = 0.4, .rate = 25005, .tachoLow = 3.5};
    rig::Instance& c = Meter(rotor);
    c.Set(u"FreqBalance", 900.0f);
    rig_.Run(true);
    rig_.Wait(3500);
    const auto angles = c.SentOn(kMaxAnglePin);
    ASSERT_GE(angles.size(), 3u);
    for (const rig::Sent& a : angles)
        EXPECT_NEAR(a.AsFloat(), ClosedForm(rotor, 1667).maxAngle, 0.5);
    EXPECT_NEAR(Last(c, kSpeedPin), 900, 1);
}

// Losing the channels or failing a read stops the measurement; the component stays in the project and measures again
// at its next start.
TEST_F(ImbalanceTest, StopsWhenItCannotReadAndStartsAgainLater) {
    auto& s = server::Server::Instance();
    const struct {
        const char* why;
        Rotor rotor;
        bool removeChannels;
    } cases[] = {
        {"channels gone", {}, true},
        // A block of 0.1 s is longer than the server's history: every read fails.
        {"failed read", {.rotation = 20000, .rate = 2e6}, false},
    };
    rig_.Wait(500);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        rig::Instance& c = Make("JOV.ImBalance.1");
        const auto names = AddRotor(k.rotor);
        Choose(c, names);
        c.Set(u"FreqBalance", static_cast<float>(k.rotor.rotation * 60));
        rig_.Run(true);
        rig_.Wait(k.removeChannels ? 2500 : 300);
        if (k.removeChannels) {
            ASSERT_FALSE(c.SentOn(kSpeedPin).empty());
            s.RemoveChannel(IdOf(names.first));
            s.RemoveChannel(IdOf(names.second));
        }
        rig_.Wait(100);
        c.ClearSent();
        rig_.Wait(2500);
        EXPECT_TRUE(c.Scheme().HasWindow());
        EXPECT_TRUE(c.SentOn(kSpeedPin).empty());

        Choose(c, AddRotor({}));
        c.Set(u"FreqBalance", 12000.0f);
        c.SendInt(kOnOffPin, 1);
        rig_.Wait(2500);
        ASSERT_FALSE(c.SentOn(kSpeedPin).empty());
        EXPECT_NEAR(Last(c, kSpeedPin), 12000, 0.1);
        rig_.Run(false);
        rig_.Destroy(&c);
    }
}

// A single revolution D cos(2 pi i / N + theta) reduces to amplitude D with its maximum at 360 - theta degrees.
TEST(RevolutionReduction, FindsTheAmplitudeAndAngleOfOneRevolution) {
    jov::meters::CRevolutionAnalyser analyser;
    for (const int n : {125, 250}) {
        analyser.SetPoints(n);
        for (const double theta : {5.0, 37.5, 89.0}) {
            SCOPED_TRACE(theta);
            std::vector<float> row(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i)
                row[static_cast<std::size_t>(i)] =
                    static_cast<float>(2.5 * std::cos(2 * kPi * i / n + theta * kPi / 180));
            const auto r = jov::meters::ReduceRevolution(row, analyser.Sine(), analyser.Cosine());
            EXPECT_NEAR(r.amplitude, 2.5, 1e-5);
            EXPECT_NEAR(r.maxAngle, 360 - theta, 1e-3);
            EXPECT_NEAR(r.minAngle, 180 - theta, 1e-3);
        }
    }
}

}  // namespace
