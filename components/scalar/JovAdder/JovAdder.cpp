// Adder: the sum of a settable number of inputs, sent once every input has delivered a value.
#include "components/scalar/common/pin_count.h"

#include <vector>

class CJovAdderCtrl final : public jov::scalar::CPinCountCtrl {
public:
    static void Describe(tv::Members<CJovAdderCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Input", "Количество входов", &CJovAdderCtrl::GetInput, &CJovAdderCtrl::SetInput);
    }

    std::int32_t GetInput() const { return count_; }
    // Rebuilds on every set, also with the count unchanged; a count of 0 or less leaves only the output.
    void SetInput(std::int32_t count) {
        count_ = std::min(count, kMaxRows);
        RebuildPins();
        FireGeometry();
        SetModifiedFlag();
    }

private:
    // The output comes first; input k is pin k + 1.
    enum Pin { kOutput = 1, kFirstInput };

    struct Slot {
        float value = 0;
        bool present = false;
    };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Сумматор"));
        // The exchange ran before creation, so a loaded adder gets its full list at once and its links find pins.
        AddPinsFor(count_);
        built_ = count_;
        OnPinsRebuilt();
    }

    void AddPinsFor(std::int32_t count) override {
        AddPin(jov::Output(kOutput, jov::PinType::OUT_SIGNAL, "Выход", "Выход сумматора"));
        for (std::int32_t k = 1; k <= count; ++k) {
            const QByteArray name = "Вход " + QByteArray::number(k);
            AddPin(jov::Input(kOutput + k, jov::PinType::IN_SIGNAL, name.constData(), "Вход сумматора")
                       .At(Row(k, count))
                       .Flags(false, false));
        }
    }
    std::int32_t FirstBlankedPin(std::int32_t count) const override { return count + 2; }
    void OnPinsRebuilt() override { slots_.assign(static_cast<std::size_t>(std::max(count_, 0)), Slot{}); }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        if (LoadedVersion() >= 0x10000) px.Exchange(QStringLiteral("Количество входов"), count_, 1);
        count_ = std::min(count_, kMaxRows);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        OnPinsRebuilt();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin > kOutput) {
            const auto index = static_cast<std::size_t>(in.pin - kFirstInput);
            // A value for a pin number that no longer has an input is dropped unreported.
            if (index >= slots_.size()) return;
            slots_[index] = {in.AsFloat(), true};
            if (std::all_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.present; })) {
                float sum = 0;
                for (Slot& slot : slots_) {
                    sum += slot.value;
                    slot.present = false;
                }
                SendValue(kOutput, HelpString(), sum);
            }
        }
        CJovBasicOle::RefreshData(in);
    }

    std::vector<Slot> slots_;
};

JOV_COMPONENT(CJovAdderCtrl, {.progId = "JOV.Adder.1",
                              .name = "Сумматор",
                              .group = jov::Group::Scalar,
                              .icon = "Σ",
                              .help = "Складывает значения всех входов, когда каждый из них получил новое"})
