// The array event detector: learning, detection and events against values worked by hand, then the component's
// pins, settings, run cycle and statistics file through the real library.
#include "components/array/common/event_detector.h"
#include "suite/log/log_store.h"
#include "tests/components/array/array_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

using namespace array_test;
using jov::array::DetectorStep;
using jov::array::EventDetector;

namespace {

// Learned from {1, 2}, {3, 2}, {2, 2}: maxima {3, 2}, means {2, 2}, deviations {sqrt(2/3), 0}.
const float kDeviation = std::sqrt(2.0f / 3.0f);

void LearnThree(EventDetector& detector) {
    detector.Working().arrayNumbers = 3;
    for (const std::vector<float>& v : {std::vector<float>{1, 2}, {3, 2}, {2, 2}}) {
        const DetectorStep step = detector.Data(v);
        EXPECT_EQ(step.stage, DetectorStep::Stage::Learning);
        EXPECT_EQ(step.learned, v[0] == 2);  // ready with the third
    }
}

TEST(EventDetector, LearnsThresholdsFromMaximumOrMean) {
    struct Case {
        std::int32_t type;
        float level;
    };
    for (const Case c : {Case{0, 3.0f}, Case{1, 2.0f}}) {
        SCOPED_TRACE(c.type);
        EventDetector detector;
        detector.Working().thresholdType = c.type;
        LearnThree(detector);
        ASSERT_EQ(detector.Length(), 2u);
        EXPECT_FLOAT_EQ(detector.CurrentThresholds()[0], c.level + 2 * kDeviation);
        EXPECT_FLOAT_EQ(detector.CurrentThresholds()[1], 2.0f);
        EXPECT_TRUE(detector.ThresholdsReady());
        EXPECT_EQ(detector.Data(std::vector<float>{0, 0}).stage, DetectorStep::Stage::Detecting);
    }

    // Negative levels never raise the maxima above their start at 0.
    EventDetector negative;
    negative.Working().arrayNumbers = 2;
    negative.Working().coefficient = 0;
    negative.Data(std::vector<float>{-1, -2});
    negative.Data(std::vector<float>{-3, -2});
    EXPECT_EQ(std::vector<float>(negative.CurrentThresholds().begin(), negative.CurrentThresholds().end()),
              (std::vector<float>{0, 0}));

    // Nothing learned: nothing to compute the thresholds from.
    EventDetector fresh;
    EXPECT_FALSE(fresh.Recompute());
}

TEST(EventDetector, ConstantLevelHasNoNegativeVariance) {
    // 0.7 five times: in single precision the mean square falls below the squared mean.
    const float k = 5, sum = 0.7f + 0.7f + 0.7f + 0.7f + 0.7f;
    const float squares = 0.7f * 0.7f + 0.7f * 0.7f + 0.7f * 0.7f + 0.7f * 0.7f + 0.7f * 0.7f;
    ASSERT_LT(squares / k - (sum / k) * (sum / k), 0.0f);
    EventDetector detector;
    detector.Working().arrayNumbers = 5;
    for (int i = 0; i < 5; ++i)
        detector.Data(std::vector<float>{0.7f});
    EXPECT_FLOAT_EQ(detector.CurrentThresholds()[0], 0.7f);
}

TEST(EventDetector, DeclaresAndEndsEvents) {
    EventDetector detector;
    detector.Working().waitNumber = 3;
    detector.Working().resetNumber = 2;
    detector.Working().minExcess = 30;
    ASSERT_EQ(detector.Thresholds(std::vector<float>{1, 1, 1, 1}), EventDetector::ThresholdArrival::Taken);

    struct Expected {
        std::vector<float> v;
        bool excess;
        float bands, energy;
        bool ended;
        float eventEnergy;  // NaN unless the event is declared
    };
    const float first = std::sqrt(6.5f);  // (4 + 9) / (1 + 1)
    const Expected steps[] = {
        {{2, 0, 0, 0}, false, 1, 2, false, kNaN},                  // 25 % is not above 30 %
        {{2, 3, 0, 0}, true, 2, first, false, kNaN},               // the event begins
        {{0, 0, 0, 0}, false, 0, 0, false, kNaN},                  // counted within it
        {{2, 2, 2, 0}, true, 3, 2, false, (first + 2) / 2},        // the third array since it began
        {{0, 0, 0, 0}, false, 0, 0, false, kNaN},                  // declared once only
        {{0, 0, 0, 0}, false, 0, 0, true, kNaN},                   // two quiet arrays end it
        {{5, 5, 5, 5}, true, 4, 5, false, kNaN},                   // a new one begins
        {{2, 2}, true, 2, 2, false, kNaN},                         // compared over its own count
        {{0, 0, 0, 0, 9, 9}, false, 0, 0, false, (5 + 2) / 2.0f},  // over the learned length
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const Expected& e = steps[i];
        const DetectorStep step = detector.Data(e.v);
        ASSERT_EQ(step.stage, DetectorStep::Stage::Detecting);
        EXPECT_EQ(step.excess, e.excess);
        EXPECT_EQ(step.bands, e.bands);
        EXPECT_FLOAT_EQ(step.energy, e.energy);
        EXPECT_EQ(step.eventEnded, e.ended);
        EXPECT_EQ(step.eventDeclared, !std::isnan(e.eventEnergy));
        if (step.eventDeclared) {
            EXPECT_FLOAT_EQ(step.eventEnergy, e.eventEnergy);
        }
    }
}

TEST(EventDetector, ThresholdsFromOutsideAndPauses) {
    EventDetector detector;
    // An all-zero array before any outside thresholds changes nothing; [1, -1] sums to 0 yet is not zero.
    EXPECT_EQ(detector.Thresholds(std::vector<float>{0, 0}), EventDetector::ThresholdArrival::Ignored);
    EXPECT_EQ(detector.Thresholds(std::vector<float>{1, -1, 0}), EventDetector::ThresholdArrival::Taken);
    EXPECT_EQ(detector.Length(), 3u);  // taken from the thresholds
    EXPECT_EQ(detector.Data(std::vector<float>{2, 0, 0}).bands, 2.0f);
    // A shorter threshold array is padded with zeros.
    detector.Thresholds(std::vector<float>{5});
    EXPECT_EQ(std::vector<float>(detector.CurrentThresholds().begin(), detector.CurrentThresholds().end()),
              (std::vector<float>{5, 0, 0}));
    EXPECT_EQ(detector.Thresholds(std::vector<float>{0, 0, 0}), EventDetector::ThresholdArrival::Reset);
    EXPECT_FALSE(detector.ThresholdsReady());

    detector.Pause(2);
    const DetectorStep one = detector.Data(std::vector<float>{1, 1, 1});
    const DetectorStep two = detector.Data(std::vector<float>{1, 1, 1});
    EXPECT_EQ(one.stage, DetectorStep::Stage::Paused);
    EXPECT_FALSE(one.resumed);
    EXPECT_TRUE(two.resumed);
    EXPECT_EQ(detector.Data(std::vector<float>{1, 1, 1}).stage, DetectorStep::Stage::Learning);
}

TEST(EventDetector, StatisticsText) {
    EventDetector detector;
    LearnThree(detector);
    detector.Data(std::vector<float>{7});  // shorter than the learned length: the rest of the copy is 0
    // In single precision 14 / 3 - 4 is 0.6666665, whose root prints as 0.816496.
    EXPECT_EQ(detector.StatisticsText().toStdString(), std::string("#TydeYData 0 #TypeXAxis 0 #TypeYAxis\n"
                                                                   "Number\tArray\tMaximum\tDeviation\tThreshold\n"
                                                                   " \t \t \t \t \n"
                                                                   "0\t7.000000\t3.000000\t0.816496\t4.632993\n"
                                                                   "1\t0.000000\t2.000000\t0.000000\t2.000000\n"));
    detector.Working().thresholdType = 1;
    EXPECT_TRUE(detector.StatisticsText().contains(u"Number\tArray\tMean\tDeviation\tThreshold\n"));
    EXPECT_TRUE(detector.StatisticsText().contains(u"0\t7.000000\t2.000000\t"));
}

class DetectorComponentTest : public ArrayTest {
protected:
    static constexpr std::int32_t kData = 1, kEnable = 2, kReset = 3, kThresholds = 4, kExcess = 5, kDetecting = 8,
                                  kEvent = 10, kThresholdsIn = 11, kEventEnergy = 12;

    rig::Instance& Running() {
        rig::Instance& detector = Make("JOV.ArrayDetector.1");
        rig_.Run(true);
        detector.SendInt(kEnable, 1);
        return detector;
    }
    static int Ones(rig::Instance& c, std::int32_t pin) {
        int ones = 0;
        for (const rig::Sent& sent : c.SentOn(pin))
            ones += sent.AsInt() == 1;
        return ones;
    }
};

TEST_F(DetectorComponentTest, Pins) {
    rig::Instance& detector = Make("JOV.ArrayDetector.1");
    const std::vector<rig::PublishedPin>& pins = detector.Pins();
    ASSERT_EQ(pins.size(), 12u);
    using enum jov::PinType;
    const jov::PinType types[] = {IN_PARRAY,  IN_BOOL,  IN_BOOL,   OUT_PARRAY, OUT_BOOL,  OUT_SIGNAL,
                                  OUT_SIGNAL, OUT_BOOL, IN_MANAGE, OUT_BOOL,   IN_PARRAY, OUT_SIGNAL};
    for (std::size_t i = 0; i < pins.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pins[i].number, static_cast<int>(i + 1));
        EXPECT_EQ(pins[i].type, types[i]);
        if (types[i] == IN_MANAGE) continue;  // the property-manager pin, after pin 8
        EXPECT_TRUE(pins[i].flagA);
        EXPECT_FALSE(pins[i].flagB);
        EXPECT_EQ(pins[i].side, jov::IsOutput(types[i]) ? jov::PinSide::Right : jov::PinSide::Left);
    }
    EXPECT_EQ(pins[9].shortName, QStringLiteral("Событие"));
    EXPECT_EQ(pins[10].y, 0.4f);
}

TEST_F(DetectorComponentTest, LearnsThenDetects) {
    rig::Instance& detector = Make("JOV.ArrayDetector.1");
    rig_.Run(true);
    EXPECT_EQ(detector.Last(kDetecting)->AsInt(), 0);
    EXPECT_EQ(detector.Last(kEvent)->AsInt(), 0);
    detector.SendFloats(kData, {1, 1});  // disabled: ignored
    detector.SendInt(kEnable, 1);
    detector.ClearSent();
    for (int i = 0; i < 120; ++i)
        detector.SendFloats(kData, {1, static_cast<float>(i % 2)});
    // The default of 100 arrays: a threshold array for each, then detection.
    EXPECT_EQ(detector.SentOn(kThresholds).size(), 100u);
    EXPECT_EQ(detector.Last(kThresholds)->Floats(), (std::vector<float>{1, 2}));  // 1 + 2 * 0.5
    EXPECT_EQ(Ones(detector, kDetecting), 1);
    EXPECT_EQ(detector.SentOn(kExcess).size(), 20u);

    // A coefficient while learned: thresholds again, at once.
    detector.Set(u"Coefficient", 4.0f);
    EXPECT_EQ(detector.SentOn(kThresholds).size(), 101u);
    EXPECT_EQ(detector.Last(kThresholds)->Floats(), (std::vector<float>{1, 3}));

    // Reset returns to learning and zeroes the thresholds, also for a receiver that kept the array.
    const rig::Sent kept = *detector.Last(kThresholds);
    detector.SendInt(kReset, 1);
    EXPECT_EQ(kept.Floats(), (std::vector<float>{0, 0}));
    detector.SendFloats(kData, {4, 4});
    EXPECT_EQ(detector.Last(kThresholds)->Floats(), (std::vector<float>{4, 4}));
    // Stopping ends everything.
    rig_.Run(false);
    EXPECT_EQ(detector.Last(kDetecting)->AsInt(), 0);
    detector.ClearSent();
    detector.SendFloats(kData, {4, 4});
    EXPECT_TRUE(detector.SentOn(kThresholds).empty());
}

TEST_F(DetectorComponentTest, SavedSettingsWorkFromTheRunStart) {
    rig::Instance& saved = Make("JOV.ArrayDetector.1");
    saved.Set(u"ArrayNumbers", std::int32_t{2});
    saved.Set(u"Coefficient", 0.0f);
    saved.Set(u"ThresholdType", "Средний");
    saved.Set(u"WaitNumber", std::int32_t{1});
    saved.Set(u"ResetNumber", std::int32_t{1});
    saved.Set(u"MinExcess", 20.0f);
    rig::Instance& loaded = rig_.SaveAndOpen(saved);
    EXPECT_EQ(loaded.Get(u"ArrayNumbers")->ToInt32(), 2);
    EXPECT_EQ(loaded.Get(u"Coefficient")->ToFloat(), 0.0f);
    EXPECT_EQ(loaded.Get(u"ThresholdType")->ToText(), QStringLiteral("Средний"));
    EXPECT_EQ(loaded.Get(u"WaitNumber")->ToInt32(), 1);
    EXPECT_EQ(loaded.Get(u"ResetNumber")->ToInt32(), 1);
    EXPECT_EQ(loaded.Get(u"MinExcess")->ToFloat(), 20.0f);

    rig_.Run(true);
    loaded.SendInt(kEnable, 1);
    loaded.SendFloats(kData, {1, 3});
    loaded.SendFloats(kData, {3, 1});
    EXPECT_EQ(loaded.Last(kThresholds)->Floats(), (std::vector<float>{2, 2}));  // the means
    EXPECT_EQ(loaded.Last(kDetecting)->AsInt(), 1);
    loaded.SendFloats(kData, {1, 5});  // one of two bands: 50 % is above 20 %, and one array declares
    EXPECT_EQ(loaded.Last(kEvent)->AsInt(), 1);
    EXPECT_FLOAT_EQ(LastNumber(loaded, kEventEnergy), 2.5f);
    loaded.SendFloats(kData, {0, 0});  // one quiet array ends it
    EXPECT_EQ(loaded.Last(kEvent)->AsInt(), 0);
}

TEST_F(DetectorComponentTest, SettingsReachTheDetectorWhenDisabled) {
    rig::Instance& detector = Make("JOV.ArrayDetector.1");
    detector.Set(u"ArrayNumbers", std::int32_t{1});
    rig_.Run(true);
    detector.SendInt(kEnable, 1);
    detector.SendFloats(kData, {1});
    detector.Set(u"WaitNumber", std::int32_t{2});  // still 40 in use
    detector.SendFloats(kData, {5});
    detector.SendFloats(kData, {5});
    EXPECT_EQ(Ones(detector, kEvent), 0);

    detector.SendInt(kEnable, 0);
    detector.SendInt(kEnable, 1);
    detector.SendInt(kReset, 1);
    detector.SendFloats(kData, {1});
    detector.SendFloats(kData, {5});
    detector.SendFloats(kData, {5});
    EXPECT_EQ(Ones(detector, kEvent), 1);
}

TEST_F(DetectorComponentTest, PropertyValues) {
    rig::Instance& detector = Make("JOV.ArrayDetector.1");
    struct Case {
        float written, read;
    };
    for (const Case c : {Case{150, 100}, Case{-5, 0}, Case{42.5f, 42.5f}, Case{kNaN, 0}}) {
        detector.Set(u"MinExcess", c.written);
        EXPECT_EQ(detector.Get(u"MinExcess")->ToFloat(), c.read);
    }
    EXPECT_EQ(detector.Get(u"ThresholdType")->ToText(), QStringLiteral("Максимальный"));
    detector.Set(u"ThresholdType", "Средний");
    detector.Set(u"ThresholdType", "средний");  // not one of the two words: no change
    EXPECT_EQ(detector.Get(u"ThresholdType")->ToText(), QStringLiteral("Средний"));

    // Nothing learned: a coefficient computes and sends nothing, rather than thresholds of 0 / 0.
    detector.Set(u"Coefficient", 3.0f);
    EXPECT_TRUE(detector.SentOn(kThresholds).empty());
}

TEST_F(DetectorComponentTest, ThresholdsFromTheInput) {
    rig::Instance& detector = Running();
    detector.ClearSent();
    detector.SendFloats(kThresholdsIn, {2, 2});
    detector.SendFloats(kData, {3, 1});
    EXPECT_EQ(detector.Last(kExcess)->AsInt(), 1);
    EXPECT_TRUE(detector.SentOn(kThresholds).empty());  // not sent back
    detector.Set(u"Coefficient", 5.0f);
    EXPECT_TRUE(detector.SentOn(kThresholds).empty());
    // All zeros return to learning.
    detector.SendFloats(kThresholdsIn, {0, 0});
    EXPECT_EQ(detector.Last(kDetecting)->AsInt(), 0);
    detector.SendFloats(kData, {3, 1});
    EXPECT_EQ(detector.SentOn(kThresholds).size(), 1u);
    // Texts and null views are not data.
    detector.SendTexts(kData, {QStringLiteral("1")});
    detector.SendArray(kData, tv::ArrayView(), 5, jov::kind::kFloatArray);
    EXPECT_EQ(detector.SentOn(kThresholds).size(), 1u);
}

// Thresholds from the input set the length for good: a data array of another length is compared with them, rather
// than taking a length of its own and zeroing them.
TEST_F(DetectorComponentTest, ThresholdsFromTheInputSetTheLength) {
    rig::Instance& detector = Running();
    detector.SendFloats(kThresholdsIn, {2, 2});
    detector.SendFloats(kData, {1, 1, 1});
    ASSERT_NE(detector.Last(kExcess), nullptr);
    EXPECT_EQ(detector.Last(kExcess)->AsInt(), 0);
}

// An empty array is no data either: taken as the first, it would fix the learned length at 0 until a reset.
TEST_F(DetectorComponentTest, AnEmptyFirstArrayFixesNoLength) {
    rig::Instance& detector = Running();
    detector.ClearSent();
    detector.SendFloats(kData, {});
    detector.SendFloats(kData, {3, 1});
    ASSERT_FALSE(detector.SentOn(kThresholds).empty());
    EXPECT_EQ(detector.Last(kThresholds)->Floats().size(), 2u);
}

TEST_F(DetectorComponentTest, ToleranceSkipsArrays) {
    rig::Instance& detector = Running();
    detector.Call(u"SetToleranceNumber", {std::int32_t{2}});
    EXPECT_EQ(detector.Last(kDetecting)->AsInt(), 0);
    detector.ClearSent();
    detector.SendFloats(kData, {1});
    EXPECT_TRUE(detector.SentOn(kDetecting).empty());
    detector.SendFloats(kData, {1});
    EXPECT_EQ(detector.Last(kDetecting)->AsInt(), 1);
    EXPECT_TRUE(detector.SentOn(kThresholds).empty());
    detector.SendFloats(kData, {1});
    EXPECT_EQ(detector.SentOn(kThresholds).size(), 1u);
}

TEST_F(DetectorComponentTest, StatisticsFile) {
    QTemporaryDir dir;
    rig::Instance& detector = Make("JOV.ArrayDetector.1");
    detector.Set(u"ArrayNumbers", std::int32_t{1});
    rig_.Run(true);
    detector.SendInt(kEnable, 1);
    detector.SendFloats(kData, {1.5f});
    const QString path = dir.filePath(QStringLiteral("stats.txt"));
    detector.Call(u"SaveArraysToFile", {path});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF#TydeYData 0 #TypeXAxis 0 #TypeYAxis\r\n"
                                         "Number\tArray\tMaximum\tDeviation\tThreshold\r\n"
                                         " \t \t \t \t \r\n"
                                         "0\t1.500000\t1.500000\t0.000000\t1.500000\r\n"));

    // A folder that does not exist: nothing made, and the failure is in the event log under the caption.
    const QString missing = dir.filePath(QStringLiteral("none/stats.txt"));
    detector.Call(u"SaveArraysToFile", {missing});
    EXPECT_FALSE(QFile::exists(missing));
    const QString caption = detector.Get(u"Caption")->ToText().value_or(QString());
    ASSERT_FALSE(caption.isEmpty());
    const QString expected = QStringLiteral(": %1: Файл не записан: %2 (").arg(caption, missing);
    int found = 0;
    for (const tv::LogRecord& r : tv::LogStore(tv::LogStore::DefaultPath()).Records())
        found += r.text.contains(expected) && r.flags == 0xC0020008u;
    EXPECT_EQ(found, 1);
}

}  // namespace
