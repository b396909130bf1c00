// The configuration check on the rig with the suite's unit program behind it: the file's devices, channels and
// programs against the server and the unit registry, the channels' samples, and the requests that only a 1 makes.
// The configuration's reading and the verdict on samples are tested alone as well.
#include "suite/units/programs/config_check.h"
#include "suite/server/server.h"
#include "suite/server/source.h"
#include "suite/units/frame/unit_program.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace services_test {
namespace {

namespace cc = tv::units::config_check;

// Two tests call the parser and the sample judge directly; the others run the component itself.
// Those set a configuration path on the component, and the ones that ask for a check send 1 to a
// request pin and read the last thing sent on the output pins. An answer is a pair, an integer 1
// or 0 and a typed text that explains it, and each of the two requests has its own pair. The
// server is one shared instance, so the fixture resets it before and after every test.
constexpr char kCheck[] = "JOV.ConfigControl.1";
// Pin numbers start at 1, while the published pin list is indexed from 0: kChannelResult is 5 and
// its description is found at pins[4]. The seventh pin, of type IN_MANAGE, has no name here.
enum Pin {
    kCheckConfiguration = 1,
    kCheckChannels,
    kConfigurationResult,
    kSystemMessage,
    kChannelResult,
    kChannelMessage
};

TEST(ConfigurationFile, ReadsDevicesChannelsAndProgramsAndNamesWhatItCannotRead) {
    // The good lines mix CRLF and LF, indentation, a trailing comment and an upper-case keyword.
    // The last four lines are bad in different ways: no serial, a negative rate, a type of 300 and
    // an unknown word.
    const cc::Configuration c =
        cc::ParseConfiguration(QStringLiteral("# a comment\r\n"
                                              "device 99 1\n"
                                              "  channel 5000 Simulated tone 50 Hz   # a trailing comment\n"
                                              "\n"
                                              "CHANNEL 0.5 Slow one\n"
                                              "program SignalQuality\n"
                                              "device 99\n"
                                              "channel -1 Negative\n"
                                              "device 300 1\n"
                                              "speed 5\n"));
    ASSERT_EQ(c.devices.size(), 1u);
    EXPECT_EQ(c.devices[0].type, 99);
    EXPECT_EQ(c.devices[0].serial, 1);
    ASSERT_EQ(c.channels.size(), 2u);
    EXPECT_EQ(c.channels[0].name, u"Simulated tone 50 Hz"_qs);
    EXPECT_EQ(c.channels[0].rate, 5000.0);
    EXPECT_EQ(c.channels[1].rate, 0.5);
    EXPECT_EQ(c.programs, std::vector<QString>{u"SignalQuality"_qs});
    // Errors keep the order of the file, and blank and comment lines count towards the line
    // number, so the first bad line is 7 and the last is 10.
    ASSERT_EQ(c.errors.size(), 4u);
    EXPECT_EQ(c.errors[0], u"Строка 7 файла конфигурации не понята: device 99"_qs);
    EXPECT_TRUE(c.errors[3].startsWith(u"Строка 10 "_qs));
}

TEST(ChannelSamples, WorkingMeansSomeFiniteAndNotConstant) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // One non-finite sample decides the verdict even when the others differ, as in 1, nan, 3. The
    // comparison has no tolerance: 0, 0, 1e-30 already counts as a changing signal. A single
    // sample cannot change, so it is constant.
    const struct {
        std::vector<float> samples;
        cc::ChannelState state;
    } cases[] = {
        {{}, cc::ChannelState::NoSamples},          {{0.5f}, cc::ChannelState::Constant},
        {{2, 2, 2}, cc::ChannelState::Constant},    {{1, nan, 3}, cc::ChannelState::NotFinite},
        {{1, 2, inf}, cc::ChannelState::NotFinite}, {{0, 0, 1e-30f}, cc::ChannelState::Working},
    };
    for (const auto& k : cases)
        EXPECT_EQ(cc::JudgeSamples(k.samples), k.state) << k.samples.size();
}

// A channel that holds one value, or no finite one.
class Level final : public tv::server::Source {
public:
    explicit Level(float value) : value_(value) {}
    // Position and rate are ignored, so each call gives the same samples; with NaN as the value
    // every sample is non-finite.
    void Fill(std::int64_t, double, std::span<float> out) const override { std::fill(out.begin(), out.end(), value_); }

private:
    float value_;
};

class ConfigCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        tv::server::Server::Instance().Reset();
        // A fatal failure here keeps the test body from running, so no test goes on without a
        // directory for its files.
        ASSERT_TRUE(dir_.isValid());
    }
    void TearDown() override { tv::server::Server::Instance().Reset(); }
    // Each call makes a new file, config-1.txt, then config-2.txt, so a second configuration in
    // one test also has a new name. The file object closes on return, which flushes the text
    // before the caller hands the path on. The open is checked with EXPECT because ASSERT cannot
    // be used in a function that returns a value.
    QString WriteConfig(const QByteArray& text) {
        const QString path = dir_.filePath(QStringLiteral("config-%1.txt").arg(++files_));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
    // The file name is set before the run starts, and the wait comes after it. A test that needs
    // its own channel on the server adds it before calling this.
    rig::Instance& Running(const QString& file) {
        rig::Instance& c = rig_.Make(QString::fromLatin1(kCheck));
        c.Set(u"ConfigFileName", file);
        rig_.Run(true);
        rig_.Wait(500);  // the channels have samples
        return c;
    }
    // The default of 1 is the value that makes a request; other values are passed to show that
    // they do not.
    void Ask(rig::Instance& c, Pin pin, std::int32_t value = 1) {
        c.SendInt(pin, value);
        rig_.Wait(100);  // the unit computes on its own worker, which the step waits for
    }
    // Gives an empty string when nothing was sent on the pin or the last send was not typed, so a
    // missing message shows up as a failed comparison instead of a null dereference.
    static QString Message(rig::Instance& c, Pin pin) {
        const rig::Sent* s = c.Last(pin);
        return s != nullptr && s->typed ? *s->typed->Text() : QString();
    }
    // Declared before the rig, so it is destroyed after it and the files outlast the components
    // that were given their paths.
    QTemporaryDir dir_;
    int files_ = 0;
    rig::Rig rig_;
};

TEST_F(ConfigCheckTest, AConfigurationThatTheServerHasPasses) {
    rig::Instance& c =
        Running(WriteConfig("device 99 1\n"
                            "channel 5000 Simulated tone 50 Hz\n"
                            "channel 100 Simulated drift\n"
                            "program SignalQuality\n"));
    Ask(c, kCheckConfiguration);
    ASSERT_NE(c.Last(kConfigurationResult), nullptr);
    EXPECT_EQ(c.Last(kConfigurationResult)->AsInt(), 1);
    EXPECT_EQ(c.Last(kConfigurationResult)->kind, jov::kind::kInteger);
    EXPECT_EQ(Message(c, kSystemMessage), u"Конфигурация в порядке: устройств 1, каналов 2, программ 1"_qs);
    EXPECT_EQ(c.Last(kSystemMessage)->typed->kind, jov::kind::kText);
    // A request for one check leaves the other check's pins silent.
    EXPECT_TRUE(c.SentOn(kChannelResult).empty());
    EXPECT_TRUE(c.SentOn(kChannelMessage).empty());
}

TEST_F(ConfigCheckTest, EachMissingOrWrongEntryIsNamed) {
    rig::Instance& c =
        Running(WriteConfig("device 98 3\n"
                            "channel 1000 Simulated tone 50 Hz\n"
                            "channel 10 Absent channel\n"
                            "program NoSuchProgram\n"
                            "program SignalQuality\n"
                            "device x y\n"));
    Ask(c, kCheckConfiguration);
    ASSERT_NE(c.Last(kConfigurationResult), nullptr);
    EXPECT_EQ(c.Last(kConfigurationResult)->AsInt(), 0);
    EXPECT_EQ(Message(c, kSystemMessage),
              u"Строка 6 файла конфигурации не понята: device x y\n"
              "Нет устройства: тип 98, номер 3\n"
              "Канал Simulated tone 50 Hz: частота 5000 Гц вместо 1000 Гц\n"
              "Нет канала: Absent channel\n"
              "Нет программы: NoSuchProgram"_qs);
}

TEST_F(ConfigCheckTest, ChannelsThatStandStillOrHoldNoNumbersFail) {
    tv::server::Server& server = tv::server::Server::Instance();
    // AddTestChannel returns a non-zero value on success. The channel must be there before the
    // check asks for it by name.
    ASSERT_NE(server.AddTestChannel({.name = u"Broken sensor"_qs, .rate = 1000},
                                    std::make_shared<Level>(std::numeric_limits<float>::quiet_NaN())),
              0);
    rig::Instance& c =
        Running(WriteConfig("channel 5000 Simulated tone 50 Hz\n"
                            "channel 1000 Broken sensor\n"
                            "channel 25000 Generator 1\n"
                            "channel 5000 Simulated noise\n"
                            "channel 5000 Unplugged\n"));
    Ask(c, kCheckChannels);
    ASSERT_NE(c.Last(kChannelResult), nullptr);
    EXPECT_EQ(c.Last(kChannelResult)->AsInt(), 0);
    // Only the failing channels are named, in file order; the tone and the noise are working and
    // add no line.
    EXPECT_EQ(Message(c, kChannelMessage),
              u"Канал Broken sensor: недопустимые значения\n"
              "Канал Generator 1: сигнал не меняется\n"
              "Нет канала: Unplugged"_qs);
    EXPECT_TRUE(c.SentOn(kConfigurationResult).empty());
    EXPECT_TRUE(c.SentOn(kSystemMessage).empty());

    // A file that lists only working channels passes; a new name reaches the running unit at once.
    c.Set(u"ConfigFileName", WriteConfig("channel 5000 Simulated tone 50 Hz\nchannel 100 Simulated drift\n"));
    Ask(c, kCheckChannels);
    EXPECT_EQ(c.Last(kChannelResult)->AsInt(), 1);
    EXPECT_EQ(Message(c, kChannelMessage), u"Каналы работают: 2"_qs);
}

TEST_F(ConfigCheckTest, OnlyAOneAsksAndAFileThatCannotBeReadIsSaid) {
    rig::Instance& c = Running(dir_.filePath(QStringLiteral("missing.txt")));
    // 2 and -1 show that the request is compared with 1 exactly and not merely tested for being
    // non-zero.
    Ask(c, kCheckConfiguration, 2);
    Ask(c, kCheckChannels, -1);
    EXPECT_TRUE(c.SentOn(kConfigurationResult).empty());
    EXPECT_TRUE(c.SentOn(kChannelResult).empty());
    Ask(c, kCheckConfiguration);
    ASSERT_NE(c.Last(kConfigurationResult), nullptr);
    EXPECT_EQ(c.Last(kConfigurationResult)->AsInt(), 0);
    EXPECT_EQ(Message(c, kSystemMessage),
              u"Не удаётся прочитать файл конфигурации: "_qs + dir_.filePath(QStringLiteral("missing.txt")));
    // Stopped, the unit is gone and nothing answers.
    rig_.Run(false);
    // Counted after the stop, so that only an answer to the next request could change the number.
    const std::size_t sent = c.SentOn(kConfigurationResult).size();
    Ask(c, kCheckConfiguration);
    EXPECT_EQ(c.SentOn(kConfigurationResult).size(), sent);
}

TEST_F(ConfigCheckTest, TheFileNameSurvivesAProject) {
    rig::Instance& c = rig_.Make(QString::fromLatin1(kCheck));
    // No run is started and the file need not exist: the name is kept as plain text, Cyrillic
    // letters included.
    c.Set(u"ConfigFileName", u"/etc/talvane/стенд.cfg"_qs);
    rig::Instance& opened = rig_.SaveAndOpen(c);
    EXPECT_EQ(opened.Get(u"ConfigFileName")->ToText(), u"/etc/talvane/стенд.cfg"_qs);
    const std::vector<rig::PublishedPin>& pins = opened.Pins();
    ASSERT_EQ(pins.size(), 7u);
    EXPECT_EQ(pins[1].shortName, u"Время"_qs);
    EXPECT_EQ(pins[4].description, u"Результат проверки состояния каналов"_qs);
    EXPECT_FLOAT_EQ(pins[5].y, 0.8f);
    EXPECT_EQ(pins[6].type, jov::PinType::IN_MANAGE);
}

}  // namespace
}  // namespace services_test
