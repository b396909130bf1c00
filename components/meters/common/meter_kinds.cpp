// The rows of the five meters: pins, fields (with the unit index each is written at and the name it is stored
// under) and where each meter's behaviour differs from the others'.
#include "components/meters/common/meter_control.h"

namespace jov::meters {
namespace {

// Describes five meters purely as data: constant tables of pins, fields and channel inputs, and
// for each meter a function that ties its tables into one MeterSpec. The specs hold spans over the
// tables and are handed out by reference, which works because both live until the program ends.
// The tables are joined by numbers: the pins named in a spec and in its channel inputs must be pin
// numbers of the same meter. A field's place in its table sets the exchange order, while its index
// sets the unit parameter, so the two may differ. Stored names are the keys in saved projects and
// must stay as they are.
constexpr PinSide L = PinSide::Left, R = PinSide::Right;
// Two pins on a side stand at 1/3 and 2/3 of it, as three stand at 0.25, 0.5 and 0.75.
constexpr float kThird = 1.0f / 3, kTwoThirds = 2.0f / 3;

// Phase meter.
constexpr PinRow kPhasePins[] = {
    {1, "Канал 1", "Измерительный канал 1", 0, 0.25f, L, PinType::IN_POLYSIGNAL, 0, false, false},
    {2, "Канал 2", "Измерительный канал 2", 0, 0.5f, L, PinType::IN_POLYSIGNAL, 0, false, false},
    {3, "Вкл/выкл", "Управление состоянием работы фазометра", 0, 0.75f, L, PinType::IN_BOOL, 0, true, false},
    {4, "Фаза", "Измеренные значения разности фаз", 1, kThird, R, PinType::OUT_SIGNAL, 1, true, true},
    {5, "Канал", "Виртуальный канал измеренных значений разности фаз", 1, kTwoThirds, R, PinType::OUT_POLYSIGNAL, 0,
     true, true},
};
// Write sends four parameters from this table: first channel, second channel, averaging and angle
// mode at 0 to 3. The rows with -1 stay in the control. The state starts at 1, so a new meter
// sends readings until it is switched off.
constexpr FieldRow kPhaseFields[] = {
    {kChannel1, FieldType::Int, "Порядковый номер первого канала", 0, 0},
    {kName1, FieldType::Text, "Имя первого канала", 0, -1},
    {kChannel2, FieldType::Int, "Порядковый номер второго канала", 0, 1},
    {kName2, FieldType::Text, "Имя второго канала", 0, -1},
    {kAveraging, FieldType::Int, "Усреднение", 0, 2},
    {kAngleMode, FieldType::Int, "Режим считывания данных в градусах или радианах", 0, 3},
    {kActivate, FieldType::Int, "Состояние", 1, -1},
};
// The phase meter and the resistance thermometer share this table because both take their channels
// on pins 1 and 2. The order matters: the first entry is the measuring channel, whose name is
// announced and whose change restarts the announcement.
constexpr ChannelInput kTwoNamedChannels[] = {{1, kChannel1, kName1}, {2, kChannel2, kName2}};

// Resistance thermometer.
constexpr PinRow kRtdPins[] = {
    {1, "Канал 1", "Измерительный канал 1", 0, 0.25f, L, PinType::IN_POLYSIGNAL, 0, false, false},
    {2, "Канал 2", "Измерительный канал 2", 0, 0.5f, L, PinType::IN_POLYSIGNAL, 0, false, false},
    {3, "Вкл\\Выкл", "Включение термометра", 0, 0.75f, L, PinType::IN_BOOL, 0, true, false},
    {4, "Число(Т)", "Выходные значения термометра", 1, kThird, R, PinType::OUT_SIGNAL, 1, true, true},
    {5, "Канал", "Виртуальный канал значений температуры", 1, kTwoThirds, R, PinType::OUT_POLYSIGNAL, 0, true, true},
};
// The correction is a Float, so a value such as 0.5 survives storing; as an Int it would come back
// as 0.
constexpr FieldRow kRtdFields[] = {
    {kChannel1, FieldType::Int, "Порядковый номер канала измерений", 0, 0},
    {kName1, FieldType::Text, "Имя канала измерений", 0, -1},
    {kChannel2, FieldType::Int, "Порядковый номер опорного канала", 0, 1},
    {kName2, FieldType::Text, "Имя опорного канала", 0, -1},
    {kSensorType, FieldType::Int, "Тип термометра", 0, 2},
    {kCorrection, FieldType::Float, "Поправка в градусах", 0, 3},
    {kActivate, FieldType::Int, "Состояние", 1, -1},
};

// Thermocouple thermometer ("Число(T)" ends in a Latin letter here).
constexpr PinRow kTcPins[] = {
    {1, "Канал", "Измерительный канал", 0, 0.25f, L, PinType::IN_POLYSIGNAL, 5, false, false},
    {2, "КХС", "Канал компенсатора холодного спая", 0, 0.5f, L, PinType::IN_POLYSIGNAL, 5, false, false},
    {3, "Вкл\\Выкл", "Включение термометра термопар", 0, 0.75f, L, PinType::IN_BOOL, 0, false, false},
    {4, "Число(T)", "Измеренное значение температуры", 1, kThird, R, PinType::OUT_SIGNAL, 1, true, true},
    {5, "Канал", "Виртуальный канал значений температуры", 1, kTwoThirds, R, PinType::OUT_POLYSIGNAL, 5, true, true},
};
// Compensation and state are Bool here, so an exchange reduces any nonzero value to 1. The
// compensator has a position but no name row, in keeping with its channel input.
constexpr FieldRow kTcFields[] = {
    {kChannel1, FieldType::Int, "Номер измерительного канала", 0, 0},
    {kChannel2, FieldType::Int, "Номер канала компенсатора", 0, 1},
    {kSensorType, FieldType::Int, "Тип термопары", 0, 2},
    {kCompensation, FieldType::Bool, "Поправка от ТП ХС", 0, 3},
    {kActivate, FieldType::Bool, "Запущено ли устройство", 1, -1},
    {kName1, FieldType::Text, "Имя измерительного канала", 0, -1},
};
// kFieldCount tells BindChannel to keep the compensator's position and leave its name out.
constexpr ChannelInput kTcChannels[] = {{1, kChannel1, kName1}, {2, kChannel2, kFieldCount}};

// Selective voltmeter.
constexpr PinRow kSelectivePins[] = {
    {1, "Канал", "Измерительный канал", 0, kThird, L, PinType::IN_POLYSIGNAL, 0, false, false},
    {2, "Вкл\\Выкл", "Управление состоянием работы селективного вольтметра", 0, kTwoThirds, L, PinType::IN_BOOL, 0,
     false, false},
    {3, "Напр.", "Измеренные значения напряжения", 1, 0.5f, R, PinType::OUT_SIGNAL, 1, true, true},
};
// Averaging is stored first but has index 1. The unit gets the channel at 0, averaging at 1, the
// frequency choice at 2, the frequency at 3 and the band at 4.
constexpr FieldRow kSelectiveFields[] = {
    {kAveraging, FieldType::Int, "Усреднение", 0, 1},
    {kChannel1, FieldType::Int, "Канал измерений", 0, 0},
    {kAutoFrequency, FieldType::Int, "Ручной или автоматический выбор частоты", 0, 2},
    {kFrequency, FieldType::Float, "Частота", 0, 3},
    {kBand, FieldType::Float, "Полоса", 0, 4},
    {kActivate, FieldType::Int, "Состояние", 1, -1},
    {kName1, FieldType::Text, "Имя канала", 0, -1},
};
// The control takes the front of this list without testing for an empty one, so a meter needs at
// least one channel input.
constexpr ChannelInput kOneChannel[] = {{1, kChannel1, kName1}};

// Frequency meter.
constexpr PinRow kFrequencyPins[] = {
    {1, "Канал", "Измерительный канал", 0, kThird, L, PinType::IN_POLYSIGNAL, 0, false, false},
    {2, "Вкл/выкл", "Управление состоянием работы частотомера", 0, kTwoThirds, L, PinType::IN_BOOL, 0, false, false},
    {3, "Частота", "Измеренные значения частоты", 1, 0.5f, R, PinType::OUT_SIGNAL, 1, true, true},
};
// Two parameters reach the unit, the channel at 0 and averaging at 1; the name and the state are
// used by the control alone.
constexpr FieldRow kFrequencyFields[] = {
    {kAveraging, FieldType::Int, "Усреднение", 0, 1},
    {kChannel1, FieldType::Int, "Канал", 0, 0},
    {kName1, FieldType::Text, "Имя канала", 0, -1},
    {kActivate, FieldType::Int, "Состояние", 1, -1},
};

}  // namespace

const MeterSpec& PhaseMeter() {
    // The spec is built on the first call, and later calls return the same object. Designated
    // initializers must follow the member order of MeterSpec, so a new member goes in at its
    // declared place. With BeforeRead, a reading that arrives while the meter is off is left in
    // the unit.
    static const MeterSpec spec{.caption = "Фазометр",
                                .unitName = "PhaseMeter",
                                .queue = 10,
                                .pins = kPhasePins,
                                .fields = kPhaseFields,
                                .channels = kTwoNamedChannels,
                                .onPin = 3,
                                .resultPin = 4,
                                .channelPin = 5,
                                .channelPrefix = "Фаза ",
                                .gate = Gate::BeforeRead,
                                .clampChannels = true,
                                .announceAtStart = true};
    return spec;
}

const MeterSpec& ResistanceThermometer() {
    // The channel is announced 500 ms after a start or a new measuring channel, not at once as in
    // the phase meter. The gate keeps its default AfterRead, so readings are taken from the unit
    // even while the meter is off.
    static const MeterSpec spec{.caption = "Термометр ТС",
                                .unitName = "ResistanceThermometer",
                                .queue = 10,
                                .pins = kRtdPins,
                                .fields = kRtdFields,
                                .channels = kTwoNamedChannels,
                                .onPin = 3,
                                .resultPin = 4,
                                .channelPin = 5,
                                .channelPrefix = "Темп. ",
                                .clampChannels = true,
                                .announce = Announce::Once,
                                .serviceMode = true};
    return spec;
}

const MeterSpec& ThermocoupleThermometer() {
    // The periodic timer repeats the announcement every 500 ms, and since the id is looked up
    // afresh, a channel that has left the list goes out with id 0. The channel kind 5 agrees with
    // the kind in the row of pin 5. Positions are not clamped at the start.
    static const MeterSpec spec{.caption = "Термометр ТП",
                                .unitName = "Thermocouple",
                                .queue = 10,
                                .pins = kTcPins,
                                .fields = kTcFields,
                                .channels = kTcChannels,
                                .onPin = 3,
                                .resultPin = 4,
                                .channelPin = 5,
                                .channelPrefix = "Темп. ",
                                .channelKind = 5,
                                .channelIdPerStep = true,
                                .emptyTextClears = true,
                                .announce = Announce::Periodic,
                                .serviceMode = true};
    return spec;
}

const MeterSpec& SelectiveVoltmeter() {
    // There is no channel output, and both announcing settings keep their defaults, so
    // AnnounceChannel is not reached. An empty channel text clears the name and sends 0.0; the
    // gate then drops further readings for want of a name, so that 0.0 remains the last value
    // sent.
    static const MeterSpec spec{.caption = "Селективный вольтметр",
                                .unitName = "SelectiveVoltmeter",
                                .queue = 15,
                                .pins = kSelectivePins,
                                .fields = kSelectiveFields,
                                .channels = kOneChannel,
                                .onPin = 2,
                                .resultPin = 3,
                                .gate = Gate::AfterReadWithName,
                                .emptyTextClears = true};
    return spec;
}

const MeterSpec& FrequencyMeter() {
    // The queue stays 0, so OnCreate does not call Setqueue. The unit's window is left as it is at
    // the start, and a channel change during a run writes the channel's index 0 without sending
    // averaging again.
    static const MeterSpec spec{.caption = "Частотомер",
                                .unitName = "FrequencyMeter",
                                .pins = kFrequencyPins,
                                .fields = kFrequencyFields,
                                .channels = kOneChannel,
                                .onPin = 2,
                                .resultPin = 3,
                                .gate = Gate::AfterReadWithName,
                                .emptyTextClears = true,
                                .hideUnitAtStart = false,
                                .writeIndex0Only = true};
    return spec;
}

}  // namespace jov::meters
