// The rows of the meters served by the host: pins, channel inputs with their events, the on/off pin, the outputs
// that a channel text naming no channel zeroes, and the registration event.
#include "components/meters/common/host_meter_control.h"

namespace jov::meters {
namespace {

// Describes four meters as constant data, so that one control class can serve them all. Each
// accessor hands out a static row built from the arrays here, and CHostMeterCtrl keeps a reference
// to it. At creation the control adds the row's pins and fires its registration event; later it
// compares arriving pin numbers with the channel inputs and the on/off pin. Pin numbers tie these
// arrays to each other and to the numbers the meters send on, so they have to change together.
constexpr PinSide L = PinSide::Left, R = PinSide::Right;
// Two pins on a side take 1/3 and 2/3, three take 1/4, 1/2 and 3/4, and a single one takes 1/2.
// The float operand matters: 1 / 3 in integers would be 0.
constexpr float kThird = 1.0f / 3, kTwoThirds = 2.0f / 3;

// Output 3 is the pin number fixed in ForwardVoltage, which serves both voltmeters, so this table
// and the DC one must keep it.
constexpr PinRow kAcPins[] = {
    {1, "Канал", "ID сигнального канала", 0, kThird, L, PinType::IN_POLYSIGNAL, 0, false, false},
    {2, "Вкл\\Выкл", "Включение вольтметра", 0, kTwoThirds, L, PinType::IN_BOOL, 0, true, false},
    {3, "Число(Yn)", "Выходные значения вольтметра", 1, 0.5f, R, PinType::OUT_SIGNAL, 1, true, true},
};
constexpr PinRow kDcPins[] = {
    {1, "Канал", "ID сигнального канала", 0, kThird, L, PinType::IN_POLYSIGNAL, 0, false, false},
    {2, "Вкл/Выкл", "Включение вольтметра", 0, kTwoThirds, L, PinType::IN_BOOL, 0, true, false},
    {3, "Число(Yn)", "Выходные значения вольтметра", 1, 0.5f, R, PinType::OUT_SIGNAL, 1, true, true},
};
// The second channel input moves the on/off pin to 3 and the outputs to 4, 5 and 6, in the order
// of the power meter's Pin enum: P, S, Q.
constexpr PinRow kPowerPins[] = {
    {1, "Канал 1", "ID первого канала", 0, 0.25f, L, PinType::IN_POLYSIGNAL, 0, false, false},
    {2, "Канал 2", "ID второго канала", 0, 0.5f, L, PinType::IN_POLYSIGNAL, 0, false, false},
    {3, "Вкл\\Выкл", "Включение ваттметра", 0, 0.75f, L, PinType::IN_BOOL, 0, true, false},
    {4, "Число(P)", "Активная мощность", 1, 0.25f, R, PinType::OUT_SIGNAL, 1, true, true},
    {5, "Число(S)", "Полная мощность", 1, 0.5f, R, PinType::OUT_SIGNAL, 1, true, true},
    {6, "Число(Q)", "Реактивная мощность", 1, 0.75f, R, PinType::OUT_SIGNAL, 1, true, true},
};
// Outputs 3, 4 and 5 match the vibrometer's Pin enum, which counts up from kAcceleration = 3.
constexpr PinRow kVibrometerPins[] = {
    {1, "Канал", "ID сигнального канала", 0, kThird, L, PinType::IN_POLYSIGNAL, 0, false, false},
    {2, "Вкл\\Выкл", "Включение виброметра", 0, kTwoThirds, L, PinType::IN_BOOL, 0, true, false},
    {3, "Ускор(a)", "Ускорение", 1, 0.25f, R, PinType::OUT_SIGNAL, 1, true, true},
    {4, "Скор(v)", "Скорость", 1, 0.5f, R, PinType::OUT_SIGNAL, 1, true, true},
    {5, "Перем(s)", "Перемещение", 1, 0.75f, R, PinType::OUT_SIGNAL, 1, true, true},
};

constexpr HostChannelInput kAcChannel[] = {{1, hostevent::kAcChannel}};
constexpr HostChannelInput kDcChannel[] = {{1, hostevent::kDcChannel}};
// Both channels of the power meter are told under the same name, by two ids.
constexpr HostChannelInput kPowerChannels[] = {{1, hostevent::kPowerChannel1}, {2, hostevent::kPowerChannel2}};
constexpr HostChannelInput kVibrometerChannel[] = {{1, hostevent::kVibrometerChannel}};

// Shared by the AC and DC rows, whose single output has the same number.
constexpr std::int32_t kOnePin[] = {3};
// All three powers go to 0 when either channel text names no channel, since the control zeroes the
// whole list whichever input it came from.
constexpr std::int32_t kPowerOutputs[] = {4, 5, 6};
constexpr std::int32_t kVibrometerOutputs[] = {3, 4, 5};

}  // namespace

const HostMeterSpec& AcVoltmeter() {
    // The values follow the field order of HostMeterSpec: caption, pins, channel inputs, on/off
    // pin, outputs, registration event. The spans only point at the arrays above, which last as
    // long as the program.
    static const HostMeterSpec spec{"Вольтметр переменного тока", kAcPins, kAcChannel, 2, kOnePin,
                                    hostevent::kNewAcVoltmeter};
    return spec;
}

const HostMeterSpec& DcVoltmeter() {
    static const HostMeterSpec spec{"Вольтметр постоянного тока", kDcPins, kDcChannel, 2, kOnePin,
                                    hostevent::kNewDcVoltmeter};
    return spec;
}

const HostMeterSpec& PowerMeter() {
    // The on/off pin is 3 here, not 2, because pin 2 is the second channel.
    static const HostMeterSpec spec{"Ваттметр", kPowerPins,    kPowerChannels,
                                    3,          kPowerOutputs, hostevent::kNewPowerMeter};
    return spec;
}

const HostMeterSpec& Vibrometer() {
    static const HostMeterSpec spec{"Виброметр", kVibrometerPins,    kVibrometerChannel,
                                    2,           kVibrometerOutputs, hostevent::kNewVibrometer};
    return spec;
}

}  // namespace jov::meters
