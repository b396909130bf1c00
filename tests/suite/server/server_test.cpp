// The server on a stepped clock: the simulated device against its closed forms, history, decimation of real
// channels, bad input, virtual channels, generator outputs, ports and notices.
#include "server_support.h"

#include <QSet>

#include <numbers>

namespace tv::server::testing {
namespace {

namespace sim = simulated;

// Buffers are filled with this value before a read, so any element that still equals it was not
// written. A float holds it exactly, which makes the == comparisons valid.
constexpr float kSentinel = 12345.0f;

TEST_F(ServerTest, SimulatedDeviceIsOnAndNamedAsSimulated) {
    ASSERT_EQ(server().ChannelCount(), sim::kInputCount + sim::kGenerators);
    EXPECT_TRUE(server().DeviceName(0).contains(QStringLiteral("Simulated")));
    QSet<std::int32_t> ids;
    for (int i = 0; i < sim::kInputCount; ++i) {
        auto channel = At(i);
        EXPECT_TRUE(channel->Spec().name.startsWith(QStringLiteral("Simulated "))) << i;
        EXPECT_EQ(channel->Spec().type, ChannelType::Input);
        // An id packs the serial from bit 16 up, the device type in bits 8 to 15 and the channel
        // number in the low byte. The generator checks below take the same layout apart by hand.
        EXPECT_EQ(channel->Id(), MakeChannelId(sim::kSerial, sim::kDeviceType, i));
        EXPECT_EQ(server().DeviceTypeOf(i), sim::kDeviceType);
        EXPECT_EQ(server().DeviceNumberOf(i), 0);
        ids.insert(channel->Id());
    }
    for (int g = 0; g < sim::kGenerators; ++g) {
        auto channel = At(sim::kInputCount + g);
        EXPECT_EQ(channel->Spec().name, QStringLiteral("Generator %1").arg(g + 1));
        EXPECT_EQ(channel->Spec().type, ChannelType::GeneratorOutput);
        // Generator numbers begin at kFirstGeneratorNumber rather than 0, so they cannot share a
        // low byte with the inputs, whose numbers equal their positions.
        EXPECT_EQ(channel->Id() & 0xFF, kFirstGeneratorNumber + g);
        EXPECT_EQ(channel->Id() >> 16, sim::kSerial);
        EXPECT_EQ((channel->Id() >> 8) & 0xFF, sim::kDeviceType);
        ids.insert(channel->Id());
    }
    // The set drops duplicates, so its size equals the channel count only if no two channels share
    // an id.
    EXPECT_EQ(ids.size(), server().ChannelCount());
    // AddChannel returns 0 when it refuses a channel, so 0 must not be the id of a real one.
    EXPECT_FALSE(ids.contains(0));
    EXPECT_EQ(server().GeneratorCount(), sim::kGenerators);
}

// Reads count samples of the channel at position p ending at `time` and compares them with f(index).
template <class F>
void ExpectClosedForm(int p, double time, int count, F expected, double tolerance) {
    auto channel = Server::Instance().ChannelAt(p);
    const double rate = channel->Spec().rate;
    std::vector<float> out(static_cast<std::size_t>(count));
    // A failed ASSERT returns from this helper only; the calling test carries on with its next
    // statement.
    ASSERT_EQ(channel->Read(0, time, count, out, Server::Instance().NowMs()), kReadOk);
    // The slack of a thousandth of a sample absorbs rounding in time * rate. 12.345 s at 5 kHz is
    // sample 61725, but a product a hair below that would floor to 61724 and shift every
    // comparison by one. Sample 0 is taken to lie at 0 s, so the helper does not suit a channel
    // that was added or restarted later.
    const std::int64_t last = static_cast<std::int64_t>(std::floor(time * rate + 1e-3));
    for (int i = 0; i < count; ++i) {
        const std::int64_t n = last - count + 1 + i;
        ASSERT_NEAR(out[static_cast<std::size_t>(i)], expected(n, static_cast<double>(n) / rate), tolerance)
            << "sample " << n << " of " << channel->Spec().name.toStdString();
    }
}

TEST_F(ServerTest, SimulatedChannelsAreTheirClosedForms) {
    Clock::Advance(12'345);
    const double now = server().Time();
    EXPECT_DOUBLE_EQ(now, 12.345);
    ExpectClosedForm(
        sim::kInputTone50, now, 5000, [](auto, double t) { return sim::kTone50.At(t); }, 2e-6);
    ExpectClosedForm(
        sim::kInputTone1k, now, 25000, [](auto, double t) { return sim::kTone1k.At(t); }, 2e-6);
    // The noise is a function of the seed and the sample index, not of time, which is why the
    // expected functions receive both n and t.
    ExpectClosedForm(
        sim::kInputNoise, now, 5000,
        [](std::int64_t n, double) { return sim::kNoiseSigma * NoiseSample(sim::kNoiseSeed, n); }, 1e-6);
    ExpectClosedForm(
        sim::kInputDrift, now, 1000, [](auto, double t) { return sim::kDrift.At(t); }, 1e-5);
    // A tolerance of 0 demands exact equality. The pulse levels 0 and 5 are exact in a float, so
    // no rounding needs to be allowed for.
    ExpectClosedForm(
        sim::kInputPulses, now, 10000, [](auto, double t) { return sim::kPulses.At(t); }, 0);
    // Generator outputs are silent until a unit gives them a signal.
    ExpectClosedForm(
        sim::kInputCount, now, 1000, [](auto, double) { return 0.0; }, 0);
}

TEST_F(ServerTest, SimulatedSignalsHaveTheirDocumentedShape) {
    Clock::Advance(20'000);
    const std::int64_t now = Now();
    // The tone's level, its phase at t = 0, the noise's spread, the pulses' duty cycle.
    EXPECT_NEAR(At(sim::kInputTone50)->Level(now), 1.0 / std::numbers::sqrt2, 1e-4);
    EXPECT_NEAR(At(sim::kInputTone1k)->Level(now), 0.5 / std::numbers::sqrt2, 1e-4);
    // At t = 0 the tone already stands at its full amplitude of 0.5, so its phase starts it on a
    // crest.
    EXPECT_NEAR(sim::kTone1k.At(0), 0.5, 1e-12);
    std::vector<float> noise(100000);
    // Only 90000 samples are asked for, so the last 10000 elements of the buffer are not filled
    // and the sums below must stop at 90000.
    ASSERT_EQ(At(sim::kInputNoise)->Read(0, 19.9, 90000, noise, now), kReadOk);
    double sum = 0, squares = 0;
    for (int i = 0; i < 90000; ++i) {
        sum += noise[static_cast<std::size_t>(i)];
        squares += static_cast<double>(noise[static_cast<std::size_t>(i)]) * noise[static_cast<std::size_t>(i)];
    }
    // The mean of 90000 independent samples strays from zero by about sigma / 300, as the square
    // root of 90000 is 300. The noise is fixed by its seed, so the result is the same on each run.
    EXPECT_NEAR(sum / 90000, 0, 0.002);
    EXPECT_NEAR(std::sqrt(squares / 90000), sim::kNoiseSigma, 0.002);
    std::vector<float> pulses(10000);
    ASSERT_EQ(At(sim::kInputPulses)->Read(0, 10.0, 10000, pulses, now), kReadOk);
    // One second at 10 kHz holds ten pulses, one per 100 ms. At a duty cycle of 10 % each is 100
    // samples long, which gives 1000 samples at 5.0.
    EXPECT_EQ(std::count(pulses.begin(), pulses.end(), 5.0f), 1000);
}

TEST_F(ServerTest, ChannelTimeIsTheNewestSampleAndFollowsTheClock) {
    EXPECT_DOUBLE_EQ(At(sim::kInputTone50)->Time(Now()), 0.0);
    Clock::Advance(5 * 60 * 1000 + 7);  // minutes at once
    EXPECT_DOUBLE_EQ(server().Time(), 300.007);
    EXPECT_NEAR(At(sim::kInputTone50)->Time(Now()), 300.007, 1e-9);  // on a sample at 5 kHz
    // The drift runs at 100 Hz, one sample every 10 ms. The clock stands 7 ms past a sample, so
    // the newest one is still that at 300.00 s.
    EXPECT_NEAR(At(sim::kInputDrift)->Time(Now()), 300.0, 1e-9);
    // The clock jumped 300 s in one step, which is 1.5 million samples at 5 kHz. The newest
    // stretch must be right although nothing was read on the way.
    ExpectClosedForm(
        sim::kInputTone50, 300.007, 2000, [](auto, double t) { return sim::kTone50.At(t); }, 2e-6);
}

TEST_F(ServerTest, ReadEndingAtAPastTimeGivesTheTrueSamples) {
    Clock::Advance(30'000);
    // Read now and again after the clock moved on: the same stretch, the same samples.
    std::vector<float> first(1000), second(1000);
    ASSERT_EQ(At(sim::kInputNoise)->Read(0, 20.0, 1000, first, Now()), kReadOk);
    Clock::Advance(10'000);
    ASSERT_EQ(At(sim::kInputNoise)->Read(0, 20.0, 1000, second, Now()), kReadOk);
    // The comparison is exact, not within a tolerance: a sample once read must not change when
    // more are produced after it.
    EXPECT_EQ(first, second);
    ExpectClosedForm(
        sim::kInputTone50, 20.0, 1000, [](auto, double t) { return sim::kTone50.At(t); }, 2e-6);
    // A time between samples ends at the sample before it.
    ExpectClosedForm(
        sim::kInputTone50, 20.00013, 10, [](auto, double t) { return sim::kTone50.At(t); }, 2e-6);
}

TEST_F(ServerTest, BadInputGivesAnErrorAndLeavesTheBufferUntouched) {
    Clock::Advance(40'000);
    auto channel = At(sim::kInputTone50);
    const double now = channel->Time(Now());
    std::vector<float> buffer(100, kSentinel);
    // The lambda captures the buffer by reference, so one call after all the refused reads covers
    // every one of them.
    const auto untouched = [&] {
        return std::all_of(buffer.begin(), buffer.end(), [](float x) { return x == kSentinel; });
    };
    EXPECT_EQ(At(-1), nullptr);
    EXPECT_EQ(At(server().ChannelCount()), nullptr);
    EXPECT_EQ(channel->Read(-1, now, 10, buffer, Now()), kBadDecimation);
    EXPECT_EQ(channel->Read(kLevels, now, 10, buffer, Now()), kBadDecimation);
    EXPECT_EQ(channel->Read(0, now, 0, buffer, Now()), kBadCount);
    EXPECT_EQ(channel->Read(0, now, -5, buffer, Now()), kBadCount);
    // The buffer holds 100 samples, yet kBadCount is expected here and on the next read, not
    // kNoBuffer. The count is therefore judged against the history before the buffer's size
    // matters.
    EXPECT_EQ(channel->Read(0, now, std::numeric_limits<std::int32_t>::max(), buffer, Now()), kBadCount);
    EXPECT_EQ(channel->Read(0, now, static_cast<std::int32_t>(kHistoryLength + 1), buffer, Now()), kBadCount);
    EXPECT_EQ(channel->Read(0, now, 101, buffer, Now()), kNoBuffer);
    EXPECT_EQ(channel->Read(0, std::nan(""), 10, buffer, Now()), kBadTime);
    EXPECT_EQ(channel->Read(0, std::numeric_limits<double>::infinity(), 10, buffer, Now()), kBadTime);
    // One millisecond is five samples at 5 kHz, well beyond the rounding slack, so this asks for
    // samples that do not exist yet.
    EXPECT_EQ(channel->Read(0, now + 0.001, 10, buffer, Now()), kNotYet);
    EXPECT_EQ(channel->Read(0, 1e12, 10, buffer, Now()), kNotYet);
    EXPECT_EQ(channel->Read(0, -1.0, 10, buffer, Now()), kTooOld);
    EXPECT_EQ(channel->Read(0, 1.0, 10, buffer, Now()), kTooOld);  // older than the 26 s held
    // Sample 0 did exist, but after 40 s it has dropped out of the history, so even a single
    // sample is refused.
    EXPECT_EQ(channel->Read(0, 0.0, 1, buffer, Now()), kTooOld);
    // The whole history, and not one sample more.
    std::vector<float> all(static_cast<std::size_t>(kHistoryLength) + 1, kSentinel);
    // Ending one sample before the newest, a full history length would have to begin one sample
    // before the oldest held. The same count ending at the newest sample fits exactly and succeeds
    // below.
    EXPECT_EQ(channel->Read(0, now - 1.0 / 5000, static_cast<std::int32_t>(kHistoryLength), all, Now()), kTooOld);
    EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](float x) { return x == kSentinel; }));
    EXPECT_TRUE(untouched());
    EXPECT_EQ(channel->Read(0, now, static_cast<std::int32_t>(kHistoryLength), all, Now()), kReadOk);
    // The buffer is one element longer than the history, so an intact last element shows that the
    // read wrote exactly the count asked for.
    EXPECT_EQ(all.back(), kSentinel);
}

TEST_F(ServerTest, DecimatedReadsAtTheChannelTimeAlwaysSucceed) {
    Clock::Advance(100'000);
    auto channel = At(sim::kInputTone1k);
    std::vector<float> out(100);
    for (int step = 0; step < 50; ++step) {
        // Steps of 37 ms do not line up with the sample periods of the deep levels, such as 400 ms
        // at level 4. The time asked for therefore mostly falls between two decimated samples, and
        // the read has to settle on the one before.
        Clock::Advance(37);
        for (int k = 0; k < kLevels; ++k)
            ASSERT_EQ(channel->Read(k, channel->Time(Now()), 10, out, Now()), kReadOk) << k << " " << step;
    }
}

// A channel of the test's own with a tone.
std::shared_ptr<Channel> AddToneChannel(double rate, Tone tone) {
    ChannelSpec spec;
    spec.name = QStringLiteral("Test tone");
    spec.rate = rate;
    const std::int32_t id = Server::Instance().AddTestChannel(spec, MakeTone(tone));
    // EXPECT is used because ASSERT contains a bare return and does not compile in a function that
    // returns a value.
    EXPECT_EQ((id >> 8) & 0xFF, kTestDeviceType);
    return Server::Instance().ChannelById(id);
}

// The largest difference between the decimated read at level k and the closed form of the tone delayed by the
// filters, over `count` samples ending at `time`.
double DecimatedError(Channel& channel, const Tone& tone, int k, double time, int count, double start) {
    std::vector<float> out(static_cast<std::size_t>(count));
    EXPECT_EQ(channel.Read(k, time, count, out, Server::Instance().NowMs()), kReadOk);
    const double rate = channel.Spec().rate / static_cast<double>(DecimationOf(k));
    // Samples are counted from the channel's own start, not from the server's zero. A 10 kHz
    // channel started at 200 s and read at 210 s is at index 10 * 1000 = 10000 on level 1; without
    // subtracting start it would come out as 210000.
    const std::int64_t last = static_cast<std::int64_t>(std::floor((time - start) * rate + 1e-3));
    const double delay = GroupDelay(k, channel.Spec().rate);
    double worst = 0;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(last - count + 1 + i) / rate;
        // A decimated sample at t shows the signal as it was one group delay earlier. Comparing
        // with tone.At(t) would report that shift as an error.
        worst = std::max(worst, std::fabs(out[static_cast<std::size_t>(i)] - tone.At(t - delay)));
    }
    return worst;
}

TEST_F(ServerTest, DecimationKeepsAToneBelowTheNewNyquist) {
    // 10 kHz: level 1 runs at 1 kHz (Nyquist 500 Hz), level 2 at 100 Hz (Nyquist 50 Hz).
    const Tone low{.frequency = 7.3, .amplitude = 2, .phase = 0.4, .offset = 0};
    auto channel = AddToneChannel(10000, low);
    // The start has to be taken before the clock moves, because Time() follows the newest sample.
    const double start = channel->Time(Now());
    Clock::Advance(200'000);
    const double t = channel->Time(Now());
    EXPECT_LT(DecimatedError(*channel, low, 1, t, 5000, start), 2e-3);
    EXPECT_LT(DecimatedError(*channel, low, 2, t, 1000, start), 2e-3);
    // 160 Hz lies below the 500 Hz Nyquist of level 1 but above the 50 Hz of level 2, so only
    // level 1 is checked for it.
    const Tone middle{.frequency = 160, .amplitude = 1, .phase = 0, .offset = 0};
    auto second = AddToneChannel(10000, middle);
    const double secondStart = second->Time(Now());
    Clock::Advance(10'000);
    EXPECT_LT(DecimatedError(*second, middle, 1, second->Time(Now()), 5000, secondStart), 2e-3);
}

TEST_F(ServerTest, DecimationStopsAToneAboveTheNewNyquist) {
    // 560 Hz at 10 kHz would fold onto 440 Hz at level 1; 60 Hz would fold onto 40 Hz at level 2.
    for (double frequency : {560.0, 900.0, 3100.0}) {
        auto channel = AddToneChannel(10000, {.frequency = frequency, .amplitude = 1, .phase = 0, .offset = 0});
        const double start = channel->Time(Now());
        Clock::Advance(10'000);
        // A tone of amplitude 0 is zero at all times, so the error returned is the largest
        // absolute output, that is, what is left of the tone. The 5000 samples are the last 5 s of
        // 10 s, which leaves out the start of the channel.
        EXPECT_LT(DecimatedError(*channel, {.frequency = 0, .amplitude = 0}, 1, channel->Time(Now()), 5000, start),
                  1e-3)
            << frequency;
    }
    auto channel = AddToneChannel(10000, {.frequency = 60, .amplitude = 1, .phase = 0, .offset = 0});
    const double start = channel->Time(Now());
    Clock::Advance(100'000);
    EXPECT_LT(DecimatedError(*channel, {.frequency = 0, .amplitude = 0}, 2, channel->Time(Now()), 5000, start), 1e-3);
    // Level 1 (Nyquist 500 Hz) still has it.
    EXPECT_LT(DecimatedError(*channel, {.frequency = 60, .amplitude = 1}, 1, channel->Time(Now()), 5000, start), 2e-3);
}

TEST_F(ServerTest, DeepHistoryCoversLongStretches) {
    Clock::Advance(3600'000);
    auto drift = At(sim::kInputDrift);
    // Level 2 of the 100 Hz drift runs at 1 Hz: an hour is 3600 samples, one period of the drift is 600.
    std::vector<float> out(3000);
    ASSERT_EQ(drift->Read(2, drift->Time(Now()), 3000, out, Now()), kReadOk);
    const double delay = GroupDelay(2, sim::kDriftRate);
    for (int i = 0; i < 3000; ++i) {
        // At 1 Hz the index is the time in seconds: i = 0 is 601 s and i = 2999 is 3600 s.
        const double t = 3600.0 - 2999 + i;
        ASSERT_NEAR(out[static_cast<std::size_t>(i)], sim::kDrift.At(t - delay), 2e-3) << i;
    }
}

TEST_F(ServerTest, AChannelNotReadForHoursStartsItsHistoryAgainNearNow) {
    // Ten hours at 25 kHz are 900 million samples, more than the catch-up limit, so the channel
    // has to skip ahead instead of producing them all.
    Clock::Advance(tv::Clock::Ms{10} * 3600'000);
    auto tone = At(sim::kInputTone1k);
    const double now = tone->Time(Now());
    // Skipping must not renumber the samples: the newest is still index 900,000,000 and the tone
    // keeps its phase from 0 s.
    ExpectClosedForm(
        sim::kInputTone1k, now, 25000, [](auto, double t) { return sim::kTone1k.At(t); }, 1e-5);
    std::vector<float> out(10);
    // Level 4 (2.5 Hz) holds what the catch-up produced: 100 history lengths of level 0.
    const double covered = static_cast<double>(Channel::kCatchUpLimit) / sim::kTone1kRate;
    // Ten samples at 2.5 Hz span about 4 s, so the 100 s on either side of the limit keeps both
    // reads clear of the exact edge.
    EXPECT_EQ(tone->Read(4, now - covered + 100, 10, out, Now()), kReadOk);
    EXPECT_EQ(tone->Read(4, now - covered - 100, 10, out, Now()), kTooOld);
}

TEST_F(ServerTest, VirtualChannelsOfASession) {
    // The session is held by pointer so that the test can end it midway and look at the server
    // afterwards.
    auto session = std::make_unique<Session>(server());
    const std::int32_t before = server().ChannelCount();
    EXPECT_EQ(session->CreateVirtualChannel(0, "V", "m", 100, 1, -1, 1), kNoChannel);  // not initialised
    ASSERT_EQ(session->InitVirtualChannels(2), kReadOk);
    EXPECT_EQ(session->InitVirtualChannels(0), kBadCount);
    ASSERT_EQ(session->InitVirtualChannels(2), kReadOk);
    EXPECT_EQ(session->CreateVirtualChannel(0, "", "m", 100, 1, -1, 1), kBadCount);
    EXPECT_EQ(session->CreateVirtualChannel(0, "Derived", "m", -5, 1, -1, 1), kBadCount);
    // Two channels were initialised, so the valid numbers are 0 and 1.
    EXPECT_EQ(session->CreateVirtualChannel(2, "Derived", "m", 100, 1, -1, 1), kNoChannel);
    ASSERT_EQ(session->CreateVirtualChannel(0, "Derived", "m", 100, 1, -1, 1), kReadOk);
    std::int32_t id = 0;
    ASSERT_EQ(session->VirtualChannelId(0, &id), kReadOk);
    // Number 1 is within range but was not created, so it has no id yet.
    EXPECT_EQ(session->VirtualChannelId(1, &id), kNoChannel);
    EXPECT_EQ((id >> 8) & 0xFF, kVirtualDeviceType);
    EXPECT_EQ(server().ChannelCount(), before + 1);
    const std::int32_t position = server().PositionOf(id);
    ASSERT_GE(position, 0);
    EXPECT_EQ(server().DeviceTypeOf(position), kVirtualDeviceType);
    auto channel = At(position);
    EXPECT_EQ(channel->Spec().type, ChannelType::Virtual);
    // Before the first write there is no newest sample, and the time is -1 rather than 0.
    EXPECT_EQ(channel->Time(Now()), -1);

    // Two blocks, the second leaving a gap of 5 samples that holds the last value, then one that overlaps.
    std::vector<float> block(10);
    for (int i = 0; i < 10; ++i)
        block[static_cast<std::size_t>(i)] = static_cast<float>(i);
    // The time given is that of the block's last sample. Ten samples at 100 Hz ending at 10.09 s
    // cover 10.00 to 10.09 s.
    ASSERT_EQ(session->WriteVirtualData(0, 10.09, block), kReadOk);
    EXPECT_NEAR(channel->Time(Now()), 10.09, 1e-9);
    // This block covers 10.15 to 10.24 s, so the five samples from 10.10 to 10.14 s are filled
    // with the last value, 9.
    ASSERT_EQ(session->WriteVirtualData(0, 10.24, block), kReadOk);
    // This block covers 10.17 to 10.26 s. Samples already written stay as they are, so only those
    // at 10.25 and 10.26 s are new, which gives the two values of 100 at the end of the expected
    // list.
    ASSERT_EQ(session->WriteVirtualData(0, 10.26, std::vector<float>(10, 100.0f)), kReadOk);
    EXPECT_NEAR(channel->Time(Now()), 10.26, 1e-9);
    std::vector<float> out(27);
    ASSERT_EQ(channel->Read(0, 10.26, 27, out, Now()), kReadOk);
    const std::vector<float> expected{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9,   9,  9,
                                      9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 100, 100};
    EXPECT_EQ(out, expected);
    EXPECT_EQ(session->WriteVirtualData(0, 11, {}), kBadCount);
    EXPECT_EQ(session->WriteVirtualData(1, 11, block), kNoChannel);
    EXPECT_EQ(channel->Write(std::nan(""), block), kBadTime);
    EXPECT_EQ(At(sim::kInputTone50)->Write(1, block), kNotVirtual);

    session.reset();  // the client goes, its channels with it
    EXPECT_EQ(server().ChannelCount(), before);
    EXPECT_EQ(server().ChannelById(id), nullptr);
    // The channel a reader still holds stays readable.
    EXPECT_EQ(channel->Read(0, 10.26, 2, out, Now()), kReadOk);
}

TEST_F(ServerTest, GeneratorOutputsTakeTheirSignalFromTheNextSampleOn) {
    Clock::Advance(1000);
    const Tone tone{.frequency = 250, .amplitude = 3, .phase = 0, .offset = 0};
    ASSERT_TRUE(server().SetGeneratorSignal(1, MakeTone(tone)));
    EXPECT_FALSE(server().SetGeneratorSignal(2, MakeTone(tone)));
    EXPECT_FALSE(server().SetGeneratorSignal(-1, MakeTone(tone)));
    Clock::Advance(1000);
    const int generator = sim::kInputCount + 1;
    // The generator runs at 25 kHz, so sample 25000 lies at exactly 1 s and still belongs to the
    // silence before the switch.
    const std::int64_t switched = 25001;  // the first sample after 1 s
    // The read covers samples 20001 to 50000: 5000 silent ones, then 25000 of the tone. The tone
    // is evaluated at the channel's time, so its phase does not begin at the switch.
    ExpectClosedForm(
        generator, 2.0, 30000, [&](std::int64_t n, double t) { return n < switched ? 0.0 : tone.At(t); }, 2e-6);
    // A null signal is accepted and silences the output.
    ASSERT_TRUE(server().SetGeneratorSignal(1, nullptr));
    Clock::Advance(1000);
    ExpectClosedForm(
        generator, 3.0, 100, [](auto, double) { return 0.0; }, 0);
}

TEST_F(ServerTest, DigitalPortLinesAreWiredInPairs) {
    EXPECT_EQ(server().PortLineCount(0), sim::kPortLines);
    EXPECT_LT(server().PortLineCount(1), 0);
    EXPECT_LT(server().PortInputs(-1), 0);
    EXPECT_EQ(server().PortOutputMask(0), 0);
    ASSERT_EQ(server().SetPortOutputMask(0, 0x55), 0);  // lines 0, 2, 4, 6 are outputs
    ASSERT_EQ(server().SetPortOutputs(0, 0x105), 0);    // bits past the lines are dropped
    EXPECT_EQ(server().PortOutputs(0), 0x05);
    EXPECT_EQ(server().PortInputs(0), 0x0F);  // lines 1 and 3 read their partners 0 and 2
    ASSERT_EQ(server().SetPortOutputMask(0, 0), 0);
    EXPECT_EQ(server().PortInputs(0), 0);
    const std::int32_t device = server().AddDevice({QStringLiteral("Portless"), 42, 3, 0});
    // A device without a port reports 0 lines, while an unknown device above gives a negative
    // result.
    EXPECT_EQ(server().PortLineCount(device), 0);
    EXPECT_LT(server().SetPortOutputs(device, 1), 0);
}

TEST_F(ServerTest, DevicesAndIcpMode) {
    EXPECT_EQ(server().AddDevice({QStringLiteral("Bad"), 0, 1, 0}), -1);
    // The type has to fit the eight bits it gets in a channel id, and 300 does not.
    EXPECT_EQ(server().AddDevice({QStringLiteral("Bad"), 300, 1, 0}), -1);
    // Type and serial together identify a device; a second one with the same pair would produce
    // the same channel ids.
    EXPECT_EQ(server().AddDevice({QStringLiteral("Taken"), sim::kDeviceType, sim::kSerial, 0}), -1);
    const std::int32_t a = server().AddDevice({QStringLiteral("A"), 10, 5, 0});
    const std::int32_t b = server().AddDevice({QStringLiteral("B"), 10, 6, 0});
    ChannelSpec spec;
    spec.name = "X";
    const std::int32_t id = server().AddChannel(b, spec, MakeSilence());
    ASSERT_NE(id, 0);
    EXPECT_EQ(id, MakeChannelId(6, 10, 0));
    // Devices are numbered from 0 within their type, so A is 0 and B is 1.
    EXPECT_EQ(server().DeviceNumberOf(server().PositionOf(id)), 1);  // the second device of type 10
    spec.name.clear();
    EXPECT_EQ(server().AddChannel(a, spec, MakeSilence()), 0);
    // The name is valid again, so the refusal that follows is down to the rate of 0 alone.
    spec.name = "Y";
    spec.rate = 0;
    EXPECT_EQ(server().AddChannel(a, spec, MakeSilence()), 0);
    EXPECT_EQ(server().AddChannel(99, spec, MakeSilence()), 0);
    EXPECT_EQ(server().SetIcpMode(b, 0, 2), 0);
    EXPECT_EQ(server().IcpMode(b, 0), 2);
    EXPECT_LT(server().SetIcpMode(b, 1, 2), 0);  // no channel 1 there
    EXPECT_LT(server().SetIcpMode(b, 0, 1), 0);  // modes are 0 and 2
    EXPECT_LT(server().SetIcpMode(9, 0, 2), 0);
    EXPECT_TRUE(server().RemoveDevice(b));
    EXPECT_EQ(server().ChannelById(id), nullptr);
}

TEST_F(ServerTest, AStoppedDeviceHoldsItsTimeAndStartsAgainFresh) {
    std::vector<std::pair<Notice, double>> notices;
    const auto token = server().Subscribe([&](Notice n, double a) { notices.emplace_back(n, a); });
    Clock::Advance(2000);
    ASSERT_TRUE(server().StopDevice(0));
    EXPECT_FALSE(server().StopDevice(0));
    Clock::Advance(3000);
    EXPECT_NEAR(At(sim::kInputTone50)->Time(Now()), 2.0, 1e-9);
    ASSERT_TRUE(server().StartDevice(0));
    Clock::Advance(1000);
    EXPECT_NEAR(At(sim::kInputTone50)->Time(Now()), 6.0, 1e-9);
    std::vector<float> out(10);
    // 4.9 s falls in the pause, before the restart at 5 s, and the history from before the stop is
    // not kept.
    EXPECT_EQ(At(sim::kInputTone50)->Read(0, 4.9, 10, out, Now()), kTooOld);
    // Counted again from the restart: sample n lies at 5 s + n / rate.
    ASSERT_EQ(At(sim::kInputTone50)->Read(0, 6.0, 10, out, Now()), kReadOk);
    // The last sample is (6 - 5) * 5000 = 5000, so the ten read are 4991 to 5000. The tone is
    // evaluated from the restart, so its phase begins anew there.
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(out[static_cast<std::size_t>(i)], sim::kTone50.At((4991.0 + i) / 5000), 2e-6);
    server().Unsubscribe(token);
    // The refused second StopDevice sends no notice.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].first, Notice::AcquisitionStopped);
    EXPECT_EQ(notices[1].first, Notice::AcquisitionStarted);
}

TEST_F(ServerTest, ListenersHearOfChangesToTheList) {
    std::vector<std::pair<Notice, double>> notices;
    const auto token = server().Subscribe([&](Notice n, double a) { notices.emplace_back(n, a); });
    const std::int32_t count = server().ChannelCount();
    // Adding a device without channels sends no notice: the first one expected below already
    // carries count + 1, from AddChannel.
    const std::int32_t device = server().AddDevice({QStringLiteral("Test"), 42, 9, 0});
    ChannelSpec spec;
    spec.name = "Mine";
    const std::int32_t id = server().AddChannel(device, spec, MakeSilence());
    EXPECT_TRUE(server().RemoveChannel(id));
    EXPECT_FALSE(server().RemoveChannel(id));
    server().SetSimulatedDevice(false);
    // Switching off what is already off changes nothing and sends no second notice.
    server().SetSimulatedDevice(false);
    EXPECT_EQ(server().ChannelCount(), 0);
    EXPECT_FALSE(server().SimulatedDeviceOn());
    server().SetSimulatedDevice(true);
    // The listener refers to a local vector and the server outlives the test, so it must be gone
    // before the test ends. The channel added next must then leave the list as it is.
    server().Unsubscribe(token);
    server().AddChannel(device, spec, MakeSilence());
    const std::vector<std::pair<Notice, double>> expected{{Notice::ChannelsChanged, count + 1.0},
                                                          {Notice::ChannelsChanged, double(count)},
                                                          {Notice::ChannelsChanged, 0.0},
                                                          {Notice::ChannelsChanged, double(count)}};
    EXPECT_EQ(notices, expected);
}

TEST_F(ServerTest, PulsesOpenEventWindows) {
    auto pulses = At(sim::kInputPulses);
    // A key of 0 means that no window has closed yet.
    EXPECT_EQ(pulses->LastEvent(Now()).key, 0);
    Clock::Advance(1050);
    // Pulses rise every 100 ms; the window of the one at 1.0 s closes 800 samples (80 ms) later.
    const EventWindow event = pulses->LastEvent(Now());
    // At 1.05 s the window of the pulse at 1.0 s is still open until 1.08 s, so the newest closed
    // one belongs to 0.9 s. Counting from the pulse at 0 s, that is the tenth.
    EXPECT_EQ(event.key, 10);
    EXPECT_EQ(event.count, Channel::kEventBefore + Channel::kEventAfter);
    EXPECT_NEAR(event.time, 0.9 - Channel::kEventBefore / sim::kPulsesRate, 1e-9);
    std::vector<float> out(2000, kSentinel);
    double time = 0;
    std::int32_t count = 0;
    // Only the key of the latest event can be read; the one before is refused.
    EXPECT_FALSE(pulses->ReadEvent(event.key - 1, out, &time, &count, Now()));
    ASSERT_TRUE(pulses->ReadEvent(event.key, out, &time, &count, Now()));
    EXPECT_EQ(count, event.count);
    EXPECT_EQ(out[Channel::kEventBefore - 1], 0.0f);
    // The rising edge sits exactly at index kEventBefore: the sample before it is still low.
    EXPECT_EQ(out[Channel::kEventBefore], 5.0f);
    EXPECT_EQ(out[static_cast<std::size_t>(count)], kSentinel);
}

TEST_F(ServerTest, TimeNeverGoesBackAndResetBeginsAgain) {
    Clock::Advance(5000);
    EXPECT_DOUBLE_EQ(server().Time(), 5.0);
    const double start = server().StartTime();
    EXPECT_GT(start, 1.6e9);  // seconds since 1970
    server().Reset();
    // The clock itself is not set back here; the server counts its time from the last Reset.
    EXPECT_DOUBLE_EQ(server().Time(), 0.0);
    EXPECT_EQ(server().ConfigNumber(), 1);
}

}  // namespace
}  // namespace tv::server::testing
