// The encoder and the laboratory devices' front-ends on the rig. The encoder's unit decodes test channels in
// quadrature, and its published displacement and speed are compared with the encoder's closed form; the devices'
// units read their simulated devices, whose answers follow Ohm's law and the bench. A recording program takes a unit's
// place where the order of the writes is the point.
#include "tests/components/channels/published_fixture.h"
#include "tests/components/generators/unit_recording.h"

#include "platform/automation/prop_exchange.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/encoder_decoder.h"
#include "suite/units/programs/lab_devices.h"
#include "suite/units/programs/programs.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Write = std::pair<std::int32_t, double>;
using Writes = std::vector<Write>;

struct Recording {
    Writes writes;
    std::vector<bool> shown;
    std::int32_t answer = 0;  // a block of this many floats 1, 2, 3, ... after each write; 0 = none
};
Recording* recording = nullptr;

class RecordingUnit final : public tv::units::UnitProgram {
    void OnParameter(std::int32_t index) override {
        if (recording == nullptr) return;
        recording->writes.emplace_back(index, Parameters().Value(index));
        if (recording->answer > 0) RequestCompute();
    }
    void Compute(const tv::units::UnitParameters&, tv::units::UnitOutput& out, std::stop_token) override {
        std::vector<float> block(static_cast<std::size_t>(recording->answer));
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<float>(i + 1);
        out.Post(tv::units::UnitResult::Floats(7, block));
    }
    void OnShowWindow(bool show) override {
        if (recording != nullptr) recording->shown.push_back(show);
    }
};

// Square waves of 0 and 5 V, `period` samples long; B a quarter period behind A (A leads) or ahead of it.
class Square final : public tv::server::Source {
public:
    Square(std::int64_t period, std::int64_t delay, std::int64_t width)
        : period_(period), delay_(delay), width_(width) {}
    void Fill(std::int64_t first, double, std::span<float> out) const override {
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::int64_t n = first + static_cast<std::int64_t>(i) - delay_;
            out[i] = ((n % period_) + period_) % period_ < width_ ? 5.0f : 0.0f;
        }
    }

private:
    std::int64_t period_, delay_, width_;
};

// 64 periods a second at 1024 samples a second: a quarter period is four samples.
constexpr std::int64_t kPeriod = 16;
constexpr double kRate = 1024, kFrequency = kRate / kPeriod;

class DevicesTest : public channels_test::PublishedChannelsTest {
protected:
    void SetUp() override {
        PublishedChannelsTest::SetUp();
        recording = &record_;
        tv::units::LoadSuitePrograms();
        tv::units::lab::SetBench({});
    }
    void TearDown() override {
        tv::units::lab::SetBench({});
        recording = nullptr;
        PublishedChannelsTest::TearDown();
    }

    // A recording program in place of the named unit, from now on until the stand-in goes.
    void Record(const char* unit) { stand_in_.emplace(QString::fromUtf8(unit)); }
    Writes Take() { return std::exchange(record_.writes, {}); }
    void Run(bool run) {
        rig_.Run(run);
        rig_.Wait(0);
    }

    std::int32_t AddSquare(const QString& name, std::int64_t delay, std::int64_t width = kPeriod / 2) {
        tv::server::ChannelSpec spec;
        spec.name = name;
        spec.unit = QStringLiteral("В");
        spec.rate = kRate;
        return tv::server::Server::Instance().AddTestChannel(spec, std::make_shared<Square>(kPeriod, delay, width));
    }

    // The newest `count` samples of a channel.
    std::vector<float> Newest(const QString& name, std::int32_t count) {
        const std::int32_t position = PositionOf(name);
        if (position < 0) return {};
        tv::ArrayView buffer = tv::ArrayView::NewFloats(static_cast<std::size_t>(count));
        if (server_.GetData(position, 0, server_.GetChannelTime(position), count, buffer) != 0) return {};
        const auto values = buffer.Floats();
        return {values.begin(), values.end()};
    }

    // An encoder on channel A (and B, when named), its list pushed.
    rig::Instance& Encoder(const QString& a, const QString& b = {}) {
        rig::Instance& c = Make("JOV.Encoder.1");
        PushChannels(c);
        c.SendInt(1, IdOf(a), jov::kind::kLabelledText, a + u';');
        if (!b.isEmpty()) c.SendInt(2, IdOf(b), jov::kind::kLabelledText, b + u';');
        c.Set(u"resolution", 100);
        return c;
    }

    Recording record_;
    std::optional<unit_recording::StandIn<RecordingUnit>> stand_in_;
};

// --- The encoder ---------------------------------------------------------------------------------------------------

TEST_F(DevicesTest, QuadratureDecodesToTheEncodersDisplacementAndSpeed) {
    const QString a = QStringLiteral("Фаза A"), lagging = QStringLiteral("Фаза Б"), leading = QStringLiteral("Фаза Б*");
    AddSquare(a, 0);
    AddSquare(lagging, kPeriod / 4);
    AddSquare(leading, -kPeriod / 4);
    const struct Case {
        const char* name;
        QString b;  // empty: phase B off
        bool inverted;
        const char16_t* units;
        std::int32_t resolution;
        double perSecond;  // closed form: periods per second / resolution, in the unit
    } cases[] = {
        {"A leads: forwards", lagging, false, u"мм", 100, kFrequency / 100},
        {"B leads: backwards", leading, false, u"мм", 100, -kFrequency / 100},
        {"backwards, inverted", leading, true, u"см", 100, kFrequency / 100},
        {"degrees of a revolution", lagging, false, u"градус", 100, 360 * kFrequency / 100},
        {"A alone counts its periods", {}, false, u"оборот", 100, kFrequency / 100},
        {"no resolution is one period a unit", lagging, false, u"м", 0, kFrequency},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        rig::Instance& c = Encoder(a, k.b.isEmpty() ? lagging : k.b);
        c.Set(u"channelB_enable", tv::VBool(!k.b.isEmpty()));
        c.Set(u"channelLabel_enable", tv::VBool(false));
        c.Set(u"Invertion", tv::VBool(k.inverted));
        c.Set(u"units", QString::fromUtf16(k.units));
        c.Set(u"resolution", k.resolution);
        rig_.Wait(600);
        Run(true);
        Settle(2000);

        const QString displacement = QStringLiteral("Перемещение ") + a, speed = QStringLiteral("Скорость ") + a;
        ASSERT_GE(PositionOf(displacement), 0);
        EXPECT_EQ(server_.GetChannelUnit(PositionOf(displacement)), QString::fromUtf16(k.units));
        EXPECT_EQ(server_.GetChannelUnit(PositionOf(speed)), QString::fromUtf16(k.units) + QStringLiteral("/с"));
        // One second of samples: the change of the displacement to within one count, the mean speed to 2 %.
        const std::vector<float> x = Newest(displacement, 1025), v = Newest(speed, 1024);
        ASSERT_EQ(x.size(), 1025u);
        ASSERT_EQ(v.size(), 1024u);
        const double count = std::abs(k.perSecond) / (k.b.isEmpty() ? kFrequency : 4 * kFrequency);
        ASSERT_TRUE(std::ranges::all_of(x, [](float s) { return std::isfinite(s); }));
        EXPECT_NEAR(x.back() - x.front(), k.perSecond, count * 1.01);
        double mean = 0;
        for (float s : v)
            mean += s / 1024.0;
        EXPECT_NEAR(mean, k.perSecond, std::abs(k.perSecond) * 0.02);

        // The channels are announced as the host lists them.
        PushChannels(c);
        Settle(200);
        ASSERT_NE(c.Last(7), nullptr);
        EXPECT_EQ(c.Last(7)->label, displacement + u';');
        EXPECT_EQ(c.Last(7)->AsInt(), IdOf(displacement));
        ASSERT_NE(c.Last(8), nullptr);
        EXPECT_EQ(c.Last(8)->label, speed + u';');
        Run(false);
        rig_.Destroy(&c);
        Settle(100);
        EXPECT_EQ(PositionOf(displacement), -1) << "the channels go with the unit";
    }
}

TEST_F(DevicesTest, ResetAndTheFirstIndexMarkZeroTheCount) {
    const QString a = QStringLiteral("A"), b = QStringLiteral("Б"), mark = QStringLiteral("Метка");
    AddSquare(a, 0);
    AddSquare(b, kPeriod / 4);
    // A mark of four samples every half second.
    {
        tv::server::ChannelSpec spec;
        spec.name = mark;
        spec.rate = kRate;
        tv::server::Server::Instance().AddTestChannel(spec, std::make_shared<Square>(512, 100, 4));
    }
    rig::Instance& c = Encoder(a, b);
    c.Set(u"channelLabel_enable", tv::VBool(false));
    rig_.Wait(600);
    Run(true);
    Settle(2000);
    const QString displacement = QStringLiteral("Перемещение ") + a;
    const double perSecond = kFrequency / 100;
    ASSERT_FALSE(Newest(displacement, 1).empty());
    EXPECT_GT(Newest(displacement, 1).front(), 1.8 * perSecond);

    // Pin 6 zeroes the count; it goes on from there.
    c.SendInt(6, 0);
    Settle(500);
    const float afterReset = Newest(displacement, 1).front();
    EXPECT_GT(afterReset, 0.4 * perSecond);
    EXPECT_LT(afterReset, 0.7 * perSecond);
    Run(false);
    Settle(100);

    // With the mark on, its first rising edge after the start zeroes the count, and the later ones do not.
    c.SendInt(4, IdOf(mark), jov::kind::kLabelledText, mark + u';');
    c.SendInt(5, 1);
    rig_.Wait(600);
    Run(true);
    Settle(2500);
    const std::vector<float> x = Newest(displacement, 2048);
    ASSERT_EQ(x.size(), 2048u);
    int drops = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
        if (x[i] < x[i - 1]) ++drops;
    EXPECT_LE(drops, 1);
    EXPECT_GT(x.back(), 1.5 * perSecond) << "a mark every half second would keep it below";
}

// Hysteresis keeps a slow, noisy edge to one count; a jump over two quadrature states (a lost edge) counts nothing.
TEST(EncoderDecoder, HysteresisAndLostEdges) {
    using tv::units::encoder::Decoder;
    Decoder alone({.quadrature = false, .automaticLevels = false, .lowerLevel = 1, .upperLevel = 4, .rate = 10});
    for (double a : {0.0, 4.5, 2.0, 4.5, 2.0, 0.5, 4.5})
        alone.Next(a, 0, 0);
    EXPECT_EQ(alone.Count(), 2);

    Decoder both({.quadrature = true, .automaticLevels = false, .lowerLevel = 1, .upperLevel = 4, .rate = 10});
    const double pairs[][2] = {{0, 0}, {5, 5}, {0, 5}, {0, 0}, {5, 0}};  // 00 -> 11 -> 01 -> 00 -> 10
    for (const auto& p : pairs)
        both.Next(p[0], p[1], 0);
    EXPECT_EQ(both.Count(), 3);
    const Decoder::Output out = both.Next(5, 5, 0);  // 10 -> 11
    EXPECT_EQ(both.Count(), 4);
    EXPECT_DOUBLE_EQ(out.displacement, 4 / 4.0);
}

TEST_F(DevicesTest, EncoderWritesItsBlockInTheUnitsOrder) {
    Record("Encoder");
    rig::Instance& c = Make("JOV.Encoder.1");
    Run(true);
    EXPECT_EQ(Take(), (Writes{{2, 0},
                              {3, 1},
                              {4, 1},
                              {5, 0},
                              {6, 250},
                              {8, 1},
                              {9, 1},
                              {10, 0},
                              {11, 1},
                              {12, 2000},
                              {13, -2000},
                              {0, 0},
                              {1, 0}}));
    EXPECT_EQ(record_.shown, std::vector<bool>{false});

    // True from the dispatch interface travels as -1; an unchanged value or level writes nothing.
    c.Set(u"Invertion", tv::VBool(true));
    Writes w = Take();
    ASSERT_EQ(w.size(), 13u);
    EXPECT_EQ(w[7], (Write{10, -1}));
    c.Set(u"Invertion", tv::VBool(true));
    c.Set(u"Level_low", -2000.05f);
    EXPECT_TRUE(Take().empty());
    c.Set(u"Level_hight", 3.0f);
    w = Take();
    ASSERT_EQ(w.size(), 13u);
    EXPECT_EQ(w[9], (Write{12, 3}));

    const struct {
        const char16_t* text;
        double code;
        const char16_t* back;
    } units[] = {{u"м", 2, u"м"}, {u"градус", 3, u"градус"}, {u"дюйм", 4, u"оборот"}};
    for (const auto& u : units) {
        c.Set(u"units", QString::fromUtf16(u.text));
        w = Take();
        ASSERT_EQ(w.size(), 13u);
        EXPECT_EQ(w[3], (Write{5, u.code}));
        EXPECT_EQ(c.Get(u"units")->ToText(), QString::fromUtf16(u.back));
    }

    // The reset pin writes 7 alone, whatever its value.
    c.SendInt(6, 0);
    c.SendInt(6, 1);
    EXPECT_EQ(Take(), (Writes{{7, 0}, {7, 0}}));
}

TEST_F(DevicesTest, EncoderTakesTheFirstListedNameAfterADelay) {
    Record("Encoder");
    rig::Instance& c = Make("JOV.Encoder.1");
    PushChannels(c);  // the tone is the last channel
    Run(true);
    Take();
    const std::int32_t tone = PositionOf(channels_test::kToneName);
    c.SendInt(1, 0, jov::kind::kLabelledText, channels_test::kToneName + QStringLiteral(";Другой;"));
    EXPECT_TRUE(Take().empty());
    rig_.Wait(499);
    EXPECT_TRUE(Take().empty());
    rig_.Wait(1);
    Writes w = Take();
    ASSERT_EQ(w.size(), 13u);
    EXPECT_EQ(w[11], (Write{0, tone}));
    EXPECT_EQ(c.Get(u"channelA_name")->ToText(), channels_test::kToneName);

    // The same name, an empty text, or a name that is not listed write nothing.
    c.SendInt(1, 0, jov::kind::kLabelledText, channels_test::kToneName + u';');
    c.SendInt(1, 0, jov::kind::kLabelledText, QString());
    c.Set(u"channelB_name", QStringLiteral("нет такого"));
    rig_.Wait(600);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(c.Get(u"channelB_name")->ToText(), QStringLiteral("нет такого"));
}

TEST_F(DevicesTest, EncoderSettingsSurviveSaveAndLoad) {
    rig::Instance& saved = Make("JOV.Encoder.1");
    saved.Set(u"units", QStringLiteral("см"));
    saved.Set(u"resolution", 1024);
    saved.Set(u"channelSpeed_enable", tv::VBool(false));
    saved.Set(u"Level_autoSet", tv::VBool(false));
    saved.Set(u"Level_low", 0.5f);
    saved.Set(u"Level_hight", 2.5f);
    rig::Instance& loaded = rig_.SaveAndOpen(saved);
    EXPECT_EQ(loaded.Get(u"units")->ToText(), QStringLiteral("см"));
    EXPECT_EQ(loaded.Get(u"resolution")->ToInt32(), 1024);
    EXPECT_FALSE(loaded.Get(u"channelSpeed_enable")->ToBool().value_or(true));
    EXPECT_FALSE(loaded.Get(u"Level_autoSet")->ToBool().value_or(true));
    EXPECT_TRUE(loaded.Get(u"channelPath_enable")->ToBool().value_or(false));
    EXPECT_EQ(loaded.Get(u"Level_low")->ToFloat(), 0.5f);
    EXPECT_EQ(loaded.Get(u"Level_hight")->ToFloat(), 2.5f);
}

// --- The power supply ----------------------------------------------------------------------------------------------

TEST_F(DevicesTest, EveryStartOfThePowerSupplyWritesAllFourSettings) {
    Record("PowerSupply");
    rig::Instance& c = Make("JOV.PSM2010.1");
    c.Send(1, 12.0f);
    c.Send(2, 1.5f);
    c.SendInt(3, 1);
    EXPECT_TRUE(Take().empty()) << "no unit before the first start";
    const Writes all = {{0, 12}, {1, 1.5}, {2, 1}, {13, 1}};
    Run(true);
    EXPECT_EQ(Take(), all);
    EXPECT_EQ(record_.shown, std::vector<bool>{false});

    // While running a pin writes its own setting alone.
    c.Send(1, 6.0f);
    EXPECT_EQ(Take(), (Writes{{0, 6}}));
    c.Set(u"Survey", tv::VBool(false));
    EXPECT_EQ(Take(), (Writes{{13, 0}}));

    // A value arriving while stopped goes to the stopped unit; the next start still writes everything.
    Run(false);
    c.SendInt(1, 8);  // an integer is taken as its number
    c.Set(u"Survey", tv::VBool(true));
    Run(true);
    EXPECT_EQ(Take(), (Writes{{0, 8}, {1, 1.5}, {2, 1}, {13, -1}}));
}

TEST_F(DevicesTest, ThePowerSupplyReportsWhatItsLoadDraws) {
    tv::units::lab::SetBench({.loadOhms = 10});
    rig::Instance& c = Make("JOV.PSM2010.1");
    c.Set(u"sHelpString", QStringLiteral("ИП"));
    const struct {
        const char* name;
        float volts, amperes;
        std::int32_t on;
        float u, i;  // Ohm's law through 10 Ω
    } cases[] = {
        {"voltage held", 5.0f, 1.0f, 1, 5.0f, 0.5f},
        {"current held", 5.0f, 0.2f, 1, 2.0f, 0.2f},
        {"beyond the range", 50.0f, 3.0f, 1, 20.0f, 2.0f},
        {"output off", 5.0f, 1.0f, 0, 0.0f, 0.0f},
    };
    Run(true);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        c.Send(1, k.volts);
        c.Send(2, k.amperes);
        c.SendInt(3, k.on);
        Settle(600);
        ASSERT_NE(c.Last(4), nullptr);
        EXPECT_FLOAT_EQ(c.Last(4)->AsFloat(), k.u);
        EXPECT_FLOAT_EQ(c.Last(5)->AsFloat(), k.i);
        EXPECT_EQ(c.Last(4)->label, QStringLiteral("ИП"));
    }
    // The periodic poll sends a reading every half second.
    const std::size_t before = c.SentOn(4).size();
    Settle(2000);
    EXPECT_GE(c.SentOn(4).size(), before + 3);
}

TEST_F(DevicesTest, PowerSupplyLimitsSurviveSaveAndLoad) {
    Record("PowerSupply");
    rig::Instance& saved = Make("JOV.PSM2010.1");
    saved.Send(1, 7.5f);
    saved.Send(2, 0.25f);
    saved.Set(u"Survey", tv::VBool(false));
    rig::Instance& loaded = rig_.SaveAndOpen(saved);
    EXPECT_FALSE(loaded.Get(u"Survey")->ToBool().value_or(true));
    rig_.Destroy(&saved);
    Run(true);
    EXPECT_EQ(Take(), (Writes{{0, 7.5}, {1, 0.25}, {2, 0}, {13, 0}}));
}

// A block longer than a front-end's result area is cut to it: only the leading values go out.
TEST_F(DevicesTest, LongResultBlocksAreCutToTheResultArea) {
    record_.answer = 40;
    const struct {
        const char* unit;
        const char* progId;
        std::vector<std::int32_t> pins;  // pins[i] carries value i + 1
    } cases[] = {{"PowerSupply", "JOV.PSM2010.1", {4, 5}}, {"Micrometer", "JOV.HLE_ID.1", {1}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.unit);
        Record(k.unit);
        rig::Instance& c = Make(k.progId);
        Run(true);
        for (std::size_t i = 0; i < k.pins.size(); ++i) {
            ASSERT_NE(c.Last(k.pins[i]), nullptr);
            EXPECT_EQ(c.Last(k.pins[i])->AsFloat(), static_cast<float>(i + 1));
        }
        Run(false);
        rig_.Destroy(&c);
        stand_in_.reset();
    }
}

// --- The micrometer and the scales ---------------------------------------------------------------------------------

TEST_F(DevicesTest, TheMicrometerReopensItsPortAndReadsThePiece) {
    {
        Record("Micrometer");
        rig::Instance& c = Make("JOV.HLE_ID.1");
        c.Set(u"COMPort", 3);
        EXPECT_TRUE(Take().empty()) << "no unit before the first start";
        Run(true);
        EXPECT_EQ(Take(), (Writes{{1, 0}, {0, 3}, {1, 1}}));
        EXPECT_EQ(record_.shown, std::vector<bool>{false});
        c.Set(u"COMPort", 4);
        EXPECT_EQ(Take(), (Writes{{1, 0}, {0, 4}, {1, 1}}));
        Run(false);
        rig_.Destroy(&c);
        stand_in_.reset();
    }
    tv::units::lab::SetBench({.pieceMm = 3.14159});
    rig::Instance& c = Make("JOV.HLE_ID.1");
    Run(true);
    Settle(500);
    ASSERT_NE(c.Last(1), nullptr);
    EXPECT_FLOAT_EQ(c.Last(1)->AsFloat(), 3.142f) << "a micrometre's steps";
    // A port that does not exist stays closed: nothing more comes.
    c.Set(u"COMPort", 0);
    Settle(200);
    const std::size_t count = c.SentOn(1).size();
    Settle(1000);
    EXPECT_EQ(c.SentOn(1).size(), count);
}

TEST_F(DevicesTest, TheScalesSettleOnTheMassAndHideTheUnitLater) {
    {
        Record("Scales");
        rig::Instance& c = Make("JOV.BP05MC.1");
        Run(true);
        EXPECT_TRUE(Take().empty()) << "the scales write no settings";
        EXPECT_TRUE(record_.shown.empty());
        rig_.Wait(2999);
        EXPECT_TRUE(record_.shown.empty());
        rig_.Wait(1);
        EXPECT_EQ(record_.shown, std::vector<bool>{false});
        Run(false);
        rig_.Destroy(&c);
        stand_in_.reset();
    }
    tv::units::lab::SetBench({.massKg = 1.25});
    rig::Instance& c = Make("JOV.BP05MC.1");
    Run(true);
    Settle(600);
    ASSERT_NE(c.Last(1), nullptr);
    const float early = c.Last(1)->AsFloat();
    EXPECT_GT(early, 0.0f);
    EXPECT_LT(early, 1.25f) << "the pan is still settling";
    Settle(3000);
    EXPECT_FLOAT_EQ(c.Last(1)->AsFloat(), 1.25f);
}

}  // namespace
