// The server control as callers reach it: registered by its class id, through CDOstrel, with the preset answers
// without a window, bad input through dispatch, events on the GUI thread, and the host's four component requests.
#include "suite/clients/ostrel.h"
#include "suite/server/server.h"
#include "suite/server/simulated_device.h"

#include "platform/automation/registry.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"

#include <gtest/gtest.h>

#include <thread>

namespace tv {
namespace {

namespace sim = server::simulated;
// Marks buffer elements that a call must leave alone. A float holds it exactly, so comparing with
// == is sound.
constexpr float kSentinel = 12345.0f;

// Keeps what the control fires, with the thread it arrived on. The arguments are copied because
// the span only refers to the caller's storage.
struct RecordingSite final : ControlSite {
    struct Fired {
        DispId id;
        std::vector<Variant> args;
        std::thread::id thread;
    };
    std::vector<Fired> events;
    void OnControlEvent(Control&, DispId event, std::span<Variant> args) override {
        events.push_back({event, {args.begin(), args.end()}, std::this_thread::get_id()});
    }
};

// The server is one instance for the whole process, so what a test changes in it would reach the
// next one. SetUp therefore resets it before creating and connecting a new control.
class OstrelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // On the manual clock, time stands still between calls to Clock::Advance, and posted
        // events wait for such a call as well.
        Clock::SetManual(true);
        server::Server::Instance().Reset();
        Clock::Advance(0);  // deliver what the reset posted to earlier controls
        QString error;
        ASSERT_TRUE(ostrel.Create(nullptr, &site, 1700, {}, false, &error)) << error.toStdString();
        ASSERT_EQ(ostrel.Connect(), 0);
    }
    // Also runs after tests that have already destroyed the control, and after a SetUp that failed
    // halfway, so both calls must bear being made on a closed control.
    void TearDown() override {
        ostrel.Disconnect();
        ostrel.Destroy();
    }
    // Declared before the control, which is given its address: members are destroyed in reverse
    // order, so the site outlives the control.
    RecordingSite site;
    CDOstrel ostrel;
};

TEST(OstrelClient, RegisteredUnderTheSuitesIdentity) {
    const auto classId = classes::ClassIdFromProgId(u"Ostrel.OstrelCtrl.1");
    ASSERT_TRUE(classId.has_value());
    // The id is spelled out as well as compared with kClassId, so changing the constant and the
    // registration together still fails here.
    EXPECT_EQ(*classId, QUuid("{F563E0CD-C570-411B-BE7E-8C45A1702895}"));
    EXPECT_EQ(*classId, CDOstrel::kClassId);
}

// -101 means that there is no control to ask, unlike the -1 for a channel that is gone. Values
// passed by reference keep what the caller put in them.
TEST(OstrelClient, WithoutAWindowEveryMethodGivesItsPreset) {
    CDOstrel none;
    EXPECT_FALSE(none.HasWindow());
    EXPECT_EQ(none.Connect(), -101);
    EXPECT_EQ(none.GetChannelCount(), -101);
    EXPECT_EQ(none.GetChannelFrequency(0), -101.0f);
    EXPECT_EQ(none.GetChannelLevel(0), -101.0f);
    EXPECT_EQ(none.GetChannelTime(0), -101.0);
    EXPECT_EQ(none.GetServerTime(), -101.0);
    EXPECT_EQ(none.GetServerStartTime(), -101.0);
    EXPECT_EQ(none.GetChannelName(0), QString());
    EXPECT_EQ(none.GetChannelUnit(0), QString());
    EXPECT_EQ(none.KeepChannelInUse(0), -101);
    EXPECT_EQ(none.GetMaxQuanDac(), -101);
    ArrayView buffer = ArrayView::NewFloats(4);
    buffer.WritableFloats()[0] = kSentinel;
    EXPECT_EQ(none.GetData(0, 0, 1.0, 4, buffer), -101);
    EXPECT_EQ(buffer.FloatAt(0), kSentinel);
    float value = 7;
    EXPECT_EQ(none.GetOneValue(0, 1.0, value), -101);
    EXPECT_EQ(value, 7);
    std::int32_t id = -101;
    EXPECT_EQ(none.GetChannelId(0, id), -101);
    EXPECT_EQ(id, -101);
    // The host's answers without the server: event 120 leaves the component's value, 121 answers -101.0.
    Variant count(std::int32_t(3)), time(0.0f);
    // Variant::Ref makes the argument refer to count, so an answer shows in the variable itself.
    std::vector<Variant> args{Variant::Ref(count)};
    EXPECT_TRUE(none.AnswerRequest(CDOstrel::kRequestMaxQuanDac, args));
    EXPECT_EQ(count.ToInt32(), 3);
    std::vector<Variant> timeArgs{Variant(std::int32_t(0)), Variant::Ref(time)};
    EXPECT_TRUE(none.AnswerRequest(CDOstrel::kRequestCurrentTime, timeArgs));
    EXPECT_EQ(time.ToFloat(), -101.0f);
    // The return value says whether the id is one of the requests the client answers, not whether
    // data was found.
    EXPECT_FALSE(none.AnswerRequest(124, args));
}

TEST_F(OstrelTest, EveryDispatchIdThatCallersNameIsThere) {
    // Callers use these numbers directly, so renumbering a method breaks them even if its name
    // stays. The loop checks only that an id exists; the names below tie some ids to their
    // methods.
    const std::vector<DispId> ids{2,  3,  4,  5,  7,  9,  10, 11, 12, 13, 14, 24, 25, 27, 32, 33, 36, 37, 39,  40, 41,
                                  42, 44, 45, 46, 47, 48, 51, 55, 63, 64, 70, 78, 82, 83, 91, 95, 96, 99, 107, 109};
    Control* control = ostrel.GetControl();
    for (DispId id : ids) {
        const auto functions = control->GetTypeInfo().Functions();
        EXPECT_TRUE(std::any_of(functions.begin(), functions.end(), [&](const FuncInfo& f) { return f.id == id; }))
            << id;
    }
    EXPECT_EQ(control->GetIdOfName(u"Detach"), 3);
    // Written in lower case on purpose: the lookup by name ignores case.
    EXPECT_EQ(control->GetIdOfName(u"getchannelnameat"), 83);
    EXPECT_EQ(control->GetIdOfName(u"GetChannelAuxValue"), 13);
    EXPECT_EQ(control->GetIdOfName(u"GetChannelBufferLength"), 96);
    EXPECT_EQ(control->ProgId(), QStringLiteral("Ostrel.OstrelCtrl.1"));
}

TEST_F(OstrelTest, ChannelQueriesOfTheSimulatedDevice) {
    // Inputs come first and generators after them, so kInputCount is also the position of the
    // first generator.
    ASSERT_EQ(ostrel.GetChannelCount(), sim::kInputCount + sim::kGenerators);
    EXPECT_EQ(ostrel.GetChannelName(sim::kInputTone50), QStringLiteral("Simulated tone 50 Hz"));
    EXPECT_EQ(ostrel.GetChannelUnit(sim::kInputDrift), QStringLiteral("°C"));
    EXPECT_EQ(ostrel.GetChannelFrequency(sim::kInputTone1k), 25000.0f);
    EXPECT_EQ(ostrel.GetChannelMaxLevel(0), 10.0f);
    EXPECT_EQ(ostrel.GetChannelMinLevel(0), -10.0f);
    EXPECT_EQ(ostrel.GetChannelReference(0), 1.0f);
    EXPECT_EQ(ostrel.GetChannelAuxValue(0), 1.0f);
    EXPECT_EQ(ostrel.GetChannelOffset(sim::kInputDrift), 20.0f);
    EXPECT_EQ(ostrel.GetChannelSensitivity(0), 1.0f);
    EXPECT_EQ(ostrel.GetChannelInfoFile(0), QString());
    EXPECT_EQ(ostrel.GetChannelType(0), 0);
    // The types seen in these tests are 0 for an input, 1 for a generator, 3 for a virtual channel
    // and -3 for a position out of range.
    EXPECT_EQ(ostrel.GetChannelType(sim::kInputCount), 1);
    EXPECT_EQ(ostrel.GetChannelDeviceType(0), sim::kDeviceType);
    EXPECT_EQ(ostrel.GetChannelDeviceNumber(0), 0);
    EXPECT_EQ(ostrel.KeepChannelInUse(0), 0);
    EXPECT_EQ(ostrel.GetMaxQuanDac(), sim::kGenerators);
    EXPECT_EQ(ostrel.GetConfigNumber(), 1);
    EXPECT_EQ(ostrel.GetSampleLimit(), server::kHistoryLength);
    EXPECT_EQ(ostrel.GetBufferLength(0), server::kHistoryLength);
    EXPECT_EQ(ostrel.GetBufferLength(4), server::kHistoryLength);
    EXPECT_EQ(ostrel.GetChannelBufferLength(6), server::kHistoryLength);
    std::int32_t id = 0;
    ASSERT_EQ(ostrel.GetChannelId(sim::kInputCount, id), 0);
    EXPECT_EQ(id, server::MakeChannelId(sim::kSerial, sim::kDeviceType, server::kFirstGeneratorNumber));
    // The serial number sits in the bits above the low 16, so an id names a channel by its device
    // rather than by its place in the list.
    EXPECT_EQ(id >> 16, sim::kSerial);
    EXPECT_EQ(ostrel.GetChannelNameById(id), QStringLiteral("Generator 1"));
    EXPECT_EQ(ostrel.GetChannelNameAt(sim::kInputCount), QStringLiteral("Generator 1"));
    EXPECT_EQ(ostrel.GetPortLineCount(0), sim::kPortLines);
    EXPECT_EQ(ostrel.SetIcpMode(0, 1, 2), 0);
    // The two times have different origins: this one exceeds 1.6e9, while GetServerTime reads 3.0
    // after three seconds of stepped clock.
    EXPECT_GT(ostrel.GetServerStartTime(), 1.6e9);
    server::Server::Instance().SetConnectResult(-5);
    EXPECT_EQ(ostrel.Connect(), -5);
    // The result is stored in the shared server, and SetUp asserts that Connect gives 0, so it is
    // put back.
    server::Server::Instance().SetConnectResult(0);
}

TEST_F(OstrelTest, ChannelsOutOfRangeAnswerGone) {
    const std::int32_t count = ostrel.GetChannelCount();
    // One below the range, the first position past its end, and one far outside.
    for (std::int32_t c : {-1, count, 1 << 20}) {
        EXPECT_EQ(ostrel.KeepChannelInUse(c), -1);
        EXPECT_EQ(ostrel.GetChannelName(c), QString());
        EXPECT_EQ(ostrel.GetChannelFrequency(c), -1.0f);
        EXPECT_EQ(ostrel.GetChannelTime(c), -1.0);
        // The type has an answer of its own for a missing channel, -3 where the other numbers give
        // -1.
        EXPECT_EQ(ostrel.GetChannelType(c), -3);
        EXPECT_EQ(ostrel.GetChannelDeviceType(c), -1);
        std::int32_t id = 55;
        EXPECT_EQ(ostrel.GetChannelId(c, id), -1);
        // On failure the id keeps the caller's value, so callers must look at the return value
        // before using it.
        EXPECT_EQ(id, 55);
    }
    EXPECT_EQ(ostrel.GetChannelNameById(0x7FFF0000), QString());
}

TEST_F(OstrelTest, DataThroughTheControlAndBadInputLeavesTheBufferUntouched) {
    Clock::Advance(3000);
    const double now = ostrel.GetServerTime();
    EXPECT_DOUBLE_EQ(now, 3.0);
    const double t = ostrel.GetChannelTime(sim::kInputTone50);
    EXPECT_DOUBLE_EQ(t, 3.0);
    ArrayView buffer = ArrayView::NewFloats(1000);
    ASSERT_EQ(ostrel.GetData(sim::kInputTone50, 0, t, 1000, buffer), 0);
    // The time passed to GetData is that of the last sample, not the first. At 5000 samples a
    // second, 3.0 s is sample 15000, so element 0 is sample 14001, at 2.8002 s.
    for (int i = 0; i < 1000; ++i)
        ASSERT_NEAR(buffer.FloatAt(static_cast<std::size_t>(i)), sim::kTone50.At((15000.0 - 999 + i) / 5000), 2e-6);
    float value = 0;
    // 5 ms after the pulse that rises at 2.0 s, so the value is the pulse's height.
    ASSERT_EQ(ostrel.GetOneValue(sim::kInputPulses, 2.005, value), 0);
    EXPECT_EQ(value, 5.0f);

    ArrayView fresh = ArrayView::NewFloats(100);
    for (float& x : fresh.WritableFloats())
        x = kSentinel;
    // Looks at the whole buffer, so a call that fills part of it before failing is caught too.
    const auto untouched = [&] {
        const auto values = fresh.Floats();
        return std::all_of(values.begin(), values.end(), [](float x) { return x == kSentinel; });
    };
    // Each call from here on spoils one thing and leaves the rest valid, so the code it returns
    // points to that argument.
    EXPECT_EQ(ostrel.GetData(-1, 0, t, 10, fresh), -1);
    EXPECT_EQ(ostrel.GetData(ostrel.GetChannelCount(), 0, t, 10, fresh), -1);
    EXPECT_EQ(ostrel.GetData(0, 7, t, 10, fresh), server::kBadDecimation);
    EXPECT_EQ(ostrel.GetData(0, 0, t, -3, fresh), server::kBadCount);
    EXPECT_EQ(ostrel.GetData(0, 0, t, 2'000'000'000, fresh), server::kBadCount);
    // The count itself is acceptable but exceeds the 100 elements of the buffer. That is
    // kNoBuffer, whereas a count that is impossible in itself is kBadCount.
    EXPECT_EQ(ostrel.GetData(0, 0, t, 101, fresh), server::kNoBuffer);
    EXPECT_EQ(ostrel.GetData(0, 0, t + 10, 10, fresh), server::kNotYet);
    EXPECT_EQ(ostrel.GetData(0, 0, -50, 10, fresh), server::kTooOld);
    EXPECT_EQ(ostrel.GetData(0, 0, t, 10, fresh.Sub(95, 5)), server::kNoBuffer);  // the middle of a buffer, too short
    EXPECT_EQ(ostrel.GetData(0, 0, t, 10, ArrayView()), server::kNoBuffer);
    // Long enough, but its elements are strings rather than floats.
    EXPECT_EQ(ostrel.GetData(0, 0, t, 10, ArrayView::NewStrings(10)), server::kNoBuffer);
    EXPECT_TRUE(untouched());
    // A wrong argument type through dispatch fails harmlessly: the preset stands.
    Variant args[] = {Variant("text"), Variant(0), Variant(t), Variant(10), Variant(fresh)};
    // Goes past the typed client straight to the control, with a text where the channel number
    // belongs; the conversion has to fail before anything is written.
    EXPECT_FALSE(Succeeded(ostrel.GetControl()->Invoke(33, InvokeKind::Method, args, nullptr)));
    EXPECT_TRUE(untouched());
    // Into the middle of a host buffer.
    ASSERT_EQ(ostrel.GetData(sim::kInputPulses, 0, 2.0, 5, fresh.Sub(50, 5)), 0);
    // Elements 49 and 55 border the view of 50 to 54, so a write outside it on either side shows.
    // The last sample, at 2.0 s, falls on a pulse's rise and reads 5.
    EXPECT_EQ(fresh.FloatAt(49), kSentinel);
    EXPECT_EQ(fresh.FloatAt(54), 5.0f);
    EXPECT_EQ(fresh.FloatAt(55), kSentinel);
}

TEST_F(OstrelTest, ListChangesFireEventOneOnTheGuiThread) {
    site.events.clear();
    const std::int32_t count = ostrel.GetChannelCount();
    std::thread other([] {
        server::Server& s = server::Server::Instance();
        // Adding a device and then its channel leads to a single event 1, which carries the new
        // channel count.
        const std::int32_t device = s.AddDevice({QStringLiteral("From a worker"), 42, 21, 0});
        server::ChannelSpec spec;
        spec.name = QStringLiteral("Late");
        s.AddChannel(device, spec, server::MakeSilence());
    });
    other.join();
    EXPECT_TRUE(site.events.empty());  // posted, not sent from the worker
    // Advancing by zero delivers what was posted without moving the time, on the thread that calls
    // it.
    Clock::Advance(0);
    ASSERT_EQ(site.events.size(), 1u);
    EXPECT_EQ(site.events[0].id, 1);
    EXPECT_EQ(site.events[0].args.at(0).ToInt32(), count + 1);
    EXPECT_EQ(site.events[0].thread, std::this_thread::get_id());
    EXPECT_EQ(ostrel.GetChannelCount(), count + 1);
    EXPECT_EQ(ostrel.GetChannelName(count), QStringLiteral("Late"));

    site.events.clear();
    server::Server::Instance().StopDevice(0);
    server::Server::Instance().StartDevice(0);
    server::Server::Instance().Reset();
    Clock::Advance(0);
    // Three calls make four events, and one Advance(0) delivers them as 2, 3, 4 and 1.
    ASSERT_EQ(site.events.size(), 4u);
    EXPECT_EQ(site.events[0].id, 2);
    EXPECT_EQ(site.events[1].id, 3);
    EXPECT_EQ(site.events[2].id, 4);
    EXPECT_EQ(site.events[2].args.at(0).Type(), VarType::R4);
    EXPECT_EQ(site.events[3].id, 1);

    // A closed control hears nothing more.
    ostrel.Destroy();
    // Cleared after Destroy, so that only events fired by a closed control could appear below.
    site.events.clear();
    // This test does not switch the device back on; the tests after it use its channels straight
    // after the Reset in SetUp.
    server::Server::Instance().SetSimulatedDevice(false);
    Clock::Advance(0);
    EXPECT_TRUE(site.events.empty());
}

TEST_F(OstrelTest, VirtualChannelThroughTheClient) {
    const std::int32_t count = ostrel.GetChannelCount();
    // The number of slots is set first; CreateVirtualChannel then fills slot 0. Slot numbers are
    // separate from channel positions: slot 0 appears at position count, the end of the list.
    ASSERT_EQ(ostrel.InitVirtualChannels(1), 0);
    QString name = QStringLiteral("Derived"), unit = QStringLiteral("Pa");
    ASSERT_EQ(ostrel.CreateVirtualChannel(0, name, unit, 100, 5, -5, 1), 0);
    std::int32_t id = 0;
    ASSERT_EQ(ostrel.GetVirtualChannelId(0, id), 0);
    EXPECT_EQ(ostrel.GetChannelNameById(id), name);
    EXPECT_EQ(ostrel.GetChannelCount(), count + 1);
    EXPECT_EQ(ostrel.GetChannelType(count), 3);
    ArrayView block = ArrayView::NewFloats(20);
    for (std::size_t i = 0; i < 20; ++i)
        block.WritableFloats()[i] = static_cast<float>(i);
    // The block has 20 elements, so 21 is more than it can supply. Both refusals come before the
    // good write, while the channel is still empty.
    EXPECT_EQ(ostrel.WriteVirtualData(0, 1.0, 21, block), server::kNoBuffer);
    EXPECT_EQ(ostrel.WriteVirtualData(0, 1.0, 0, block), server::kBadCount);
    // As in reading, the time is that of the last sample: at 100 samples a second the block covers
    // 1.00 s to 1.19 s.
    ASSERT_EQ(ostrel.WriteVirtualData(0, 1.19, 20, block), 0);
    EXPECT_NEAR(ostrel.GetChannelTime(count), 1.19, 1e-9);
    ArrayView out = ArrayView::NewFloats(5);
    ASSERT_EQ(ostrel.GetData(count, 0, 1.19, 5, out), 0);
    // The five samples that end at 1.19 s are elements 15 to 19 of the block.
    EXPECT_EQ(out.FloatAt(0), 15.0f);
    EXPECT_EQ(out.FloatAt(4), 19.0f);
    ASSERT_EQ(ostrel.RemoveVirtualChannels(), 0);
    EXPECT_EQ(ostrel.GetChannelCount(), count);
    // Closing the control also takes its channels.
    ASSERT_EQ(ostrel.InitVirtualChannels(1), 0);
    ASSERT_EQ(ostrel.CreateVirtualChannel(0, name, unit, 100, 5, -5, 1), 0);
    EXPECT_EQ(ostrel.GetChannelCount(), count + 1);
    ostrel.Destroy();
    // Asked of the server directly, since the destroyed control could only answer with its preset.
    EXPECT_EQ(server::Server::Instance().ChannelCount(), count);
}

TEST_F(OstrelTest, PortThroughTheClient) {
    EXPECT_EQ(ostrel.SetPortOutputMask(0, 0x03), 0);
    EXPECT_EQ(ostrel.GetPortOutputMask(0), 0x03);
    EXPECT_EQ(ostrel.SetPortOutputs(0, 0x01), 0);
    EXPECT_EQ(ostrel.GetPortOutputs(0), 0x01);
    // Nothing else drives the simulated port, so the inputs read back what was put out.
    EXPECT_EQ(ostrel.GetPortInputs(0), 0x01);
    EXPECT_LT(ostrel.GetPortInputs(5), 0);
}

TEST_F(OstrelTest, EventWindowsThroughTheClient) {
    double time = -1;
    std::int32_t count = -1, key = -1;
    // No pulse has been recorded yet. The answer is 1, and the key is set to 0.
    EXPECT_EQ(ostrel.GetEventWindow(sim::kInputPulses, time, count, key), 1);
    EXPECT_EQ(key, 0);
    Clock::Advance(500);
    ASSERT_EQ(ostrel.GetEventWindow(sim::kInputPulses, time, count, key), 0);
    EXPECT_EQ(key, 5);  // pulses rose at 0, 0.1, ... 0.4 s
    // The window's length in samples, which tells a caller how large a buffer ReadEventWindow
    // needs.
    EXPECT_EQ(count, 1000);
    ArrayView buffer = ArrayView::NewFloats(2000);
    double readTime = 0;
    std::int32_t readCount = 0;
    ASSERT_EQ(ostrel.ReadEventWindow(sim::kInputPulses, key, readTime, readCount, buffer), 0);
    // The buffer has room for 2000, so the count returned, not the buffer's size, says how much of
    // it is valid.
    EXPECT_EQ(readCount, 1000);
    EXPECT_DOUBLE_EQ(readTime, time);
    EXPECT_EQ(buffer.FloatAt(200), 5.0f);
    // Keys count the pulses from 1, so key + 1 names a window that does not exist yet.
    EXPECT_NE(ostrel.ReadEventWindow(sim::kInputPulses, key + 1, readTime, readCount, buffer), 0);
}

// The host passes its inputs as plain variants and the places for answers as references, which
// AnswerRequest fills in.
TEST_F(OstrelTest, TheHostsFourRequests) {
    Clock::Advance(2000);
    Variant dacs(std::int32_t(0));
    std::vector<Variant> a{Variant::Ref(dacs)};
    ASSERT_TRUE(ostrel.AnswerRequest(CDOstrel::kRequestMaxQuanDac, a));
    EXPECT_EQ(dacs.ToInt32(), sim::kGenerators);

    Variant time(0.0f);
    std::vector<Variant> b{Variant(std::int32_t(sim::kInputTone50)), Variant::Ref(time)};
    ASSERT_TRUE(ostrel.AnswerRequest(CDOstrel::kRequestCurrentTime, b));
    EXPECT_EQ(time.ToFloat(), 2.0f);

    ArrayView buffer = ArrayView::NewFloats(10);
    for (float& x : buffer.WritableFloats())
        x = kSentinel;
    // The variant shares the buffer's storage, so samples written through the reference to it can
    // be read from buffer.
    Variant view(buffer);
    // Asked later than the channel's time: untouched.
    std::vector<Variant> later{Variant(std::int32_t(sim::kInputPulses)), Variant(std::int32_t(0)), Variant(2.5),
                               Variant(std::int32_t(10)), Variant::Ref(view)};
    // True although no data came: the request was recognised. The host can tell a failed read only
    // by its buffer being unchanged.
    ASSERT_TRUE(ostrel.AnswerRequest(CDOstrel::kRequestGetData, later));
    EXPECT_EQ(buffer.FloatAt(9), kSentinel);
    std::vector<Variant> now{Variant(std::int32_t(sim::kInputPulses)), Variant(std::int32_t(0)), Variant(2.0),
                             Variant(std::int32_t(10)), Variant::Ref(view)};
    ASSERT_TRUE(ostrel.AnswerRequest(CDOstrel::kRequestGetData, now));
    // The last of the ten samples is the one at 2.0 s, where a pulse rises.
    EXPECT_EQ(buffer.FloatAt(9), 5.0f);

    std::vector<Variant> keep{Variant(std::int32_t(0))};
    EXPECT_TRUE(ostrel.AnswerRequest(CDOstrel::kRequestKeepChannelInUse, keep));
}

TEST_F(OstrelTest, CallsFromAWorkerThreadAsThePortAndWatchdogThreadsMakeThem) {
    // The worker counts its failures, and the main thread checks the total once the worker has
    // ended.
    std::atomic<int> bad{0};
    std::thread worker([&] {
        // Nothing orders these calls against the clock steps below, so only results that hold
        // under any interleaving are checked.
        for (int i = 0; i < 200; ++i) {
            if (ostrel.KeepChannelInUse(0) != 0) ++bad;
            if (ostrel.GetPortInputs(0) < 0) ++bad;
            ostrel.SetPortOutputs(0, i & 0xFF);
        }
    });
    // Steps the clock through one second in all, making new samples and reading them while the
    // worker uses the same control.
    for (int i = 0; i < 50; ++i) {
        Clock::Advance(20);
        ArrayView out = ArrayView::NewFloats(10);
        ostrel.GetData(0, 0, ostrel.GetChannelTime(0), 10, out);
    }
    // Must come before the total is read and before TearDown destroys the control that the worker
    // is calling.
    worker.join();
    EXPECT_EQ(bad.load(), 0);
}

}  // namespace
}  // namespace tv
