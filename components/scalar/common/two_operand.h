// The two-operand family: one value computed from two scalar inputs and sent on one output. Each member is a small
// table of how it differs (pins, how inputs are recorded, how setters and resend requests act, what is persisted)
// and the operation itself.
#pragma once

#include "base/component.h"
#include "platform/files/numbers.h"

#include <bit>
#include <cmath>

namespace jov::scalar {

// How an arriving operand is recorded as its pin's last value.
enum class Recording { None, OwnLabel, SenderLabel };
// How a resend request is answered.
enum class Resend { Base, Recompute, KeptResult, RecordedResult };
// What the First and Second setters do beyond storing the operand.
enum class Setter { StoreOnly, Record, RecordAndSendWhileRunning, SendWhileRunning };

// The operand inputs of most members.
inline PinSpec FirstOperand() {
    return Input(1, PinType::IN_SIGNAL, "Вход 1", "На вход подается первый операнд").At(1.0f / 3);
}
inline PinSpec SecondOperand() {
    return Input(2, PinType::IN_SIGNAL, "Вход 2", "На вход подается второй операнд").At(2.0f / 3);
}
// The output of the two comparisons: 1 or 0, sent with kind 0.
inline PinSpec ComparisonOutput() {
    return Output(3, PinType::OUT_BOOL, "Выход", "На выходе результат сравнения чисел")
        .Kind(kind::kInteger)
        .Flags(true, false);
}

struct TwoOperandSpec {
    const char* caption;
    PinSpec first = FirstOperand();
    PinSpec second = SecondOperand();
    PinSpec output;
    Recording recording = Recording::None;
    Resend resend = Resend::Base;
    Setter setter = Setter::StoreOnly;
    bool integerResult = false;   // the result is a 32-bit integer sent with kind 0
    bool needsFinite = false;     // nothing is computed while an operand is NaN or infinite
    bool persisted = true;        // flags and operands are exchanged
    float operandDefault = 1.0f;  // exchange default of both operands
    std::int32_t queOnRun = 0;    // a run group set at creation; 0 keeps the base's
    const char* secondReactionName = "SecondReaction";
};

// What every component with two inputs (pins 1 and 2) and one output (pin 3) shares.
class CTwoInputCtrl : public CJovBasicOle {
protected:
    // Asks the sources of connected, unfilled inputs to resend; then, when both inputs hold values, sends the result
    // recorded on pin 3, with its label, on the output the request names. A result never computed (an operand not
    // finite, or both reactions off) is not made up as 0.
    void ResendRecordedResult(std::int32_t outputPin) {
        if (Pins().size() < 3) return;
        for (std::uint32_t i : {0u, 1u})
            if (Pins()[i].connected && !Pins()[i].hasValue) RequestPinRefresh(i);
        if (Pins()[0].hasValue && Pins()[1].hasValue && Pins()[2].hasValue)
            SendValue(outputPin, Pins()[2].label, Pins()[2].lastInt, kind::kInteger);
    }
};

// The shared implementation. `Member` gives `static constexpr const TwoOperandSpec& Spec()` and
// `static Result Compute(float a, float b)`, where Result is float or std::int32_t.
template <class Member>
class CTwoOperandCtrl : public CTwoInputCtrl {
public:
    CTwoOperandCtrl() {
        // Members that persist nothing start with both reactions on.
        if (!spec().persisted) firstReaction_ = secondReaction_ = 1;
    }

    template <class T>
    static void Describe(tv::Members<T>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "FirstReaction", "Реакция на изменение первого операнда", &CTwoOperandCtrl::GetFirstReaction,
                   &CTwoOperandCtrl::SetFirstReaction);
        m.Property(2, Member::Spec().secondReactionName, "Реакция на изменение второго операнда",
                   &CTwoOperandCtrl::GetSecondReaction, &CTwoOperandCtrl::SetSecondReaction);
        m.Property(3, "First", "Первый операнд", &CTwoOperandCtrl::GetFirst, &CTwoOperandCtrl::SetFirst);
        m.Property(4, "Second", "Второй операнд", &CTwoOperandCtrl::GetSecond, &CTwoOperandCtrl::SetSecond);
    }

    tv::VBool GetFirstReaction() const { return tv::VBool::FromRaw(firstReaction_ != 0 ? 1 : 0); }
    void SetFirstReaction(tv::VBool v) {
        firstReaction_ = v.raw;
        SetModifiedFlag();
    }
    tv::VBool GetSecondReaction() const { return tv::VBool::FromRaw(secondReaction_ != 0 ? 1 : 0); }
    void SetSecondReaction(tv::VBool v) {
        secondReaction_ = v.raw;
        SetModifiedFlag();
    }
    float GetFirst() const { return first_; }
    void SetFirst(float v) { SetOperand(0, v); }
    float GetSecond() const { return second_; }
    void SetSecond(float v) { SetOperand(1, v); }

protected:
    enum Pin { kFirst = 1, kSecond, kOutput };
    // Read once when the library loads, so that the hot path pays no initialisation guard.
    static inline const TwoOperandSpec& kSpec = Member::Spec();
    static const TwoOperandSpec& spec() { return kSpec; }

    void OnCreate() override {
        if (spec().queOnRun != 0) SetQueOnRun(spec().queOnRun);
        SetNumberedCaption(QString::fromUtf8(spec().caption));
        AddPin(spec().first);
        AddPin(spec().second);
        AddPin(spec().output);
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        if (spec().persisted && LoadedVersion() >= 0x10000) {
            px.Exchange(QStringLiteral("Реакция на изменение первого операнда"), firstReaction_, 1);
            px.Exchange(QStringLiteral("Реакция на изменение второго операнда"), secondReaction_, 1);
            px.Exchange(QStringLiteral("Первый операнд"), first_, spec().operandDefault);
            px.Exchange(QStringLiteral("Второй операнд"), second_, spec().operandDefault);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kFirst || in.pin == kSecond) {
            const std::uint32_t index = in.pin - 1;
            (index == 0 ? first_ : second_) = in.AsFloat();
            if (spec().recording == Recording::OwnLabel) StorePinFloat(index, HelpString(), in.AsFloat());
            if (spec().recording == Recording::SenderLabel) StorePinFloat(index, in.label, in.AsFloat());
            if (Computable()) {
                Compute();
                if (Reaction(index)) SendResult(kOutput);
            }
        }
        CJovBasicOle::RefreshData(in);
    }

    void GetUncertainData(tv::WindowHandle requester, std::int32_t requesterPin, std::int32_t outputPin) override {
        switch (spec().resend) {
            case Resend::Base:
                CJovBasicOle::GetUncertainData(requester, requesterPin, outputPin);
                return;
            case Resend::Recompute:
                for (std::uint32_t i : {0u, 1u})
                    if (!Pins()[i].hasValue) RequestPinRefresh(i);
                for (std::uint32_t i : {0u, 1u})
                    if (Pins()[i].connected && !Pins()[i].hasValue) return;
                Compute();
                SendResult(kOutput);
                return;
            case Resend::KeptResult:
                if (Pins()[0].hasValue && Pins()[1].hasValue) {
                    SendResult(kOutput);
                    return;
                }
                for (std::uint32_t i : {0u, 1u})
                    if (!Pins()[i].hasValue) RequestPinRefresh(i);
                return;
            case Resend::RecordedResult:
                ResendRecordedResult(outputPin);
                return;
        }
    }

private:
    bool Reaction(std::uint32_t index) const { return (index == 0 ? firstReaction_ : secondReaction_) != 0; }
    bool Computable() const { return !spec().needsFinite || (std::isfinite(first_) && std::isfinite(second_)); }

    void Compute() {
        result_ = std::bit_cast<std::uint32_t>(Member::Compute(first_, second_));
        if (spec().resend == Resend::RecordedResult) StorePinInt(2, std::bit_cast<std::int32_t>(result_), HelpString());
    }

    // Inline, so that a chain of these blocks takes one frame a hop.
    [[gnu::always_inline]] void SendResult(std::int32_t pin) {
        if (spec().integerResult)
            SendValue(pin, HelpString(), std::bit_cast<std::int32_t>(result_), kind::kInteger);
        else
            SendValue(pin, HelpString(), std::bit_cast<float>(result_));
    }

    void SetOperand(std::uint32_t index, float value) {
        (index == 0 ? first_ : second_) = value;
        switch (spec().setter) {
            case Setter::StoreOnly:
                break;
            case Setter::Record:
                StorePinFloat(index, HelpString(), value);
                break;
            case Setter::RecordAndSendWhileRunning:
                StorePinFloat(index, HelpString(), value);
                [[fallthrough]];
            case Setter::SendWhileRunning:
                if (RunFlag() && Computable()) {
                    Compute();
                    if (Reaction(index)) SendResult(kOutput);
                }
                break;
        }
        SetModifiedFlag();
    }

    // The result's 32 bits: a float or an integer, as the member computes it.
    std::uint32_t result_ = 0;
    float first_ = 0;
    float second_ = 0;
    std::int32_t firstReaction_ = 0;
    std::int32_t secondReaction_ = 0;
};

}  // namespace jov::scalar
