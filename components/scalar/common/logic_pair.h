// The logic pair: two integer inputs and one integer result, computed only once both inputs have arrived since the
// last start. Each member gives its pins and the operation; flags are not persisted and start on.
#pragma once

#include "components/scalar/common/two_operand.h"

namespace jov::scalar {

struct LogicPairSpec {
    const char* caption;
    PinSpec first;
    PinSpec second;
    PinSpec output;
};

// `Member` gives `static const LogicPairSpec& Spec()` and `static std::int32_t Compute(std::int32_t, std::int32_t)`.
template <class Member>
class CLogicPairCtrl : public CTwoInputCtrl {
public:
    template <class T>
    static void Describe(tv::Members<T>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "FirstReaction", "Реакция на изменение первого операнда", &CLogicPairCtrl::GetFirstReaction,
                   &CLogicPairCtrl::SetFirstReaction);
        m.Property(2, "SecondReaction", "Реакция на изменение второго операнда", &CLogicPairCtrl::GetSecondReaction,
                   &CLogicPairCtrl::SetSecondReaction);
    }

    tv::VBool GetFirstReaction() const { return tv::VBool::FromRaw(firstReaction_); }
    void SetFirstReaction(tv::VBool v) { SetReaction(firstReaction_, v.raw); }
    tv::VBool GetSecondReaction() const { return tv::VBool::FromRaw(secondReaction_); }
    void SetSecondReaction(tv::VBool v) { SetReaction(secondReaction_, v.raw); }

protected:
    enum Pin { kFirst = 1, kSecond, kOutput };

    void OnCreate() override {
        const LogicPairSpec& spec = Member::Spec();
        SetNumberedCaption(QString::fromUtf8(spec.caption));
        AddPin(spec.first);
        AddPin(spec.second);
        AddPin(spec.output);
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kFirst || in.pin == kSecond) {
            StorePinInt(in.pin - 1, in.AsInt(), in.label);
            if ((in.pin == kFirst ? firstReaction_ : secondReaction_) != 0) ComputeAndSend();
        }
        CJovBasicOle::RefreshData(in);
    }

    void GetUncertainData(tv::WindowHandle, std::int32_t, std::int32_t outputPin) override {
        ResendRecordedResult(outputPin);
    }

private:
    void SetReaction(std::int16_t& flag, std::int16_t value) {
        flag = value;
        if (value != 0) ComputeAndSend();
        SetModifiedFlag();
    }

    // Nothing is computed until both inputs hold a value.
    void ComputeAndSend() {
        if (Pins().size() < 3 || !Pins()[0].hasValue || !Pins()[1].hasValue) return;
        const std::int32_t result = Member::Compute(Pins()[0].lastInt, Pins()[1].lastInt);
        StorePinInt(2, result, HelpString());
        SendValue(kOutput, HelpString(), result, kind::kInteger);
    }

    std::int16_t firstReaction_ = 1;
    std::int16_t secondReaction_ = 1;
};

}  // namespace jov::scalar
