// Demultiplexer: passes each value of its one input, whatever its kind, on to the output that the address selects.
#include "components/scalar/common/switch_ctrl.h"

#include <algorithm>

namespace jov::scalar {

class CJovDemultiplexerCtrl final : public CSwitchCtrl {
public:
    static void Describe(tv::Members<CJovDemultiplexerCtrl>& m) {
        using C = CJovDemultiplexerCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Output", "Количество выходов", &C::GetOutput, &C::SetOutput);
        m.Property(2, "State", "Номер выхода, на который передаётся вход", &C::GetState, &C::SetState);
    }

    std::int32_t GetOutput() const { return count_; }
    void SetOutput(std::int32_t n) { SetCount(n); }
    std::int32_t GetState() const { return address_; }
    void SetState(std::int32_t address) {
        address_ = address;
        SetModifiedFlag();
    }

private:
    enum Pin { kAddress = 1, kInput, kFirstOutput };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Демультиплексор"));
        CreatePins();
    }

    void DoPropExchange(tv::PropExchange& px) override { ExchangeSwitch(px, QStringLiteral("Количество выходов")); }

    void AddPins(bool) override {
        const std::int32_t n = std::max(count_, 0);
        AddPin(Input(kAddress, PinType::IN_ALL, "Адрес", "Состояние демультиплексора").At(1.0f / 3).Kind(kind::kFloat));
        AddPin(Input(kInput, PinType::IN_ALL, "Вход", "Вход демультиплексора").At(2.0f / 3).Kind(kind::kInteger));
        for (std::int32_t k = 1; k <= n; ++k)
            AddPin(PinSpec{k + 2, QStringLiteral("Выход %1").arg(k), QStringLiteral("Выход демультиплексора"), 1.0f,
                           static_cast<float>(k) / static_cast<float>(n + 1), PinSide::Right, PinType::OUT_ALL,
                           kind::kInteger, true, true});
    }

    std::uint32_t Height() const override { return count_ >= 3 ? 16 * count_ + 20 : 52; }

    bool Selects() const { return address_ >= 1 && address_ <= count_; }

    // Keeps the input's value and sends it on the selected output; a value arriving while none is selected is
    // neither recorded nor kept.
    template <class In>
    void Take(const In& in, bool route) {
        if (in.pin != kInput || !Selects()) return;
        slot_ = CarriedValue::Of(in);
        if (route) {
            Record(kInput - 1, slot_, in.label);
            Forward(address_ + 2, slot_, Pass::Own);
        }
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kAddress) {
            TakeAddress(in);
        } else {
            // Only numbers and labelled values are recorded and routed; texts that come as labels, and other kinds,
            // are kept but not passed on: projects read the demultiplexer's texts as typed.
            Take(in, in.kind == kind::kInteger || in.kind == kind::kLabelledText || kind::IsFloat(in.kind));
        }
        CJovBasicOle::RefreshData(in);
    }
    void RefreshData2(const tv::ArrayArrival& in) override { Take(in, true); }
    // Any kind takes the slot; only doubles are recorded and sent.
    void RefreshData5(const tv::DoubleArrival& in) override { Take(in, true); }
    void RefreshDataU(const tv::TypedArrival& in) override {
        if (RunFlag() && in.value != nullptr && in.value->kind == kind::kText && in.value->Text() != nullptr)
            Take(in, true);
        CJovBasicOle::RefreshDataU(in);
    }

    void GetUncertainData(tv::WindowHandle, std::int32_t, std::int32_t) override {
        for (std::size_t i : {0u, 1u})
            if (i < Pins().size() && !Pins()[i].hasValue) RequestPinRefresh(i);
    }

    CarriedValue slot_;
};

}  // namespace jov::scalar

JOV_COMPONENT(jov::scalar::CJovDemultiplexerCtrl, {.progId = "JOV.Demultiplexer.1",
                                                   .name = "Демультиплексор",
                                                   .group = jov::Group::Scalar,
                                                   .icon = "⋲",
                                                   .help = "Передаёт входное значение на выход, выбранный адресом"})
