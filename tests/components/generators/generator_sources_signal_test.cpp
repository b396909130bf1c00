// The input generator, the file generator and the superposition with the real generator unit: the output replays
// the input channel times the gain, plays the archive from the switch-on, and carries the sum of the linked
// generators, all measured from the published samples against closed forms.
#include "tests/components/generators/generator_output.h"

#include "base/contract.h"
#include "suite/archive/signal_archive.h"
#include "suite/clients/windowslog.h"
#include "suite/log/log_store.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace generator_output;

class SourceSignal : public GeneratorOutputTest {
protected:
    // A component with the server's channels, applied.
    rig::Instance& Make(const char* progId) {
        rig::Instance& c = GeneratorOutputTest::Make(progId);
        c.Call(u"applyChannels");
        return c;
    }
    static void Push(rig::Instance& c) {
        GeneratorOutputTest::Push(c);
        c.Call(u"applyChannels");
    }
    static std::int32_t FirstOutput() { return tv::server::MakeChannelId(1, 99, 100); }
    static std::string Archive(const QString& path, const std::vector<float>& samples, double rate) {
        tv::archive::ArchiveWriter writer;
        QString error;
        if (!writer.Open(path, &error) || !writer.Append(samples, &error)) return error.toStdString();
        tv::archive::ArchiveParams params;
        params.frequency = QString::number(rate);
        params.format = QString::fromUtf16(tv::archive::kFloatFormat);
        if (!writer.Finish(params, &error)) return error.toStdString();
        return {};
    }
};

TEST_F(SourceSignal, TheInputGeneratorReplaysItsChannelTimesTheGain) {
    tv::server::Tone tone{.frequency = 170, .amplitude = 0.8, .phase = 0.3, .offset = 0.1};
    const std::int32_t input = Server::Instance().AddTestChannel(
        {.name = QStringLiteral("Replayed"), .unit = QStringLiteral("V"), .rate = 10000}, tv::server::MakeTone(tone));
    ASSERT_NE(input, 0);
    const double inputStart = Server::Instance().ChannelById(input)->StartTime();
    rig::Instance& c = Make("JOV.GeneratorInput.1");
    c.SendInt(2, 0, jov::kind::kLabelledText, QStringLiteral("Replayed;"));
    c.Set(u"Coefficient", -2.5f);
    c.Set(u"Activate", tv::VBool(true));
    rig_.Run(true);
    Wait(1000);
    double t0 = 0;
    const std::vector<float> x = Newest(FirstOutput(), 0.5, &t0);
    ASSERT_FALSE(x.empty());
    // The input at 10 kHz is read at the output's 25 kHz times, a quarter of a second late; between its samples it
    // is interpolated, so the error stays within the tone's curvature over one input sample.
    constexpr double kDelay = 0.25;
    const double tolerance = 2.5 * 0.8 * std::pow(2 * std::numbers::pi * 170 / 10000, 2) / 8 + 1e-5;
    double worst = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        worst =
            std::max(worst, std::fabs(x[i] + 2.5 * tone.At(t0 + static_cast<double>(i) / kRate - kDelay - inputStart)));
    EXPECT_LT(worst, tolerance);

    // Switched off, the output is silent; a generator output as the input is refused.
    c.Set(u"Activate", tv::VBool(false));
    Wait(300);
    std::vector<float> silent = Newest(FirstOutput(), 0.2);
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](float v) { return v == 0; }));
    c.SendInt(2, 0, jov::kind::kLabelledText, QStringLiteral("Generator 1;"));
    c.Set(u"Activate", tv::VBool(true));
    Wait(300);
    silent = Newest(FirstOutput(), 0.2);
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](float v) { return v == 0; }));
}

TEST_F(SourceSignal, AChannelWrittenInBlocksIsReplayedWithoutGaps) {
    // A virtual channel of 10 kHz that gets 100 ms at a time, the newest sample at "now", as computed channels do.
    tv::server::Session session(Server::Instance());
    session.InitVirtualChannels(1);
    ASSERT_GE(session.CreateVirtualChannel(0, QStringLiteral("Blocks"), QStringLiteral("V"), 10000, 10, -10, 1), 0);
    const auto value = [](double t) { return std::sin(2 * std::numbers::pi * 30 * t); };
    const auto write = [&] {
        const double now = static_cast<double>(Server::Instance().NowMs()) / 1000.0;
        std::vector<float> block(1000);
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<float>(value(now - static_cast<double>(block.size() - 1 - i) / 10000));
        session.WriteVirtualData(0, now, block);
    };
    rig_.Wait(100);
    write();
    rig::Instance& c = Make("JOV.GeneratorInput.1");
    c.SendInt(2, 0, jov::kind::kLabelledText, QStringLiteral("Blocks;"));
    c.Set(u"Activate", tv::VBool(true));
    rig_.Run(true);
    for (int i = 0; i < 12; ++i) {
        Wait(100);
        write();
        // A reader that looks at the output between the blocks.
        Newest(FirstOutput(), 0.01);
    }
    double t0 = 0;
    const std::vector<float> x = Newest(FirstOutput(), 0.6, &t0);
    ASSERT_FALSE(x.empty());
    double worst = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        worst = std::max(worst, std::fabs(x[i] - value(t0 + static_cast<double>(i) / kRate - 0.25)));
    EXPECT_LT(worst, 1e-3);
}

TEST_F(SourceSignal, TheFileGeneratorPlaysTheArchiveFromItsStart) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case {
        double fileRate;
        bool cycle;
    };
    for (const Case& k : {Case{kRate, true}, Case{kRate, false}, Case{kRate / 2, true}}) {
        // A ramp of 0.2 s, so that where it stands tells the time since the switch-on.
        const auto count = static_cast<std::size_t>(0.2 * k.fileRate);
        std::vector<float> ramp(count);
        for (std::size_t i = 0; i < count; ++i)
            ramp[i] = static_cast<float>(i) / static_cast<float>(count);
        const QString path = folder.filePath(QStringLiteral("ramp%1.ana").arg(k.fileRate));
        ASSERT_EQ(Archive(path, ramp, k.fileRate), "");

        rig::Instance& c = Make("JOV.GeneratorFile.1");
        c.Set(u"FileName", path);
        c.Set(u"Amplify", 3.0f);
        c.Set(u"Cycle", tv::VBool(k.cycle));
        rig_.Run(true);
        Wait(100);
        c.Set(u"Activate", tv::VBool(true));
        const std::int64_t on = Server::Instance().NowMs();
        Wait(500);
        double t0 = 0;
        const std::vector<float> x = Newest(FirstOutput(), 0.45, &t0);
        ASSERT_FALSE(x.empty());
        const double startedAt = static_cast<double>(on) / 1000.0;
        double worst = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            // The file begins with the output's first sample after the switch-on.
            double since = t0 + static_cast<double>(i) / kRate - startedAt - 1 / kRate;
            since = std::round(since * kRate) / kRate;
            if (since < 0) continue;
            if (k.cycle) since = std::fmod(since + 1e-9, 0.2);
            const double expected = since < 0.2 ? 3.0 * since / 0.2 : 0.0;
            // A point just before the ramp's wrap reads the interpolation towards its first sample.
            if (std::fabs(since - 0.2) < 2.0 / k.fileRate || since < 1e-9) continue;
            worst = std::max(worst, std::fabs(x[i] - expected));
        }
        EXPECT_LT(worst, 1e-5) << k.fileRate << " " << k.cycle;
        rig_.Run(false);
        rig_.Destroy(&c);
    }
}

TEST_F(SourceSignal, AMissingFileIsSilenceAndALogEntry) {
    rig::Instance& c = Make("JOV.GeneratorFile.1");
    const QString path = QStringLiteral("/nonexistent/signal.ana");
    c.Set(u"FileName", path);
    c.Set(u"Activate", tv::VBool(true));
    rig_.Run(true);
    Wait(500);
    const std::vector<float> x = Newest(FirstOutput(), 0.2);
    ASSERT_FALSE(x.empty());
    EXPECT_TRUE(std::all_of(x.begin(), x.end(), [](float v) { return v == 0; }));
    bool logged = false;
    for (const tv::LogRecord& r : tv::LogStore(tv::LogStore::DefaultPath()).Records())
        logged = logged || r.text.contains(path);
    EXPECT_TRUE(logged);
}

TEST_F(SourceSignal, TheSuperpositionPlaysTheSumOfItsGenerators) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("level.ana"));
    ASSERT_EQ(Archive(path, std::vector<float>(1000, 1.0f), kRate), "");

    rig::Instance& all = Make("JOV.GeneratorAll.1");
    rig::Instance& sine = Make("JOV.GeneratorSinus.1");
    rig::Instance& file = Make("JOV.GeneratorFile.1");
    sine.Set(u"Frequency", 50.0f);
    sine.Set(u"Level", 2.0f);
    sine.Set(u"Activate", tv::VBool(true));
    file.Set(u"FileName", path);
    file.Set(u"Amplify", 0.5f);
    file.Set(u"Activate", tv::VBool(true));
    rig_.Connect(sine, 1, all, 2);
    rig_.Connect(file, 1, all, 8);
    rig_.Run(true);
    Wait(1000);
    std::vector<float> x = Newest(FirstOutput(), 0.5);
    ASSERT_FALSE(x.empty());
    auto [lo, hi] = std::minmax_element(x.begin(), x.end());
    EXPECT_NEAR(*hi, 2.5, 1e-3) << "a sine of level 2 on the file's constant 0.5";
    EXPECT_NEAR(*lo, -1.5, 1e-3);

    // An input generator joins with its channel and gain at the superposition's own indices.
    const std::int32_t constant = Server::Instance().AddTestChannel(
        {.name = QStringLiteral("Constant"), .unit = QStringLiteral("V"), .rate = kRate},
        tv::server::MakeTone({.frequency = 0, .amplitude = 0, .offset = 1}));
    ASSERT_NE(constant, 0);
    rig::Instance& input = Make("JOV.GeneratorInput.1");
    Push(all);
    input.SendInt(2, 0, jov::kind::kLabelledText, QStringLiteral("Constant;"));
    input.Set(u"Coefficient", -4.0f);
    input.Set(u"Activate", tv::VBool(true));
    rig_.Connect(input, 1, all, 13);
    Wait(1000);
    x = Newest(FirstOutput(), 0.5);
    std::tie(lo, hi) = std::minmax_element(x.begin(), x.end());
    EXPECT_NEAR(*hi, 2.5 - 4, 1e-3);
    EXPECT_NEAR(*lo, -1.5 - 4, 1e-3);
    rig_.Disconnect(input, 1, all, 13);

    // Unlinked, the file's constant leaves the sum.
    rig_.Disconnect(file, 1, all, 8);
    Wait(500);
    x = Newest(FirstOutput(), 0.2);
    std::tie(lo, hi) = std::minmax_element(x.begin(), x.end());
    EXPECT_NEAR(*hi, 2, 1e-3);
    EXPECT_NEAR(*lo, -2, 1e-3);
}

}  // namespace
