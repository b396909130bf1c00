// The pulse, radio pulse and sweep generators. With a recording program in the generator unit's place: what they
// write (full writes, single writes, the sweep's computed duration, the cyclic flags), what they hand over in remote
// mode and what they save. With the real unit: the pulse width, period and levels, the radio pulse's carrier and
// envelope, and the sweep laws, measured from the channel the unit publishes.
#include "tests/components/generators/generator_output.h"
#include "tests/components/generators/unit_recording.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using namespace unit_recording;
using PulseWrites = GeneratorUnitTest;

// NaN equals nothing, itself included, so an expected kNaN has to be matched with std::isnan and
// not with ==.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A running component answers SetSignal with a full write: its parameters by index, then 256 and
// 255. The whole list is compared, so a missing, extra or reordered write fails.
TEST_F(PulseWrites, SetSignalMakesTheFullWriteOfEachKind) {
    // The log sweep's expected duration is worked out in float and then widened, so float's
    // rounding is kept. From 100 to 1600 Hz is 4 octaves, and 4 / 120 · 60 gives 2 s.
    const auto fv = [](float v) { return static_cast<double>(v); };
    struct Case {
        const char* progId;
        std::vector<tv::Variant> args;
        Writes expected;
    };
    // Index 7 of the sweeps is no argument of SetSignal but computed from the others: for the
    // linear sweep (1100 - 100) / 50 = 20 s.
    const Case cases[] = {
        // The pulse and the linear sweep leave the address flag set after a full write, the log sweep clears it.
        {"JOV.GeneratorImp.1",
         {1000.0f, 2.0f, 0.5f, 4.0f},
         {{126, 0}, {0, 6}, {16, 1000}, {17, 2}, {18, 0.5}, {19, 4}, {256, 0}, {255, 0}}},
        {"JOV.GeneratorRadioImp.1",
         {5000.0f, 1.0f, 10.0f, 3.0f, tv::VBool(false)},
         {{126, 0}, {0, 2}, {8, 5000}, {9, 1}, {10, 10}, {11, 3}, {256, 0}, {255, 0}}},
        // The boolean is stored as it comes: true travels as -1.
        {"JOV.GeneratorLinCHM.1",
         {100.0f, 1100.0f, 2.0f, 50.0f, tv::VBool(true)},
         {{126, 0}, {0, 4}, {1, 100}, {6, 1100}, {2, 2}, {3, -1}, {4, 50}, {7, 20}, {256, 0}, {255, 0}}},
        {"JOV.GeneratorLogCHM.1",
         {100.0f, 1600.0f, 1.0f, 120.0f, tv::VBool(false)},
         {{0, 5},
          {1, 100},
          {6, 1600},
          {2, 1},
          {3, 0},
          {4, 120},
          {7, fv(std::log10(16.0f) / std::log10(2.0f) / 120.0f * 60.0f)},
          {256, 0},
          {255, 0}}},
    };
    for (const Case& k : cases) {
        rig::Instance& c = Make(k.progId);
        c.Call(u"SetSignal", k.args);
        EXPECT_TRUE(Take().empty()) << k.progId << ": ignored while stopped";
        Run();
        // Starting makes writes of its own. They are taken out here, so that the next Take holds
        // SetSignal's alone.
        Take();
        c.Call(u"SetSignal", k.args);
        const Writes w = Take();
        EXPECT_TRUE(Same(w, k.expected)) << k.progId << ": " << Text(w);
        // SetSignal also switches the generator on, and the property has to show it.
        EXPECT_TRUE(c.Get(u"Activate")->ToBool().value_or(false));
        // DeleteSignal sends a lone 127, whereas switching off by the pin sends 128 before it, as
        // the sweep's pin 7 shows in the setter test.
        c.Call(u"DeleteSignal");
        EXPECT_EQ(Take(), (Writes{{127, 0}})) << k.progId;
        rig_.Run(false);
        rig_.Destroy(&c);
    }
}

// The linear duration is (end - start) / rate in seconds, the log one log2(end / start) / rate ·
// 60. Neither is clamped: infinite, NaN and negative results go to the unit as they are.
TEST_F(PulseWrites, TheSweepDurationIsWrittenAsComputed) {
    struct Case {
        const char* progId;
        float start, end, rate;
        double duration;
    };
    // From 1000 to 125 Hz is -3 octaves, at 60 octaves a minute -3 s; from 1000 to 200 Hz at 100
    // Hz a second is -800 / 100 = -8 s. With rate 0, 2 octaves / 0 is infinite, but 0 / 0 is NaN.
    const Case cases[] = {
        {"JOV.GeneratorLinCHM.1", 0, 1000, 1, 1000},    // the defaults
        {"JOV.GeneratorLogCHM.1", 0, 1000, 1, kInf},    // log of an infinite ratio
        {"JOV.GeneratorLinCHM.1", 10, 20, 0, kInf},     // no rate
        {"JOV.GeneratorLinCHM.1", 10, 10, 0, kNaN},     // 0 / 0
        {"JOV.GeneratorLogCHM.1", 100, 400, 0, kInf},   //
        {"JOV.GeneratorLinCHM.1", 1000, 200, 100, -8},  // a falling sweep
        {"JOV.GeneratorLogCHM.1", 1000, 125, 60, -3},   //
    };
    for (const Case& k : cases) {
        rig::Instance& c = Make(k.progId);
        // The properties are set while stopped, so they reach the unit together in the full write
        // that starting makes.
        c.Set(u"StartFrequency", k.start);
        c.Set(u"EndFrequency", k.end);
        c.Set(u"Speed", k.rate);
        Run();
        const Writes w = Take();
        // The duration is looked up by its index, because the sweep kinds begin their full write
        // differently. The assertion below keeps the end iterator from being dereferenced.
        const auto at7 = std::find_if(w.begin(), w.end(), [](const Write& x) { return x.first == 7; });
        ASSERT_NE(at7, w.end()) << k.progId;
        // Three comparisons are needed. Equality covers infinity, where the difference would be
        // inf - inf = NaN and fail the tolerance; isnan covers NaN; the relative tolerance allows
        // float rounding, with fabs keeping it positive for a duration such as -8.
        EXPECT_TRUE(at7->second == k.duration || (std::isnan(at7->second) && std::isnan(k.duration)) ||
                    std::fabs(at7->second - k.duration) < 1e-5 * std::fabs(k.duration))
            << k.progId << " " << k.start << " " << k.end << " " << k.rate << ": " << at7->second;
        EXPECT_EQ(w.back(), (Write{127, 0})) << "switched off by default";

        // A single write sends its index only: the duration waits for the next full write.
        c.Set(u"StartFrequency", 5.0f);
        // Index 7 is not sent again, so after a single write the unit still holds the duration of
        // the old start frequency.
        EXPECT_EQ(Take(), (Writes{{1, 5}}));
        rig_.Run(false);
        rig_.Destroy(&c);
    }
}

TEST_F(PulseWrites, SettersPinsAndCyclicFlags) {
    rig::Instance& pulse = Make("JOV.GeneratorImp.1");
    rig::Instance& radio = Make("JOV.GeneratorRadioImp.1");
    rig::Instance& lin = Make("JOV.GeneratorLinCHM.1");
    Run();
    Take();

    // Cleared first, so that the 1 read below must come from the Porosity setter: it sets
    // IdentModify even when the value is too close to the old one to be written.
    pulse.Set(u"IdentModify", 0);
    pulse.Set(u"Porosity", 0.500001f);
    EXPECT_TRUE(Take().empty()) << "within the tolerance";
    EXPECT_EQ(pulse.Get(u"IdentModify")->ToInt32(), 1);
    pulse.Set(u"Porosity", 3.0f);
    // The pin takes the float as its 32 raw bits with the kind beside them, so bit_cast is needed;
    // a numeric conversion would send the integer 250.
    pulse.SendBits(2, std::bit_cast<std::uint32_t>(250.0f), jov::kind::kFloat);
    pulse.SendInt(6, -1);
    EXPECT_EQ(Take(), (Writes{{19, 3}, {16, 250}, {256, 0}, {255, 0}}));

    // The radio pulse's cyclic flag never reaches the unit.
    radio.Set(u"Cyclic", tv::VBool(false));
    // Pin 6 is the cyclic flag for the radio pulse and the sweeps, but the on switch for the
    // pulse, which has no such flag. Their on switch is pin 7.
    radio.SendInt(6, 1);
    radio.Set(u"Duration", 2.5f);
    radio.Set(u"Activate", tv::VBool::FromRaw(-1));
    EXPECT_EQ(Take(), (Writes{{11, 2.5}, {256, 0}, {255, 0}}));
    // The property was set to false and the pin then sent 1. Reading true shows that the component
    // keeps the flag although no write carried it.
    EXPECT_TRUE(radio.Get(u"Cyclic")->ToBool().value_or(false));

    // The sweep's is index 3: the setter writes 1 or 0 on a change, the pin the raw integer.
    lin.Set(u"Cyclic", tv::VBool(true));
    EXPECT_TRUE(Take().empty()) << "already cyclic";
    lin.Set(u"Cyclic", tv::VBool(false));
    lin.SendInt(6, -1);
    lin.Set(u"Activate", tv::VBool::FromRaw(-1));
    // Switching off sends 128 and 127. The three setters after it still write their indices 4, 6
    // and 2, so single writes depend on the unit running and not on the generator being on.
    lin.SendInt(7, 0);
    lin.Set(u"Speed", 2.0f);
    lin.Set(u"EndFrequency", 500.0f);
    lin.Set(u"Level", 0.25f);
    EXPECT_EQ(Take(), (Writes{{3, 0}, {3, -1}, {256, 0}, {255, 0}, {128, 0}, {127, 0}, {4, 2}, {6, 500}, {2, 0.25}}));
}

// OnChangeGenParam turns the component to remote mode. From then on its parameters leave as events
// addressed to the connected partner, and the unit gets no writes even while the rig runs.
TEST_F(PulseWrites, RemoteModeHandsTheParametersToTheSuperposition) {
    struct Case {
        const char* progId;
        std::int32_t peerPin;
        Codes entering;
        const char16_t* cyclicProperty;  // null: no cyclic flag
        Codes afterChanges;              // Level 0.5, the cyclic setter false, the on pin 0
    };
    // Each kind has its own input pin on the partner and its own codes, so the same property
    // differs by kind: Level is 28 for the pulse, 6 for the radio pulse, 15 for the linear and 21
    // for the log sweep. The order of the entering codes is checked too.
    const Case cases[] = {
        {"JOV.GeneratorImp.1", 7, {{27, 100}, {28, 1}, {29, 0}, {30, 0.5f}, {31, 0}}, nullptr, {{28, 0.5f}, {31, 0}}},
        {"JOV.GeneratorRadioImp.1",
         3,
         {{4, 100}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 0}},
         u"Cyclic",
         {{6, 0.5f}, {8, 0}, {9, 0}}},
        {"JOV.GeneratorLinCHM.1",
         5,
         {{17, 0}, {18, 1000}, {15, 1}, {19, 1}, {16, 1}, {20, 0}},
         u"Cyclic",
         {{15, 0.5f}, {16, 0}, {20, 0}}},
        {"JOV.GeneratorLogCHM.1",
         6,
         {{23, 0}, {24, 1000}, {21, 1}, {25, 1}, {22, 1}, {26, 0}},
         u"Cyclic",
         {{21, 0.5f}, {22, 0}, {26, 0}}},
    };
    for (const Case& k : cases) {
        rig::Instance& c = Make(k.progId);
        rig::Instance& partner = Make("JOV.Sum.1");
        rig::Instance& other = Make("JOV.Sum.1");
        rig_.Connect(c, 1, partner, k.peerPin);
        // The pulse belongs on pin 7, so its wrong pin is 3; for the other kinds the wrong pin is
        // 7. An event addressed to this second partner would fail the handle check in the events
        // lambda.
        rig_.Connect(c, 1, other, k.peerPin == 7 ? 3 : 7);  // not this kind's input: not heard
        const auto target = static_cast<std::int32_t>(partner.Scheme().Handle());
        // The component's events pile up from its creation and are not cleared by reading. Later
        // calls therefore return the entering codes again, followed by the new ones.
        const auto events = [&] {
            Codes codes;
            for (const rig::Event* e : c.EventsOf(jov::event::kChangeGenParam)) {
                EXPECT_EQ(e->args[0].ToInt32(), target);
                // A missing or unreadable argument becomes -1, which is in none of the expected
                // lists, so it shows as a mismatch.
                codes.emplace_back(e->args[1].ToInt32().value_or(-1), e->args[2].ToFloat().value_or(-1));
            }
            return codes;
        };
        // The whole parameter set is handed over at once, while the rig is still stopped.
        c.Call(u"OnChangeGenParam", {std::int32_t{100}, 1.0f, QString()});
        EXPECT_EQ(events(), k.entering) << k.progId;

        Run();
        c.Set(u"Level", 0.5f);
        if (k.cyclicProperty != nullptr) c.Set(k.cyclicProperty, tv::VBool(false));
        c.SendInt(k.peerPin == 7 ? 6 : 7, 0);
        // The pulse takes four arguments, the others a fifth for the cyclic flag. In remote mode
        // the call must have no effect at all: no write, and no event beyond those of the three
        // changes before it.
        c.Call(u"SetSignal", k.peerPin == 7 ? std::vector<tv::Variant>{1.0f, 1.0f, 1.0f, 1.0f}
                                            : std::vector<tv::Variant>{1.0f, 1.0f, 1.0f, 1.0f, tv::VBool(true)});
        EXPECT_TRUE(Take().empty()) << k.progId << ": no unit in remote mode";
        Codes expected = k.entering;
        expected.insert(expected.end(), k.afterChanges.begin(), k.afterChanges.end());
        EXPECT_EQ(events(), expected) << k.progId;
        rig_.Run(false);
        rig_.Destroy(&other);
        rig_.Destroy(&partner);
        rig_.Destroy(&c);
    }

    // A boolean pin hands on 1.0 for the raw true.
    rig::Instance& lin = Make("JOV.GeneratorLinCHM.1");
    rig::Instance& partner = Make("JOV.Sum.1");
    rig_.Connect(lin, 1, partner, 5);
    lin.Call(u"OnChangeGenParam", {std::int32_t{100}, 1.0f, QString()});
    lin.SendInt(6, -1);
    lin.SendInt(7, -1);
    const std::vector<const rig::Event*> e = lin.EventsOf(jov::event::kChangeGenParam);
    // Guards the index e.size() - 2, which is unsigned and would wrap round with fewer than two
    // events. The last two are the ones the pins caused; the entering set stands before them.
    ASSERT_GE(e.size(), 2u);
    EXPECT_EQ(e[e.size() - 2]->args[1].ToInt32(), 16);
    EXPECT_EQ(e[e.size() - 2]->args[2].ToFloat(), 1.0f);
    EXPECT_EQ(e.back()->args[1].ToInt32(), 20);
    EXPECT_EQ(e.back()->args[2].ToFloat(), 1.0f);
}

// Two ways of saving are compared: the project file through SaveAndOpen, and the component's own
// exchange through Saved and Opened.
TEST_F(PulseWrites, SettingsSurviveSavingAndOpening) {
    struct Case {
        const char* progId;
        std::vector<std::pair<const char16_t*, tv::Variant>> set;
        bool keepsNumber, keepsSerial;
    };
    const Case cases[] = {
        {"JOV.GeneratorImp.1",
         {{u"Frequency", 440.0f}, {u"Level", 0.75f}, {u"Shift", 0.1f}, {u"Porosity", 8.0f}},
         true,
         false},
        {"JOV.GeneratorRadioImp.1",
         {{u"FillFrequency", 4000.0f},
          {u"Level", 3.0f},
          {u"FollowFrequency", 12.0f},
          {u"Duration", 6.0f},
          {u"Cyclic", tv::VBool(false)}},
         true,
         false},
        {"JOV.GeneratorLinCHM.1",
         {{u"StartFrequency", 20.0f},
          {u"EndFrequency", 2000.0f},
          {u"Level", 0.5f},
          {u"Speed", 15.0f},
          {u"Cyclic", tv::VBool(false)}},
         true,
         true},
        {"JOV.GeneratorLogCHM.1",
         {{u"StartFrequency", 20.0f},
          {u"EndFrequency", 2000.0f},
          {u"Level", 0.5f},
          {u"Speed", 15.0f},
          {u"Cyclic", tv::VBool(false)}},
         false,
         false},
    };
    for (const Case& k : cases) {
        rig::Instance& c = Make(k.progId);
        for (const auto& [name, value] : k.set)
            c.Set(name, value);
        c.Set(u"Activate", tv::VBool(true));
        c.Set(u"Number", 2);
        // Both numbers are set on every kind. The exchange then gives back 0 where the kind does
        // not store them: the pulses keep Number alone, the linear sweep both, the log sweep
        // neither.
        c.Set(u"SerialNumber", 9);
        rig::Instance& loaded = rig_.SaveAndOpen(c);
        // Compared as text, so one check serves floats and booleans alike.
        for (const auto& [name, value] : k.set)
            EXPECT_EQ(loaded.Get(name)->ToText(), value.ToText())
                << k.progId << " " << QString::fromUtf16(name).toStdString();
        EXPECT_TRUE(loaded.Get(u"Activate")->ToBool().value_or(false)) << k.progId;
        // The project file keeps both numbers by name; the exchange alone keeps them only where the generator
        // stores them.
        EXPECT_EQ(loaded.Get(u"Number")->ToInt32(), 2) << k.progId;
        EXPECT_EQ(loaded.Get(u"SerialNumber")->ToInt32(), 9) << k.progId;
        rig::Instance& exchanged = Opened(k.progId, Saved(c));
        EXPECT_EQ(exchanged.Get(u"Number")->ToInt32(), k.keepsNumber ? 2 : 0) << k.progId;
        EXPECT_EQ(exchanged.Get(u"SerialNumber")->ToInt32(), k.keepsSerial ? 9 : 0) << k.progId;
    }
}

// The real unit.

using namespace generator_output;
using PulseSignal = GeneratorOutputTest;

// Where the samples pass a level, interpolated between samples, in samples; rising or falling as asked.
std::vector<double> Crossings(const std::vector<float>& x, double level, bool rising, bool falling) {
    std::vector<double> at;
    for (std::size_t i = 1; i < x.size(); ++i) {
        // A sample exactly on the level counts as above it, so touching the level gives one
        // crossing and not two. The two samples lie on different sides, so the divisor below is
        // not 0. Samples -1 and 3 at indices 0 and 1 cross 0 at 0 + 1 / 4 = 0.25.
        const bool up = x[i - 1] < level && x[i] >= level, down = x[i - 1] >= level && x[i] < level;
        if ((up && rising) || (down && falling))
            at.push_back(static_cast<double>(i - 1) + (level - x[i - 1]) / (static_cast<double>(x[i]) - x[i - 1]));
    }
    return at;
}

TEST_F(PulseSignal, PulsesHaveTheirPeriodWidthAndLevels) {
    struct Case {
        float frequency, level, shift, porosity;
        double fraction;  // of the period that the pulse fills
    };
    // Porosity is read in two ways: below 1 it is the filled fraction itself (0.2 fills 0.2 of the
    // period), above 1 the ratio of period to width (4 fills 1 / 4, 10 fills 1 / 10).
    for (const Case& k : {Case{100, 1, 0, 0.5f, 0.5}, Case{37, 2.5f, -1, 4, 0.25}, Case{1000, 0.5f, 0.25f, 10, 0.1},
                          Case{60, 1, 0, 0.2f, 0.2}}) {
        rig::Instance& c = Make("JOV.GeneratorImp.1");
        c.Set(u"Frequency", k.frequency);
        c.Set(u"Level", k.level);
        c.Set(u"Shift", k.shift);
        c.Set(u"Porosity", k.porosity);
        c.Set(u"Activate", tv::VBool(true));
        const std::int32_t id = Start(c);
        // Announced gives 0 when pin 1 has sent nothing, and without a channel there is nothing to
        // measure.
        ASSERT_NE(id, 0);
        // Waits longer than the 1.2 s read below, so the window lies wholly after the start.
        Wait(1500);
        const std::vector<float> x = Newest(id, 1.2);
        // Newest returns an empty vector for an unknown channel or a failed read, and AllFinite is
        // false for it. Stopping here keeps the minimum and maximum below from being dereferenced
        // on no samples.
        ASSERT_TRUE(AllFinite(x));
        const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
        EXPECT_FLOAT_EQ(*lo, k.shift);
        EXPECT_FLOAT_EQ(*hi, k.shift + k.level);
        // Halfway up the edge, for instance -1 + 2.5 / 2 = 0.25 for the second case, whose levels
        // are -1 and 1.5.
        const double middle = k.shift + k.level / 2.0;
        const std::vector<double> up = Crossings(x, middle, true, false), down = Crossings(x, middle, false, true);
        ASSERT_GT(up.size(), 10u);
        // Averaged over all periods, since one edge is known only to about a sample. At 37 Hz a
        // period is 675.68 samples, and one sample of error spread over some 43 periods is about
        // 0.02, inside the tolerance of 0.05.
        const double period = (up.back() - up.front()) / static_cast<double>(up.size() - 1);
        EXPECT_NEAR(period, kRate / k.frequency, 0.05) << k.frequency;
        // Width: from each rising edge to the falling edge that follows it, on average.
        double width = 0;
        int n = 0;
        for (double u : up) {
            // The window may open inside a pulse, so the first falling edge can come before the
            // first rising one, and the two lists cannot be paired by position. A last pulse cut
            // off by the window has no falling edge and ends the loop.
            const auto d = std::upper_bound(down.begin(), down.end(), u);
            if (d == down.end()) break;
            width += *d - u;
            ++n;
        }
        ASSERT_GT(n, 0);
        // For 37 Hz and porosity 4 the width is 0.25 · 675.68 = 168.9 samples.
        EXPECT_NEAR(width / n, k.fraction * kRate / k.frequency, 1.0) << k.porosity;
        rig_.Run(false);
        rig_.Destroy(&c);
    }
}

TEST_F(PulseSignal, RadioPulsesAreBurstsOfTheFillAtTheFollowingRate) {
    rig::Instance& c = Make("JOV.GeneratorRadioImp.1");
    c.Set(u"FillFrequency", 1000.0f);
    c.Set(u"Level", 2.0f);
    c.Set(u"FollowFrequency", 50.0f);
    c.Set(u"Duration", 3.0f);
    c.Set(u"Cyclic", tv::VBool(false));  // never told to the unit: the bursts go on
    c.Set(u"Activate", tv::VBool(true));
    const std::int32_t id = Start(c);
    ASSERT_NE(id, 0);
    Wait(1200);
    const std::vector<float> x = Newest(id, 1.0);
    ASSERT_TRUE(AllFinite(x));
    // 25 samples a period: the peaks fall up to 3.6° beside the crest.
    EXPECT_NEAR(*std::max_element(x.begin(), x.end()), 2.0, 5e-3);
    // 3.6° beside the crest the sine is 0.998, so the sampled peak may be 1.996 instead of 2; the
    // tolerance of 0.005 covers that.
    EXPECT_NEAR(*std::min_element(x.begin(), x.end()), -2.0, 5e-3);

    // Bursts: runs of samples with silence of at least a millisecond between them.
    struct Burst {
        std::size_t first, last;
    };
    std::vector<Burst> bursts;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // The carrier's own zeros are skipped as well. They do not split a burst, because a new
        // one needs a gap of more than 25 samples, 1 ms at this rate.
        if (std::fabs(x[i]) < 1e-6) continue;
        if (bursts.empty() || i - bursts.back().last > 25)
            bursts.push_back({i, i});
        else
            bursts.back().last = i;
    }
    ASSERT_GE(bursts.size(), 40u);
    // The first and last bursts may be cut by the window and are left out. Leaving out the first
    // also ensures that there is a sample before the burst for the copy below.
    for (std::size_t b = 1; b + 1 < bursts.size(); ++b) {
        EXPECT_NEAR(static_cast<double>(bursts[b + 1].first - bursts[b].first), kRate / 50, 1.0);
        // 3 ms are 75 samples. Silent samples at the carrier's zeros do not count at either end,
        // so the measured run can be a little shorter.
        EXPECT_NEAR(static_cast<double>(bursts[b].last - bursts[b].first), 3 * kRate / 1000, 2.0);
        // The carrier inside the burst: three periods, rising from 0.
        const std::vector<float> inside(x.begin() + static_cast<std::ptrdiff_t>(bursts[b].first) - 1,
                                        x.begin() + static_cast<std::ptrdiff_t>(bursts[b].last) + 1);
        const std::vector<double> zeros = Crossings(inside, 0, true, true);
        // Three periods give five crossings, at 0.5, 1, 1.5, 2 and 2.5 ms. The rise out of silence
        // is not one of them, since Crossings needs a sample below 0 before it. Neighbours are
        // half a period apart, 12.5 samples.
        ASSERT_GE(zeros.size(), 5u);
        EXPECT_NEAR((zeros.back() - zeros.front()) / static_cast<double>(zeros.size() - 1), kRate / 1000 / 2, 0.05);
        EXPECT_GT(x[bursts[b].first], 0.0f) << "each burst begins at the carrier's phase 0";
    }
}

// The instantaneous frequency between successive crossings of 0, at their midpoint, in seconds from the first sample.
std::vector<std::pair<double, double>> InstantaneousFrequency(const std::vector<float>& x) {
    const std::vector<double> zeros = Crossings(x, 0, true, true);
    std::vector<std::pair<double, double>> f;
    // Two neighbouring zeros span half a period: 125 samples apart means 25000 / 250 = 100 Hz.
    // With fewer than two zeros the result is empty, which callers have to check before using it.
    for (std::size_t i = 1; i < zeros.size(); ++i)
        f.emplace_back((zeros[i] + zeros[i - 1]) / 2 / kRate, kRate / (2 * (zeros[i] - zeros[i - 1])));
    return f;
}

TEST_F(PulseSignal, SweepsFollowTheirLawAndRepeat) {
    struct Case {
        const char* progId;
        float start, end, rate;
        bool logarithmic;
        double slope;  // Hz per second, or octaves per second
    };
    // The log rate is in octaves per minute, so 180 means 3 a second and the 3 octaves from 100 to
    // 800 Hz take 1 s. The linear passes take 1000 / 1000 = 1 s and -800 / -1600 = 0.5 s.
    const Case cases[] = {
        {"JOV.GeneratorLinCHM.1", 200, 1200, 1000, false, 1000},
        {"JOV.GeneratorLinCHM.1", 1500, 700, 1600, false, -1600},  // falling, 0.5 s
        {"JOV.GeneratorLogCHM.1", 100, 800, 180, true, 3},         // 3 octaves per second, 1 s
    };
    for (const Case& k : cases) {
        rig::Instance& c = Make(k.progId);
        c.Set(u"StartFrequency", k.start);
        c.Set(u"EndFrequency", k.end);
        c.Set(u"Speed", k.rate);
        c.Set(u"Level", 1.5f);
        c.Set(u"Activate", tv::VBool(true));
        const std::int32_t id = Start(c);
        ASSERT_NE(id, 0);
        Wait(3000);
        // The longest pass is 1 s, so 2.5 s hold at least two restarts with one whole pass between
        // them.
        const std::vector<float> x = Newest(id, 2.5);
        ASSERT_TRUE(AllFinite(x));
        EXPECT_NEAR(*std::max_element(x.begin(), x.end()), 1.5, 1e-3);
        const auto f = InstantaneousFrequency(x);
        ASSERT_GT(f.size(), 100u);

        // The passes: where the frequency jumps back to the start.
        std::vector<std::size_t> restarts;
        // Within a pass the frequency changes little from one half wave to the next: about 2.5 Hz
        // at 200 Hz and 1000 Hz a second. A change of more than half the span, 500 Hz in that
        // case, can only be the return to the start.
        for (std::size_t i = 1; i < f.size(); ++i)
            if (std::fabs(f[i].second - f[i - 1].second) > std::fabs(k.end - k.start) / 2) restarts.push_back(i);
        ASSERT_GE(restarts.size(), 2u) << k.progId;
        const double duration = k.logarithmic ? std::log2(k.end / k.start) / k.slope : (k.end - k.start) / k.slope;
        // A restart is noticed at crossings of 0, not at its exact moment, hence a tolerance of
        // one period of the start frequency.
        EXPECT_NEAR(f[restarts[1]].first - f[restarts[0]].first, duration, 1 / k.start) << k.progId;

        // One whole pass, fitted as a line in frequency or in octaves against time.
        double st = 0, sy = 0, stt = 0, sty = 0;
        // Two values are left out at both ends of the pass, because a half wave that contains the
        // restart mixes the end frequency with the start frequency and would bend the fit.
        const std::size_t from = restarts[0] + 2, to = restarts[1] - 2;
        const double n = static_cast<double>(to - from);
        for (std::size_t i = from; i < to; ++i) {
            const double t = f[i].first, y = k.logarithmic ? std::log2(f[i].second) : f[i].second;
            st += t, sy += y, stt += t * t, sty += t * y;
        }
        // The least-squares line through the n points. In octaves a log sweep is a straight line
        // too, so both laws share this fit.
        const double slope = (n * sty - st * sy) / (n * stt - st * st), intercept = (sy - slope * st) / n;
        EXPECT_NEAR(slope, k.slope, 2e-3 * std::fabs(k.slope)) << k.progId;
        double worst = 0;
        for (std::size_t i = from; i < to; ++i) {
            const double y = k.logarithmic ? std::log2(f[i].second) : f[i].second;
            // The slope alone could also fit a curved law on average. The largest distance from
            // the line shows that the frequency follows it throughout.
            worst = std::max(worst, std::fabs(y - (intercept + slope * f[i].first)));
        }
        EXPECT_LT(worst, k.logarithmic ? 2e-3 : 1.0) << k.progId << ": the law is a line";
        // The line is carried back to the restart, which the fit left out. The tolerance allows
        // for the restart's uncertain moment: at 3 octaves a second, 0.03 octaves are 10 ms, one
        // period of 100 Hz.
        const double begins = intercept + slope * f[restarts[0]].first;
        EXPECT_NEAR(begins, k.logarithmic ? std::log2(k.start) : k.start, k.logarithmic ? 3e-2 : 5) << k.progId;
        rig_.Run(false);
        rig_.Destroy(&c);
    }
}

TEST_F(PulseSignal, ASweepContinuesWithoutAJumpWhenChanged) {
    rig::Instance& c = Make("JOV.GeneratorLogCHM.1");
    c.Set(u"StartFrequency", 50.0f);
    c.Set(u"EndFrequency", 400.0f);
    c.Set(u"Speed", 120.0f);
    c.Set(u"Activate", tv::VBool(true));
    const std::int32_t id = Start(c);
    ASSERT_NE(id, 0);
    // Changes at odd moments, each a single write that leaves the sweep on.
    Wait(123);
    c.Set(u"Level", 0.999f);
    Wait(211);
    c.Set(u"EndFrequency", 500.0f);
    Wait(97);
    c.Set(u"Speed", 90.0f);
    Wait(300);
    // 731 ms have passed since the start, and the changes came at 123, 334 and 431 ms, so the
    // newest 700 ms contain all three. The sweep as started lasts 3 octaves / 2 a second = 1.5 s,
    // so no restart falls within them.
    const std::vector<float> x = Newest(id, 0.7);
    ASSERT_TRUE(AllFinite(x));
    const float largestStep = LargestStep(x);
    // Below 500 Hz a sine of level 1 moves at most 2π · 500 / rate from one sample to the next.
    EXPECT_LT(largestStep, 2 * std::numbers::pi * 500 / kRate);
    // The upper bound is about 0.126 a sample, while a phase jump could reach the order of the
    // level, 1. This lower bound, about 0.025, keeps a silent or stuck channel from passing.
    EXPECT_GT(largestStep, 2 * std::numbers::pi * 100 / kRate) << "the sweep plays";
}

TEST_F(PulseSignal, ASingleSweepPlaysOnceAndSwitchingOnStartsItAgain) {
    rig::Instance& c = Make("JOV.GeneratorLinCHM.1");
    c.Set(u"StartFrequency", 100.0f);
    c.Set(u"EndFrequency", 600.0f);
    c.Set(u"Speed", 1000.0f);
    c.Set(u"Cyclic", tv::VBool(false));
    c.Set(u"Activate", tv::VBool(true));
    const std::int32_t id = Start(c);
    ASSERT_NE(id, 0);
    // As long as the window read below, so the samples hold the whole sweep, from its start to the
    // silence after it.
    Wait(1300);
    const auto silent = [](const std::vector<float>& x) {
        return std::all_of(x.begin(), x.end(), [](float v) { return v == 0; });
    };
    std::vector<float> x = Newest(id, 1.3);
    ASSERT_TRUE(AllFinite(x));
    const auto nonzero = [](float v) { return v != 0; };
    const auto first = std::find_if(x.begin(), x.end(), nonzero);
    const auto last = std::find_if(x.rbegin(), x.rend(), nonzero);
    ASSERT_NE(first, x.end());
    // rend - last is the index of the last nonzero sample plus one, so the difference counts the
    // samples from first to last, both included. From 100 to 600 Hz at 1000 Hz a second takes 0.5
    // s, 12500 samples.
    EXPECT_NEAR(static_cast<double>(x.rend() - last - (first - x.begin())), 0.5 * kRate, 30)
        << "half a second of sweep";
    // The distance from rbegin is the number of zeros after the sweep, about 0.8 s of the 1.3 s.
    EXPECT_GT(last - x.rbegin(), 0.5 * kRate) << "then silence";

    c.Set(u"Activate", tv::VBool(false));
    c.Set(u"Activate", tv::VBool(true));
    Wait(250);
    x = Newest(id, 0.25);
    EXPECT_FALSE(silent(x));
    const auto f = InstantaneousFrequency(x);
    ASSERT_FALSE(f.empty());
    // The first half wave lasts about 5 ms, in which the sweep climbs some 5 Hz, so the value
    // measured lies a little above 100.
    EXPECT_NEAR(f.front().second, 100, 10) << "from the start frequency again";
}

TEST_F(PulseSignal, DegenerateSettingsKeepTheChannelFinite) {
    struct Case {
        const char* progId;
        float start, end, rate;
        double steady;  // the frequency then played; 0: silence
    };
    // These settings give the unit a duration that is infinite, NaN or 0, and the channel must
    // still carry finite samples. Where the start frequency is usable it is held; a start of 0 Hz
    // gives exact silence.
    const Case cases[] = {
        {"JOV.GeneratorLogCHM.1", 0, 1000, 1, 0},      // infinite duration: a sweep from 0 Hz stays there
        {"JOV.GeneratorLinCHM.1", 0, 0, 0, 0},         // NaN duration
        {"JOV.GeneratorLinCHM.1", 300, 900, 0, 300},   // infinite duration: no rate, a steady sine
        {"JOV.GeneratorLogCHM.1", 200, 200, 60, 200},  // equal ends
        {"JOV.GeneratorLogCHM.1", 200, -5, 60, 200},   // an end no log sweep reaches
    };
    for (const Case& k : cases) {
        rig::Instance& c = Make(k.progId);
        c.Set(u"StartFrequency", k.start);
        c.Set(u"EndFrequency", k.end);
        c.Set(u"Speed", k.rate);
        c.Set(u"Activate", tv::VBool(true));
        const std::int32_t id = Start(c);
        ASSERT_NE(id, 0);
        Wait(600);
        const std::vector<float> x = Newest(id, 0.5);
        ASSERT_TRUE(AllFinite(x)) << k.progId;
        if (k.steady == 0) {
            EXPECT_TRUE(std::all_of(x.begin(), x.end(), [](float v) { return v == 0; })) << k.progId;
        } else {
            const auto f = InstantaneousFrequency(x);
            ASSERT_GT(f.size(), 10u);
            // Checked for each half wave and not on average, so a short excursion from the held
            // frequency fails as well.
            for (const auto& [t, hz] : f)
                ASSERT_NEAR(hz, k.steady, 0.01 * k.steady) << k.progId << " at " << t;
        }
        rig_.Run(false);
        rig_.Destroy(&c);
    }

    // Pulses and bursts with nothing to play.
    for (const char* progId : {"JOV.GeneratorImp.1", "JOV.GeneratorRadioImp.1"}) {
        rig::Instance& c = Make(progId);
        c.Set(u"Activate", tv::VBool(true));
        const std::int32_t id = Start(c);
        // SetSignal is ignored while stopped, so it comes after Start and replaces the default
        // signal. The pulse gets a NaN frequency and a negative porosity; the radio pulse an
        // infinite fill, a following rate of 0 and a negative duration.
        c.Call(u"SetSignal", std::string(progId) == "JOV.GeneratorImp.1"
                                 ? std::vector<tv::Variant>{kNaN, 1.0f, 0.0f, -2.0f}
                                 : std::vector<tv::Variant>{kInf, 1.0f, 0.0f, -1.0f, tv::VBool(true)});
        Wait(300);
        // 200 ms read after a wait of 300 ms, so nothing of the signal played before SetSignal is
        // left in the window.
        const std::vector<float> x = Newest(id, 0.2);
        ASSERT_TRUE(AllFinite(x)) << progId;
        EXPECT_TRUE(std::all_of(x.begin(), x.end(), [](float v) { return v == 0; })) << progId;
        rig_.Run(false);
        rig_.Destroy(&c);
    }
}

}  // namespace
