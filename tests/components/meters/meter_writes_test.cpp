// What the unit meters write to their units and send, with a recording program in place of each meter's unit: the
// block at run start, clamped channel positions, writes while running, the property texts, the result gates, the
// channel announcements and persistence.
#include "tests/support/rig.h"

#include "base/contract.h"
#include "platform/automation/prop_exchange.h"
#include "suite/server/server.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/programs.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

using Writes = std::vector<std::pair<std::int32_t, double>>;

// Every write, and a reading of 42 every tenth of a second.
Writes* writes = nullptr;

// The registration creates these programs by type from a name alone, so they reach the running
// test's list through the file-wide pointer. That pointer must be set for as long as any of them
// can be called, since it is used unchecked.
class RecordingUnit final : public tv::units::UnitProgram {
    void OnStarted() override { ComputeEvery(100); }
    // Only the index arrives with the call, so the value is read back from the unit's parameter
    // block.
    void OnParameter(std::int32_t index) override { writes->emplace_back(index, Parameters().Value(index)); }
    void Compute(const tv::units::UnitParameters&, tv::units::UnitOutput& out, std::stop_token) override {
        out.Post(tv::units::UnitResult::Value(0, 42.0f));
    }
};

const char* const kUnits[] = {"PhaseMeter", "ResistanceThermometer", "Thermocouple", "SelectiveVoltmeter",
                              "FrequencyMeter"};

class MeterWrites : public ::testing::Test {
protected:
    // The recording programs are registered after the suite's own, under names the meters look up,
    // so that they stand in for the real ones.
    void SetUp() override {
        writes = &writes_;
        tv::server::Server::Instance().Reset();
        tv::units::LoadSuitePrograms();
        for (const char* name : kUnits)
            registrations_.emplace_back(
                std::make_unique<tv::units::ProgramRegistration<RecordingUnit>>(QString::fromUtf8(name)));
    }
    void TearDown() override {
        rig_.Wait(0);  // no computation runs when its program's registration goes
        // The registrations go while the list pointer is still set, and the pointer is cleared
        // last, because a recorded write dereferences it.
        registrations_.clear();
        writes = nullptr;
    }

    rig::Instance& Make(const char* progId) { return rig_.Make(QString::fromUtf8(progId)); }
    // A list of n channels "K0" .. with ids 100 + position.
    static void List(rig::Instance& c, int n) {
        // Clearing first makes a second call replace the list, which lets a test shorten it under
        // a channel already chosen.
        c.Call(u"removeAllChannels");
        for (int i = 0; i < n; ++i)
            c.Call(u"fillChannels",
                   {100 + i, QStringLiteral("K%1").arg(i), QStringLiteral("V"), 1000.0f, 0.1f, std::int32_t{0}});
    }
    // Sends what a channel selector would: the id, labelled with the name and a closing semicolon,
    // so position 2 goes out as 102 with "K2;". The position isn't checked against the list.
    static void Choose(rig::Instance& c, std::int32_t pin, int position) {
        c.SendInt(pin, 100 + position, jov::kind::kLabelledText, QStringLiteral("K%1;").arg(position));
    }
    // Time advances in steps of 100 ms, the recording unit's period, so 300 makes three steps
    // after an initial wait of 0. A figure that is no multiple of 100 is rounded down: 250
    // advances 200.
    void Settle(std::int64_t ms = 0) {
        for (std::int64_t t = 0; t <= ms; t += 100) {
            rig_.Wait(t == 0 ? 0 : 100);
        }
        // One more wait without advancing time, for work the last step left behind.
        rig_.Wait(0);
    }
    // Leaves the list empty but in place, so the pointer the units write through stays valid and
    // the next check sees only later writes.
    Writes Take() { return std::exchange(writes_, {}); }
    // The property must exist, as the result of Get is dereferenced unchecked; a value with no
    // text form reads as an empty string.
    static QString Text(rig::Instance& c, QStringView name) { return c.Get(name)->ToText().value_or(QString()); }

    Writes writes_;
    std::vector<std::unique_ptr<tv::units::ProgramRegistration<RecordingUnit>>> registrations_;
    // Declared last, so it is destroyed first, while the registrations and the list of writes
    // still exist.
    rig::Rig rig_;
};

TEST_F(MeterWrites, RunStartWritesEachBlockInIndexOrder) {
    rig::Instance& phase = Make("JOV.FasoMeter.1");
    List(phase, 4);
    Choose(phase, 1, 2);
    Choose(phase, 2, 3);
    phase.Set(u"AverageTime", QStringLiteral("1 sec"));
    phase.Set(u"MeasureType", QStringLiteral("Radians"));
    rig::Instance& sel = Make("JOV.VoltmeterSel.1");
    sel.Set(u"Frequency", 50.0f);
    sel.Set(u"FrequencyBar", 5.0f);
    sel.Set(u"AutoFrequency", tv::VBool(true));
    rig::Instance& tc = Make("JOV.TCouple.1");
    tc.Set(u"Type", QStringLiteral("J-ТЖК (железо/контантан)"));
    tc.Set(u"Compensator", tv::VBool(true));
    rig::Instance& rtd = Make("JOV.ThermoMeter.1");
    rtd.Set(u"Correction", -1.5f);
    rig::Instance& f = Make("JOV.Freqmetr.1");
    f.Set(u"AverageTime", QStringLiteral("0.1 sec"));
    EXPECT_TRUE(Take().empty()) << "nothing reaches a unit before the first run start";

    // Pairs of parameter index and value. For the phase meter, positions 2 and 3 go to indices 0
    // and 1, then "1 sec" and "Radians" each go as choice 1. Pins never given a channel are
    // written as 0, and flags as 0 or 1.
    const struct {
        rig::Instance* meter;
        Writes expected;
    } cases[] = {
        {&phase, {{0, 2}, {1, 3}, {2, 1}, {3, 1}}},
        {&sel, {{0, 0}, {1, 0}, {2, 1}, {3, 50}, {4, 5}}},
        {&tc, {{0, 0}, {1, 0}, {2, 3}, {3, 1}}},
        {&rtd, {{0, 0}, {1, 0}, {2, 0}, {3, -1.5}}},
        {&f, {{0, 0}, {1, 0}}},
    };
    // The meters are started one by one, each through its own scheme, so that what Take returns is
    // a single meter's block. The comparison is exact, so an extra, missing or reordered write
    // fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.meter->ProgId().toStdString());
        c.meter->Scheme().SendMessage(jov::message::kRunMode, 1, 0);
        Settle();
        EXPECT_EQ(Take(), c.expected);
    }
}

// A position at or past the list's end names no channel: it goes to the unit as 0.
TEST_F(MeterWrites, PositionsBeyondTheListBecomeZeroAtRunStart) {
    // The boundary is covered from both sides: in a list of 5 the positions run from 0 to 4, so 4
    // is written as it is and 5 already becomes 0.
    const struct {
        const char* progId;
        int chosen, listed;
        double written;
    } cases[] = {{"JOV.FasoMeter.1", 7, 5, 0},
                 {"JOV.FasoMeter.1", 5, 5, 0},
                 {"JOV.FasoMeter.1", 4, 5, 4},
                 {"JOV.ThermoMeter.1", 5, 5, 0},
                 {"JOV.ThermoMeter.1", 3, 5, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        rig::Instance& m = Make(c.progId);
        // The list first has 8 channels so that the choice names a real one; it is then cut to 5
        // without choosing again. Position 7, id 107, thus falls off the end before the run
        // starts.
        List(m, 8);
        Choose(m, 1, c.chosen);
        List(m, c.listed);
        m.Scheme().SendMessage(jov::message::kRunMode, 1, 0);
        Settle();
        const Writes w = Take();
        // Guards the call to front, which is undefined on an empty vector.
        ASSERT_FALSE(w.empty());
        EXPECT_EQ(w.front(), std::make_pair(0, c.written));
        // Stops this meter before the next case, as it lives on in the rig and its writes would
        // land in the same list.
        m.Scheme().SendMessage(jov::message::kRunMode, 0, 0);
    }
}

TEST_F(MeterWrites, SettingsWhileRunningReachTheUnit) {
    rig::Instance& rtd = Make("JOV.ThermoMeter.1");
    rig::Instance& f = Make("JOV.Freqmetr.1");
    List(f, 3);
    rig_.Run(true);
    Settle();
    // Drops the blocks written at run start, leaving only what the changes below cause.
    Take();
    // The sensor's curve alone is enough to write the block.
    rtd.Set(u"Type", QStringLiteral("Cu W = 1.428"));
    Settle();
    // The new curve is choice 2 at index 2; the unchanged channels and correction are written
    // again with it.
    EXPECT_EQ(Take(), (Writes{{0, 0}, {1, 0}, {2, 2}, {3, 0}}));
    // The frequency meter writes its averaging alone, and a new channel's position alone.
    f.Set(u"AverageTime", QStringLiteral("10 sec"));
    Choose(f, 1, 2);
    Settle();
    // The order follows the order of the changes. The two 2s are unrelated: "10 sec" is the third
    // averaging choice, counted from 0, and the channel stands at position 2.
    EXPECT_EQ(Take(), (Writes{{1, 2}, {0, 2}}));
}

// A text that matches none of the choices is neither kept nor refused: the property reads back as
// one of its valid choices. Matching is case-sensitive, as "degrees" comes back as "Radians". A
// valid text set afterwards is taken as usual.
TEST_F(MeterWrites, PropertyTextsMapAsStated) {
    rig::Instance& phase = Make("JOV.FasoMeter.1");
    rig::Instance& rtd = Make("JOV.ThermoMeter.1");
    rig::Instance& tc = Make("JOV.TCouple.1");
    const struct {
        rig::Instance* meter;
        const char *property, *set, *read;
    } cases[] = {
        {&phase, "AverageTime", "5 sec", "10 sec"},
        {&phase, "AverageTime", "0.1 sec", "0.1 sec"},
        {&phase, "MeasureType", "degrees", "Radians"},
        {&phase, "MeasureType", "Degrees", "Degrees"},
        {&rtd, "Type", "Pt W = 1.0", "Nc W = 1.617"},
        {&rtd, "Type", "Cu W = 1.426", "Cu W = 1.426"},
        {&tc, "Type", "K", "L-ТХК (хромель/копель)"},
        {&tc, "Type", "N-ТНН (нихросил/нисил)", "N-ТНН (нихросил/нисил)"},
    };
    for (const auto& c : cases) {
        const QString property = QString::fromUtf8(c.property);
        c.meter->Set(property, QString::fromUtf8(c.set));
        EXPECT_EQ(Text(*c.meter, property), QString::fromUtf8(c.read)) << c.property << " " << c.set;
    }
    const std::optional<tv::Variant> activate = phase.Get(u"Activate");
    ASSERT_TRUE(activate && activate->Get<tv::VBool>());
    // The raw number is compared because an automation true is normally -1, and a plain truth test
    // would accept either.
    EXPECT_EQ(activate->Get<tv::VBool>()->raw, 1) << "the phase meter's BOOL reads 1";
}

// A reading goes out only while Activate is set, and from the selective voltmeter and the frequency meter only with
// a channel; an empty channel text clears the channel and sends 0 at once.
TEST_F(MeterWrites, ReadingsPassTheirGates) {
    const char* const all[] = {"JOV.FasoMeter.1", "JOV.ThermoMeter.1", "JOV.TCouple.1", "JOV.VoltmeterSel.1",
                               "JOV.Freqmetr.1"};
    // Each meter is made three times: active with a channel, inactive with a channel, and active
    // with a list but no channel chosen.
    std::vector<std::pair<rig::Instance*, std::int32_t>> on, off, unnamed;
    for (const char* id : all) {
        // The result pin is 3 on the selective voltmeter and the frequency meter and 4 on the
        // others. The check for unnamed meters below relies on this to tell the two kinds apart.
        const std::int32_t result =
            QString::fromUtf8(id).contains(u"Sel") || QString::fromUtf8(id).contains(u"Freq") ? 3 : 4;
        for (auto* group : {&on, &off, &unnamed}) {
            rig::Instance& m = Make(id);
            List(m, 2);
            if (group != &unnamed) Choose(m, 1, 1);
            if (group == &off) m.Set(u"Activate", tv::VBool(false));
            group->emplace_back(&m, result);
        }
    }
    rig_.Run(true);
    Settle(300);
    for (auto [m, pin] : on) {
        ASSERT_FALSE(m->SentOn(pin).empty()) << m->ProgId().toStdString();
        EXPECT_EQ(m->Last(pin)->AsFloat(), 42.0f);
        EXPECT_EQ(m->Last(pin)->label, m->Get(u"sHelpString")->ToText().value_or(QString()));
    }
    for (auto [m, pin] : off)
        EXPECT_TRUE(m->SentOn(pin).empty()) << m->ProgId().toStdString();
    for (auto [m, pin] : unnamed) {
        const bool needsName = pin == 3;
        // With no channel, the meters on pin 3 must stay silent while those on pin 4 must still
        // send.
        EXPECT_EQ(m->SentOn(pin).empty(), needsName) << m->ProgId().toStdString();
    }

    // Index 3 is the selective voltmeter's place in the list of ids above, so reordering that list
    // would pick another meter.
    rig::Instance& sel = *on[3].first;
    sel.SendInt(1, 0, jov::kind::kLabelledText, QString());
    // No time passes between clearing the channel and this check, so the 0 can't have come from a
    // later computation. It is included in the count taken next.
    ASSERT_EQ(sel.Last(3)->AsFloat(), 0.0f);
    const std::size_t sent = sel.SentOn(3).size();
    Settle(300);
    EXPECT_EQ(sel.SentOn(3).size(), sent) << "no channel, no readings";
}

// A new channel list binds the frequency meter's channel again by the name it was given: the channel moved, and its
// new position reaches the running unit; without any channel text the meter has no channel and reads 0.
TEST_F(MeterWrites, FrequencyMeterFollowsItsChannelIntoANewList) {
    rig::Instance& f = Make("JOV.Freqmetr.1");
    List(f, 3);
    Choose(f, 1, 2);
    rig::Instance& bare = Make("JOV.Freqmetr.1");
    rig_.Run(true);
    Settle();
    Take();
    // The same channel (id 102, "K2") now stands first.
    f.Call(u"removeAllChannels");
    f.Call(u"fillChannels", {102, QStringLiteral("K2"), QStringLiteral("V"), 1000.0f, 0.1f, std::int32_t{0}});
    f.Call(u"fillChannels", {100, QStringLiteral("K0"), QStringLiteral("V"), 1000.0f, 0.1f, std::int32_t{0}});
    f.Call(u"applyChannels");
    // Nothing is awaited first: the write must have arrived by the time applyChannels returns.
    EXPECT_EQ(Take(), (Writes{{0, 0}}));
    bare.Call(u"applyChannels");
    ASSERT_NE(bare.Last(3), nullptr);
    EXPECT_EQ(bare.Last(3)->AsFloat(), 0.0f);
}

TEST_F(MeterWrites, ChannelsAreAnnouncedUnderThePrefix) {
    rig::Instance& phase = Make("JOV.FasoMeter.1");
    rig::Instance& tc = Make("JOV.TCouple.1");
    // Both meters get both published names, so each has to find its own by prefix and channel: the
    // phase meter "Фаза K0", id 555, and the thermocouple, with K1 chosen, "Темп. K1", id 556.
    for (rig::Instance* m : {&phase, &tc}) {
        List(*m, 2);
        m->Call(u"fillChannels", {555, QStringLiteral("Фаза K0"), QStringLiteral("°"), 10.0f, 0.1f, std::int32_t{3}});
        m->Call(u"fillChannels", {556, QStringLiteral("Темп. K1"), QStringLiteral("°C"), 10.0f, 0.1f, std::int32_t{3}});
    }
    Choose(tc, 1, 1);
    rig_.Run(true);
    Settle();
    // The phase meter with no channel takes the list's first and announces at once.
    ASSERT_EQ(phase.SentOn(5).size(), 1u);
    EXPECT_EQ(phase.Last(5)->label, QStringLiteral("Фаза K0;"));
    EXPECT_EQ(phase.Last(5)->AsInt(), 555);
    // The phase meter announces with a different value kind from the thermocouple's, checked
    // below.
    EXPECT_EQ(phase.Last(5)->kind, jov::kind::kInteger);

    // The thermocouple every half second, on after a stop.
    Settle(1000);
    rig_.Run(false);
    Settle(1000);
    // One second running and one stopped, at two announcements a second, give 2 + 2 = 4; a meter
    // that fell silent at the stop would fall short.
    EXPECT_GE(tc.SentOn(5).size(), 4u);
    EXPECT_EQ(tc.Last(5)->label, QStringLiteral("Темп. K1;"));
    EXPECT_EQ(tc.Last(5)->AsInt(), 556);
    EXPECT_EQ(tc.Last(5)->kind, jov::kind::kLabelledText);
}

TEST_F(MeterWrites, SettingsSurviveSaveAndLoad) {
    const struct {
        const char* progId;
        std::vector<std::pair<const char*, tv::Variant>> settings;
    } cases[] = {
        {"JOV.FasoMeter.1",
         {{"AverageTime", QStringLiteral("1 sec")},
          {"MeasureType", QStringLiteral("Radians")},
          {"Activate", tv::VBool(false)}}},
        {"JOV.ThermoMeter.1", {{"Type", QStringLiteral("Cu W = 1.426")}, {"Correction", 2.25f}}},
        {"JOV.TCouple.1", {{"Type", QStringLiteral("E-ТХКн (хромель/контантан)")}, {"Compensator", tv::VBool(true)}}},
        {"JOV.VoltmeterSel.1",
         {{"AverageTime", QStringLiteral("10 sec")},
          {"AutoFrequency", tv::VBool(true)},
          {"Frequency", 123.5f},
          {"FrequencyBar", 7.5f},
          {"Activate", tv::VBool(false)}}},
        {"JOV.Freqmetr.1", {{"AverageTime", QStringLiteral("1 sec")}, {"Activate", tv::VBool(false)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progId);
        // The saved meter is never run, so the writes taken below come from the loaded one alone.
        rig::Instance& saved = Make(c.progId);
        List(saved, 3);
        Choose(saved, 1, 2);
        for (const auto& [name, value] : c.settings)
            saved.Set(QString::fromUtf8(name), value);
        rig::Instance& loaded = rig_.SaveAndOpen(saved);
        // Both sides are compared as text, which lets one loop cover strings, numbers and flags.
        for (const auto& [name, value] : c.settings)
            EXPECT_EQ(loaded.Get(QString::fromUtf8(name))->ToText(), value.ToText()) << name;
        // The chosen channel's position reaches the unit.
        List(loaded, 3);
        loaded.Scheme().SendMessage(jov::message::kRunMode, 1, 0);
        Settle();
        const Writes w = Take();
        // Only the pair for the first channel is sought, at index 0 with position 2, because the
        // rest of the block differs from meter to meter.
        EXPECT_NE(std::find(w.begin(), w.end(), std::make_pair(0, 2.0)), w.end());
        // Stopping the meter and emptying the list keep this case's writes out of the next one.
        loaded.Scheme().SendMessage(jov::message::kRunMode, 0, 0);
        Take();
    }
}

}  // namespace
