// RS flip-flop: one bit that the set input turns on and the reset input turns off, sent whenever it changes.
#include "base/component.h"

// Keeps one bit that two inputs switch. RefreshData puts the raw bits of an arrival into s_ or r_,
// compares both with q_ and calls Change when the state must turn; Change updates q_, the output's
// slot and the receivers together. GetUncertainData answers a request from q_ without altering it.
// Of the three fields only q_ is exchanged with the project.
class CJovRSTriggerCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovRSTriggerCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

private:
    enum Pin { kSet = 1, kReset, kOutput };

    void OnCreate() override {
        SetQueOnRun(2);
        SetNumberedCaption(QStringLiteral("RS-триггер"));
        AddPin(jov::Input(kSet, jov::PinType::IN_BOOL, "S", "Set").At(1.0f / 3).Kind(jov::kind::kFloat).Flags(0, 0));
        AddPin(jov::Input(kReset, jov::PinType::IN_BOOL, "R", "Reset").At(2.0f / 3).Kind(jov::kind::kInteger));
        AddPin(jov::Output(kOutput, jov::PinType::OUT_BOOL, "Q", "Выход").Kind(jov::kind::kFloat));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
            bool q = q_ != 0;
            px.Exchange(QStringLiteral("Состояние выхода"), q, false);
            q_ = q ? 1 : 0;
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // Inputs count by their raw bits, so a float is on unless it is +0.0.
    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kSet || in.pin == kReset) {
            (in.pin == kSet ? s_ : r_) = in.bits;
            // Pins are numbered from 1 and their slots from 0, hence the minus one.
            StorePinInt(in.pin - 1, in.AsInt(), HelpString());
            // The state turns only when exactly one input is on; with both on or both off it
            // holds. Testing q_ as well keeps a repeated set or reset from sending again.
            if (r_ != 0 && s_ == 0 && q_ != 0) Change(0);
            if (r_ == 0 && s_ != 0 && q_ == 0) Change(1);
        }
        CJovBasicOle::RefreshData(in);
    }

    void Change(std::int32_t q) {
        q_ = q;
        StorePinInt(kOutput - 1, q_, HelpString());
        SendValue(kOutput, HelpString(), q_, jov::kind::kInteger);
    }

    void GetUncertainData(tv::WindowHandle, std::int32_t, std::int32_t outputPin) override {
        // Slots 0 and 1 are S and R. The test below reads hasValue afresh, so an input filled
        // during its request counts at once; until both have a value nothing is sent.
        for (std::size_t i : {0u, 1u})
            if (!Pins()[i].hasValue) RequestPinRefresh(i);
        if (Pins()[0].hasValue && Pins()[1].hasValue)
            SendValue(outputPin, Pins()[kOutput - 1].label, q_, jov::kind::kInteger);
    }

    std::uint32_t r_ = 0;
    std::uint32_t s_ = 0;
    std::int32_t q_ = 0;
};

JOV_COMPONENT(CJovRSTriggerCtrl, {.progId = "JOV.RSTrigger.1",
                                  .name = "RS-триггер",
                                  .group = jov::Group::Scalar,
                                  .icon = "RS",
                                  .help = "Хранит бит: вход S его устанавливает, вход R сбрасывает"})
