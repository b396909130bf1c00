// The host's unit services against the real unit controls, each running a unit program of this test's own that
// notes every write it receives and hands back the results it is given.
#include "base/contract.h"
#include "host/project/common.h"
#include "host/services/channel_service.h"
#include "host/services/meter_services.h"
#include "host/shell/commands.h"
#include "host/shell/main_frame.h"
#include "host/shell/outside_controls.h"
#include "host/shell/page_area.h"
#include "host/workbench/workbench.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/programs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>

#include <deque>
#include <limits>
#include <map>
#include <stdexcept>

namespace tv::services {
namespace {

namespace M = jov::meter_event;

// Creates the application on the first call and returns that same one afterwards, since Qt allows
// a single instance per process.
QApplication& App() {
    // Static because QApplication keeps referring to the argument count and array for as long as
    // it lives.
    static int argc = 1;
    static char name[] = "talvane_services_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the component libraries stay loaded to the end.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

using shell::MeterUnit;
using shell::OutsideControls;

// Every write of every program, as "<program> <index>=<value>" or "<program> <index>='<text>'", and its starts.
QStringList& Writes() {
    // One log for all the programs, so the order of writes between different units can be checked
    // as well.
    static QStringList writes;
    return writes;
}

// Stands in for a unit's program in both directions. Parameters written by the services arrive in
// OnParameter and are logged; results handed to Deliver wait until Compute posts them as the
// unit's output.
class RecordingProgram final : public units::UnitProgram {
public:
    ~RecordingProgram() override {
        // Removes the entry just when it still points to this object, because a restarted unit may
        // already have put its new program under the same name.
        if (Live().value(Name()) == this) Live().remove(Name());
    }
    // Maps a name to the program started last under it. A missing entry is how the tests see that
    // a unit has stopped.
    static QMap<QString, RecordingProgram*>& Live() {
        static QMap<QString, RecordingProgram*> live;
        return live;
    }
    // Hands results back on the worker, or fails there (the unit is lost).
    void Deliver(std::vector<units::UnitResult> results) {
        {
            std::lock_guard lock(mutex_);
            // Replaces what was waiting, so a second call before the next Compute would drop the
            // first batch. The lock ends before the compute request because Compute takes the same
            // mutex.
            pending_ = std::move(results);
        }
        RequestCompute();
    }
    // The flag stays set for this object. The program made by a restart begins with its own
    // cleared flag, so the restarted unit works again.
    void Fail() {
        {
            std::lock_guard lock(mutex_);
            fail_ = true;
        }
        RequestCompute();
    }

protected:
    void OnStarted() override {
        // Entered at the start and not at construction, so a program that was created but not
        // started does not count as live.
        Live()[Name()] = this;
        Writes() << Name() + QStringLiteral(" start");
    }
    // Reads the written value back from the parameters. The item count and the selected item have
    // their own accessors; for other indexes a text that is not empty wins over the number, as in
    // 24='ch1*2' against 26=250.5. An empty text is therefore logged as a number.
    void OnParameter(std::int32_t index) override {
        const units::UnitParameters& p = Parameters();
        QString value;
        if (index == units::UnitParameters::kItemCount) {
            value = QString::number(p.ItemCount());
        } else if (index == units::UnitParameters::kSelectItem) {
            value = QString::number(p.SelectedItem());
        } else if (!p.Text(index).isEmpty()) {
            value = u'\'' + p.Text(index) + u'\'';
        } else {
            value = QString::number(p.Value(index));
        }
        Writes() << QStringLiteral("%1 %2=%3").arg(Name()).arg(index).arg(value);
    }
    void Compute(const units::UnitParameters&, units::UnitOutput& output, std::stop_token) override {
        std::vector<units::UnitResult> results;
        {
            // The waiting results are swapped out under the lock and posted after it is released,
            // so a later Compute finds nothing to post twice.
            std::lock_guard lock(mutex_);
            // The exception leaves Compute on the worker, which is what makes the unit count as
            // lost.
            if (fail_) throw std::runtime_error("the unit died");
            results.swap(pending_);
        }
        for (units::UnitResult& result : results)
            output.Post(std::move(result));
    }

private:
    std::mutex mutex_;
    std::vector<units::UnitResult> pending_;
    bool fail_ = false;
};

// A component window that keeps every method call it gets.
class Component final : public Window, public IDispatch {
public:
    // The window exists from construction, so Id is valid for registering at once. It goes with
    // the object, which lets a test make a component disappear by destroying it.
    Component() { CreateWindowAs(nullptr, 0, {}, false); }
    ~Component() override { DestroyWindow(); }
    const TypeInfo& GetTypeInfo() const override { return info_; }
    std::optional<DispId> GetIdOfName(QStringView) const override { return std::nullopt; }
    // The arguments are copied because the span belongs to the caller and may not outlive the
    // call.
    HResult Invoke(DispId id, InvokeKind, std::span<Variant> args, Variant*) override {
        calls.push_back({id, std::vector<Variant>(args.begin(), args.end())});
        return HResult::Ok;
    }
    std::int32_t Id() const { return static_cast<std::int32_t>(Handle()); }

    std::vector<std::pair<DispId, std::vector<Variant>>> calls;

private:
    TypeInfo info_;
};

const QStringList kPrograms = {QStringLiteral("Filter"),          QStringLiteral("Formula"),
                               QStringLiteral("VoltmeterDC"),     QStringLiteral("VoltmeterAC"),
                               QStringLiteral("WattMeter"),       QStringLiteral("Vibrometr"),
                               QStringLiteral("Synchronization"), QStringLiteral("SpectrUzk")};

// The fixture is itself the site of the unit controls, so it plays the main frame's part. Settings
// go from a test through a service to the control and its program; results and losses come back as
// control events and are passed to the service concerned.
class ServicesTest : public ::testing::Test, public ControlSite {
protected:
    void SetUp() override {
        App();
        // With a manual clock the test decides when results arrive, by calling Settle.
        Clock::SetManual(true);
        Writes().clear();
        // The suite's own programs first, so that the recording ones take their names after them.
        units::LoadSuitePrograms();
        for (const QString& name : kPrograms)
            units::UnitRegistry::Register(name, [] { return std::make_unique<RecordingProgram>(); });
        // The unit controls are created inside this frame, and the services take references to
        // those controls, so the order is frame, controls, services.
        frame.CreateWindowAs(nullptr, 0, Rect{}, false);
        ASSERT_TRUE(outside.CreateUnits(frame, *this));
        filter = std::make_unique<ChannelUnitService>(ChannelUnitService::Kind::Filter, outside.FilterUnit(), Notice());
        formula =
            std::make_unique<ChannelUnitService>(ChannelUnitService::Kind::Formula, outside.FormulaUnit(), Notice());
        // The running state is passed as a function that reads the fixture's field, so a test
        // switches it by assigning to running.
        meters = std::make_unique<MeterUnitServices>(
            MeterUnitServices::Units{Second(MeterUnit::DcVoltmeter), Second(MeterUnit::AcVoltmeter),
                                     Second(MeterUnit::Wattmeter), First(MeterUnit::Vibrometer),
                                     Second(MeterUnit::Synchronisation), First(MeterUnit::Spectrum)},
            [this] { return running; }, Notice());
    }
    void TearDown() override {
        // Goes first so that OnControlEvent finds no meter services if a unit reports while it is
        // being destroyed. Messages still queued are delivered while the fixture exists, and the
        // recording programs are unregistered after that.
        meters.reset();
        outside.Destroy();
        DeliverPostedMessages();
        for (const QString& name : kPrograms)
            units::UnitRegistry::Unregister(name);
    }
    NoticeWriter Notice() {
        return [this](const QString& text) { notices << text; };
    }
    // The casts are unchecked, so the meter must match the control's class: the vibrometer and the
    // spectrum unit go through First, the other four through Second.
    CDUnit& First(MeterUnit unit) { return static_cast<CDUnit&>(outside.Meter(unit)); }
    CDUnitCln& Second(MeterUnit unit) { return static_cast<CDUnitCln&>(outside.Meter(unit)); }

    // The unit controls' events, routed as the main frame routes them.
    void OnControlEvent(Control& control, DispId id, std::span<Variant>) override {
        static const std::map<int, Meter> meterOf = {{OutsideControls::kDcVoltmeterUnitId, Meter::DcVoltmeter},
                                                     {OutsideControls::kAcVoltmeterUnitId, Meter::AcVoltmeter},
                                                     {OutsideControls::kWattmeterUnitId, Meter::Wattmeter},
                                                     {OutsideControls::kVibrometerUnitId, Meter::Vibrometer},
                                                     {OutsideControls::kSynchronisationUnitId, Meter::Synchronisation},
                                                     {OutsideControls::kSpectrumUnitId, Meter::Spectrum}};
        // Event 2 reports a lost unit and event 1 a result. The formula unit is handled before the
        // check on the meter services because it does not depend on them.
        if (control.ControlId() == OutsideControls::kFormulaUnitId && id == 2) formula->OnUnitLost();
        const auto found = meterOf.find(control.ControlId());
        // The meter services do not exist until the end of SetUp and are gone early in TearDown.
        if (found == meterOf.end() || meters == nullptr) return;
        if (id == 1) meters->OnUnitResult(found->second);
        if (id == 2) meters->OnUnitLost(found->second);
    }

    // The check is part of the helper, so an event that the meter services do not recognise fails
    // the test at once.
    void Event(DispId id, std::vector<Variant> args) { EXPECT_TRUE(meters->OnComponentEvent(id, args)); }
    // What the programs have received since the last call.
    QStringList TakeWrites() { return std::exchange(Writes(), {}); }
    // Lets the programs compute and their results arrive as events.
    static void Settle() {
        // Time itself does not move. The passes are repeated so that what one of them posts can be
        // handled by the next.
        for (int i = 0; i < 3; ++i)
            Clock::Advance(0);
    }
    // Gives null once the program has stopped, so check it before use wherever the unit might not
    // be running.
    static RecordingProgram* Program(const char* name) { return RecordingProgram::Live().value(QLatin1String(name)); }

    Window frame;
    OutsideControls outside;
    // Declared after the controls they refer to, so they are destroyed before them.
    std::unique_ptr<ChannelUnitService> filter, formula;
    std::unique_ptr<MeterUnitServices> meters;
    bool running = false;
    QStringList notices;
};

TEST_F(ServicesTest, FilterRecordsAreNumberedByPositionAndMoveDownWhenOneGoes) {
    // Plain numbers will do, since the filter service uses the handles here just to tell the
    // records apart.
    const WindowHandle a = 101, b = 102, c = 103;
    for (WindowHandle w : {a, b, c})
        filter->Register(w, 0);
    // The first registration starts the program. Registering writes the new count to parameter 0
    // and none of the record's settings.
    EXPECT_EQ(TakeWrites(), (QStringList{"Filter start", "Filter 0=1", "Filter 0=2", "Filter 0=3"}));

    // Setting 1 (channel) of the third: 7.9 is stored as 7 and written to its base 30.
    filter->OnSettingEvent(c, 1, 7.9f, {});
    filter->OnSettingEvent(c, 3, 0.5f, {});  // high-pass on
    filter->OnSettingEvent(c, 0, 0, QStringLiteral("Вибрация"));
    // Record r, counted from 0, has its base at 10 * (r + 1), so the third starts at 30. Settings
    // from 1 up go to base + setting - 1, which puts setting 3 at 32, and the name, setting 0,
    // goes to base + 9 = 39.
    EXPECT_EQ(TakeWrites(), (QStringList{"Filter 30=7", "Filter 32=1", "Filter 39='Вибрация'"}));
    EXPECT_EQ(filter->Value(2, 1), ChannelUnitService::Setting::Value(std::int32_t{7}));
    // A switch is stored as a boolean: 0.5 is not zero and so counts as on.
    EXPECT_EQ(filter->Value(2, 3), ChannelUnitService::Setting::Value(true));
    // An integer setting is truncated toward zero and held to 32 bits, a NaN giving 0.
    const std::pair<float, std::int32_t> truncations[] = {{-7.9f, -7},
                                                          {3e9f, std::numeric_limits<std::int32_t>::max()},
                                                          {-3e9f, std::numeric_limits<std::int32_t>::min()},
                                                          {std::numeric_limits<float>::quiet_NaN(), 0}};
    // Converting a NaN or a float outside the integer's range directly is undefined in C++, so
    // these cases pin down the limits the service has to apply first.
    for (const auto& [sent, stored] : truncations) {
        filter->OnSettingEvent(c, 1, sent, {});
        EXPECT_EQ(filter->Value(2, 1), ChannelUnitService::Setting::Value(stored)) << sent;
    }
    // Puts the channel back to 7 for the rewrite checked below, and the writes made so far are
    // thrown away.
    filter->OnSettingEvent(c, 1, 7.9f, {});
    TakeWrites();

    // The second goes: the count, then every remaining record in parameter order, the former third at 20..29.
    filter->Register(b, 1);
    const QStringList rewritten = TakeWrites();
    // One line for the count and nine for each of the two remaining records.
    ASSERT_EQ(rewritten.size(), 1 + 2 * 9);
    EXPECT_EQ(rewritten[0], "Filter 0=2");
    // Position 10 skips the count and the first record's nine lines. Parameter 28 is not among the
    // nine that a record writes.
    EXPECT_EQ(rewritten.mid(10), (QStringList{"Filter 20=7", "Filter 21=0", "Filter 22=1", "Filter 23=1", "Filter 24=0",
                                              "Filter 25=1", "Filter 26=0", "Filter 27=1", "Filter 29='Вибрация'"}));

    // Out of range or unregistered: nothing stored, nothing sent.
    filter->OnSettingEvent(c, 9, 1, {});
    // This window was removed above, so its settings no longer have a record to go to.
    filter->OnSettingEvent(b, 1, 5, {});
    // The second argument is 0 to add and 1 to remove; 7 is neither and changes nothing.
    filter->Register(c, 7);
    EXPECT_TRUE(TakeWrites().isEmpty());

    // The last two go; the program stops with the last and starts again with the next registration.
    filter->Register(a, 1);
    filter->Register(c, 1);
    EXPECT_EQ(filter->Count(), 0);
    EXPECT_EQ(Program("Filter"), nullptr);
    TakeWrites();
    // Numbering begins again at one, with nothing left of the earlier records.
    filter->Register(a, 0);
    EXPECT_EQ(TakeWrites(), (QStringList{"Filter start", "Filter 0=1"}));
}

TEST_F(ServicesTest, FormulaTextsGoAsTextsAndALostUnitRestartsWithEveryRecord) {
    formula->Register(201, 0);
    formula->Register(202, 0);
    // A text setting sends the text, and the number 3 passed with it is ignored. Unlike the
    // filter, the formula unit adds the setting to the base directly, so setting 4 of the second
    // record is 20 + 4 = 24.
    formula->OnSettingEvent(202, 4, 3, QStringLiteral("ch1*2"));
    formula->OnSettingEvent(202, 6, 250.5f, {});
    formula->OnSettingEvent(202, 7, 1, QStringLiteral("x"));  // no such setting
    EXPECT_EQ(TakeWrites(),
              (QStringList{"Formula start", "Formula 0=1", "Formula 0=2", "Formula 24='ch1*2'", "Formula 26=250.5"}));

    ASSERT_NE(Program("Formula"), nullptr);
    // The failure comes back as event 2 of the formula control, which OnControlEvent passes to
    // OnUnitLost. The service then writes the notice, restarts the unit and sends its records
    // again.
    Program("Formula")->Fail();
    Settle();
    EXPECT_EQ(notices, QStringList{"Потеряна связь с юнитом Formula"});
    const QStringList restart = TakeWrites();
    // Two lines for the start and the count, then seven settings for each of the two records.
    ASSERT_EQ(restart.size(), 2 + 2 * 7);
    // After a restart the count is written once with its full value, not built up one by one.
    EXPECT_EQ(restart.first(2), (QStringList{"Formula start", "Formula 0=2"}));
    // Position 9 skips the two opening lines and the first record's seven. The edited 24 and 26
    // come back with their values, among the settings left as registration made them.
    EXPECT_EQ(restart.mid(9),
              (QStringList{"Formula 20='Канал'", "Formula 21='мВ'", "Formula 22=1000", "Formula 23=0.001",
                           "Formula 24='ch1*2'", "Formula 25=0.001", "Formula 26=250.5"}));
}

TEST_F(ServicesTest, MeterSettingsReachTheUnitOnlyWhileRunningAndRunStartWritesTheLists) {
    Component dc;
    // Meter events carry the component's id, then the record's index, then the value if there is
    // one.
    Event(M::kNewDcVoltmeter, {dc.Id(), 0});
    Event(M::kDcChannel, {dc.Id(), 0, 4});
    Event(M::kDcAverageTime, {dc.Id(), 5, 9});  // no record at 5
    EXPECT_TRUE(TakeWrites().isEmpty());
    // The setting was kept in the record although nothing was sent, so it can be written when the
    // unit starts.
    EXPECT_EQ(meters->Records(Meter::DcVoltmeter)[0].fields[0], MeterUnitServices::Value(std::int32_t{4}));

    // Spectrum: a byte setting keeps the low byte; the median filtration counts from the start.
    Component spectrum;
    Event(M::kNewSpectrUzk, {spectrum.Id(), 0});
    Event(M::kSpectrumMedianFiltration, {spectrum.Id(), 0, 0x101});
    Event(M::kSpectrumAverageTime, {spectrum.Id(), 0, 2.5f});

    running = true;
    // The services ask the fixture whether the project runs, so the field is set before the start.
    meters->StartMeterUnits();
    const QStringList start = TakeWrites();
    // A start writes the count to -1, then selects a record through -2 and writes that record's
    // settings. The four meters without records do not start, as the two lists checked here
    // account for the entire output.
    EXPECT_EQ(start.mid(0, 5), (QStringList{"VoltmeterDC start", "VoltmeterDC -1=1", "VoltmeterDC -2=0",
                                            "VoltmeterDC 0=4", "VoltmeterDC 1=0"}));
    EXPECT_EQ(start.mid(5),
              (QStringList{"SpectrUzk start", "SpectrUzk -1=1", "SpectrUzk -2=0", "SpectrUzk 26=0", "SpectrUzk 0=0",
                           "SpectrUzk 1=0", "SpectrUzk 3=2.5", "SpectrUzk 4=2", "SpectrUzk 8=0", "SpectrUzk 9=1",
                           "SpectrUzk 10=1", "SpectrUzk 11=2", "SpectrUzk 13=2", "SpectrUzk 14=1", "SpectrUzk 20=0",
                           "SpectrUzk 21=0", "SpectrUzk 22=100", "SpectrUzk 127=0"}));

    // While running a setting goes at once, selecting its item first; 0x100 activates nothing.
    Event(M::kDcAverageTime, {dc.Id(), 0, 3});
    Event(M::kSpectrumActivate, {spectrum.Id(), 0, 0x100});
    // The low byte of 0x1FF is 255, which goes out as parameter 255. The low byte of 0x100 is 0,
    // which goes out as 127=0.
    Event(M::kSpectrumActivate, {spectrum.Id(), 0, 0x1FF});
    EXPECT_EQ(TakeWrites(), (QStringList{"VoltmeterDC -2=0", "VoltmeterDC 1=3", "SpectrUzk -2=0", "SpectrUzk 127=0",
                                         "SpectrUzk -2=0", "SpectrUzk 255=255"}));

    meters->StopMeterUnits();
    EXPECT_EQ(Program("VoltmeterDC"), nullptr);
    EXPECT_EQ(Program("SpectrUzk"), nullptr);
    EXPECT_EQ(meters->Count(Meter::DcVoltmeter), 1);  // the lists stay
    // False tells the caller that the event is not a meter's, so that it can be offered elsewhere.
    EXPECT_FALSE(meters->OnComponentEvent(jov::event::kGetViewOffsets, {}));
}

TEST_F(ServicesTest, ResultsGoToTheRecordTheirKindNamesAndTheRestIsDropped) {
    std::array<Component, 3> dc;
    for (int i = 0; i < 3; ++i)
        Event(M::kNewDcVoltmeter, {dc[i].Id(), i});
    std::array<Component, 2> watt;
    for (int i = 0; i < 2; ++i)
        Event(M::kNewPowerMeter, {watt[i].Id(), i});
    std::array<Component, 2> gps;
    for (int i = 0; i < 2; ++i) {
        Event(M::kNewSynchronization, {gps[i].Id(), i});
        // Both components name the same port, and a synchronisation result is matched by its port
        // and not by a record number.
        Event(M::kSynchronizationString1, {gps[i].Id(), i, QStringLiteral("COM3")});
    }
    std::array<Component, 2> spectrum;
    for (int i = 0; i < 2; ++i)
        Event(M::kNewSpectrUzk, {spectrum[i].Id(), i});
    running = true;
    meters->StartMeterUnits();

    // Two bytes longer than the 16 that a DC voltmeter passes on, so the cut can be seen.
    const std::vector<std::uint8_t> reading = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    using units::BlockType;
    using units::UnitResult;
    // A voltmeter's kind is 100 times the record plus a remainder: 201 is record 2 with remainder
    // 1. 202 has the wrong remainder, and 301 means record 3 where the list ends at 2.
    Program("VoltmeterDC")
        ->Deliver({UnitResult::Raw(BlockType::Record, 201, reading), UnitResult::Raw(BlockType::Record, 202, reading),
                   UnitResult::Raw(BlockType::Bytes, 201, reading), UnitResult::Raw(BlockType::Record, 301, reading)});
    Program("WattMeter")->Deliver({UnitResult::Raw(BlockType::Bytes, 301, reading)});
    // The synchronisation payload opens with its port as UTF-16.
    std::vector<std::uint8_t> fix(80, 0);
    // The letters go to bytes 0, 2, 4 and 6. The zeros between them are the high halves of the
    // UTF-16 units, and the zeros from byte 8 on end the name.
    for (int i = 0; i < 4; ++i)
        fix[2 * i] = static_cast<std::uint8_t>("COM3"[i]);
    // Byte 20 lies beyond the name and marks the block: 42 for the full one, 43 for the shorter
    // and 44 for the longer.
    fix[20] = 42;
    std::vector<std::uint8_t> shorter = fix;  // a shorter one fills the record's start
    shorter[20] = 43;
    // 24 bytes still include the name and the mark at byte 20.
    shorter.resize(24);
    std::vector<std::uint8_t> longer = fix;  // a longer one is dropped
    longer[20] = 44;
    // One byte over the record's size of 80, the smallest length that is too long.
    longer.resize(81, 7);
    // The block to be dropped is sent between the other two, so the components must see 42 and
    // then 43 with nothing in between.
    Program("Synchronization")
        ->Deliver({UnitResult::Raw(BlockType::Bytes, 0, fix), UnitResult::Raw(BlockType::Bytes, 0, longer),
                   UnitResult::Raw(BlockType::Bytes, 0, shorter)});
    const std::vector<float> line = {0.5f, 1.5f, 2.5f};
    Program("SpectrUzk")->Deliver({UnitResult::Floats(105, line)});
    Settle();

    // DC: kind 201 reaches record 2 with the first 16 bytes; kind 202, block type 15 and record 3 are dropped.
    EXPECT_TRUE(dc[0].calls.empty());
    EXPECT_TRUE(dc[1].calls.empty());
    ASSERT_EQ(dc[2].calls.size(), 1u);
    EXPECT_EQ(dc[2].calls[0].first, 4);
    const Block* payload = dc[2].calls[0].second[0].Get<Block>();
    // Get gives null when the variant holds another type, so this has to pass before the payload
    // is used.
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(payload->Bytes().begin(), payload->Bytes().end()),
              std::vector<std::uint8_t>(reading.begin(), reading.begin() + 16));

    // Wattmeter: kind 301 goes to (3 - 1) / 2 = record 1, with the whole payload.
    EXPECT_TRUE(watt[0].calls.empty());
    ASSERT_EQ(watt[1].calls.size(), 1u);
    EXPECT_EQ(watt[1].calls[0].first, 10);
    EXPECT_EQ(watt[1].calls[0].second[0].Get<Block>()->Size(), reading.size());

    // Both GPS components of the port get an 80-byte record of each block of at most 80 bytes.
    for (const Component& each : gps) {
        ASSERT_EQ(each.calls.size(), 2u);
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(each.calls[k].first, 4);
            const Block* record = each.calls[k].second[0].Get<Block>();
            ASSERT_EQ(record->Size(), 80u);
            EXPECT_EQ(record->Bytes()[20], 42 + k);
            // The last byte is zero for the 24-byte block as well, because the record is always
            // passed on at its full length.
            EXPECT_EQ(record->Bytes()[79], 0);
        }
    }

    // Spectrum: kind 105 is record 1 with sub-kind 5, and its own copy of the floats.
    ASSERT_EQ(spectrum[1].calls.size(), 1u);
    const auto& args = spectrum[1].calls[0].second;
    EXPECT_EQ(spectrum[1].calls[0].first, 15);
    ASSERT_NE(args[0].Get<ArrayView>(), nullptr);
    const std::span<const float> floats = args[0].Get<ArrayView>()->Floats();
    EXPECT_EQ(std::vector<float>(floats.begin(), floats.end()), line);
    // The second argument is the number of floats and the third the sub-kind, 105 - 100 = 5.
    EXPECT_EQ(args[1].ToInt32(), 3);
    EXPECT_EQ(args[2].ToInt32(), 5);
    EXPECT_TRUE(spectrum[0].calls.empty());
}

TEST_F(ServicesTest, ALostMeterUnitRestartsWithItsListAndAGoneComponentKeepsItsRecord) {
    // Held by pointer so that it can be destroyed in the middle of the test while its record stays
    // in the list.
    auto gone = std::make_unique<Component>();
    Component kept, third;
    Event(M::kNewVibrometer, {gone->Id(), 0});
    Event(M::kNewVibrometer, {kept.Id(), 1});
    Event(M::kNewVibrometer, {third.Id(), 2});
    Event(M::kVibrometerChannel, {kept.Id(), 1, 6});
    running = true;
    meters->StartMeterUnits();
    TakeWrites();
    // Saved before the component goes, to compare with the record afterwards.
    const WindowHandle goneWindow = gone->Handle();
    gone.reset();

    Program("Vibrometr")->Fail();
    Settle();
    EXPECT_EQ(notices, QStringList{"Потеряна связь с юнитом Vibrometr"});
    const QStringList restart = TakeWrites();
    // Two opening lines, then five for each of the three records: the selection and four settings.
    // The record of the destroyed component is counted and written too, so the later ones keep
    // their numbers.
    ASSERT_EQ(restart.size(), 2 + 3 * 5);
    EXPECT_EQ(restart.first(2), (QStringList{"Vibrometr start", "Vibrometr -1=3"}));
    // Position 7 skips the two opening lines and the first record's five, and lands on the second
    // record, whose channel is still 6.
    EXPECT_EQ(restart.mid(7, 5),
              (QStringList{"Vibrometr -2=1", "Vibrometr 0=6", "Vibrometr 1=0", "Vibrometr 2=0", "Vibrometr 7=0"}));
    EXPECT_EQ(meters->Records(Meter::Vibrometer)[0].window, goneWindow);

    // Results for the gone component are skipped; the others still arrive.
    const float three[] = {1, 2, 3};
    // For the vibrometer the kind is the record number itself. 0 is the gone component, 2 is the
    // third, 3 is past the end of the list, and none is meant for record 1.
    Program("Vibrometr")
        ->Deliver({units::UnitResult::Floats(0, three), units::UnitResult::Floats(2, three),
                   units::UnitResult::Floats(3, three)});
    Settle();
    ASSERT_EQ(third.calls.size(), 1u);
    EXPECT_EQ(third.calls[0].first, 6);
    // The floats arrive as separate arguments, so the third argument is the third value.
    EXPECT_EQ(third.calls[0].second[2].ToFloat(), 3.0f);
    EXPECT_TRUE(kept.calls.empty());
}

// The program's own routing: the page views' events reach the frame's services, the run command starts and stops the
// meter units, and the unit controls' results come back through the frame.
TEST_F(ServicesTest, TheFrameRoutesEventsRunsTheMetersAndForwardsTheirResults) {
    CCommon model;
    // Hides the fixture's frame of the same name. This one brings its own unit controls and
    // services, so the fixture's services take no part here.
    shell::CMainFrame frame(model, shell::MainFrameOptions{.showSplash = false});
    ASSERT_TRUE(frame.OnCreate());
    new workbench::Workbench(frame);
    frame.Pages().NewPage();
    TakeWrites();

    frame.FilterService()->Register(101, 0);
    // A channel setting event carries the window, the setting, the number and the text. Setting 1
    // of the first record goes to its base 10, with 7.9 cut to 7.
    std::vector<Variant> setting = {std::int32_t{101}, std::int32_t{1}, 7.9f, QString()};
    frame.OnUnitServiceEvent(jov::event::kFilterRegistration, setting);
    EXPECT_EQ(TakeWrites(), (QStringList{"Filter start", "Filter 0=1", "Filter 10=7"}));

    Component dc;
    std::vector<Variant> registration = {dc.Id(), std::int32_t{0}}, channel = {dc.Id(), std::int32_t{0}, 4};
    frame.OnUnitServiceEvent(M::kNewDcVoltmeter, registration);
    frame.OnUnitServiceEvent(M::kDcChannel, channel);
    // The same command starts and stops the run, so it is executed again below to end it.
    ASSERT_TRUE(frame.Commands().Execute(shell::kRunProject));
    ASSERT_TRUE(model.running);
    // The channel 4 was stored while the project stood still and reaches the unit now, as part of
    // the start.
    EXPECT_EQ(TakeWrites(), (QStringList{"VoltmeterDC start", "VoltmeterDC -1=1", "VoltmeterDC -2=0", "VoltmeterDC 0=4",
                                         "VoltmeterDC 1=0"}));
    const std::vector<std::uint8_t> reading(16, 7);
    // Kind 1 is record 0 with remainder 1, so the result goes to the component registered above.
    Program("VoltmeterDC")->Deliver({units::UnitResult::Raw(units::BlockType::Record, 1, reading)});
    Settle();
    ASSERT_EQ(dc.calls.size(), 1u);
    EXPECT_EQ(dc.calls[0].first, 4);

    ASSERT_TRUE(frame.Commands().Execute(shell::kRunProject));
    EXPECT_FALSE(model.running);
    EXPECT_EQ(Program("VoltmeterDC"), nullptr);
    // Closing the project stops the channel units and empties their lists.
    frame.CloseProject(false);
    EXPECT_EQ(frame.FilterService()->Count(), 0);
    EXPECT_EQ(Program("Filter"), nullptr);
}

}  // namespace
}  // namespace tv::services
