// Multiplexer: passes the last value of the input that the address selects on to its one output, whatever its kind.
#include "components/scalar/common/switch_ctrl.h"

#include <algorithm>
#include <vector>

namespace jov::scalar {

// Keeps the latest value of each input in a slot and sends the slot that the address selects.
// Numbers, arrays, doubles and text all go through Take, which stores the value and forwards it
// only if its input is the selected one. A new address forwards the value already held, without
// waiting for the input to send again. Pins 1 and 2 are the address and the output, so input k is
// pin k + 2 and slot k - 1.
class CJovMultiplexerCtrl final : public CSwitchCtrl {
public:
    static void Describe(tv::Members<CJovMultiplexerCtrl>& m) {
        using C = CJovMultiplexerCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Input", "Количество входов", &C::GetInput, &C::SetInput);
        m.Property(2, "State", "Номер входа, передаваемого на выход", &C::GetState, &C::SetState);
    }

    std::int32_t GetInput() const { return count_; }
    void SetInput(std::int32_t n) { SetCount(n); }
    std::int32_t GetState() const { return address_; }
    void SetState(std::int32_t address) {
        // Setting the same address again sends nothing, whereas an arrival on the address pin
        // routes every time.
        if (address != address_) {
            address_ = address;
            RouteSelected();
        }
        SetModifiedFlag();
    }

private:
    enum Pin { kAddress = 1, kOutput, kFirstInput };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Мультиплексор"));
        CreatePins();
    }

    void DoPropExchange(tv::PropExchange& px) override { ExchangeSwitch(px, QStringLiteral("Количество входов")); }

    void AddPins(bool rebuilt) override {
        // A negative count is treated as no inputs, which leaves just the address and the output.
        const std::int32_t n = std::max(count_, 0);
        // The address takes row 1 and input k row k + 1. Two inputs make four rows, with the
        // address at 0.25 and the inputs at 0.5 and 0.75.
        const float rows = static_cast<float>(n + 2);
        AddPin(Input(kAddress, PinType::IN_ALL, "Адрес", "").At(1.0f / rows).Kind(kind::kFloat));
        // The description is filled in after AddPin, since the pin has to exist before PinAt can
        // reach it.
        PinAt(0)->description =
            rebuilt ? QStringLiteral("Состояние мультиплексора") : QStringLiteral("Адрес коммутации линии");
        AddPin(Output(kOutput, PinType::OUT_ALL, "Выход", "Выход мультиплексора").Kind(kind::kInteger));
        for (std::int32_t k = 1; k <= n; ++k)
            AddPin(PinSpec{k + 2, QStringLiteral("Вход %1").arg(k), QStringLiteral("Вход мультиплексора"), 0.0f,
                           static_cast<float>(k + 1) / rows, PinSide::Left, PinType::IN_ALL, kind::kInteger, false,
                           false});
        // The vector only grows: going from 4 inputs to 2 and back finds the old values of inputs
        // 3 and 4 still there.
        if (slots_.size() < static_cast<std::size_t>(n)) slots_.resize(n);  // values survive a change of the count
    }

    // Each input adds 16 to a base of 36, so three inputs give 84.
    std::uint32_t Height() const override { return count_ >= 1 ? 16 * count_ + 36 : 40; }

    // Inputs count from 1, and null stands for any number without a slot. Both limits are needed:
    // the vector can be longer than the count after a reduction, and shorter until AddPins has
    // resized it.
    CarriedValue* Slot(std::int32_t input) {
        return input >= 1 && input <= count_ && input <= static_cast<std::int32_t>(slots_.size()) ? &slots_[input - 1]
                                                                                                  : nullptr;
    }

    void RouteSelected() {
        // An address outside the inputs, such as 0, is not an error: nothing is sent and the
        // address stays as set.
        if (CarriedValue* slot = Slot(address_); slot != nullptr && !Unrouted(*slot))
            Forward(kOutput, *slot, Pass::Own);
    }

    // Keeps the value of an input and routes it when that input is selected.
    template <class In>
    void Take(const In& in) {
        // Pin 3 is input 1. The address and output pins give -1 and 0, for which Slot returns
        // null, so an array or double arriving there is ignored.
        CarriedValue* slot = Slot(in.pin - 2);
        if (slot == nullptr) return;
        *slot = CarriedValue::Of(in);
        // Record is given the zero-based pin index, so pin 3 is index 2.
        if (!Unrouted(*slot)) Record(in.pin - 1, *slot, in.label);
        // The slot must be filled before this step, because RouteSelected reads the value from
        // there and not from the arrival.
        if (in.pin - 2 == address_) RouteSelected();
    }

    // Integer kinds beyond 0 and 5 are kept in the slot but neither recorded nor sent.
    static bool Unrouted(const CarriedValue& v) { return v.channel == Channel::Value && v.kind >= 10 && v.kind <= 12; }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kAddress) {
            // The address is taken before routing, so that the value sent belongs to the new
            // selection.
            TakeAddress(in);
            RouteSelected();
        } else {
            Take(in);
        }
        CJovBasicOle::RefreshData(in);
    }
    void RefreshData2(const tv::ArrayArrival& in) override { Take(in); }
    // Any kind takes the slot; only doubles are recorded and sent.
    void RefreshData5(const tv::DoubleArrival& in) override { Take(in); }
    void RefreshDataU(const tv::TypedArrival& in) override {
        // Text is taken only in run mode, and the pointer is checked before it is read. Other
        // typed values leave the slots alone and go just to the base.
        if (RunFlag() && in.value != nullptr && in.value->kind == kind::kText && in.value->Text() != nullptr) Take(in);
        CJovBasicOle::RefreshDataU(in);
    }

    void GetUncertainData(tv::WindowHandle, std::int32_t, std::int32_t) override {
        // Asks for fresh data on each pin that holds no value yet, the address included; the
        // output is skipped because its value is produced here.
        for (std::size_t i = 0; i < Pins().size(); ++i)
            if (i != kOutput - 1 && !Pins()[i].hasValue) RequestPinRefresh(i);
    }

    std::vector<CarriedValue> slots_;
};

}  // namespace jov::scalar

JOV_COMPONENT(jov::scalar::CJovMultiplexerCtrl, {.progId = "JOV.Multiplexer.1",
                                                 .name = "Мультиплексор",
                                                 .group = jov::Group::Scalar,
                                                 .icon = "⋺",
                                                 .help = "Передаёт на выход значение входа, выбранного адресом"})
