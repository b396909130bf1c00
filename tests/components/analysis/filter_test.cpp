// Filtering with the host's filter service as the program routes it: the settings the component tells and the
// channel text it announces, and the virtual channel that the service's unit publishes, whose gain on tones is
// compared with the closed-form response of each stage.
#include "tests/components/channels/served_channel_fixture.h"

#include <algorithm>

namespace analysis_test {
namespace {

// kLowPassPin takes a frequency in hertz and writes the same setting as the FNCHFrequency
// property. kOutputPin carries the announced name as labelled text that ends in a semicolon.
constexpr std::int32_t kChannelPin = 1, kLowPassPin = 2, kOutputPin = 4;

// One registration event without its leading handle. The code says which setting is told. Code 0
// carries the filter's name in the text, and the numeric settings checked here travel in the
// value, such as 1 for the channel's position, 2 for the type and 6 for the low-pass frequency.
struct Told {
    std::int32_t code;
    float value;
    QString text;
};

// Tests that use Make look at the events and texts of the component itself, while those that use
// Filter go on to measure the channel published under the filter's name.
class FilterTest : public channels_test::ServedChannelTest {
protected:
    FilterTest() : ServedChannelTest(Service::Kind::Filter, 33998, jov::event::kFilterRegistration) {}

    rig::Instance& Filter() { return Served("JOV.Filter.1"); }

    // Returns the whole history of the instance, not just what is new, so callers note the size
    // before an action and look past it afterwards. The handle in the first argument is checked
    // again on every call.
    static std::vector<Told> ToldBy(rig::Instance& c) {
        std::vector<Told> told;
        for (const auto* e : c.EventsOf(jov::event::kFilterRegistration)) {
            EXPECT_EQ(e->args[0].ToInt32(), static_cast<std::int32_t>(c.Scheme().Handle()));
            // An argument that doesn't convert becomes -1 or an empty text, which then fails the
            // caller's comparison instead of stopping here.
            told.push_back({e->args[1].ToInt32().value_or(-1), e->args[2].ToFloat().value_or(-1),
                            e->args[3].ToText().value_or(QString())});
        }
        return told;
    }

    // Amplitude of the component at f in the newest second of a channel, by least squares with an offset.
    double AmplitudeAt(const QString& name, double f) {
        const std::int32_t position = PositionOf(name);
        EXPECT_GE(position, 0) << name.toStdString();
        // EXPECT_GE doesn't leave the function, so a missing channel has to return here before its
        // position is used. Every expected gain is positive, so -1 divided by it can't pass for 1.
        if (position < 0) return -1;
        const double rate = server_.GetChannelFrequency(position);
        const double last = server_.GetChannelTime(position);
        // One second of samples holds whole periods of any whole-number frequency. Over such a
        // window sine, cosine and constant are orthogonal, so the plain projections below equal
        // the least-squares fit.
        const auto count = static_cast<std::int32_t>(rate);
        tv::ArrayView buffer = tv::ArrayView::NewFloats(static_cast<std::size_t>(count));
        EXPECT_EQ(server_.GetData(position, 0, last, count, buffer), 0);
        const auto values = buffer.Floats();
        double s = 0, c = 0, mean = 0;
        for (float v : values)
            mean += v;
        // Integrating a sine from rest leaves a constant beside the tone. Taking the mean out
        // keeps it from the projections.
        mean /= count;
        for (std::int32_t i = 0; i < count; ++i) {
            // The newest sample, i = count - 1, lies at the channel's time. A shift of the time
            // origin would only move amplitude between s and c, and hypot undoes that.
            const double phase = 2 * std::numbers::pi * f * (last - static_cast<double>(count - 1 - i) / rate);
            s += (values[static_cast<std::size_t>(i)] - mean) * std::sin(phase);
            c += (values[static_cast<std::size_t>(i)] - mean) * std::cos(phase);
        }
        // A sine of amplitude A sums to A count / 2 against its own sine: for A = 1 and 1024
        // samples the sum is 512, and 2 x 512 / 1024 gives 1 back.
        return 2 * std::hypot(s, c) / count;
    }
};

TEST_F(FilterTest, SettingsAreToldByTheirCodesAndTheNameIsAnnounced) {
    rig::Instance& c = Make("JOV.Filter.1");
    // Counted from here because only the name, of the four settings below, may add a message on
    // the output.
    const std::size_t sent = c.SentOn(kOutputPin).size();
    c.Set(u"FiltrName", QStringLiteral("Ф1"));
    c.Send(kLowPassPin, 250.5f);
    c.Set(u"Type", QStringLiteral("Интегрирующий 1"));
    c.Set(u"AddFVCH", tv::VBool(true));
    const std::vector<Told> told = ToldBy(c);
    ASSERT_EQ(told.size(), 4u);
    EXPECT_EQ(told[0].code, 0);
    EXPECT_EQ(told[0].value, 0);
    EXPECT_EQ(told[0].text, QStringLiteral("Ф1"));
    EXPECT_EQ(told[1].code, 6);
    EXPECT_EQ(told[1].value, 250.5f);
    EXPECT_EQ(told[2].code, 2);
    EXPECT_EQ(told[2].value, 3);
    EXPECT_EQ(told[3].code, 3);
    EXPECT_EQ(told[3].value, 1);
    ASSERT_EQ(c.SentOn(kOutputPin).size(), sent + 1);
    EXPECT_EQ(c.Last(kOutputPin)->label, QStringLiteral("Ф1;"));
    EXPECT_EQ(c.Last(kOutputPin)->kind, jov::kind::kLabelledText);
    EXPECT_EQ(c.Get(u"FNCHFrequency")->ToFloat(), 250.5f);
}

TEST_F(FilterTest, TypeTextsGiveTheirCodesAndAnyOtherTheLast) {
    rig::Instance& c = Make("JOV.Filter.1");
    const struct {
        const char* set;
        const char* read;
        float code;
    } cases[] = {{"Линейный", "Линейный", 0},
                 {"Дифференцирующий 2", "Дифференцирующий 2", 2},
                 {"Интегрирующий 1", "Интегрирующий 1", 3},
                 {"Интегрирующий 2", "Интегрирующий 2", 4},
                 {"что-то", "Интегрирующий 2", 4}};
    for (const auto& k : cases) {
        c.Set(u"Type", QString::fromUtf8(k.set));
        EXPECT_EQ(c.Get(u"Type")->ToText(), QString::fromUtf8(k.read)) << k.set;
        EXPECT_EQ(ToldBy(c).back().value, k.code) << k.set;
    }
    // A stored code before the table reads as the last text too, rather than indexing before it.
    tv::PropertyStream stream;
    // The property takes only texts, so a code outside the table can be put in only through the
    // saved form: save, change the entry, and build a new component from it.
    c.Target().Save(stream);
    const auto code =
        std::ranges::find(stream.entries, QStringLiteral("Тип фильтра"), &tv::PropertyStream::Entry::name);
    ASSERT_NE(code, stream.entries.end());
    code->value = tv::Variant(std::int32_t{-3});
    EXPECT_EQ(rig_.MakeFromExchange(u"JOV.Filter.1", stream).Get(u"Type")->ToText(), QStringLiteral("Интегрирующий 2"));
}

TEST_F(FilterTest, ChannelTextSelectsByIdAndAnEmptyOneSendsOnlyTheSeparator) {
    rig::Instance& c = Make("JOV.Filter.1");
    c.Set(u"FiltrName", QStringLiteral("Ф"));
    const std::size_t toldBefore = ToldBy(c).size();
    // The filter has a name by now, yet with no channel chosen the output must be the bare
    // separator, and nothing is told.
    c.SendInt(kChannelPin, 0, jov::kind::kLabelledText, QString());
    EXPECT_EQ(c.Last(kOutputPin)->label, QStringLiteral(";"));
    EXPECT_EQ(ToldBy(c).size(), toldBefore);

    PushChannels(c);
    Choose(c, channels_test::kToneName, toneId_);
    const std::vector<Told> told = ToldBy(c);
    ASSERT_EQ(told.size(), toldBefore + 1);
    EXPECT_EQ(told.back().code, 1);
    // The choice is made with the channel's id, but what is told is its position.
    EXPECT_EQ(told.back().value, static_cast<float>(tonePosition_));
    EXPECT_EQ(c.Last(kOutputPin)->label, QStringLiteral("Ф;"));
}

TEST_F(FilterTest, RunStartAndStopTellTheWholeSetInCodeOrderAndALinkAnnouncesTheChannel) {
    rig::Instance& c = Make("JOV.Filter.1");
    c.Set(u"FiltrName", QStringLiteral("Ф"));
    // Stopping tells the same nine settings as starting, so the loop body holds for both.
    for (bool run : {true, false}) {
        const std::size_t before = ToldBy(c).size();
        rig_.Run(run);
        const std::vector<Told> told = ToldBy(c);
        ASSERT_EQ(told.size(), before + 9);
        for (int code = 0; code < 9; ++code)
            EXPECT_EQ(told[before + static_cast<std::size_t>(code)].code, code);
        EXPECT_EQ(told[before].text, QStringLiteral("Ф"));
        EXPECT_EQ(told[before + 6].value, 1000.0f);  // the low-pass default
        EXPECT_EQ(told[before + 4].value, 100.0f);   // the high-pass default
    }
    rig::Instance& peer = Make("JOV.TimeValue.1");
    const std::size_t sent = c.SentOn(kOutputPin).size();
    rig_.Connect(c, kOutputPin, peer, 1);
    // Making the link is enough to send the name again, so a newly connected receiver gets it
    // without any setting being changed.
    EXPECT_GT(c.SentOn(kOutputPin).size(), sent);
    EXPECT_EQ(c.Last(kOutputPin)->label, QStringLiteral("Ф;"));
}

TEST_F(FilterTest, SettingsSurviveSavingAndOpening) {
    rig::Instance& c = Make("JOV.Filter.1");
    // The two frequencies differ from their defaults of 1000 and 100, so a value lost in saving
    // would show.
    c.Set(u"AddFNCH", tv::VBool(true));
    c.Set(u"FNCHFrequency", 321.0f);
    c.Set(u"AddFVCH", tv::VBool(true));
    c.Set(u"FVCHFrequency", 12.5f);
    c.Set(u"Type", QStringLiteral("Дифференцирующий 1"));
    c.Set(u"AddEnvelope", tv::VBool(true));
    c.Set(u"IntegrationTime", 0.25f);
    rig::Instance& copy = rig_.SaveAndOpen(c);
    for (const char16_t* name :
         {u"AddFNCH", u"FNCHFrequency", u"AddFVCH", u"FVCHFrequency", u"Type", u"AddEnvelope", u"IntegrationTime"})
        EXPECT_EQ(copy.Get(name)->ToText(), c.Get(name)->ToText()) << QString::fromUtf16(name).toStdString();
    // Equal texts could both be wrong in the same way, so one value is also checked as a number.
    EXPECT_EQ(copy.Get(u"FVCHFrequency")->ToFloat(), 12.5f);
}

// The gain of each stage on tones at 1024 Hz, against the bilinear Butterworth response of order 4, the backward
// difference and the trapezoidal rule.
TEST_F(FilterTest, TheVirtualChannelHasTheClosedFormGainOnTones) {
    const double fs = channels_test::kToneRate, pi = std::numbers::pi;
    // Order 4 gives the power 2 x 4 = 8. At the cut-off the ratio is 1 and the gain 1/√2, about
    // 0.707. The high-pass rows use the same formula with the ratio turned over.
    const auto butterworth = [](double ratio) { return 1 / std::sqrt(1 + std::pow(ratio, 8)); };
    // The bilinear transform bends the frequency axis. For 200 Hz against a cut-off of 100 Hz the
    // ratio is about 2.22 instead of 2, and the gain about 0.041 instead of 0.062.
    const auto warp = [&](double f) { return std::tan(pi * f / fs); };
    const struct {
        const char* type;
        bool lowPass, highPass;
        double frequency;
        // At 20 Hz the backward difference gives about 125.6, close to 2π x 20, and twice over
        // about 15771. The trapezoidal rule gives about 0.00795.
        double gain;
    } cases[] = {
        {"Линейный", true, false, 50, butterworth(warp(50) / warp(100))},
        {"Линейный", true, false, 100, butterworth(1)},
        {"Линейный", true, false, 200, butterworth(warp(200) / warp(100))},
        {"Линейный", false, true, 50, butterworth(warp(100) / warp(50))},
        {"Линейный", false, true, 300, butterworth(warp(100) / warp(300))},
        {"Дифференцирующий 1", false, false, 20, 2 * fs * std::sin(pi * 20 / fs)},
        {"Дифференцирующий 2", false, false, 20, std::pow(2 * fs * std::sin(pi * 20 / fs), 2)},
        {"Интегрирующий 1", false, false, 20, 1 / (2 * fs * std::tan(pi * 20 / fs))},
    };
    std::vector<QString> names;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        tv::server::ChannelSpec spec;
        spec.name = QStringLiteral("Тон %1").arg(i);
        spec.rate = fs;
        // The largest gain in the table is near 15771, so these limits lie far above any expected
        // output.
        spec.maxLevel = 1e6f;
        spec.minLevel = -1e6f;
        ASSERT_NE(tv::server::Server::Instance().AddTestChannel(
                      spec, tv::server::MakeTone({.frequency = cases[i].frequency})),
                  0);
    }
    // The tones were added on the server after the fixture had connected. Connecting again comes
    // before the channel list is pushed and the ids are looked up.
    server_.Disconnect();
    server_.Connect();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        rig::Instance& c = Filter();
        PushChannels(c);
        const QString input = QStringLiteral("Тон %1").arg(i);
        Choose(c, input, IdOf(input));
        c.Set(u"Type", QString::fromUtf8(cases[i].type));
        c.Set(u"AddFNCH", tv::VBool(cases[i].lowPass));
        c.Set(u"FNCHFrequency", 100.0f);
        c.Set(u"AddFVCH", tv::VBool(cases[i].highPass));
        c.Set(u"FVCHFrequency", 100.0f);
        // Each filter publishes under its own name, so all cases run side by side and are measured
        // after one common wait.
        names.push_back(QStringLiteral("Фильтр %1").arg(i));
        c.Set(u"FiltrName", names.back());
    }
    // Only the newest second is measured, so the start-up transients of the recursive stages have
    // time to die away first.
    Step(3000);
    // The expected gains run from about 0.008 to 15771, so the measured amplitude is divided by
    // the gain to give every case the same relative tolerance.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(AmplitudeAt(names[i], cases[i].frequency) / cases[i].gain, 1, 1e-3)
            << cases[i].type << " at " << cases[i].frequency << " Hz";
}

TEST_F(FilterTest, TheEnvelopeOfAToneIsItsAmplitude) {
    // With an amplitude of 2 the envelope must read 2, which tells it apart from the mean of the
    // rectified tone, about 1.27, and from its effective value, about 1.41.
    tv::server::ChannelSpec spec;
    spec.name = QStringLiteral("Тон 50 Гц");
    spec.rate = channels_test::kToneRate;
    const std::int32_t id =
        tv::server::Server::Instance().AddTestChannel(spec, tv::server::MakeTone({.frequency = 50, .amplitude = 2}));
    server_.Disconnect();
    server_.Connect();
    rig::Instance& c = Filter();
    PushChannels(c);
    Choose(c, spec.name, id);
    c.Set(u"AddEnvelope", tv::VBool(true));
    // Half a second covers 25 whole periods of the 50 Hz tone.
    c.Set(u"IntegrationTime", 0.5f);
    c.Set(u"FiltrName", QStringLiteral("Огибающая"));
    Step(5000);
    ExpectChannel(
        QStringLiteral("Огибающая"), 512, [](double) { return 2.0; }, 0.01);
}

}  // namespace
}  // namespace analysis_test
