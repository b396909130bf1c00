// The histogram with its real unit on server channels of known signals: a sine against the arcsine law, Gaussian
// noise against its moments, the three calculation types, converter codes, silence and a constant, the pace of the
// results, a channel that goes, and a result written to a file or recorded in the event log as not written.
#include "tests/components/channels/published_fixture.h"

#include "suite/log/log_store.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <numeric>

namespace {

using channels_test::PublishedChannelsTest;
// Output pins. The inputs appear below as bare numbers: 1 takes the channel's name, 2 switches the
// work on and off, 3 asks for a result to be recorded.
constexpr std::int32_t kValuesPin = 4, kNormalPin = 5, kHarmonicPin = 6, kChiSquarePin = 7, kAbscissaPin = 8;
// Only the first pin is written out, so the order of the names is the numbering: 9 for kMean up to
// 21 for kEntropyCoefficient. A name inserted or moved shifts all that follow it.
enum Statistic : std::int32_t {
    kMean = 9,
    kDeviation,
    kVariance,
    kSkewness,
    kKurtosis,
    kCrest,
    kField,
    kCentre,
    kNormalDistance,
    kHarmonicDistance,
    kChiSquareDistance,
    kEntropy,
    kEntropyCoefficient,
};
constexpr double kRate = 25000;
const double kPi = std::numbers::pi;

// The ends are cut off because the outer columns reach past the amplitude, where asin has no
// value. With a = 2, x = -2.025 gives 0, x = 0 gives 0.5 and x = 2.025 gives 1.
double ArcsineCdf(double x, double a) {
    return x <= -a ? 0 : x >= a ? 1 : 0.5 + std::asin(x / a) / kPi;
}
// The error function's complement gives 0.5 at x = 0 and about 0.841 at x = sigma.
double NormalCdf(double x, double sigma) {
    return 0.5 * std::erfc(-x / (sigma * std::sqrt(2.0)));
}

class HistographSignal : public PublishedChannelsTest {
protected:
    void SetUp() override {
        PublishedChannelsTest::SetUp();
        // 97.3 Hz, so that the samples sweep the whole period rather than repeat a few phases.
        Add("Синус", tv::server::MakeTone({.frequency = 97.3, .amplitude = 2}));
        Add("Шум", tv::server::MakeNoise(7, 0.5));
        Add("Тишина", tv::server::MakeSilence());
        // Without frequency and amplitude only the offset is left: a steady 3.
        Add("Постоянное", tv::server::MakeTone({.frequency = 0, .amplitude = 0, .offset = 3}));
    }
    void Add(const char* name, std::shared_ptr<const tv::server::Source> source) {
        AddChannel(name, std::move(source), kRate);
    }
    // Probabilities per column over two seconds of the named channel.
    rig::Instance& Histogram(const char* channel, float width) {
        // Each call makes another instance, so one test can run several side by side. The settings
        // go in before the run starts, and a test may still overwrite them, as the one on the
        // three calculation types does. The channel's name travels as the label of the message,
        // closed by a semicolon, and the number sent with it is 0.
        rig::Instance& c = Make("JOV.Histograph.1");
        PushChannels(c);
        c.Set(u"ColumnWidth", width);
        c.Set(u"AverageTime", 2.0f);
        c.Set(u"CalcType", QStringLiteral("Вероятность"));
        c.SendInt(1, 0, jov::kind::kLabelledText, QString::fromUtf8(channel) + u';');
        return c;
    }
    // A pin that has sent nothing yields NaN, which fails the near, less, greater and equal checks
    // alike, so a missing figure cannot pass as a good one.
    static double Value(rig::Instance& c, std::int32_t pin) {
        const rig::Sent* sent = c.Last(pin);
        return sent != nullptr ? sent->AsFloat() : std::nan("");
    }
    // The start value 0.0 makes the sum run in double. An integer 0 would cut every partial sum
    // down to a whole number.
    static double Sum(const std::vector<float>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }
    // Each column's share against a law's, the column centred on its abscissa.
    static void ExpectLaw(const std::vector<float>& x, const std::vector<float>& p, double width,
                          const std::function<double(double)>& cdf, double tolerance) {
        // Both checks guard the loop: p is indexed by the positions of x, and empty arrays would
        // otherwise pass without a single comparison. For a sine of amplitude 2 and a width of
        // 0.05, the column at 0 spans -0.025 .. 0.025 and its share is 2 asin(0.0125) / pi, about
        // 0.008.
        ASSERT_EQ(x.size(), p.size());
        ASSERT_FALSE(x.empty());
        for (std::size_t j = 0; j < x.size(); ++j)
            EXPECT_NEAR(p[j], cdf(x[j] + width / 2) - cdf(x[j] - width / 2), tolerance) << "column at " << x[j];
    }
};

TEST_F(HistographSignal, ASineFollowsTheArcsineLaw) {
    rig::Instance& c = Histogram("Синус", 0.05f);
    c.Set(u"CalcHarmonic", tv::VBool(true));
    c.Set(u"CalcNormal", tv::VBool(true));
    rig_.Run(true);
    // Longer than the two seconds of averaging, so the last result rests on a full stretch of
    // samples.
    Settle(3000);
    const std::vector<float> x = Last(c, kAbscissaPin), p = Last(c, kValuesPin);
    // Columns are centred on multiples of the width, hence 4 / 0.05 + 1 of them. The first spans
    // -2.025 .. -1.975, half of it outside the sine.
    ASSERT_EQ(x.size(), 81u);  // -2 .. 2 in steps of 0.05
    EXPECT_NEAR(x.front(), -2, 1e-6);
    EXPECT_NEAR(Sum(p), 1, 1e-5);
    const auto arcsine = [](double v) { return ArcsineCdf(v, 2); };
    ExpectLaw(x, p, 0.05, arcsine, 0.002);
    ExpectLaw(x, Last(c, kHarmonicPin), 0.05, arcsine, 0.002);
    // The normal curve is the one with the signal's own deviation, for a sine of amplitude 2 that
    // is 2 / sqrt(2) = sqrt(2).
    ExpectLaw(
        x, Last(c, kNormalPin), 0.05, [](double v) { return NormalCdf(v, std::sqrt(2.0)); }, 0.001);
    EXPECT_EQ(c.Last(kChiSquarePin), nullptr);  // not asked for

    EXPECT_NEAR(Value(c, kMean), 0, 0.01);
    EXPECT_NEAR(Value(c, kDeviation), std::sqrt(2.0), 0.005);
    // The closed forms for amplitude A = 2: variance A² / 2 = 2, crest A over the deviation =
    // sqrt(2), field 2A = 4 from lowest to highest. Kurtosis is counted from the normal law's 3,
    // so the sine's 1.5 becomes -1.5.
    EXPECT_NEAR(Value(c, kVariance), 2, 0.015);
    EXPECT_NEAR(Value(c, kSkewness), 0, 0.02);
    EXPECT_NEAR(Value(c, kKurtosis), -1.5, 0.02);
    EXPECT_NEAR(Value(c, kCrest), std::sqrt(2.0), 0.01);
    EXPECT_NEAR(Value(c, kField), 4, 0.001);
    EXPECT_NEAR(Value(c, kCentre), 0, 0.001);
    EXPECT_LT(Value(c, kHarmonicDistance), 0.01);
    EXPECT_GT(Value(c, kNormalDistance), 0.05);
    // The entropy of the arcsine law's own columns: -sum P ln(P / w). It lies above the law's ln(pi A / 2), which
    // it nears as the columns narrow.
    double entropy = 0;
    // Half a column, 0.025, lies on each side of the centre. A share of zero is passed over since
    // 0 · ln 0 would turn the whole sum into NaN.
    for (float centre : x) {
        const double share = arcsine(centre + 0.025) - arcsine(centre - 0.025);
        if (share > 0) entropy -= share * std::log(share / 0.05);
    }
    EXPECT_GT(entropy, std::log(kPi));
    EXPECT_NEAR(Value(c, kEntropy), entropy, 0.005);
    // The coefficient is exp(entropy) over twice the deviation, here about pi / 2.83 = 1.11.
    EXPECT_NEAR(Value(c, kEntropyCoefficient), std::exp(entropy) / (2 * std::sqrt(2.0)), 0.005);
}

TEST_F(HistographSignal, GaussianNoiseHasItsMomentsWithinStatisticalBounds) {
    rig::Instance& c = Histogram("Шум", 0.02f);
    c.Set(u"CalcNormal", tv::VBool(true));
    c.Set(u"CalcHiSquare", tv::VBool(true));
    c.Set(u"HiSquareNumber", 200);
    rig_.Run(true);
    Settle(3000);
    // Five standard errors of each estimate over n = 50000 samples of sigma 0.5.
    const double n = 2 * kRate;
    // With n = 50000 the bounds come to about 0.011 for the mean, 0.008 for the deviation, 0.055
    // for the skewness and 0.11 for the kurtosis.
    EXPECT_NEAR(Value(c, kMean), 0, 5 * 0.5 / std::sqrt(n));
    EXPECT_NEAR(Value(c, kDeviation), 0.5, 5 * 0.5 / std::sqrt(2 * n));
    EXPECT_NEAR(Value(c, kSkewness), 0, 5 * std::sqrt(6 / n));
    EXPECT_NEAR(Value(c, kKurtosis), 0, 5 * std::sqrt(24 / n));
    EXPECT_LT(Value(c, kNormalDistance), 0.02);
    // CalcHarmonic is not set in this test, yet the distance must arrive: a figure that was not
    // sent would be NaN and fail here.
    EXPECT_GT(Value(c, kHarmonicDistance), 0.05);
    // Chi-square with 200 degrees of freedom is close to normal: skewed by sqrt(8 / 200) only.
    EXPECT_LT(Value(c, kChiSquareDistance), 0.03);
    // A normal law's entropy is ln(sigma sqrt(2 pi e)), so sigma cancels against the divisor 2
    // sigma and leaves about 2.07 at any noise level.
    EXPECT_NEAR(Value(c, kEntropyCoefficient), std::sqrt(2 * kPi * std::exp(1.0)) / 2, 0.05);
    const std::vector<float> x = Last(c, kAbscissaPin);
    // The measured columns scatter: the middle one holds about 0.016 of 50000 samples, a standard
    // error near 0.0006, so 0.003 is some five of them. The curve below depends on the mean and
    // deviation alone and is held to a tighter bound.
    ExpectLaw(
        x, Last(c, kValuesPin), 0.02, [](double v) { return NormalCdf(v, 0.5); }, 0.003);
    ExpectLaw(
        x, Last(c, kNormalPin), 0.02, [](double v) { return NormalCdf(v, 0.5); }, 0.0005);
    EXPECT_NEAR(Sum(Last(c, kChiSquarePin)), 1, 0.01);
}

TEST_F(HistographSignal, CountsDensityAndProbabilityAreOneHistogramScaled) {
    // The factor brings each type to a sum of one: counts add up to the 50000 samples of two
    // seconds, densities must be multiplied by the column width 0.1, and probabilities need
    // nothing.
    const struct {
        const char* type;
        double total;  // the sum of the columns times this factor
    } types[] = {{"Гистограмма", 1 / (2 * kRate)}, {"Плотность вероятности", 0.1}, {"Вероятность", 1}};
    std::vector<rig::Instance*> all;
    for (const auto& row : types) {
        all.push_back(&Histogram("Шум", 0.1f));
        all.back()->Set(u"CalcType", QString::fromUtf8(row.type));
        all.back()->Set(u"CalcNormal", tv::VBool(true));
    }
    rig_.Run(true);
    Settle(3000);
    for (std::size_t n = 0; n < all.size(); ++n) {
        SCOPED_TRACE(types[n].type);
        EXPECT_NEAR(Sum(Last(*all[n], kValuesPin)) * types[n].total, 1, 1e-5);
        // Looser than for the values: the curve has one value per column, and its tails beyond the
        // outermost columns are missing from the sum.
        EXPECT_NEAR(Sum(Last(*all[n], kNormalPin)) * types[n].total, 1, 1e-3);
    }
}

TEST_F(HistographSignal, SilenceAndAConstantFillOneColumn) {
    rig::Instance& silence = Histogram("Тишина", 0.1f);
    silence.Set(u"CalcNormal", tv::VBool(true));
    rig::Instance& constant = Histogram("Постоянное", 1.0f);
    // In codes of a 16-bit converter over the default -10 .. 10 V: 3 V is code 9830.
    rig::Instance& codes = Histogram("Постоянное", 1.0f);
    codes.Set(u"CalcMode", QStringLiteral("По разрядам"));
    rig_.Run(true);
    Settle(3000);
    const struct {
        rig::Instance* c;
        float centre;
    } cases[] = {{&silence, 0}, {&constant, 3}, {&codes, 9830}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.centre);
        EXPECT_EQ(Last(*row.c, kAbscissaPin), std::vector<float>{row.centre});
        EXPECT_EQ(Last(*row.c, kValuesPin), std::vector<float>{1});
        EXPECT_EQ(Value(*row.c, kMean), row.centre);
        EXPECT_EQ(Value(*row.c, kCentre), row.centre);
        // With a deviation of zero, ratios to it would be NaN or infinite. Plain zeros are
        // expected instead. The entropy itself is not in the list as it depends on the width: by
        // the sine test's formula a single full column gives -ln(1 / 0.1) = -2.3 for the silence
        // and 0 at width 1.
        for (std::int32_t pin :
             {kDeviation, kVariance, kSkewness, kKurtosis, kCrest, kField, kNormalDistance, kEntropyCoefficient})
            EXPECT_EQ(Value(*row.c, pin), 0.0) << pin;
    }
    EXPECT_EQ(Last(silence, kNormalPin), std::vector<float>{1});
}

TEST_F(HistographSignal, ResultsComeEveryIntervalAndStopWithTheirChannel) {
    rig::Instance& c = Histogram("Синус", 0.1f);
    c.Set(u"Interval", 0.5f);
    rig_.Run(true);
    Settle(1000);
    // Counting starts after the first second, so a slow start does not matter. Three seconds at
    // 0.5 s then give six results, one more or less.
    const std::size_t first = c.SentOn(kValuesPin).size();
    Settle(3000);
    const std::size_t sent = c.SentOn(kValuesPin).size() - first;
    EXPECT_GE(sent, 5u);
    EXPECT_LE(sent, 7u);
    // Switched off, nothing comes; switched on, results come again.
    c.SendInt(2, 0);
    // A result already under way may still arrive, so the count is taken after a short wait.
    Settle(300);
    const std::size_t off = c.SentOn(kValuesPin).size();
    Settle(1000);
    EXPECT_EQ(c.SentOn(kValuesPin).size(), off);
    c.SendInt(2, 1);
    Settle(1000);
    EXPECT_GT(c.SentOn(kValuesPin).size(), off);

    ASSERT_TRUE(tv::server::Server::Instance().RemoveChannel(IdOf(QStringLiteral("Синус"))));
    Settle(200);
    const std::size_t before = c.SentOn(kValuesPin).size();
    Settle(2000);
    EXPECT_EQ(c.SentOn(kValuesPin).size(), before);
    // As many means as value arrays over the whole test: the two go out together.
    EXPECT_EQ(c.SentOn(kMean).size(), before);
}

TEST_F(HistographSignal, ARecordedResultIsWrittenAsText) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    rig::Instance& c = Histogram("Синус", 0.5f);
    c.Set(u"CalcNormal", tv::VBool(true));
    c.Set(u"FileName", dir.filePath(QStringLiteral("гистограмма")));
    rig_.Run(true);
    Settle(1500);
    c.SendInt(3, 1);
    Settle(1200);
    QFile file(dir.filePath(QStringLiteral("гистограмма.dtu")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The text ends with a line break, and the empty piece after it is dropped so that it does not
    // count as a line.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const std::vector<float> x = Last(c, kAbscissaPin);
    // One heading, a line per column and the 13 statistics. Columns of 0.5 over -2 .. 2 make 9, so
    // 23 lines.
    ASSERT_EQ(static_cast<std::size_t>(lines.size()), 1 + x.size() + 13);
    EXPECT_EQ(lines[0].split(u'\t').size(), 3);  // centre, value, normal
    // Exact equality works since multiples of 0.5 are exact in float and double alike.
    EXPECT_EQ(lines[1].split(u'\t')[0].toDouble(), x.front());
    EXPECT_TRUE(lines.back().startsWith(u"# entropy coefficient\t"));
}

TEST_F(HistographSignal, ARecordedResultThatCannotBeWrittenIsRecordedInTheEventLog) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile blocker(dir.filePath(QStringLiteral("файл")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = blocker.fileName() + QStringLiteral("/гистограмма");  // its folder is a file
    rig::Instance& c = Histogram("Синус", 0.5f);
    c.Set(u"FileName", path);
    rig_.Run(true);
    Settle(1500);
    c.SendInt(3, 1);
    Settle(1200);
    const QString expected = QStringLiteral(": Файл не записан: %1.dtu (").arg(path);
    int found = 0;
    // The store may hold records of other runs. The temporary folder's path in the text picks out
    // this one, and a single record is expected.
    for (const tv::LogRecord& r : tv::LogStore(tv::LogStore::DefaultPath()).Records())
        found += r.text.contains(expected) && r.flags == 0xC0020008u;
    EXPECT_EQ(found, 1);
    EXPECT_FALSE(Last(c, kAbscissaPin).empty());  // the results still came
}

}  // namespace
