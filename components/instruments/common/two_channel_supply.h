// The two-channel laboratory supplies: two voltages and currents, the output switch and the logic supply set from
// pins and properties, the two measured voltages and currents read in turn with a status query that ends the
// cycle. A member gives its command terminator, its voltage ceiling, its query texts, when an answer is whole, its
// start-up and its logic supply.
#pragma once

#include "components/instruments/common/supply.h"

#include <array>

class CJovTwoChannelSupply : public CJovSupply {
public:
    static constexpr float kMaxCurrent = 3.0f;

    // The members both supplies share, ahead of their own.
    template <class T>
    static void DescribeChannels(tv::Members<T>& m) {
        using C = CJovTwoChannelSupply;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        DescribeFrame(m);
        m.Property(2, "Voltage1", "Выходное напряжение первого канала, В", &C::GetVoltage1, &C::SetVoltage1);
        m.Property(3, "Current1", "Выходной ток первого канала, А", &C::GetCurrent1, &C::SetCurrent1);
        m.Property(4, "Voltage2", "Выходное напряжение второго канала, В", &C::GetVoltage2, &C::SetVoltage2);
        m.Property(5, "Current2", "Выходной ток второго канала, А", &C::GetCurrent2, &C::SetCurrent2);
    }

    float GetVoltage1() const { return ChannelAt(0).voltage; }
    void SetVoltage1(float volts) { SetVoltageOf(0, volts); }
    float GetCurrent1() const { return ChannelAt(0).current; }
    void SetCurrent1(float amperes) { SetCurrentOf(0, amperes); }
    float GetVoltage2() const { return ChannelAt(1).voltage; }
    void SetVoltage2(float volts) { SetVoltageOf(1, volts); }
    float GetCurrent2() const { return ChannelAt(1).current; }
    void SetCurrent2(float amperes) { SetCurrentOf(1, amperes); }
    bool GetOutputStatus() const { return Output(); }
    void SetOutputStatus(bool on) { SetOutput(on); }

protected:
    struct Texts {
        QByteArray terminator;  // after every command
        QByteArray query;       // after a query's name, before the terminator
    };
    CJovTwoChannelSupply(QString displayName, Texts texts);

    // The reply holds a whole answer once `byte` was appended.
    virtual bool AnswerComplete(const QByteArray& reply, char byte) const = 0;

    // "VSET1 %.2f", "ISET2 %.3f" and so on, without the terminator.
    static QByteArray VoltageText(int channel, float volts);
    static QByteArray CurrentText(int channel, float amperes);
    QByteArray Command(const QByteArray& text) const { return text + texts_.terminator; }

private:
    float CurrentCeiling() const override { return kMaxCurrent; }
    QByteArray VoltageCommand(int channel, float volts) const override { return Command(VoltageText(channel, volts)); }
    QByteArray CurrentCommand(int channel, float amperes) const override {
        return Command(CurrentText(channel, amperes));
    }
    QByteArray OutputCommand(bool on) const override { return Command("OUT" + jov::instruments::Flag(on)); }

    void AddInstrumentPins() override;
    jov::instruments::LineSettings Line() override { return {2400, kParityNone, 8, kStopOne}; }
    jov::instruments::Steps Poll(int counter) override;
    jov::instruments::Reply OnReplyByte(QByteArray& reply, int counter) override;
    jov::instruments::Steps StopSteps() override;

    Texts texts_;
    // The measured voltage and current of channel 1, then of channel 2, in the order the cycle asks for them.
    std::array<jov::instruments::LineReading, 4> measured_{
        jov::instruments::LineReading(0.0f), jov::instruments::LineReading(0.0f), jov::instruments::LineReading(0.0f),
        jov::instruments::LineReading(0.0f)};
};
