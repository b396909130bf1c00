// Channel arithmetic on the rig: the channel that its unit publishes, read back and compared with the closed form of
// the two input channels, the name and id it sends, and the settings it keeps.
#include "tests/components/channels/published_fixture.h"

namespace channels_test {
namespace {

constexpr std::int32_t kFirstPin = 1, kSecondPin = 2, kResultPin = 3;
const double kPi = std::numbers::pi;

// Two positive inputs at the tone's rate: a = 2 + sin(2π t), b = 1.5 + 0.5 sin(6π t + 0.3).
double A(double t) {
    return 2 + std::sin(2 * kPi * t);
}
double B(double t) {
    return 1.5 + 0.5 * std::sin(6 * kPi * t + 0.3);
}

class ArithTest : public PublishedChannelsTest {
protected:
    void SetUp() override {
        ChannelsTest::SetUp();
        auto& server = tv::server::Server::Instance();
        tv::server::ChannelSpec spec;
        spec.rate = kToneRate;
        spec.unit = QStringLiteral("В");
        spec.name = QStringLiteral("Первый");
        firstId_ = server.AddTestChannel(spec, tv::server::MakeTone({.frequency = 1, .offset = 2}));
        spec.name = QStringLiteral("Второй");
        secondId_ = server.AddTestChannel(
            spec, tv::server::MakeTone({.frequency = 3, .amplitude = 0.5, .phase = 0.3, .offset = 1.5}));
        ASSERT_NE(secondId_, 0);
    }

    // An arithmometer on the two channels, its list pushed and both channels chosen.
    rig::Instance& Arithmometr(const QString& first, const QString& second) {
        rig::Instance& c = Make("JOV.Arithmometr.1");
        PushChannels(c);
        c.SendInt(kFirstPin, IdOf(first), jov::kind::kLabelledText, first + u';');
        c.SendInt(kSecondPin, IdOf(second), jov::kind::kLabelledText, second + u';');
        return c;
    }

    std::int32_t firstId_ = 0, secondId_ = 0;
};

TEST_F(ArithTest, EachOperationPublishesItsClosedForm) {
    const struct {
        const char* operation;
        const char* prefix;
        std::function<double(double, double)> f;
    } cases[] = {
        {"Сложение", "А+ ", [](double a, double b) { return a + b; }},
        {"Вычитание", "А- ", [](double a, double b) { return a - b; }},
        {"Умножение", "А* ", [](double a, double b) { return a * b; }},
        {"Деление", "А: ", [](double a, double b) { return a / b; }},
        {"Максимум", "Макс ", [](double a, double b) { return a > b ? a : b; }},
        {"Минимум", "Мин ", [](double a, double b) { return a < b ? a : b; }},
        {"Среднее арифметическое", "СР ", [](double a, double b) { return (a + b) / 2; }},
        {"Модуль", "Мо ", [](double a, double b) { return std::sqrt(a * a + b * b); }},
        {"Среднее геометрическое", "СГ ", [](double a, double b) { return std::sqrt(a * b); }},
    };
    rig_.Wait(1000);
    for (const auto& c : cases) {
        rig::Instance& a = Arithmometr(QStringLiteral("Первый"), QStringLiteral("Второй"));
        a.Set(u"Operation", QString::fromUtf8(c.operation));
        a.Set(u"MultConstant", 2.0f);
        a.Set(u"AddConstant", 0.5f);
    }
    rig_.Run(true);
    Settle(1500);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        // A second of samples, written in blocks of a tenth of a second.
        ExpectChannel(QString::fromUtf8(c.prefix) + QStringLiteral("Первый"), 1024,
                      [&](double t) { return 2 * c.f(A(t), B(t)) + 0.5; });
    }
}

// The simulated tones at 5 kHz and 25 kHz: the result follows the first channel's samples.
TEST_F(ArithTest, ChannelsOfDifferentRatesCombineOnTheFirstChannelsSamples) {
    const QString tone50 = QStringLiteral("Simulated tone 50 Hz"), tone1k = QStringLiteral("Simulated tone 1 kHz");
    Arithmometr(tone50, tone1k);
    rig_.Run(true);
    Settle(1200);
    const QString result = QStringLiteral("А+ ") + tone50;
    EXPECT_EQ(server_.GetChannelFrequency(PositionOf(result)), 5000.0f);
    EXPECT_EQ(server_.GetChannelUnit(PositionOf(result)), QStringLiteral("V"));
    ExpectChannel(result, 5000,
                  [](double t) { return std::sin(2 * kPi * 50 * t) + 0.5 * std::sin(2 * kPi * 1000 * t + kPi / 2); });
}

TEST_F(ArithTest, TheNameGoesOutWithIdZeroUntilTheListHoldsTheResult) {
    rig::Instance& a = Arithmometr(QStringLiteral("Первый"), QStringLiteral("Второй"));
    rig_.Run(true);
    Settle(600);
    const QString name = QStringLiteral("А+ Первый");
    ASSERT_EQ(a.SentOn(kResultPin).size(), 1u);
    EXPECT_EQ(a.Last(kResultPin)->label, name + u';');
    EXPECT_EQ(a.Last(kResultPin)->AsInt(), 0);
    ASSERT_GE(PositionOf(name), 0);

    // The host pushes the list that now holds the unit's channel.
    PushChannels(a);
    a.Call(u"applyChannels");
    Settle(1600);
    ASSERT_EQ(a.SentOn(kResultPin).size(), 2u);
    EXPECT_EQ(a.Last(kResultPin)->label, name + u';');
    EXPECT_EQ(a.Last(kResultPin)->AsInt(), IdOf(name));

    // The channel goes with the unit.
    rig_.Run(false);
    Settle(100);
    EXPECT_EQ(PositionOf(name), -1);
}

// The whole road: the name and id on the output select the result in a linked instantaneous value, which reads the
// sum of the two inputs at a moment of its choosing.
TEST_F(ArithTest, ALinkedInstantaneousValueReadsTheSum) {
    rig::Instance& a = Arithmometr(QStringLiteral("Первый"), QStringLiteral("Второй"));
    rig::Instance& value = Make("JOV.TimeValue.1");
    rig_.Connect(a, kResultPin, value, 1);
    rig_.Run(true);
    Settle(600);
    // The host pushes the lists that hold the result; the arithmometer sends its id again.
    PushChannels(a);
    PushChannels(value);
    a.Call(u"applyChannels");
    Settle(1600);
    ASSERT_EQ(a.Last(kResultPin)->AsInt(), IdOf(QStringLiteral("А+ Первый")));
    const double t = server_.GetChannelTime(PositionOf(QStringLiteral("А+ Первый"))) - 0.5;
    value.Send(2, static_cast<float>(t));
    ASSERT_NE(value.Last(3), nullptr);
    // The moment as the float it travelled as, on the inputs' sample grid.
    const double at = std::floor(static_cast<float>(t) * kToneRate + 1e-3) / kToneRate;
    EXPECT_NEAR(value.Last(3)->AsFloat(), A(at) + B(at), 1e-4);
}

// An input that goes while running takes the result with it; the stored position now names the result itself.
TEST_F(ArithTest, AnInputThatVanishesTakesTheResultWithIt) {
    Arithmometr(QStringLiteral("Первый"), QStringLiteral("Второй"));
    rig_.Run(true);
    Settle(500);
    const QString name = QStringLiteral("А+ Первый");
    ASSERT_GT(server_.GetChannelTime(PositionOf(name)), 0);
    ASSERT_TRUE(tv::server::Server::Instance().RemoveChannel(secondId_));
    Settle(500);
    EXPECT_EQ(PositionOf(name), -1);
}

TEST_F(ArithTest, SettingsSurviveSaveAndLoadAndAChannelBeyondTheListBecomesTheFirst) {
    rig::Instance& saved = Arithmometr(QStringLiteral("Второй"), QStringLiteral("Первый"));
    saved.Set(u"Operation", QStringLiteral("Вычитание"));
    saved.Set(u"MultConstant", 3.0f);
    saved.Set(u"AddConstant", -1.0f);
    rig::Instance& loaded = rig_.SaveAndOpen(saved);
    EXPECT_EQ(loaded.Get(u"Operation")->ToText(), QStringLiteral("Вычитание"));
    EXPECT_EQ(loaded.Get(u"MultConstant")->ToFloat(), 3.0f);
    EXPECT_EQ(loaded.Get(u"AddConstant")->ToFloat(), -1.0f);

    // A list without its last channel: the stored first channel equals the list's size.
    const std::int32_t size = server_.GetChannelCount() - 1;
    ASSERT_EQ(PositionOf(QStringLiteral("Второй")), size);
    PushChannels(loaded, size);
    rig_.Run(true);
    Settle(600);
    ASSERT_NE(loaded.Last(kResultPin), nullptr);
    EXPECT_EQ(loaded.Last(kResultPin)->label, QStringLiteral("А- Simulated tone 50 Hz;"));
}

TEST_F(ArithTest, WithoutAChannelListTheNameHasOnlyThePrefix) {
    rig::Instance& a = Make("JOV.Arithmometr.1");
    a.Set(u"Operation", QStringLiteral("деление"));  // not in the table, letter case included
    EXPECT_EQ(a.Get(u"Operation")->ToText(), QStringLiteral("Среднее геометрическое"));
    rig_.Run(true);
    Settle(600);
    ASSERT_NE(a.Last(kResultPin), nullptr);
    EXPECT_EQ(a.Last(kResultPin)->label, QStringLiteral("СГ ;"));
    EXPECT_EQ(a.Last(kResultPin)->AsInt(), 0);
}

TEST_F(ArithTest, AChannelChosenBeforeTheListWentKeepsNoName) {
    rig::Instance& a = Make("JOV.Arithmometr.1");
    a.Set(u"Operation", QStringLiteral("Сложение"));
    PushChannels(a);
    const QString tone = QStringLiteral("Simulated tone 50 Hz");
    a.SendInt(kFirstPin, IdOf(tone), jov::kind::kLabelledText, tone + u';');
    a.Call(u"removeAllChannels");
    rig_.Run(true);
    Settle(600);
    ASSERT_NE(a.Last(kResultPin), nullptr);
    EXPECT_EQ(a.Last(kResultPin)->label, QStringLiteral("А+ ;"));
}

}  // namespace
}  // namespace channels_test
