// The two-channel supplies' shared pins, setpoints, poll and answers.
#include "components/instruments/common/two_channel_supply.h"

using namespace jov::instruments;

namespace {

// The numbers run on from 1 without gaps, and OnReplyByte adds the answer counter to
// kMeasuredVoltage1Pin. The four measured pins must therefore stay adjacent and in the order of
// kQueries: counter 2, the answer to "VOUT2", goes out on 6 + 2 = 8, kMeasuredVoltage2Pin.
enum Pin : std::int32_t {
    kVoltage1Pin = 1,
    kCurrent1Pin,
    kVoltage2Pin,
    kCurrent2Pin,
    kOutputPin,
    kMeasuredVoltage1Pin,
    kMeasuredCurrent1Pin,
    kMeasuredVoltage2Pin,
    kMeasuredCurrent2Pin,
};

// The poll: the answer counter picks the query, the four readings then the status, which ends the cycle.
constexpr const char* kQueries[] = {"VOUT1", "IOUT1", "VOUT2", "IOUT2", "STATUS"};
// The index of "STATUS" in kQueries. A reading added before it needs this number, the measured
// pins and measured_ changed together.
constexpr int kStatusAnswer = 4;

}  // namespace

CJovTwoChannelSupply::CJovTwoChannelSupply(QString displayName, Texts texts)
    : CJovSupply(std::move(displayName), 2, {}), texts_(std::move(texts)) {}

// Channels count from 0 here and from 1 in the command: channel 0 at 12.5 V gives "VSET1 12.50".
// Command() adds the terminator.
QByteArray CJovTwoChannelSupply::VoltageText(int channel, float volts) {
    return "VSET" + QByteArray::number(channel + 1) + ' ' + Fixed(volts, 2);
}

QByteArray CJovTwoChannelSupply::CurrentText(int channel, float amperes) {
    return "ISET" + QByteArray::number(channel + 1) + ' ' + Fixed(amperes, 3);
}

void CJovTwoChannelSupply::AddInstrumentPins() {
    using jov::PinType;
    // The last number in each row spreads the five inputs by sixths and the four outputs by
    // fifths, so one more pin on a side means new fractions for that side.
    AddSupplyPins([this](const jov::PinSpec& pin) { AddPin(pin); },
                  {{kVoltage1Pin, PinType::IN_SIGNAL, "Вых. напр.1",
                    "Значение выходного напряжения источника питания по первому каналу, В", 1.0f / 6},
                   {kCurrent1Pin, PinType::IN_SIGNAL, "Вых. ток 1",
                    "Значение выходного тока источника питания по первому каналу, А", 1.0f / 3},
                   {kVoltage2Pin, PinType::IN_SIGNAL, "Вых. напр.2",
                    "Значение выходного напряжения источника питания по второму каналу, В", 0.5f},
                   {kCurrent2Pin, PinType::IN_SIGNAL, "Вых. ток 2",
                    "Значение выходного тока источника питания по второму каналу, А", 2.0f / 3},
                   {kOutputPin, PinType::IN_BOOL, "Вкл/выкл", "Состояние работы источника питания", 5.0f / 6},
                   {kMeasuredVoltage1Pin, PinType::OUT_SIGNAL, "Тек. напр.1",
                    "Текущее значение выходного напряжения источника питания по первому каналу", 0.2f},
                   {kMeasuredCurrent1Pin, PinType::OUT_SIGNAL, "Тек. ток 1",
                    "Текущее значение выходного тока источника питания по первому каналу", 0.4f},
                   {kMeasuredVoltage2Pin, PinType::OUT_SIGNAL, "Тек. напр.2",
                    "Текущее значение выходного напряжения источника питания по второму каналу", 0.6f},
                   {kMeasuredCurrent2Pin, PinType::OUT_SIGNAL, "Тек. ток 2",
                    "Текущее значение выходного тока источника питания по второму каналу", 0.8f}});
}

Steps CJovTwoChannelSupply::Poll(int counter) {
    // Keeps the index inside kQueries; a counter outside 0 to 4 sends nothing.
    if (counter < 0 || counter > kStatusAnswer) return {};
    return {Step::Write(QByteArray(kQueries[counter]) + texts_.query + texts_.terminator, 0)};
}

// Answers by their place in the cycle; one without a number sends the last value again.
Reply CJovTwoChannelSupply::OnReplyByte(QByteArray& reply, int counter) {
    // The new byte must already stand in the reply, since back() needs a non-empty array.
    if (!AnswerComplete(reply, reply.back())) return Reply::Incomplete;
    // Must come before the reading is stored: measured_ has no entry 4, and the status text itself
    // is not looked at.
    if (counter >= kStatusAnswer) return Reply::CycleEnd;
    SendReading(kMeasuredVoltage1Pin + counter, *measured_[static_cast<std::size_t>(counter)].Take(reply));
    return Reply::Answer;
}

// Switches the output off with one command and leaves the voltage and current setpoints as they
// were.
Steps CJovTwoChannelSupply::StopSteps() {
    return {Step::Write(Command("OUT0"))};
}
