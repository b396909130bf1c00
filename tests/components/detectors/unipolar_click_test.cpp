// The unipolar click detector in a rig: a set of three arrays is checked over its shortest length, a click on one axis
// raises the event and passes the arrays on, flat axes give no value, the switch and the threshold behave as
// published, and every check that ran is logged.
#include "components/detectors/common/seismo/false_event.h"
#include "components/detectors/common/seismo/structure_log.h"
#include "suite/clients/jov_path.h"
#include "tests/support/rig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

namespace seismo = jov::detectors::seismo;

constexpr auto kProgId = u"JOV.UnipolarClick.1";
enum Pin { kEnable = 1, kX, kY, kZ, kEvent, kXOut, kYOut, kZOut, kProperties };

// n values: `mode` everywhere but 0 and 10 at the first two places, followed by `tail` copies of `rest`. Over the
// first n values the range is 0 to 10, and with n = 800 the histogram has 2 floor(800^0.4) + 1 = 29 bins of width
// 10/28 centred on the multiples of it, so the mode's bin is round(mode * 2.8).
std::vector<float> Axis(std::size_t n, float mode, std::size_t tail = 0, float rest = 0) {
    std::vector<float> v(n, mode);
    v[0] = 0;
    v[1] = 10;
    v.insert(v.end(), tail, rest);
    return v;
}

float FloatAt(const std::vector<std::uint8_t>& s, std::size_t offset) {
    float v = 0;
    std::memcpy(&v, s.data() + offset, sizeof v);
    return v;
}

class UnipolarClickTest : public ::testing::Test {
protected:
    struct NoSite final : tv::ControlSite {
        void OnControlEvent(tv::Control&, tv::DispId, std::span<tv::Variant>) override {}
    };

    void SetUp() override {
        ASSERT_TRUE(data_.isValid());
        previous_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data_.path().toUtf8());
    }
    void TearDown() override {
        if (previous_.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", previous_);
    }

    std::vector<jov::logging::LoggedStructure> Logged(std::uint16_t id) {
        tv::CDJovPath paths;
        EXPECT_TRUE(paths.Create(nullptr, &site_, 1701, {}, false));
        const QString folder = paths.GetPath(QStringLiteral("DirSignal"));
        paths.Destroy();
        const QString name = jov::logging::LogDatabaseName(
            folder, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
        const jov::logging::Logger log(name.toStdString(), {}, 0xA00000);
        EXPECT_FALSE(log.Schema(seismo::TypeWord(id)).empty());
        return log.ReadAll(seismo::TypeWord(id));
    }

    rig::Instance& Running() {
        rig::Instance& c = rig_.Make(kProgId);
        rig_.Run(true);
        c.SendInt(kEnable, 1);
        return c;
    }

    QTemporaryDir data_{QDir::tempPath() + QStringLiteral("/unipolarclick-XXXXXX")};
    QByteArray previous_;
    NoSite site_;
    rig::Rig rig_;
};

TEST_F(UnipolarClickTest, PinsAsPublished) {
    rig::Instance& c = rig_.Make(kProgId);
    const auto& pins = c.Pins();
    ASSERT_EQ(pins.size(), 9u);
    EXPECT_EQ(pins[0].type, jov::PinType::IN_BOOL);
    EXPECT_EQ(pins[1].type, jov::PinType::IN_PARRAY);
    EXPECT_EQ(pins[1].shortName, QStringLiteral("{ X }"));
    EXPECT_EQ(pins[4].shortName, QStringLiteral("Событие"));
    EXPECT_EQ(pins[4].type, jov::PinType::OUT_BOOL);
    EXPECT_EQ(pins[7].type, jov::PinType::OUT_PARRAY);
    EXPECT_EQ(pins[8].number, kProperties);
}

// Z alone is lopsided: its mode sits in bin 3 of 29, a ratio of 25/3 over the threshold 5; X and Y are centred (bin
// 14, ratio 1). Their tails beyond the shortest array would widen the range if they were counted.
TEST_F(UnipolarClickTest, AClickOnOneAxisOverTheShortestLengthRaisesTheEventAndPassesTheArraysOn) {
    rig::Instance& c = Running();
    c.SendFloats(kX, Axis(800, 5, 200, 100));
    c.SendFloats(kY, Axis(800, 5));
    c.SendFloats(kZ, Axis(800, 1, 100, 100));
    ASSERT_EQ(c.SentOn(kEvent).size(), 1u);
    EXPECT_EQ(c.SentOn(kEvent).back().AsInt(), 1);
    const std::size_t counts[] = {1000, 800, 900};
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(c.SentOn(kXOut + k).size(), 1u);
        EXPECT_EQ(c.SentOn(kXOut + k).back().count, static_cast<std::int32_t>(counts[k]));
    }
    EXPECT_FLOAT_EQ(c.SentOn(kZOut).back().Floats()[2], 1.0f);
    rig_.Destroy(&c);

    const auto results = Logged(seismo::kResultId);
    ASSERT_EQ(results.size(), 1u);
    const double mean = (1 + 1 + 25.0 / 3) / 3;
    EXPECT_NEAR(FloatAt(results[0].bytes, seismo::CCustomFalseEvent::kValueOffset), mean / 5 * 0.03, 1e-6);
    const auto diagnostics = Logged(0x52);
    ASSERT_EQ(diagnostics.size(), 1u);
    const double w = 10.0 / 28;
    const std::size_t z = 40 + 4 * 10;  // meanZ, deltaMeanZ, valueUpZ, valueDownZ, ratioZ
    EXPECT_NEAR(FloatAt(diagnostics[0].bytes, z), 3 * w, 1e-5);
    EXPECT_NEAR(FloatAt(diagnostics[0].bytes, z + 4), w / 2, 1e-5);
    EXPECT_NEAR(FloatAt(diagnostics[0].bytes, z + 8), 25 * w, 1e-4);
    EXPECT_NEAR(FloatAt(diagnostics[0].bytes, z + 12), 3 * w, 1e-5);
    EXPECT_NEAR(FloatAt(diagnostics[0].bytes, z + 16), 25.0 / 3, 1e-4);
    EXPECT_NEAR(FloatAt(diagnostics[0].bytes, 40 + 16), 1, 1e-5);
}

// Constant axes have one histogram bin and give no ratio: no click, and a value of 0 rather than 0/0.
TEST_F(UnipolarClickTest, FlatAxesGiveNoClickAndAZeroValueAndAreLogged) {
    rig::Instance& c = Running();
    for (int pin : {kX, kY, kZ})
        c.SendFloats(pin, std::vector<float>(500, 2.5f));
    ASSERT_EQ(c.SentOn(kEvent).size(), 1u);
    EXPECT_EQ(c.SentOn(kEvent).back().AsInt(), 0);
    EXPECT_TRUE(c.SentOn(kXOut).empty());
    rig_.Destroy(&c);
    const auto results = Logged(seismo::kResultId);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(FloatAt(results[0].bytes, seismo::CCustomFalseEvent::kValueOffset), 0.0f);
    EXPECT_EQ(Logged(0x52).size(), 1u);
}

TEST_F(UnipolarClickTest, ARepeatedAxisReplacesTheFirstAndOneCheckRunsPerSet) {
    rig::Instance& c = Running();
    c.SendFloats(kZ, Axis(800, 1));
    c.SendFloats(kZ, Axis(800, 5));  // centred: no click left
    c.SendFloats(kX, Axis(800, 5));
    EXPECT_TRUE(c.SentOn(kEvent).empty());
    c.SendFloats(kY, Axis(800, 5));
    ASSERT_EQ(c.SentOn(kEvent).size(), 1u);
    EXPECT_EQ(c.SentOn(kEvent).back().AsInt(), 0);
}

TEST_F(UnipolarClickTest, TheSwitchWorksOnlyWhileRunningAndThePropertyAtAnyTime) {
    rig::Instance& c = rig_.Make(kProgId);
    EXPECT_EQ(c.Get(u"Activate")->ToInt32(), 0);
    rig_.Run(true);
    for (int pin : {kX, kY, kZ})
        c.SendFloats(pin, Axis(800, 1));
    EXPECT_TRUE(c.SentOn(kEvent).empty()) << "not enabled yet";
    rig_.Run(false);
    c.SendInt(kEnable, 1);
    rig_.Run(true);
    for (int pin : {kX, kY, kZ})
        c.SendFloats(pin, Axis(800, 1));
    EXPECT_TRUE(c.SentOn(kEvent).empty()) << "the switch is ignored outside the run";
    ASSERT_EQ(c.Set(u"Activate", tv::VBool(true)), tv::HResult::Ok);
    EXPECT_EQ(c.Get(u"Activate")->ToInt32(), -1);
    for (int pin : {kX, kY, kZ})
        c.SendFloats(pin, Axis(800, 1));
    ASSERT_EQ(c.SentOn(kEvent).size(), 1u);
    EXPECT_EQ(c.SentOn(kEvent).back().AsInt(), 1);
}

TEST_F(UnipolarClickTest, TheThresholdIsKeptInItsRangeAndDecides) {
    rig::Instance& c = Running();
    EXPECT_FLOAT_EQ(c.Get(u"ThresholdRatio")->ToFloat().value_or(0), 5.0f);
    const std::pair<float, float> table[] = {{0.5f, 1.0f}, {20, 10}, {9, 9}};
    for (const auto& [set, read] : table) {
        ASSERT_EQ(c.Set(u"ThresholdRatio", set), tv::HResult::Ok);
        EXPECT_FLOAT_EQ(c.Get(u"ThresholdRatio")->ToFloat().value_or(0), read) << set;
    }
    // 25/3 is below 9 now: the lopsided axis no longer counts as a click.
    for (int pin : {kX, kY, kZ})
        c.SendFloats(pin, Axis(800, 1));
    ASSERT_EQ(c.SentOn(kEvent).size(), 1u);
    EXPECT_EQ(c.SentOn(kEvent).back().AsInt(), 0);
}

}  // namespace
