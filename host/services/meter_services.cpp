// The six meter services over their tables: registrations and settings, run start and stop, results and restarts.
#include "host/services/meter_services.h"

#include "base/contract.h"
#include "host/project/component_calls.h"
#include "host/services/unit_values.h"
#include "platform/files/numbers.h"
#include "platform/window/window.h"

#include <algorithm>
#include <cstring>

namespace tv::services {
namespace {

// What a settings event stores: the value as an integer, a float, a text, or the low byte of the value.
enum class Store { Int, Float, Text, LowByte };
// What it writes while the project runs.
enum class Action {
    Item,        // select the record, then the item parameter
    StoreOnly,   // nothing
    SyncOutput,  // both port texts
    SyncBaud,    // the input port's text and the baud rate
    Activate,    // select, then 255 with the byte when it is set, else 127 with 0
};
// What run start writes before the records.
enum class Preamble { CountThenNegotiate, NegotiateThenCount, Count, Negotiate };

// One row per settings event: the record field it changes, how the argument is converted and what
// is sent on. `parameter` is read only by Action::Item; rows with another action carry a 0 there.
struct EventSpec {
    DispId id;
    int field;
    Store store;
    Action action;
    std::int32_t parameter;
};

// The byte size that a reader of the second unit kind offers before the unit answers with its own.
constexpr std::uint32_t kOfferedBlockBytes = 24;
// The negative numbers share WriteItem with the ordinary items and cannot collide with them, since
// the item parameters in the tables start at 0.
constexpr std::int32_t kCountParameter = -1;
constexpr std::int32_t kSelectParameter = -2;

// Block types that OnUnitResult accepts: the first for the two voltmeters, the second for the
// wattmeter and synchronisation. Blocks of another type are dropped.
constexpr std::int32_t kRecordBlock = 10;
constexpr std::int32_t kBytesBlock = 15;
// The voltmeters hand on a copy of exactly this size. The wattmeter size is an upper limit, and
// the synchronisation size is both the limit and the size of the copy.
constexpr std::size_t kMeterPayload = 16;
constexpr std::size_t kWattmeterPayload = 24;
constexpr std::size_t kSynchronisationPayload = 80;

// Spectrum fields.
enum SpectrumField {
    // These are indices into a record's fields, so their order must match the initial values in
    // the spectrum's row: kCalculationTime is 10, and the value at index 10 is 100.0f.
    kAverageTime,
    kCalculationType,
    kAnalysisType,
    kFunctionType,
    kScaleType,
    kActive,
    kFrequencyRange,
    kFrequencyResolution,
    kCalculationMaximum,
    kCalculationMean,
    kCalculationTime,
    kDiffOrIntegration,
    kMedianFiltration,
    kServerChannel,
};
constexpr std::int32_t kSpectrumReset = 26;
// Activation has two parameters rather than one with a flag; which one is written carries the
// state.
constexpr std::int32_t kActivateParameter = 255;
constexpr std::int32_t kDeactivateParameter = 127;

}  // namespace

// Everything in which the six meters differ as data. The methods below walk it, so a new setting
// needs an initial value, an event row and, to survive a run start, an entry in perRecord.
struct MeterUnitServices::Spec {
    DispId registration;
    const char* program;
    std::vector<Value> initial;
    std::vector<EventSpec> events;
    Preamble preamble;
    bool selects;
    std::vector<std::pair<std::int32_t, int>> perRecord;  // item parameter, field
    DispId resultMethod;
};

// Rows are found by Index(meter), so they must stand in that order. The table is built at the
// first call and then shared.
const MeterUnitServices::Spec& MeterUnitServices::SpecOf(Meter meter) {
    using S = Store;
    using A = Action;
    namespace M = jov::meter_event;
    // Event rows name the field first and the item parameter last, while perRecord puts the
    // parameter first. The two numbers can differ: the vibrometer's average time is field 3 but
    // parameter 1, and its filter is field 1 but parameter 7.
    static const std::array<Spec, kMeterCount> specs = {{
        // DC voltmeter: channel, average time.
        {M::kNewDcVoltmeter,
         "VoltmeterDC",
         {-1, 0},
         {{M::kDcAverageTime, 1, S::Int, A::Item, 1}, {M::kDcChannel, 0, S::Int, A::Item, 0}},
         Preamble::CountThenNegotiate,
         true,
         {{0, 0}, {1, 1}},
         4},
        // AC voltmeter: channel, average time, measure type, scale.
        {M::kNewAcVoltmeter,
         "VoltmeterAC",
         {-1, 0, 0, 0},
         {{M::kAcAverageTime, 1, S::Int, A::Item, 1},
          {M::kAcChannel, 0, S::Int, A::Item, 0},
          {M::kAcMeasureType, 2, S::Int, A::Item, 2},
          {M::kAcScale, 3, S::Int, A::Item, 3}},
         Preamble::NegotiateThenCount,
         true,
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}},
         10},
        // Wattmeter: two channels, averaging, and a fourth value that no event sets.
        {M::kNewPowerMeter,
         "WattMeter",
         {0, 1, 0, 0},
         {{M::kPowerAverageTime, 2, S::Int, A::Item, 2},
          {M::kPowerChannel1, 0, S::Int, A::Item, 0},
          {M::kPowerChannel2, 1, S::Int, A::Item, 1}},
         Preamble::NegotiateThenCount,
         true,
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}},
         10},
        // Vibrometer: channel, filter, average type, average time.
        {M::kNewVibrometer,
         "Vibrometr",
         {-1, 0, 0, 0},
         {{M::kVibrometerAverageTime, 3, S::Int, A::Item, 1},
          {M::kVibrometerChannel, 0, S::Int, A::Item, 0},
          {M::kVibrometerMeasureType, 2, S::Int, A::Item, 2},
          {M::kVibrometerFilter, 1, S::Int, A::Item, 7}},
         Preamble::Count,
         true,
         {{0, 0}, {1, 3}, {2, 2}, {7, 1}},
         6},
        // Synchronisation: the ports and the baud rate, shared by every registration.
        {M::kNewSynchronization,
         "Synchronization",
         {QString(), QString(), 9600},
         {{M::kSynchronizationString1, 0, S::Text, A::StoreOnly, 0},
          {M::kSynchronizationString2, 1, S::Text, A::SyncOutput, 0},
          {M::kSynchronizationValue, 2, S::Int, A::SyncBaud, 0}},
         Preamble::Negotiate,
         false,
         {{0, 0}, {1, 1}, {2, 2}},
         4},
        // Narrow-band spectrum.
        {M::kNewSpectrUzk,
         "SpectrUzk",
         {1.0f, 2, 1, 2, 1, 0, 0, 0, 0, 0, 100.0f, 2, 0, 0},
         {{M::kSpectrumAverageTime, kAverageTime, S::Float, A::Item, 3},
          {M::kSpectrumFrequencyRange, kFrequencyRange, S::Int, A::Item, 1},
          {M::kSpectrumCalculationTime, kCalculationTime, S::Float, A::Item, 22},
          {M::kSpectrumCalculationType, kCalculationType, S::Int, A::Item, 4},
          {M::kSpectrumAnalysisType, kAnalysisType, S::Int, A::Item, 10},
          {M::kSpectrumFunctionType, kFunctionType, S::Int, A::Item, 11},
          {M::kSpectrumScaleType, kScaleType, S::Int, A::Item, 14},
          {M::kSpectrumFrequencyResolution, kFrequencyResolution, S::Int, A::Item, 8},
          {M::kSpectrumDiffOrIntegration, kDiffOrIntegration, S::Int, A::Item, 13},
          {M::kSpectrumServerChannelNumber, kServerChannel, S::Int, A::Item, 0},
          {M::kSpectrumActivate, kActive, S::LowByte, A::Activate, 0},
          {M::kSpectrumCalculationMaximum, kCalculationMaximum, S::LowByte, A::Item, 20},
          {M::kSpectrumCalculationMean, kCalculationMean, S::LowByte, A::Item, 21},
          {M::kSpectrumMedianFiltration, kMedianFiltration, S::LowByte, A::Item, 9}},
         Preamble::Count,
         true,
         // The median filtration is written with the rest, so that a stored value counts from the start.
         {{0, kServerChannel},
          {1, kFrequencyRange},
          {3, kAverageTime},
          {4, kCalculationType},
          {8, kFrequencyResolution},
          {9, kMedianFiltration},
          {10, kAnalysisType},
          {11, kFunctionType},
          {13, kDiffOrIntegration},
          {14, kScaleType},
          {20, kCalculationMaximum},
          {21, kCalculationMean},
          {22, kCalculationTime}},
         15},
    }};
    return specs[Index(meter)];
}

MeterUnitServices::MeterUnitServices(Units units, std::function<bool()> running, NoticeWriter notice)
    : units_(units), running_(std::move(running)), notice_(std::move(notice)), spectrumBuffer_(kSpectrumBufferFloats) {}

QString MeterUnitServices::ProgramName(Meter meter) {
    return QString::fromLatin1(SpecOf(meter).program);
}

QString MeterUnitServices::LostNotice(Meter meter) {
    return QStringLiteral("Потеряна связь с юнитом ") + ProgramName(meter);
}

// The spectrum leaves the switch and is returned after it, so that every path has a result.
ControlClient& MeterUnitServices::Unit(Meter meter) const {
    switch (meter) {
        case Meter::DcVoltmeter:
            return units_.dcVoltmeter;
        case Meter::AcVoltmeter:
            return units_.acVoltmeter;
        case Meter::Wattmeter:
            return units_.wattmeter;
        case Meter::Vibrometer:
            return units_.vibrometer;
        case Meter::Synchronisation:
            return units_.synchronisation;
        case Meter::Spectrum:
            break;
    }
    return units_.spectrum;
}

// Decides which class Unit's result is cast to. The casts are static and unchecked, so this must
// agree with the actual types of the units; a meter put on the wrong side would be undefined
// behaviour.
bool MeterUnitServices::FirstKind(Meter meter) const {
    return meter == Meter::Vibrometer || meter == Meter::Spectrum;
}

// The single way to write a parameter, including the count and the selection. It hides that the
// first kind takes numbers as doubles and the second as integers.
void MeterUnitServices::WriteItem(Meter meter, std::int32_t parameter, const Value& value) {
    if (FirstKind(meter)) {
        auto& unit = static_cast<CDUnit&>(Unit(meter));
        if (const auto* text = std::get_if<QString>(&value)) {
            unit.SetParamText(parameter, *text);
        } else {
            unit.SetParam(parameter, ToDouble(value));
        }
        return;
    }
    auto& unit = static_cast<CDUnitCln&>(Unit(meter));
    if (const auto* text = std::get_if<QString>(&value)) {
        unit.SetItemText(parameter, *text);
    } else if (const auto* number = std::get_if<float>(&value)) {
        // Second-kind units get no fractions here: 2.7 is sent as 2, and values beyond 32 bits
        // stop at the limit.
        unit.SetItemInt(parameter, TruncateToInt32Saturated(*number));
    } else {
        unit.SetItemInt(parameter, std::get<std::int32_t>(value));
    }
}

// Tells the unit which record the following items belong to, so it has to come before them.
// Positions count from 0 in list order.
void MeterUnitServices::Select(Meter meter, std::int32_t position) {
    WriteItem(meter, kSelectParameter, position);
}

void MeterUnitServices::WriteCount(Meter meter) {
    WriteItem(meter, kCountParameter, static_cast<std::int32_t>(Count(meter)));
}

// The unit may replace the offered size through the reference. The block gets the larger of the
// two, so a smaller answer still leaves room for 24 bytes. Only for units of the second kind.
void MeterUnitServices::Negotiate(Meter meter) {
    std::uint32_t bytes = kOfferedBlockBytes;
    static_cast<CDUnitCln&>(Unit(meter)).NegotiateBlockSize(bytes);
    blocks_[Index(meter)].Reserve(std::max(bytes, kOfferedBlockBytes));
}

// Searches the meters in turn for the event id. True means that the id belongs to a meter, even if
// the event was dropped for a bad position; false leaves it to the caller.
bool MeterUnitServices::OnComponentEvent(DispId id, std::span<Variant> args) {
    // A missing argument reads as an empty variant, so short calls fall back to the defaults below
    // instead of reading past the end.
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : Variant(); };
    const WindowHandle window = static_cast<WindowHandle>(arg(0).ToInt32().value_or(0));
    for (int m = 0; m < kMeterCount; ++m) {
        const auto meter = static_cast<Meter>(m);
        const Spec& spec = SpecOf(meter);
        std::vector<Record>& list = lists_[m];
        // The new record starts from the meter's initial values and goes to the end of the list;
        // its position there is what later settings events must name.
        if (id == spec.registration) {
            // Nothing goes to the unit: run start writes the whole list.
            list.push_back({arg(1).ToInt32().value_or(0), window, spec.initial});
            return true;
        }
        const auto event = std::ranges::find(spec.events, id, &EventSpec::id);
        if (event == spec.events.end()) continue;
        // Settings events address a record by its position, not by its window. A missing position
        // becomes -1 and is dropped.
        const std::int32_t position = arg(1).ToInt32().value_or(-1);
        if (position < 0 || position >= Count(meter)) return true;
        // A reference into the list, so storing through it changes the record itself and the
        // writes below see the new value.
        Value& field = list[position].fields[event->field];
        const Variant value = arg(2);
        switch (event->store) {
            case Store::Int:
                field = value.ToInt32().value_or(0);
                break;
            case Store::Float:
                field = value.ToFloat().value_or(0.0f);
                break;
            case Store::Text:
                field = value.ToText().value_or(QString());
                break;
            case Store::LowByte:
                // Keeps eight bits of the number: -1 is stored as 255, and 256 as 0.
                field = value.ToInt32().value_or(0) & 0xFF;
                break;
        }
        // The value is already stored at this point. While nothing runs that is enough, because
        // run start writes the records; an empty `running_` counts as not running.
        if (!running_ || !running_() || !Unit(meter).HasWindow()) return true;
        const Record& record = list[position];
        switch (event->action) {
            case Action::Item:
                Select(meter, position);
                WriteItem(meter, event->parameter, field);
                break;
            case Action::StoreOnly:
                break;
            case Action::SyncOutput:
                // No selection comes first: the ports are shared by all registrations. The first
                // port, which its own event only stores, is sent here along with the second.
                WriteItem(meter, 0, record.fields[0]);
                WriteItem(meter, 1, record.fields[1]);
                break;
            case Action::SyncBaud:
                WriteItem(meter, 0, record.fields[0]);
                WriteItem(meter, 2, record.fields[2]);
                break;
            case Action::Activate: {
                Select(meter, position);
                // The field is sure to hold an integer, as the table pairs this action with
                // Store::LowByte; another store could make std::get throw.
                const std::int32_t active = std::get<std::int32_t>(field);
                if (active != 0) {
                    WriteItem(meter, kActivateParameter, active);
                } else {
                    WriteItem(meter, kDeactivateParameter, 0);
                }
                break;
            }
        }
        return true;
    }
    return false;
}

// Starts the program and writes what must precede the records, in the order the meter's preamble
// asks for. Callers follow it with WriteRecords. `negotiate` is false on a restart, where the
// block already has its room.
void MeterUnitServices::StartUnit(Meter meter, bool negotiate) {
    const QString program = ProgramName(meter);
    if (FirstKind(meter)) {
        static_cast<CDUnit&>(Unit(meter)).Start(program);
    } else {
        static_cast<CDUnitCln&>(Unit(meter)).Start(program);
    }
    // The count and the block size are written in a different order for the two voltmeters, so the
    // cases are not interchangeable. Meters of the first kind use Count alone, since Negotiate
    // casts to the second kind.
    switch (SpecOf(meter).preamble) {
        case Preamble::CountThenNegotiate:
            WriteCount(meter);
            if (negotiate) Negotiate(meter);
            break;
        case Preamble::NegotiateThenCount:
            if (negotiate) Negotiate(meter);
            WriteCount(meter);
            break;
        case Preamble::Count:
            WriteCount(meter);
            break;
        case Preamble::Negotiate:
            if (negotiate) Negotiate(meter);
            break;
    }
}

// Sends the whole list to a unit that has just been started, record by record. It relies on the
// stored fields alone, so settings changed while stopped are included.
void MeterUnitServices::WriteRecords(Meter meter) {
    const Spec& spec = SpecOf(meter);
    const std::vector<Record>& list = lists_[Index(meter)];
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Without selection, as for synchronisation, each record writes the same parameters, and
        // the last record's values are the ones written last.
        if (spec.selects) Select(meter, static_cast<std::int32_t>(i));
        // Stands between the selection and the fields, so that it addresses this record and comes
        // before any of its values are written.
        if (meter == Meter::Spectrum) WriteItem(meter, kSpectrumReset, 0);
        for (const auto& [parameter, field] : spec.perRecord)
            WriteItem(meter, parameter, list[i].fields[field]);
        if (meter == Meter::Spectrum) {
            // The active flag is absent from perRecord and is written last, once the record's
            // other settings are in place. The value is 0 both ways, unlike in the event path,
            // which sends the byte itself with 255.
            const bool active = std::get<std::int32_t>(list[i].fields[kActive]) != 0;
            WriteItem(meter, active ? kActivateParameter : kDeactivateParameter, 0);
        }
    }
}

// Meters without registrations are not started, and neither are those whose unit has no window.
// Each unit gets its preamble and all its records before the next one is started.
void MeterUnitServices::StartMeterUnits() {
    for (int m = 0; m < kMeterCount; ++m) {
        const auto meter = static_cast<Meter>(m);
        if (lists_[m].empty() || !Unit(meter).HasWindow()) continue;
        StartUnit(meter, true);
        WriteRecords(meter);
    }
}

void MeterUnitServices::StopUnit(Meter meter) {
    if (FirstKind(meter)) {
        static_cast<CDUnit&>(Unit(meter)).Stop();
    } else {
        static_cast<CDUnitCln&>(Unit(meter)).Stop();
    }
}

void MeterUnitServices::StopMeterUnits() {
    for (int m = 0; m < kMeterCount; ++m) {
        const auto meter = static_cast<Meter>(m);
        if (!lists_[m].empty() && Unit(meter).HasWindow()) StopUnit(meter);
    }
}

// The notice goes out first and in every case; the restart needs at least one record and a unit
// with a window.
void MeterUnitServices::OnUnitLost(Meter meter) {
    if (notice_) notice_(LostNotice(meter));
    if (lists_[Index(meter)].empty() || !Unit(meter).HasWindow()) return;
    // Started again at once, running or not, with every record; the blocks keep the room they were given.
    StopUnit(meter);
    // No new negotiation: the blocks keep the size reserved at run start.
    StartUnit(meter, false);
    WriteRecords(meter);
}

// Finds the component by its window at the time of the call, so one that has gone is passed over.
// A window that is not an IDispatch is ignored too, and the outcome of the call is not reported.
void MeterUnitServices::CallComponent(WindowHandle window, DispId method, std::vector<Variant> args) {
    if (window == 0) return;
    auto* component = dynamic_cast<IDispatch*>(Window::FromHandle(window));
    if (component == nullptr) return;
    GuardedCall(*component, method, std::move(args));
}

// Fetches one result from the unit, works out from its kind which record it belongs to and calls
// that record's component. Results that fail to read or name no existing record are dropped
// silently.
void MeterUnitServices::OnUnitResult(Meter meter) {
    const std::vector<Record>& list = lists_[Index(meter)];
    const auto n = static_cast<std::int32_t>(list.size());
    const DispId method = SpecOf(meter).resultMethod;
    // The component gets a copy: what it is handed is valid only during the call.
    auto copyOf = [](const units::UnitBlockS& block, std::size_t size) {
        Block copy(size);
        const std::span<std::uint8_t> from = block.buffer.Bytes();
        // Takes the smallest of the wanted size, the buffer and the reported size, with a negative
        // report counted as 0. For a wanted 16 and a reported 12, twelve bytes are copied into a
        // block of 16.
        const std::size_t taken = std::min({size, from.size(), static_cast<std::size_t>(std::max(0, block.size))});
        std::copy_n(from.begin(), taken, copy.Bytes().begin());
        return copy;
    };

    if (FirstKind(meter)) {
        auto& unit = static_cast<CDUnit&>(Unit(meter));
        std::int32_t count = 0, kind = 0;
        if (meter == Meter::Vibrometer) {
            std::array<float, 3> values{};
            if (unit.ReadResult(count, std::span<float>(values), kind) != 0) return;
            // For the vibrometer the kind is the record's position itself, with no result number
            // packed in.
            if (kind < 0 || kind >= n) return;
            CallComponent(list[kind].window, method, {values[0], values[1], values[2]});
            return;
        }
        if (unit.ReadResult(count, std::span<float>(spectrumBuffer_), kind) != 0) return;
        // The kind packs the position and a result number: 203 is result 3 of record 2. The sign
        // is tested on the kind, not on k, because -5 / 100 is 0 and would pass as record 0.
        const std::int32_t k = kind / 100;
        if (kind < 0 || k >= n) return;
        // The view must stay within the buffer whatever count the unit reports: a negative count
        // gives an empty array.
        const std::size_t floats = std::clamp<std::int32_t>(count, 0, kSpectrumBufferFloats);
        const ArrayView result = ArrayView::FromFloats(std::span<const float>(spectrumBuffer_).first(floats));
        CallComponent(list[k].window, method, {result, count, kind % 100});
        return;
    }

    units::UnitBlockS& block = blocks_[Index(meter)];
    if (static_cast<CDUnitCln&>(Unit(meter)).ReadBlock(block) != 0) return;
    const auto size = static_cast<std::size_t>(std::max(0, block.size));
    switch (meter) {
        case Meter::DcVoltmeter:
        case Meter::AcVoltmeter: {
            const std::int32_t k = block.kind / 100;
            // Only result number 1 is passed on: with three records 201 reaches record 2, while
            // 202 is dropped, as is 301 for lack of a fourth record.
            if (block.type != kRecordBlock || block.kind % 100 != 1 || block.kind < 0 || k >= n) return;
            CallComponent(list[k].window, method, {copyOf(block, kMeterPayload)});
            return;
        }
        case Meter::Wattmeter: {
            const std::int32_t k = block.kind / 100;
            if (block.type != kBytesBlock || block.kind % 100 != 1 || block.kind < 0 || k >= 2 * n) return;
            // A longer payload is dropped, not cut. A shorter one is handed on at its own length,
            // whereas the voltmeters' copy has a fixed size.
            if (size > kWattmeterPayload) return;
            CallComponent(list[(k - 1) / 2].window, method, {copyOf(block, size)});
            return;
        }
        case Meter::Synchronisation: {
            // A payload longer than the record it is copied to is dropped. The payload opens with the port it
            // came from, as UTF-16 up to its first zero character.
            if (block.type != kBytesBlock || size > kSynchronisationPayload) return;
            // Limited by the buffer as well as by the reported size, which may be larger than what
            // the buffer holds.
            const std::span<const std::uint8_t> bytes = block.buffer.Bytes().first(std::min(size, block.buffer.Size()));
            QString port;
            // Steps through whole pairs of bytes, so an odd last byte is ignored. The text also
            // ends with the payload when no zero character comes.
            for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
                // Low byte first: the bytes 43 00 4F 00 4D 00 31 00 read as "COM1".
                const auto unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
                if (unit == 0) break;
                port.append(QChar(unit));
            }
            // Every registration with exactly this port text gets the result, each with a copy of
            // its own. The comparison is case-sensitive, and field 0 is sure to be a text because
            // only Store::Text writes it.
            for (const Record& record : list)
                if (std::get<QString>(record.fields[0]) == port)
                    CallComponent(record.window, method, {copyOf(block, kSynchronisationPayload)});
            return;
        }
        // The vibrometer and the spectrum have already returned above, so this only completes the
        // switch.
        default:
            return;
    }
}

}  // namespace tv::services
