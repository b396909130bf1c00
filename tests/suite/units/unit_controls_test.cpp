// Both unit controls, created from their libraries and driven through their clients, running small unit programs of
// the tests' own: start by name, parameters in, result blocks out within the reader's room, the ready and lost events
// on the GUI thread, requests that replace one still waiting, and a stop that waits for a computation to end.
#include "platform/window/clock.h"
#include "platform/window/post.h"
#include "platform/window/worker.h"
#include "suite/clients/unit.h"
#include "suite/units/frame/unit_registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <semaphore>
#include <stdexcept>
#include <thread>

namespace {

using tv::units::UnitBlockS;
using tv::units::UnitOutput;
using tv::units::UnitParameters;
using tv::units::UnitResult;

// Parameters 1..n hold a signal; writing n to parameter 0 computes its RMS (kind 1).
class RmsProgram final : public tv::units::UnitProgram {
    void OnParameter(std::int32_t index) override {
        // Only index 0 starts a computation, so the signal in parameters 1..n has to be written
        // before n is.
        if (index == 0) RequestCompute();
    }
    void Compute(const UnitParameters& p, UnitOutput& out, std::stop_token) override {
        const int n = static_cast<int>(p.Value(0));
        double sum = 0;
        for (int i = 1; i <= n; ++i)
            sum += p.Value(i) * p.Value(i);
        // An n of zero or less skips the loop and posts 0, which also keeps the division away from
        // zero.
        out.Post(UnitResult::Value(1, n > 0 ? static_cast<float>(std::sqrt(sum / n)) : 0.0f));
    }
};

// Writing n to parameter 0 delivers the ramp 0, 1, ..., n-1 as floats (kind 2); the largest block it makes is 4 KiB.
class RampProgram final : public tv::units::UnitProgram {
    // BlocksFillTheReservedRecordAndAreCutToIt reads this figure back through GetMaxBlockSize.
    std::uint32_t MaxBlockBytes() const override { return 4096; }
    void OnParameter(std::int32_t index) override {
        if (index == 0) RequestCompute();
    }
    void Compute(const UnitParameters& p, UnitOutput& out, std::stop_token) override {
        // A length of 0 makes an empty ramp, and that is still posted as a block of its own, with
        // a count of 0.
        std::vector<float> ramp(static_cast<std::size_t>(p.Value(0)));
        for (std::size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = static_cast<float>(i);
        out.Post(UnitResult::Floats(2, ramp));
    }
};

// Writing text parameter 0 gives its UTF-16 code units as floats (kind 0), then the text itself (kind 1).
class EchoProgram final : public tv::units::UnitProgram {
    void OnParameter(std::int32_t index) override {
        if (index == 0) RequestCompute();
    }
    void Compute(const UnitParameters& p, UnitOutput& out, std::stop_token) override {
        const QString text = p.Text(0);
        std::vector<float> codes;
        for (QChar c : text)
            codes.push_back(c.unicode());
        out.Post(UnitResult::Floats(0, codes));
        // One computation posts twice, so the client hears two ready events and has to read the
        // float block before it reaches the text.
        out.Post(UnitResult::Text(1, text));
    }
};

// Computes every 100 ms of the clock and fails on its third run, as a program whose device went away.
class FailingProgram final : public tv::units::UnitProgram {
    // No parameter sets this program going: the repeat begins with the start itself.
    void OnStarted() override { ComputeEvery(100); }
    void Compute(const UnitParameters&, UnitOutput& out, std::stop_token) override {
        // The count goes up before the test, so the runs deliver 1 and 2, and the third throws
        // before it posts anything.
        if (++runs_ == 3) throw std::runtime_error("device gone");
        out.Post(UnitResult::Value(0, static_cast<float>(runs_)));
    }
    int runs_ = 0;  // worker only
};

// Delivers the value of parameter 0 when it is written; a 1 takes 100 ms of the clock.
class SlowProgram final : public tv::units::UnitProgram {
    void OnParameter(std::int32_t index) override {
        if (index == 0) RequestCompute();
    }
    void Compute(const UnitParameters& p, UnitOutput& out, std::stop_token stop) override {
        // The wait follows the manual clock, so a computation of 1 stays unfinished until a test
        // advances the time by 100 ms. Other values post at once.
        if (p.Value(0) == 1) tv::Worker::Wait(stop, std::chrono::milliseconds(100));
        out.Post(UnitResult::Value(0, static_cast<float>(p.Value(0))));
    }
};

// Works until it is asked to stop, then tries to deliver what it has.
struct SpinProbe {
    // Released as each computation begins, so that a test can be sure one is under way before it
    // stops the program.
    std::binary_semaphore started{0};
    // Atomic because the computation writes it and the test's thread reads and resets it.
    std::atomic<bool> sawStop{false};
};
// Programs are created from a name, which leaves no way to hand them a probe. A test sets this
// before the start and clears it once no computation can use the probe any more.
SpinProbe* spinProbe = nullptr;

class SpinProgram final : public tv::units::UnitProgram {
    void OnParameter(std::int32_t) override { RequestCompute(); }
    void Compute(const UnitParameters&, UnitOutput& out, std::stop_token stop) override {
        spinProbe->started.release();
        // An hour that passes on the clock only starts the next wait. The loop ends when Wait
        // returns false, and the flag stored after it shows whether a stop was the reason.
        while (tv::Worker::Wait(stop, std::chrono::hours(1))) {
        }
        spinProbe->sawStop = stop.stop_requested();
        out.Post(UnitResult::Value(0, 1));
    }
};

// The registrations are constructed before any test runs, and their strings are the exact names
// that Start looks up.
const tv::units::ProgramRegistration<RmsProgram> rms("Test.Rms");
const tv::units::ProgramRegistration<RampProgram> ramp("Test.Ramp");
const tv::units::ProgramRegistration<EchoProgram> echo("Test.Echo");
const tv::units::ProgramRegistration<FailingProgram> failing("Test.Failing");
const tv::units::ProgramRegistration<SlowProgram> slow("Test.Slow");
const tv::units::ProgramRegistration<SpinProgram> spin("Test.Spin");

// No program here delivers a negative number, so an element that still holds this value was not
// written. A float holds it exactly, which lets the tests compare with ==.
constexpr float kUntouched = -777.0f;

// The fixture is also the site of both controls, so the events of both arrive in one list, and the
// ids 1001 and 1002 tell them apart.
class UnitControls : public ::testing::Test, public tv::ControlSite {
protected:
    struct Heard {
        tv::DispId event;
        int controlId;
        std::thread::id thread;
    };

    void SetUp() override {
        // With a manual clock time moves only when a test advances it, so waits of 100 ms or an
        // hour take no real time and the event counts are exact.
        tv::Clock::SetManual(true);
        ASSERT_TRUE(unit.Create(nullptr, this, 1001));
        ASSERT_TRUE(cln.Create(nullptr, this, 1002));
    }

    void OnControlEvent(tv::Control& sender, tv::DispId event, std::span<tv::Variant>) override {
        heard.push_back({event, sender.ControlId(), std::this_thread::get_id()});
    }

    // A step of the clock waits for the computations it lets go, then delivers what they posted.
    void Settle(tv::Clock::Ms ms = 0) { tv::Clock::Advance(ms); }

    // Counts the events of one control: 1 announces a result block, 2 the loss of the program.
    int Count(tv::DispId event, int controlId) const {
        int n = 0;
        for (const Heard& h : heard)
            n += h.event == event && h.controlId == controlId;
        return n;
    }

    tv::CDUnit unit;
    tv::CDUnitCln cln;
    std::vector<Heard> heard;
};

TEST_F(UnitControls, AnUnknownNameFailsToStartAndLeavesNothingRunning) {
    EXPECT_NE(unit.Start(QStringLiteral("No.Such.Unit")), 0);
    EXPECT_NE(cln.Start(QStringLiteral("test.rms")), 0);  // names match exactly
    EXPECT_NE(unit.SetParam(0, 1), 0);
    // An arbitrary value that the failed call below has to leave alone.
    std::uint32_t bytes = 24;
    EXPECT_NE(cln.GetMaxBlockSize(bytes), 0);
    EXPECT_EQ(bytes, 24u);
    // The state is -2 while nothing runs, and 0 once a program has started, as the next test
    // shows.
    EXPECT_EQ(unit.GetPlayState(), -2.0);
    Settle(1000);
    EXPECT_TRUE(heard.empty());
}

TEST_F(UnitControls, ComputesFromItsParametersAndAnnouncesTheResultOnTheGuiThread) {
    ASSERT_EQ(unit.Start(QStringLiteral("Test.Rms")), 0);
    EXPECT_EQ(unit.GetPlayState(), 0.0);
    unit.SetParam(1, 1);
    unit.SetParam(2, 5);
    unit.SetParam(3, 7);
    // The count goes last, since this write starts the computation that reads the three values
    // before it.
    unit.SetParam(0, 3);
    // This waits in real time for the worker to post, but delivers nothing, so the list of events
    // is still empty afterwards.
    ASSERT_TRUE(tv::WaitForPosted(std::chrono::seconds(5))) << "the result is announced";
    EXPECT_TRUE(heard.empty()) << "posting is deferred until the GUI thread delivers";

    // A step of 0 ms delivers what was posted without moving the time.
    tv::Clock::Advance(0);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].event, 1);
    EXPECT_EQ(heard[0].controlId, 1001);
    EXPECT_EQ(heard[0].thread, std::this_thread::get_id());

    std::int32_t count = 0, kind = -1;
    std::array<float, 2> area{kUntouched, kUntouched};
    ASSERT_EQ(unit.ReadResult(count, area, kind), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(kind, 1);
    EXPECT_FLOAT_EQ(area[0], 5.0f);  // sqrt((1 + 25 + 49) / 3)
    EXPECT_EQ(area[1], kUntouched);
    EXPECT_NE(unit.ReadResult(count, area, kind), 0) << "one block, read once";
}

// A block is cut to the reader's room, and nothing around that room is written.
TEST_F(UnitControls, RequestsWhileOneComputesAreServedOnceWithTheLatestParameters) {
    ASSERT_EQ(unit.Start(QStringLiteral("Test.Slow")), 0);
    unit.SetParam(0, 1);
    // Without this step the first computation might begin only after the later writes, and the
    // value 1 would never be delivered.
    Settle();  // the first computation now waits on the clock
    for (double value : {2.0, 3.0, 4.0})
        unit.SetParam(0, value);
    // The 100 ms end the first computation. The three writes made meanwhile have left one request,
    // which runs with the last value.
    Settle(100);
    EXPECT_EQ(Count(1, 1001), 2);
    std::vector<float> got;
    std::int32_t count = 0, kind = 0;
    std::array<float, 1> area{};
    while (unit.ReadResult(count, area, kind) == 0)
        got.push_back(area[0]);
    // The first result is 1 although parameter 0 already held 4 when it was posted: a computation
    // keeps the parameters it began with.
    EXPECT_EQ(got, (std::vector<float>{1, 4}));
}

TEST_F(UnitControls, ReadResultWritesWithinTheCallersCapacity) {
    struct Case {
        std::size_t length, capacity;
    };
    // The cases cover blocks longer than the room, blocks shorter than it, and an empty block,
    // which must still read successfully.
    for (const Case c : {Case{5, 1}, Case{5, 2}, Case{40, 13}, Case{13, 50000}, Case{60000, 50000}, Case{0, 2}}) {
        SCOPED_TRACE(testing::Message() << c.length << " floats into " << c.capacity);
        ASSERT_EQ(unit.Start(QStringLiteral("Test.Ramp")), 0);
        unit.SetParam(0, static_cast<double>(c.length));
        Settle();

        constexpr std::size_t kMargin = 8;  // the room starts in the middle of the caller's buffer
        // Eight untouched elements on either side of the room show a write that strays before or
        // after it.
        const tv::ArrayView whole = tv::ArrayView::NewFloats(c.capacity + 2 * kMargin);
        std::ranges::fill(whole.WritableFloats(), kUntouched);
        std::int32_t count = -1, kind = -1;
        ASSERT_EQ(unit.ReadResult(count, whole.Sub(kMargin, c.capacity), kind), 0);

        const std::size_t read = std::min(c.length, c.capacity);
        EXPECT_EQ(count, static_cast<std::int32_t>(read));
        EXPECT_EQ(kind, 2);
        const std::span<const float> all = whole.Floats();
        // For 5 floats into a room of 2 the buffer has 18 elements: 8 and 9 must hold 0 and 1, and
        // the other sixteen the untouched value.
        for (std::size_t i = 0; i < all.size(); ++i) {
            const bool inside = i >= kMargin && i < kMargin + read;
            const float expected = inside ? static_cast<float>(i - kMargin) : kUntouched;
            if (all[i] != expected) FAIL() << "element " << i << " is " << all[i];
        }
    }
}

TEST_F(UnitControls, TextParametersArriveAsTextsAndInCodePage1251) {
    ASSERT_EQ(unit.Start(QStringLiteral("Test.Echo")), 0);
    // The length is given because the literal contains a NUL: three letters, the NUL and four more
    // bytes make 8. Only the three letters may arrive.
    unit.SetTextParamA(0, QByteArrayView("\xCF\xF0\xE8\0junk", 8));  // "При", ended by its NUL
    Settle();
    ASSERT_EQ(Count(1, 1001), 2);

    std::int32_t count = 0, kind = -1;
    std::array<float, 8> area{};
    ASSERT_EQ(unit.ReadResult(count, area, kind), 0);
    EXPECT_EQ(kind, 0);
    ASSERT_EQ(count, 3);
    // The three bytes come out as the Unicode code units of the Cyrillic letters, not as the byte
    // values 0xCF, 0xF0 and 0xE8.
    EXPECT_EQ(area[0], 0x41F);
    EXPECT_EQ(area[1], 0x440);
    EXPECT_EQ(area[2], 0x438);
    kind = -1;
    EXPECT_NE(unit.ReadResult(count, area, kind), 0) << "a text block does not read as floats";
    EXPECT_EQ(kind, -1);

    ASSERT_EQ(cln.Start(QStringLiteral("Test.Echo")), 0);
    cln.SetTextParam(0, QStringLiteral("COM3"));
    Settle();
    ASSERT_EQ(Count(1, 1002), 2);
    UnitBlockS block;
    std::uint32_t bytes = 0;
    ASSERT_EQ(cln.GetPendingBlockSize(bytes), 0);
    // The four characters were posted as floats of 4 bytes each.
    EXPECT_EQ(bytes, 16u);
    ASSERT_EQ(block.Reserve(bytes), 0);
    ASSERT_EQ(cln.ReadBlock(block), 0);
    // Asking for the size does not take the block; ReadBlock does, so this second question is
    // about the text.
    ASSERT_EQ(cln.GetPendingBlockSize(bytes), 0);
    EXPECT_EQ(bytes, 10u);  // four characters and the NUL
    ASSERT_EQ(block.Reserve(bytes), 0);
    ASSERT_EQ(cln.ReadBlock(block), 0);
    EXPECT_EQ(block.type, 2);
    EXPECT_EQ(block.kind, 1);
    QString text;
    ASSERT_EQ(block.GetText(text), 0);
    EXPECT_EQ(text, QStringLiteral("COM3"));
}

TEST_F(UnitControls, BlocksFillTheReservedRecordAndAreCutToIt) {
    ASSERT_EQ(cln.Start(QStringLiteral("Test.Ramp")), 0);
    std::uint32_t bytes = 24;
    ASSERT_EQ(cln.GetMaxBlockSize(bytes), 0);
    EXPECT_EQ(bytes, 4096u);
    bytes = 10000;
    // The program's own maximum is 4096, so the larger request stands.
    ASSERT_EQ(cln.NegotiateBlockSize(bytes), 0);
    EXPECT_EQ(bytes, 10000u) << "never less than the caller asked for";

    UnitBlockS block;
    ASSERT_EQ(block.Reserve(4096), 0);
    cln.SetIntParam(0, 6);
    Settle();
    ASSERT_EQ(Count(1, 1002), 1);
    ASSERT_EQ(cln.ReadBlock(block), 0);
    EXPECT_EQ(block.type, 7);
    EXPECT_EQ(block.kind, 2);
    EXPECT_EQ(block.count, 6);
    // Six floats of 4 bytes. The size is in bytes, the count in elements.
    EXPECT_EQ(block.size, 24);
    std::vector<float> values(block.count);
    ASSERT_EQ(block.GetArray(values), 0);
    EXPECT_EQ(values, (std::vector<float>{0, 1, 2, 3, 4, 5}));

    UnitBlockS small;
    // Room for 12 bytes holds three of the five floats that the next computation delivers.
    ASSERT_EQ(small.Reserve(12), 0);
    cln.SetIntParam(0, 5);
    Settle();
    ASSERT_EQ(cln.ReadBlock(small), 0);
    EXPECT_EQ(small.size, 12);
    EXPECT_EQ(small.count, 3);
    EXPECT_EQ(small.buffer.Size(), 12u);
    // The offset is in bytes, so 8 is the third float, whose value in the ramp is 2.
    EXPECT_EQ(small.buffer.ReadFloat(8), 2.0f);

    std::uint32_t pending = 99;
    // The two floats that did not fit are gone: a cut block leaves no remainder to read, and the
    // failed query does not touch its argument.
    EXPECT_NE(cln.GetPendingBlockSize(pending), 0);
    EXPECT_EQ(pending, 99u);
    EXPECT_NE(cln.ReadBlock(block), 0);
    EXPECT_EQ(block.count, 6) << "a failed read leaves the record as it was";
}

TEST_F(UnitControls, ALostProgramIsAnnouncedOnceAndCanBeStartedAgain) {
    ASSERT_EQ(cln.Start(QStringLiteral("Test.Failing")), 0);
    ASSERT_EQ(unit.Start(QStringLiteral("Test.Failing")), 0);
    // The runs at 100 and 200 ms deliver, the one at 300 ms throws, and the last two steps show
    // that nothing follows the loss.
    for (int i = 0; i < 5; ++i)
        Settle(100);
    for (int id : {1001, 1002}) {
        EXPECT_EQ(Count(1, id), 2) << id;
        EXPECT_EQ(Count(2, id), 1) << id;
    }
    EXPECT_EQ(unit.GetPlayState(), -2.0) << "nothing plays any more";

    std::int32_t count = 0, kind = 0;
    std::array<float, 1> area{};
    ASSERT_EQ(unit.ReadResult(count, area, kind), 0);
    EXPECT_EQ(area[0], 1.0f) << "what came before the loss can still be read";

    EXPECT_EQ(unit.Stop(), 0);
    ASSERT_EQ(unit.Start(QStringLiteral("Test.Failing")), 0);
    Settle(100);
    Settle();
    // The list is never cleared, so this is the two results from before the loss and one from the
    // new start.
    EXPECT_EQ(Count(1, 1001), 3);
}

TEST_F(UnitControls, StopWaitsForTheComputationAndDropsWhatItDelivers) {
    SpinProbe probe;
    spinProbe = &probe;
    ASSERT_EQ(unit.Start(QStringLiteral("Test.Spin")), 0);
    unit.SetParam(0, 1);
    // Stopping before the computation has begun would prove nothing about waiting for it.
    probe.started.acquire();
    EXPECT_EQ(unit.Stop(), 0);
    // The flag is stored only after the loop has ended, so it is set here only if Stop waited for
    // the computation.
    EXPECT_TRUE(probe.sawStop);
    Settle(1000);
    // The program posted a value after it saw the stop, and that value must not be announced.
    EXPECT_TRUE(heard.empty());

    ASSERT_EQ(cln.Start(QStringLiteral("Test.Spin")), 0);
    cln.SetIntParam(0, 1);
    probe.started.acquire();
    // Cleared while the second computation is still in its loop, so that only the closing of the
    // control can set it again.
    probe.sawStop = false;
    cln.Destroy();  // closing the control stops its program the same way
    EXPECT_TRUE(probe.sawStop);
    spinProbe = nullptr;
}

// The clients are never created here, so each call answers -101 and leaves its output arguments as
// they were.
TEST(UnitClients, WithoutAControlEveryCallGivesThePresetAnswer) {
    tv::CDUnit unit;
    tv::CDUnitCln cln;
    EXPECT_EQ(unit.Start(QStringLiteral("Test.Rms")), -101);
    EXPECT_EQ(unit.SetParamText(10, QStringLiteral("a")), -101);
    EXPECT_EQ(unit.GetPlayState(), -101.0);
    std::int32_t count = 7, kind = 8;
    std::array<float, 2> area{kUntouched, kUntouched};
    EXPECT_EQ(unit.ReadResult(count, area, kind), -101);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(kind, 8);
    EXPECT_EQ(area[0], kUntouched);

    std::uint32_t bytes = 24;
    EXPECT_EQ(cln.NegotiateBlockSize(bytes), -101);
    EXPECT_EQ(bytes, 24u);
    UnitBlockS block;
    EXPECT_EQ(cln.ReadBlock(block), -101);
    EXPECT_EQ(cln.SetItemInt(-1, 2), -101);
    EXPECT_EQ(cln.ShowUnitWindow(0), -101);
}

}  // namespace
