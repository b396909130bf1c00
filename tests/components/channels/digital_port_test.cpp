// The digital port on the simulated device's port and on a wider one: the first read reports every line, later reads
// only the lines that changed, inputs and methods drive the output lines, a device without a port falls back to
// device 0, lines beyond 14 reach no pin, and closing while changes wait on the GUI thread returns.
#include "tests/components/channels/channels_fixture.h"

#include "suite/server/simulated_device.h"

#include <functional>

namespace channels_test {
namespace {

namespace sim = tv::server::simulated;
using tv::server::Server;

constexpr std::int32_t kLines = 14, kFirstOutput = 15, kManagerPin = 29;
// Pin types: a boolean input and output, the property manager.
constexpr jov::PinType kInBool = jov::PinType::IN_BOOL, kOutBool = jov::PinType::OUT_BOOL;

class DigitalPortTest : public ChannelsTest {
protected:
    rig::Instance& Port() { return Make("JOV.DigitalIO.1"); }

    // The port thread reads every 26th pass of 20 ms; its changes reach the pins within the step that read them.
    static constexpr std::int64_t kReadMs = 26 * 20;

    // Steps the clock by one pass at a time until `done` holds, for at most 20 s of its time.
    bool WaitFor(const std::function<bool()>& done) {
        for (int pass = 0; pass < 1000 && !done(); ++pass)
            rig_.Wait(20);
        return done();
    }
    // Exactly one read of the port.
    void LetAReadPass() { rig_.Wait(kReadMs); }

    // Line n's reports, in order.
    static std::vector<std::int32_t> Reports(const rig::Instance& c, std::int32_t line) {
        std::vector<std::int32_t> values;
        for (const rig::Sent& s : c.SentOn(kLines + line))
            values.push_back(s.AsInt());
        return values;
    }
    static std::size_t ReportCount(const rig::Instance& c) {
        std::size_t n = 0;
        for (std::int32_t pin = kFirstOutput; pin <= kManagerPin; ++pin)
            n += c.SentOn(pin).size();
        return n;
    }
    std::int32_t Outputs(std::int32_t device) { return Server::Instance().PortOutputs(device); }
};

TEST_F(DigitalPortTest, PublishesFourteenInputsFourteenOutputsAndTheManagerPin) {
    const auto& pins = Port().Pins();
    ASSERT_EQ(pins.size(), 29u);
    struct Expected {
        std::size_t index;
        const char* name;
        const char* description;
        float x, y;
        jov::PinType type;
        bool flagA, flagB;
    };
    for (const Expected& e : {
             Expected{0, "Вход 1", "Управление состоянием 1-го канала цифрового порта.", 0, 1.0f / 15, kInBool, false,
                      false},
             Expected{13, "Вход 14", "Управление состоянием 14-го канала цифрового порта.", 0, 14.0f / 15, kInBool,
                      false, false},
             Expected{14, "Выход 1", "1 канал цифрового порта", 1, 1.0f / 15, kOutBool, true, true},
             Expected{27, "Выход 14", "14 канал цифрового порта", 1, 14.0f / 15, kOutBool, true, true},
         }) {
        const rig::PublishedPin& p = pins[e.index];
        EXPECT_EQ(p.number, static_cast<std::int32_t>(e.index + 1));
        EXPECT_EQ(p.shortName, QString::fromUtf8(e.name));
        EXPECT_EQ(p.description, QString::fromUtf8(e.description));
        EXPECT_FLOAT_EQ(p.x, e.x);
        EXPECT_FLOAT_EQ(p.y, e.y);
        EXPECT_EQ(p.type, e.type);
        EXPECT_EQ(p.kind, jov::kind::kInteger);
        EXPECT_EQ(p.flagA, e.flagA);
        EXPECT_EQ(p.flagB, e.flagB);
    }
    EXPECT_EQ(pins[28].number, kManagerPin);
    EXPECT_EQ(pins[28].type, jov::PinType::IN_MANAGE);
}

// The simulated port's lines are all outputs under the default mask and read back what was written.
TEST_F(DigitalPortTest, ReportsEveryLineFirstThenOnlyTheLinesThatChange) {
    rig::Instance& c = Port();
    rig_.Run(true);
    ASSERT_TRUE(WaitFor([&] { return !c.SentOn(kFirstOutput + sim::kPortLines - 1).empty(); }));
    for (std::int32_t line = 1; line <= sim::kPortLines; ++line)
        EXPECT_EQ(Reports(c, line), std::vector<std::int32_t>{0}) << "line " << line;
    EXPECT_TRUE(c.SentOn(kFirstOutput + sim::kPortLines).empty()) << "the port has 8 lines";

    c.SendInt(3, 1);
    EXPECT_EQ(Outputs(0), 0b100);
    ASSERT_TRUE(WaitFor([&] { return Reports(c, 3).size() == 2; }));
    EXPECT_EQ(Reports(c, 3).back(), 1);
    EXPECT_EQ(ReportCount(c), 9u) << "only line 3 changed";

    c.Call(u"SetAll");
    EXPECT_EQ(Outputs(0), 0xFF);
    c.Call(u"SetInd", {std::int32_t{0}, tv::VBool(false)});
    EXPECT_EQ(Outputs(0), 0xFE);
    c.Call(u"ResetAll");
    EXPECT_EQ(Outputs(0), 0);
}

// Lines 2, 4, ... are inputs wired to lines 1, 3, ... of the simulated port.
TEST_F(DigitalPortTest, TheOutputMaskMakesInputsThatReadTheirPartners) {
    rig::Instance& c = Port();
    c.Set(u"OutputMask", std::int32_t{0x55});
    EXPECT_EQ(Server::Instance().PortOutputMask(0), 0x55);
    rig_.Run(true);
    c.SendInt(1, 1);
    ASSERT_TRUE(WaitFor([&] { return !Reports(c, 2).empty() && Reports(c, 2).back() == 1; }));
    EXPECT_EQ(Reports(c, 1).back(), 1);
    EXPECT_EQ(Reports(c, 3).back(), 0);
}

TEST_F(DigitalPortTest, WhileStoppedChangesAreNeitherSentNorRemembered) {
    rig::Instance& c = Port();
    rig_.Run(true);
    ASSERT_TRUE(WaitFor([&] { return ReportCount(c) == sim::kPortLines; }));
    rig_.Run(false);
    c.SendInt(5, 1);
    LetAReadPass();
    EXPECT_EQ(ReportCount(c), sim::kPortLines);
    rig_.Run(true);
    ASSERT_TRUE(WaitFor([&] { return Reports(c, 5).size() == 2; }));
    EXPECT_EQ(Reports(c, 5).back(), 1);
    EXPECT_EQ(ReportCount(c), sim::kPortLines + 1);
}

TEST_F(DigitalPortTest, ADeviceWithoutAPortFallsBackToDeviceZero) {
    rig::Instance& c = Port();
    c.Set(u"Device", std::int32_t{57});
    EXPECT_EQ(c.Get(u"Device")->ToInt32().value_or(-1), 0);
    c.SendInt(2, 1);
    EXPECT_EQ(Outputs(0), 0b10);
    c.SendInt(9, 1);  // beyond the 8 lines: refused
    EXPECT_EQ(Outputs(0), 0b10);
}

TEST_F(DigitalPortTest, WithoutAnyPortNothingIsSetOrSent) {
    Server::Instance().SetSimulatedDevice(false);
    rig::Instance& c = Port();
    rig_.Run(true);
    c.SendInt(1, 1);
    c.Call(u"SetAll");
    LetAReadPass();
    EXPECT_EQ(ReportCount(c), 0u);
}

// A port of 20 lines: the pins serve lines 1 to 14, the methods every line.
TEST_F(DigitalPortTest, LinesBeyondFourteenReachNoPinButTheMethodsReachThem) {
    const std::int32_t wide = Server::Instance().AddDevice({QStringLiteral("Порт 20"), 50, 7, 20});
    ASSERT_GE(wide, 0);
    rig::Instance& c = Port();
    c.Set(u"Device", wide);
    EXPECT_EQ(c.Get(u"Device")->ToInt32().value_or(-1), wide);
    c.Call(u"SetAll");
    EXPECT_EQ(Outputs(wide), 0xFFFFF);
    c.Call(u"SetInd", {std::int32_t{17}, tv::VBool(false)});
    EXPECT_EQ(Outputs(wide), 0xFFFFF & ~(1 << 17));
    rig_.Run(true);
    ASSERT_TRUE(WaitFor([&] { return !c.SentOn(kFirstOutput + kLines - 1).empty(); }));
    LetAReadPass();
    for (std::int32_t line = 1; line <= kLines; ++line)
        EXPECT_EQ(Reports(c, line), std::vector<std::int32_t>{1}) << "line " << line;
    EXPECT_TRUE(c.SentOn(kManagerPin).empty());
}

// The port thread is in its wait, after reads that reported, when the component closes.
TEST_F(DigitalPortTest, ClosingWhileThePortThreadWaitsReturns) {
    rig::Instance& c = Port();
    rig_.Run(true);
    rig_.Wait(2 * kReadMs + 100);
    EXPECT_GE(ReportCount(c), sim::kPortLines);
    rig_.Destroy(&c);
    rig_.Wait(100);
    rig::Instance& again = Port();
    rig_.Run(true);
    EXPECT_TRUE(WaitFor([&] { return ReportCount(again) == sim::kPortLines; }));
}

// The exchange keeps the device and leaves the mask out; the project file keeps the mask by name.
TEST_F(DigitalPortTest, TheDeviceAndTheMaskSurviveSavingAndOpening) {
    const std::int32_t second = Server::Instance().AddDevice({QStringLiteral("Порт 4"), 50, 8, 4});
    ASSERT_GE(second, 0);
    rig::Instance& c = Port();
    c.Set(u"Device", second);
    c.Set(u"OutputMask", std::int32_t{3});
    rig::Instance& loaded = rig_.SaveAndOpen(c);
    EXPECT_EQ(loaded.Get(u"Device")->ToInt32().value_or(-1), second);
    EXPECT_EQ(loaded.Get(u"OutputMask")->ToInt32().value_or(-1), 3);
    loaded.SendInt(4, 1);
    EXPECT_EQ(Outputs(second), 0b1000) << "the loaded device is the one driven";
}

}  // namespace
}  // namespace channels_test
