// The fractional-octave spectrum with its real unit on server channels of known signals: noise whose bands add up to
// its power, a sine whose band holds its level, the corrections and the integration against their closed forms,
// silence and a constant, the pace of the results and a channel that goes.
#include "tests/components/channels/published_fixture.h"

#include "suite/units/estimators/band_filters.h"
#include "suite/units/programs/fractional_octave.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <numeric>

namespace {

using channels_test::PublishedChannelsTest;
constexpr std::int32_t kSpectrumPin = 4, kSeriesPin = 5, kMaxPin = 6, kMinPin = 7, kMeanPin = 8, kLevelPin = 10,
                       kCorrectedPin = 11;
constexpr double kRate = 25000;
const double kPi = std::numbers::pi;

double Db(double ratio) {
    return 20 * std::log10(ratio);
}

// The sum of all bands' power responses: at a frequency f, what the integral level makes of a tone of power 1 there;
// over the whole band of a noise, what it makes of its power. The band-passes overlap, so both exceed 1: by the
// neighbours' skirts, and for noise by the filters' effective bandwidth, pi/6 / sin(pi/6) times the nominal one.
double SummedResponse(int fraction, double f) {
    double sum = 0;
    for (const tv::estimators::Band& b : tv::units::octave::FilterBandsFor(fraction, kRate))
        sum += tv::estimators::BandResponsePower(b, f, kRate);
    return sum;
}
double NoiseShare(int fraction) {
    constexpr int kSteps = 20000;
    double sum = 0;
    for (int k = 1; k < kSteps; ++k)
        sum += SummedResponse(fraction, kRate / 2 * k / kSteps);
    return sum / kSteps;
}

class SpectrSignal : public PublishedChannelsTest {
protected:
    void SetUp() override {
        PublishedChannelsTest::SetUp();
        Add("Шум", tv::server::MakeNoise(5, 0.5));
        Add("Синус 1 кГц", tv::server::MakeTone({.frequency = 1000, .amplitude = 2}));
        Add("Синус 100 Гц", tv::server::MakeTone({.frequency = 100, .amplitude = 2}));
        Add("Синус 25 Гц", tv::server::MakeTone({.frequency = 25, .amplitude = 2}));
        Add("Тишина", tv::server::MakeSilence());
        Add("Постоянное", tv::server::MakeTone({.frequency = 0, .amplitude = 0, .offset = 3}));
    }
    void Add(const char* name, std::shared_ptr<const tv::server::Source> source) {
        AddChannel(name, std::move(source), kRate, 0.5f);
    }
    // A spectrum on the named channel, in linear RMS levels unless the test says otherwise.
    rig::Instance& Spectrum(const char* channel) {
        rig::Instance& c = Make("JOV.SpectrMultiOct.1");
        PushChannels(c);
        c.SendInt(1, 0, jov::kind::kLabelledText, QString::fromUtf8(channel) + u';');
        c.Set(u"SpectrView", QStringLiteral("Линейное"));
        return c;
    }
    // The level of the band whose nominal centre is f.
    static double BandAt(rig::Instance& c, double f, std::int32_t pin = kSpectrumPin) {
        const std::vector<float> series = Last(c, kSeriesPin), levels = Last(c, pin);
        const auto at = std::find(series.begin(), series.end(), static_cast<float>(f));
        if (at == series.end() || levels.size() != series.size()) return -1;
        return levels[static_cast<std::size_t>(at - series.begin())];
    }
};

TEST_F(SpectrSignal, TheBandsOfNoiseAddUpToItsPowerInEveryBandWidth) {
    const char* types[] = {"1/1-октавный", "1/3-октавный", "1/12-октавный", "1/24-октавный"};
    const int fractions[] = {1, 3, 12, 24};
    std::vector<rig::Instance*> spectra;
    for (const char* type : types) {
        spectra.push_back(&Spectrum("Шум"));
        spectra.back()->Set(u"Type", QString::fromUtf8(type));
    }
    rig_.Run(true);
    Settle(1500);
    std::size_t previous = 0;
    for (std::size_t n = 0; n < spectra.size(); ++n) {
        SCOPED_TRACE(types[n]);
        rig::Instance* c = spectra[n];
        const std::vector<float> bands = Last(*c, kSpectrumPin);
        ASSERT_GT(bands.size(), previous);  // finer bands, more of them
        previous = bands.size();
        double power = 0;
        for (float v : bands)
            power += static_cast<double>(v) * v;
        const double share = NoiseShare(fractions[n]);
        EXPECT_NEAR(Db(std::sqrt(power / share) / 0.5), 0, 0.2);
        EXPECT_NEAR(Db(c->Last(kLevelPin)->AsFloat() / std::sqrt(share) / 0.5), 0, 0.2);
        EXPECT_FLOAT_EQ(c->Last(kCorrectedPin)->AsFloat(), c->Last(kLevelPin)->AsFloat());
        const std::vector<float> series = Last(*c, kSeriesPin);
        EXPECT_TRUE(std::is_sorted(series.begin(), series.end()));
        // The top band is the last whose upper edge lies below half the rate.
        EXPECT_LT(series.back() * std::pow(2.0, 0.5 / fractions[n]), kRate / 2 * 1.01);
        EXPECT_GT(series.back() * std::pow(2.0, 1.5 / fractions[n]), kRate / 2 * 0.99);
    }
}

TEST_F(SpectrSignal, ASinesBandHoldsItsLevel) {
    rig::Instance& rms = Spectrum("Синус 1 кГц");
    rig::Instance& peak = Spectrum("Синус 1 кГц");
    peak.Set(u"CalcType", QStringLiteral("Пиковое значение"));
    rig::Instance& db = Spectrum("Синус 1 кГц");
    db.Set(u"SpectrView", QStringLiteral("Логарифмическое (дБ)"));
    rig::Instance& low = Spectrum("Синус 25 Гц");
    rig_.Run(true);
    Settle(1500);
    // A low band is resolved as well as a high one.
    EXPECT_NEAR(Db(BandAt(low, 25) / std::sqrt(2.0)), 0, 0.1);
    EXPECT_NEAR(Db(BandAt(low, 20) / std::sqrt(2.0)), -18.3, 0.4);
    EXPECT_NEAR(Db(BandAt(low, 31.5) / std::sqrt(2.0)), -18.3, 0.4);
    EXPECT_NEAR(Db(BandAt(rms, 1000) / std::sqrt(2.0)), 0, 0.05);
    // The neighbours hold what their band-passes let through, about 18 dB down.
    EXPECT_NEAR(Db(BandAt(rms, 800) / std::sqrt(2.0)), -18.3, 0.4);
    EXPECT_NEAR(Db(BandAt(rms, 1250) / std::sqrt(2.0)), -18.3, 0.4);
    EXPECT_NEAR(Db(BandAt(peak, 1000) / 2), 0, 0.05);
    // Decibels against the channel's reference of 0.5.
    EXPECT_NEAR(BandAt(db, 1000), Db(std::sqrt(2.0) / 0.5), 0.05);
    EXPECT_NEAR(db.Last(kLevelPin)->AsFloat(), Db(std::sqrt(2.0 * SummedResponse(3, 1000)) / 0.5), 0.05);
}

TEST_F(SpectrSignal, CorrectionsAndIntegrationFollowTheirClosedForms) {
    const struct {
        const char* correction;
        double db;  // the curve's closed form at 100 Hz (the tables round it to -19.1, -5.6 and -0.3)
    } corrections[] = {
        {"Коррекция A", -19.145}, {"Коррекция B", -5.647}, {"Коррекция C", -0.302}, {"Без коррекции", 0}};
    std::vector<rig::Instance*> corrected;
    for (const auto& row : corrections) {
        corrected.push_back(&Spectrum("Синус 100 Гц"));
        corrected.back()->Set(u"Correction", QString::fromUtf8(row.correction));
    }
    rig::Instance& integrated = Spectrum("Синус 100 Гц");
    integrated.Set(u"IntDiff", QStringLiteral("Интегрирование"));
    rig::Instance& twice = Spectrum("Синус 1 кГц");
    twice.Set(u"IntDiff", QStringLiteral("Дв. дифференцирование"));
    rig_.Run(true);
    Settle(1500);
    for (std::size_t n = 0; n < corrected.size(); ++n) {
        SCOPED_TRACE(corrections[n].correction);
        rig::Instance& c = *corrected[n];
        ASSERT_NE(c.Last(kLevelPin), nullptr);
        const double level = c.Last(kLevelPin)->AsFloat(), weighted = c.Last(kCorrectedPin)->AsFloat();
        EXPECT_NEAR(Db(level / std::sqrt(2.0 * SummedResponse(3, 100))), 0, 0.05);
        EXPECT_NEAR(Db(weighted / level), corrections[n].db, 0.1);
        EXPECT_NEAR(Db(BandAt(c, 100) / std::sqrt(2.0)), corrections[n].db, 0.05);  // the spectrum is the corrected one
    }
    // ∫ 2 sin(2π 100 t) has the amplitude 2 / (2π 100); twice differentiated, 1 kHz gains (2π 1000)².
    EXPECT_NEAR(BandAt(integrated, 100) / (2 / (2 * kPi * 100) / std::sqrt(2.0)), 1, 0.01);
    EXPECT_NEAR(BandAt(twice, 1000) / (2 * std::pow(2 * kPi * 1000, 2) / std::sqrt(2.0)), 1, 0.01);
}

TEST_F(SpectrSignal, TheStatisticsFrameTheCurrentSpectrum) {
    rig::Instance& c = Spectrum("Шум");
    c.Set(u"Type", QStringLiteral("1/1-октавный"));
    c.Set(u"CalcMax", tv::VBool(true));
    c.Set(u"CalcMin", tv::VBool(true));
    c.Set(u"CalcSred", tv::VBool(true));
    rig_.Run(true);
    Settle(3000);
    const std::vector<float> now = Last(c, kSpectrumPin), max = Last(c, kMaxPin), min = Last(c, kMinPin),
                             mean = Last(c, kMeanPin);
    ASSERT_EQ(max.size(), now.size());
    ASSERT_EQ(min.size(), now.size());
    ASSERT_EQ(mean.size(), now.size());
    bool spread = false;
    for (std::size_t i = 0; i < now.size(); ++i) {
        EXPECT_GE(max[i], now[i]) << i;
        EXPECT_LE(min[i], now[i]) << i;
        EXPECT_GE(mean[i], min[i]) << i;
        EXPECT_LE(mean[i], max[i]) << i;
        spread = spread || max[i] > min[i];
    }
    EXPECT_TRUE(spread);
}

TEST_F(SpectrSignal, SilenceAndAConstantGiveTheFloorAndNothingElse) {
    rig::Instance& silence = Spectrum("Тишина");
    silence.Set(u"SpectrView", QStringLiteral("Логарифмическое (дБ)"));
    rig::Instance& constant = Spectrum("Постоянное");
    rig_.Run(true);
    Settle(1500);
    const std::vector<float> floor = Last(silence, kSpectrumPin), zero = Last(constant, kSpectrumPin);
    ASSERT_FALSE(floor.empty());
    ASSERT_FALSE(zero.empty());
    for (float v : floor)
        EXPECT_EQ(v, -200.0f);
    for (float v : zero)
        EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(silence.Last(kLevelPin)->AsFloat(), -200.0f);
    EXPECT_EQ(constant.Last(kLevelPin)->AsFloat(), 0.0f);
}

TEST_F(SpectrSignal, ResultsComeEveryCalculationTimeAndStopWithTheirChannel) {
    rig::Instance& c = Spectrum("Синус 1 кГц");
    c.Set(u"CalcTime", 500.0f);
    rig_.Run(true);
    Settle(1000);
    const std::size_t first = c.SentOn(kSpectrumPin).size();
    Settle(3000);
    const std::size_t sent = c.SentOn(kSpectrumPin).size() - first;
    EXPECT_GE(sent, 5u);
    EXPECT_LE(sent, 7u);

    ASSERT_TRUE(tv::server::Server::Instance().RemoveChannel(IdOf(QStringLiteral("Синус 1 кГц"))));
    Settle(200);
    const std::size_t before = c.SentOn(kSpectrumPin).size();
    Settle(2000);
    EXPECT_EQ(c.SentOn(kSpectrumPin).size(), before);
}

// The record input: the unit writes the next spectrum to the file, a line per band.
TEST_F(SpectrSignal, ARecordedSpectrumIsWrittenAsText) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    rig::Instance& c = Spectrum("Синус 1 кГц");
    c.Set(u"FileName", dir.filePath(QStringLiteral("спектр")));
    rig_.Run(true);
    Settle(1500);
    c.SendInt(3, 1);
    Settle(300);
    QFile file(dir.filePath(QStringLiteral("спектр.dtu")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(static_cast<std::size_t>(lines.size()), Last(c, kSeriesPin).size() + 3);
    const auto band =
        std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith(u"1000\t"); });
    ASSERT_NE(band, lines.end());
    EXPECT_NEAR(band->split(u'\t')[1].toDouble(), std::sqrt(2.0), 0.01);
}

}  // namespace
