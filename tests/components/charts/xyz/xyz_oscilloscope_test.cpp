// The XYZ oscilloscope on the rig, reading the measurement server stand-in's simulated device: channel choice by
// name, the interval bounds, the blocks the worker hands to the XY plotter, the result file of the block on screen
// (read back by the deterministic array), a block the server did not deliver, and closing while it reads.
#include "tests/components/charts/xyz/xyz_support.h"

#include "suite/clients/ostrel.h"
#include "suite/server/server.h"
#include "suite/server/source.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using namespace xyz;

enum Pin { kX = 1, kY, kZ, kOnOff, kWrite };
enum Plotter : tv::DispId { kPoints = 19, kStep = 36, kTimeEnd = 30 };

constexpr std::int32_t SimulatedId(int number) {
    return (1 << 16) | (99 << 8) | number;
}

class XYZOscilloscope : public ::testing::Test {
protected:
    void SetUp() override {
        tv::server::Server::Instance().Reset();
        osc_ = rig_.Create(u"JOV.XYZOsc.1", true);
        ASSERT_NE(osc_, nullptr);
        plotter_ = Hosted(osc_->Operator());
        ASSERT_NE(plotter_, nullptr);
        // The host's list: the simulated device's channels in server order, then channels the server lacks.
        const char* names[] = {"Simulated tone 50 Hz", "Simulated tone 1 kHz", "Simulated noise", "Simulated drift",
                               "Simulated pulses"};
        const float rates[] = {5000, 25000, 5000, 100, 10000};
        for (int i = 0; i < 5; ++i)
            osc_->Call(u"fillChannels", {SimulatedId(i), QString::fromLatin1(names[i]), QStringLiteral("V"), rates[i],
                                         0.1f, std::int32_t{0}});
        for (int i = 5; i < 12; ++i)
            osc_->Call(u"fillChannels", {1000 + i, QStringLiteral("Призрак %1").arg(i), QStringLiteral("%"), 1.0f, 0.1f,
                                         std::int32_t{0}});
    }
    void Choose(const QString& x, const QString& y, const QString& z) {
        osc_->SendInt(kX, 0, jov::kind::kInteger, x);
        osc_->SendInt(kY, 0, jov::kind::kInteger, y);
        osc_->SendInt(kZ, 0, jov::kind::kInteger, z);
    }
    QStringList Export(const QString& path) {
        osc_->Set(u"FileName", path);
        osc_->SendInt(kWrite, 1);
        QFile file(path + QStringLiteral(".dtu"));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"));
    }
    rig::Rig rig_;
    rig::Instance* osc_ = nullptr;
    tv::Control* plotter_ = nullptr;
};

TEST_F(XYZOscilloscope, PinsSizeAndTextProperties) {
    const auto& pins = osc_->Pins();
    ASSERT_EQ(pins.size(), 6u);
    EXPECT_EQ(pins[3].shortName, QStringLiteral("Вкл\\Выкл"));
    EXPECT_EQ(osc_->Operator()->WindowRect(), tv::Rect::FromSize(0, 0, 160, 140));
    EXPECT_EQ(Hosted(&osc_->Scheme()), nullptr);
    struct Case {
        const char16_t* put;
        const char16_t* got;
    };
    for (const Case& c : {Case{u"0.1 с", u"0.1 с"}, Case{u"0.1 c", u"1 c"}, Case{u"", u"1 c"}}) {
        osc_->Set(u"Update", QString::fromUtf16(c.put));
        EXPECT_EQ(osc_->Get(u"Update")->ToText(), QString::fromUtf16(c.got));
    }
    // The frequency ranges come from the server's channel 0 (5 kHz); an unknown text selects the first.
    osc_->Set(u"FreqRange", QStringLiteral("50.000"));
    EXPECT_EQ(osc_->Get(u"FreqRange")->ToText(), QStringLiteral("50.000"));
    osc_->Set(u"FreqRange", QStringLiteral("7"));
    EXPECT_EQ(osc_->Get(u"FreqRange")->ToText(), QStringLiteral("5000.000"));
    osc_->Set(u"Tstart", 0.5f);
    osc_->Set(u"Tinterval", 0.0f);
    EXPECT_FLOAT_EQ(*osc_->Get(u"Tinterval")->ToDouble(), 0.001f);
}

TEST_F(XYZOscilloscope, IntervalBoundsFollowTheChosenChannelsRate) {
    tv::CDOstrel probe;
    struct NoSite final : tv::ControlSite {
        void OnControlEvent(tv::Control&, tv::DispId, std::span<tv::Variant>) override {}
    } site;
    ASSERT_TRUE(probe.Create(nullptr, &site, 1700));
    const double half = std::min(probe.GetSampleLimit() / 2, 100000);
    const QString tone = QStringLiteral("simulated TONE 1 kHz");
    Choose(tone, tone, tone);
    osc_->Set(u"Interval", 10.0f);
    EXPECT_FLOAT_EQ(*osc_->Get(u"Interval")->ToDouble(), static_cast<float>(half / 25000));
    // Ten samples last 0.4 ms, but a block lasts at least 1 ms.
    osc_->Set(u"Interval", 0.0001f);
    EXPECT_FLOAT_EQ(*osc_->Get(u"Interval")->ToDouble(), 0.001f);
    // A channel that the server lacks has no rate: the interval stays as it is put.
    Choose(QStringLiteral("Призрак 11"), tone, tone);
    osc_->Set(u"Interval", 0.37f);
    EXPECT_FLOAT_EQ(*osc_->Get(u"Interval")->ToDouble(), 0.37f);
    // An unknown name chooses nothing, also before a known one, so X is still the channel without a rate.
    Choose(QStringLiteral("Нет такого;Simulated tone 1 kHz"), tone, tone);
    osc_->Set(u"Interval", 0.0001f);
    EXPECT_FLOAT_EQ(*osc_->Get(u"Interval")->ToDouble(), 0.0001f);
    probe.Destroy();
}

// An interval put as no number stays so, since no bound applies to it; its blocks are empty.
TEST_F(XYZOscilloscope, AnIntervalThatIsNoNumberGivesEmptyBlocks) {
    const QString tone = QStringLiteral("Simulated tone 1 kHz");
    Choose(tone, tone, tone);
    osc_->Set(u"Interval", std::numeric_limits<float>::quiet_NaN());
    rig_.Run(true);
    EXPECT_EQ(Number(plotter_, kPoints), 0.0);
}

TEST_F(XYZOscilloscope, BlocksReachThePlotterOnceTheRatesAgreeAndTheFileHoldsTheBlockOnScreen) {
    // X chosen first makes the rates differ for a while; choosing Y and Z clears that.
    osc_->SendInt(kX, 0, jov::kind::kInteger, QStringLiteral("Simulated tone 1 kHz"));
    osc_->SendInt(kY, 0, jov::kind::kInteger, QStringLiteral("Simulated tone 1 kHz"));
    osc_->SendInt(kZ, 0, jov::kind::kInteger, QStringLiteral("Simulated tone 1 kHz;Simulated drift"));
    // 1/128 s holds 195.3 samples at 25 kHz: blocks of 195.
    osc_->Set(u"Interval", 0.0078125f);
    rig_.Wait(2000);
    rig_.Run(true);
    EXPECT_EQ(Number(plotter_, kPoints), 195.0);
    EXPECT_NEAR(Number(plotter_, kStep), 1.0 / 25000, 1e-9);
    EXPECT_FLOAT_EQ(Number(plotter_, kTimeEnd), 0.0078125f);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("osc"));
    ASSERT_TRUE(WaitFor(rig_, [&] {
        rig_.Wait(100);
        return Export(path).size() > 195;
    }));
    const QStringList lines = Export(path);
    osc_->Set(u"Xstart", -0.6f);
    osc_->Set(u"Xend", 0.6f);
    osc_->Set(u"Tinterval", 0.0078125f);
    for (const auto& [w, h] : {std::pair{160, 140}, {30, 20}, {1000, 700}}) {
        osc_->Operator()->MoveWindow(0, 0, w, h, true);
        const QImage shot = osc_->Shot();
        ASSERT_EQ(shot.size(), QSize(w, h));
        shot.save(QStringLiteral("xyz_osc_%1x%2.png").arg(w).arg(h));
    }
    EXPECT_EQ(lines[0], QStringLiteral("Временная реализация сигнала"));
    EXPECT_EQ(lines[1], QStringLiteral("Simulated tone 1 kHz+Simulated tone 1 kHz+Simulated tone 1 kHz"));
    EXPECT_EQ(lines[2], QStringLiteral("Частотный диапазон - от 0Гц до 12500.000000Гц"));
    EXPECT_EQ(lines[6], QStringLiteral("с\tV\tV\tV"));
    rig_.Run(false);
    const Columns c = ReadBack(rig_, path + QStringLiteral(".dtu"), 1);
    ASSERT_EQ(c.y.size(), 195u);
    // Time i / 25000; the tone 0.5 sin(2π 1000 t + π/2) turns in 25 samples.
    EXPECT_FLOAT_EQ(c.x[25], 0.001f);
    double peak = 0;
    for (std::size_t i = 0; i < c.y.size(); ++i) {
        peak = std::max(peak, std::abs(double(c.y[i])));
        if (i >= 25) {
            EXPECT_NEAR(c.y[i], c.y[i - 25], 2e-3) << i;
        }
    }
    EXPECT_NEAR(peak, 0.5, 0.01);
    EXPECT_EQ(ReadBack(rig_, path + QStringLiteral(".dtu"), 3).y, c.y);
}

TEST_F(XYZOscilloscope, SwitchedOffTheBlocksStandStill) {
    const QString tone = QStringLiteral("Simulated tone 50 Hz");
    Choose(tone, tone, tone);
    osc_->Set(u"Interval", 0.1f);
    osc_->SendInt(kOnOff, 0);
    rig_.Run(true);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("off"));
    for (int i = 0; i < 20; ++i)
        rig_.Wait(100);
    EXPECT_EQ(Export(path).size(), 8) << "header lines only: no block came";
    osc_->Set(u"Activate", tv::VBool(true));
    EXPECT_TRUE(WaitFor(rig_, [&] {
        rig_.Wait(100);
        return Export(path).size() > 8;
    }));
}

// Each sample is its own server time, so that no two blocks hold the same samples.
class ServerTimeSource final : public tv::server::Source {
public:
    void Fill(std::int64_t first, double rate, std::span<float> out) const override { FillAt(0, first, rate, out); }
    void FillAt(double start, std::int64_t first, double rate, std::span<float> out) const override {
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<float>(start + static_cast<double>(first + static_cast<std::int64_t>(i)) / rate);
    }
};

// A block that the server cannot deliver (its device stopped, and its history begun again at the restart) is not
// handed to the plotter: the block on screen stays until a block is read whole, and no earlier block comes back as a
// new one. The screen is looked at after each pass of the worker.
TEST_F(XYZOscilloscope, ABlockThatCannotBeReadIsNotShown) {
    tv::server::Server& server = tv::server::Server::Instance();
    tv::server::ChannelSpec spec;
    spec.name = QStringLiteral("Время сервера");
    spec.unit = QStringLiteral("с");
    spec.rate = 1000;
    const std::int32_t id = server.AddTestChannel(spec, std::make_shared<ServerTimeSource>());
    ASSERT_NE(id, 0);
    // The host's list in server order, so that a channel's place in it is its place on the server.
    osc_->Call(u"removeAllChannels", {});
    for (const std::int32_t each : server.ChannelIds())
        osc_->Call(u"fillChannels", {each, each == id ? spec.name : QStringLiteral("Канал %1").arg(each),
                                     QStringLiteral("V"), 1000.0f, 0.1f, std::int32_t{0}});
    Choose(spec.name, spec.name, spec.name);
    osc_->Set(u"Interval", 0.1f);
    osc_->Set(u"Update", u"0.1 с"_qs);
    rig_.Wait(2000);
    rig_.Run(true);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("gap"));
    std::vector<QStringList> shown;  // the samples of each block on screen in turn
    const auto look = [&](int passes) {
        for (int i = 0; i < passes; ++i) {
            rig_.Wait(20);
            const QStringList samples = Export(path).mid(7);
            if (samples.size() > 1 && (shown.empty() || shown.back() != samples)) shown.push_back(samples);
        }
    };
    look(50);
    const std::int32_t device = server.DevicePosition(1, tv::server::kTestDeviceType);
    ASSERT_GE(device, 0);
    ASSERT_TRUE(server.StopDevice(device));
    look(15);
    ASSERT_TRUE(server.StartDevice(device));
    look(75);
    rig_.Run(false);
    ASSERT_GE(shown.size(), 12u);
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_TRUE(shown[i] != shown[j]) << "block " << i << " came back as block " << j;
}

TEST_F(XYZOscilloscope, ClosingWhileReadingNeitherHangsNorCrashes) {
    const QString tone = QStringLiteral("Simulated tone 1 kHz");
    Choose(tone, tone, tone);
    osc_->Set(u"Interval", 1.0f);
    rig_.Run(true);
    for (int i = 0; i < 5; ++i)
        rig_.Wait(300);
    rig_.Destroy(osc_);
    osc_ = nullptr;
    rig_.Wait(1000);
}

}  // namespace
