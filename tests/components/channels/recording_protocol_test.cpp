// What the recording and playback components tell their units, seen by stand-in programs registered under the
// units' names in place of the real ones (so this file is a test program of its own): the channel selection, the
// limits of the settings, starting, stopping, pausing, and what they do with the units' answers.
#include "tests/components/channels/channels_fixture.h"

#include "suite/clients/unit.h"
#include "suite/units/frame/unit_registry.h"

#include <atomic>
#include <climits>
#include <deque>

namespace channels_test {
namespace {

// One parameter write, or a start of the program (index kStarted).
struct Write {
    std::int32_t index;
    double value;
    QString text;
    bool operator==(const Write&) const = default;
};
constexpr std::int32_t kStarted = INT_MIN;

std::vector<Write>& Log() {
    static std::vector<Write> log;
    return log;
}

// Records what it is told; posts the results that a test hands it; answers the play state a test sets; and is lost
// when a test asks.
class Spy final : public tv::units::UnitProgram {
public:
    static inline Spy* current = nullptr;
    static inline std::atomic<double> playState{0};
    static inline std::deque<tv::units::UnitResult> toPost;
    static inline bool lose = false;

    ~Spy() override {
        if (current == this) current = nullptr;
    }
    static void Emit(tv::units::UnitResult result) {
        toPost.push_back(std::move(result));
        if (current != nullptr) current->RequestCompute();
    }
    static void Lose() {
        lose = true;
        if (current != nullptr) current->RequestCompute();
    }
    double PlayState() const override { return playState.load(); }

protected:
    void OnStarted() override {
        current = this;
        Log().push_back({kStarted, 0, {}});
    }
    void OnParameter(std::int32_t index) override {
        Log().push_back({index, Parameters().Value(index), Parameters().Text(index)});
    }
    void Compute(const tv::units::UnitParameters&, tv::units::UnitOutput& output, std::stop_token) override {
        if (std::exchange(lose, false)) throw std::runtime_error("lost");
        // The test thread waits for idle before it touches the queue again.
        while (!toPost.empty()) {
            output.Post(std::move(toPost.front()));
            toPost.pop_front();
        }
    }
};

// The unit control's library brings the real programs with it when it is first loaded; the spies come after them.
void RegisterSpies() {
    static const bool done = [] {
        tv::CDUnit loader;
        loader.Create(nullptr, nullptr, 1, {}, false);
        loader.Destroy();
        for (const char* name : {"SignalRecorder", "SignalPlayer"})
            tv::units::UnitRegistry::Register(QString::fromUtf8(name), [] { return std::make_unique<Spy>(); });
        return true;
    }();
    (void)done;
}

class RecordingProtocolTest : public ChannelsTest {
protected:
    void SetUp() override {
        ChannelsTest::SetUp();
        RegisterSpies();
        Log().clear();
        Spy::playState = 0;
        Spy::toPost.clear();
    }
    void Settle(std::int64_t ms = 0) {
        rig_.Wait(ms);
        rig_.Wait(0);
    }
    // The writes since the last look.
    static std::vector<Write> Taken() { return std::exchange(Log(), {}); }
    static std::vector<Write> Values(std::initializer_list<std::pair<std::int32_t, double>> writes) {
        std::vector<Write> v;
        for (const auto& [index, value] : writes)
            v.push_back({index, value, {}});
        return v;
    }
    static bool Flag(rig::Instance& c, QStringView name) { return c.Get(name)->ToBool().value_or(false); }
};

// The server holds exactly the channels A, B1 and B2, numbered 1 to 3.
class WriterTest : public RecordingProtocolTest {
protected:
    void SetUp() override {
        RecordingProtocolTest::SetUp();
        tv::server::Server& s = tv::server::Server::Instance();
        s.SetSimulatedDevice(false);
        s.RemoveChannel(toneId_);
        for (const char* name : {"A", "B1", "B2"}) {
            tv::server::ChannelSpec spec;
            spec.name = QString::fromUtf8(name);
            ASSERT_NE(s.AddTestChannel(spec, tv::server::MakeSilence()), 0);
        }
        ASSERT_EQ(server_.GetChannelCount(), 3);
    }
    rig::Instance& Recording(const QString& channels, const QString& excludes) {
        rig::Instance& c = Make("JOV.WriterCtrl.1");
        c.Set(u"ChannelList", channels);
        c.Set(u"ExcludeList", excludes);
        c.Set(u"Activate", true);
        rig_.Run(true);
        Settle();
        return c;
    }
};

TEST_F(WriterTest, EveryChannelHearsOnceWhetherItIsRecorded) {
    const struct {
        const char* channels;
        const char* excludes;
        std::vector<double> selection;
    } cases[] = {
        {"B1;B2", "2", {-1, -3, 2}},
        {"", "B", {-2, -3, 1}},  // an empty list stands for every channel
        {"A;b2;B2", "", {-2, 1, 3}},
        {"A;B", "", {-2, -3, 1}},  // names match whole, case included
    };
    for (const auto& c : cases) {
        rig::Instance& writer = Recording(QString::fromUtf8(c.channels), QString::fromUtf8(c.excludes));
        std::vector<Write> expected{{kStarted, 0, {}}};
        for (double n : c.selection)
            expected.push_back({3, n, {}});
        for (const Write& w : Values({{1, 0}, {2, 100}, {5, 0}, {255, 0}}))
            expected.push_back(w);
        EXPECT_EQ(Taken(), expected) << c.channels << " / " << c.excludes;
        rig_.Run(false);
        rig_.Destroy(&writer);
        Taken();
    }
}

TEST_F(WriterTest, SettingsAreHeldToTheirLimitsAndWrittenWhileRecording) {
    rig::Instance& writer = Recording(QStringLiteral("A"), {});
    Taken();
    const struct {
        const char16_t* name;
        float value, stored;
        std::int32_t index;
    } cases[] = {
        {u"Duration", 5, 10, 2}, {u"Duration", 50, 50, 2},   {u"Preamble", 2000, 1250, 1},
        {u"Preamble", -1, 0, 1}, {u"Preamble", 300, 300, 1},
    };
    for (const auto& c : cases) {
        writer.Set(c.name, c.value);
        EXPECT_EQ(writer.Get(c.name)->ToFloat(), c.stored) << QString::fromUtf16(c.name).toStdString() << c.value;
        EXPECT_EQ(Taken(), Values({{c.index, c.stored}}));
    }
    writer.Set(u"Infinite", true);
    EXPECT_EQ(Taken(), Values({{5, 1}}));
    writer.Set(u"ExcludeList", QStringLiteral("x"));
    EXPECT_EQ(Taken(), Values({{3, -2}, {3, -3}, {3, 1}}));
    writer.Set(u"Activate", true);  // already on: nothing
    EXPECT_TRUE(Taken().empty());
    writer.Set(u"Activate", false);
    EXPECT_EQ(Taken(), Values({{127, 0}}));
    writer.Set(u"Duration", 20.0f);  // not recording: only stored
    EXPECT_TRUE(Taken().empty());
}

TEST_F(WriterTest, TheUnitsAnswersEndSelectAgainAndRestart) {
    rig::Instance& writer = Recording(QStringLiteral("B1"), {});
    Taken();
    Spy::Emit(tv::units::UnitResult::Value(2, 0));  // the channels changed: choose again
    Settle();
    EXPECT_EQ(Taken(), Values({{3, -1}, {3, -3}, {3, 2}}));

    Spy::Lose();  // a lost unit is started afresh
    Settle();
    const std::vector<Write> restart = Taken();
    ASSERT_GE(restart.size(), 2u);
    EXPECT_EQ(restart[0], (Write{127, 0, {}}));
    EXPECT_EQ(restart[1].index, kStarted);
    EXPECT_EQ(restart.back(), (Write{255, 0, {}}));
    EXPECT_TRUE(Flag(writer, u"Activate"));

    Spy::Emit(tv::units::UnitResult::Value(1, 0));  // the record has ended
    Settle();
    EXPECT_FALSE(Flag(writer, u"Activate"));
    EXPECT_EQ(Taken(), Values({{127, 0}}));
}

TEST_F(WriterTest, TheWishToRecordOutlivesARunStop) {
    rig::Instance& writer = Recording(QStringLiteral("A"), {});
    writer.Set(u"Infinite", true);
    Spy::Emit(tv::units::UnitResult::Value(1, 0));  // with the infinite flag an end keeps recording
    Settle();
    EXPECT_TRUE(Flag(writer, u"Activate"));
    Taken();
    rig_.Run(false);
    EXPECT_EQ(Taken(), Values({{127, 0}}));
    EXPECT_TRUE(Flag(writer, u"Activate"));
    writer.Send(1, 0.0f);  // stopped: the pin only stores the wish
    EXPECT_FALSE(Flag(writer, u"Activate"));
    writer.SendInt(1, 1);
    EXPECT_TRUE(Taken().empty());
    rig_.Run(true);
    const std::vector<Write> again = Taken();
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.front().index, kStarted);
    writer.SendInt(1, 0);  // running: the pin switches recording off
    EXPECT_EQ(Taken(), Values({{127, 0}}));
}

class ReaderTest : public RecordingProtocolTest {
protected:
    rig::Instance& Reader() {
        rig::Instance& c = Make("JOV.Reader.1");
        c.Set(u"Directory", QStringLiteral("/data/record"));
        return c;
    }
};

TEST_F(ReaderTest, PlaybackBeginsASecondAfterItsStartAndPausedIfAsked) {
    rig::Instance& reader = Reader();
    reader.Set(u"Paused", true);
    reader.Set(u"Velocity", false);
    reader.Set(u"Activate", true);
    rig_.Run(true);
    EXPECT_EQ(Taken(),
              (std::vector<Write>{{kStarted, 0, {}}, {0, 0, QStringLiteral("/data/record")}, {1, 1, {}}, {2, 0, {}}}));
    Settle(999);
    EXPECT_TRUE(Taken().empty());
    Settle(1);
    EXPECT_EQ(Taken(), Values({{255, 0}, {256, 0}}));

    reader.Set(u"Paused", false);
    EXPECT_EQ(Taken(), Values({{255, 0}}));
    reader.Set(u"Activate", true);
    EXPECT_TRUE(Taken().empty());
    tv::TypedValue folder = tv::TypedValue::FromText(QStringLiteral("/data/other"));
    reader.SendTyped(1, &folder);
    EXPECT_EQ(Taken(), (std::vector<Write>{{0, 0, QStringLiteral("/data/other")}}));
    EXPECT_EQ(reader.Get(u"Directory")->ToText(), QStringLiteral("/data/other"));
    reader.Send(2, 0.0f);
    EXPECT_EQ(Taken(), Values({{127, 0}}));
}

TEST_F(ReaderTest, TheEndStopsPlaybackUnlessItRepeats) {
    rig::Instance& reader = Reader();
    reader.Set(u"Infinite", true);
    reader.Set(u"Activate", true);
    rig_.Run(true);
    Settle(1000);
    Taken();
    Spy::Emit(tv::units::UnitResult::Value(0, 0));
    Settle();
    EXPECT_TRUE(Flag(reader, u"Activate"));

    // Standing at the end, it starts again after the eleventh poll in that state.
    Spy::playState = -2;
    Settle(10000);
    EXPECT_TRUE(Taken().empty());
    Settle(1000);
    const std::vector<Write> restart = Taken();
    ASSERT_GE(restart.size(), 2u);
    EXPECT_EQ(restart[0], (Write{127, 0, {}}));
    EXPECT_EQ(restart[1].index, kStarted);

    Spy::playState = 0;
    reader.Set(u"Infinite", false);
    Settle(1000);
    Taken();
    Spy::Emit(tv::units::UnitResult::Value(0, 0));
    Settle();
    EXPECT_FALSE(Flag(reader, u"Activate"));
    EXPECT_EQ(Taken(), Values({{127, 0}}));
}

}  // namespace
}  // namespace channels_test
