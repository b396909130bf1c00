// Array pass: walks through the last array received, one element a step, sending each element's number and value,
// a delayed signal pulse after each step and an end pulse after the last element.
#include "components/array/common/array_component.h"

#include <algorithm>

class CJovArrayPassCtrl final : public jov::array::CArrayComponent {
public:
    static void Describe(tv::Members<CJovArrayPassCtrl>& m) {
        using C = CJovArrayPassCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(2, "PassDelay", "Время шага по массиву, с", &C::passDelay_);
        m.Property(3, "SignalDelay", "Задержка сигнала после шага, с", &C::signalDelay_);
    }

private:
    enum Pin { kStart = 1, kArray, kNumber, kValue, kSignal, kEnd };
    static constexpr std::uint32_t kTick = 1;
    static constexpr tv::Clock::Ms kTickMs = 10;
    // Once a step's signal has gone, its counter waits far below any delay until the next step.
    static constexpr std::int32_t kSignalSent = -10'000'000;

    void OnCreate() override {
        SetQueOnRun(2);
        SetNumberedCaption(QStringLiteral("Проход_по_массиву"));
        AddPin(
            jov::Input(kStart, jov::PinType::IN_BOOL, "Старт/Стоп", "Начать проход").At(1.0f / 3).Flags(false, false));
        AddPin(jov::Input(kArray, jov::PinType::IN_PARRAY, "Массив", "Входной массив")
                   .At(2.0f / 3)
                   .Kind(jov::kind::kFloatArray)
                   .Flags(false, false));
        AddPin(jov::Output(kNumber, jov::PinType::OUT_SIGNAL, "Номер", "Текущий номер").At(0.2f));
        AddPin(jov::Output(kValue, jov::PinType::OUT_SIGNAL, "Значение", "Текущее значение").At(0.4f));
        AddPin(jov::Output(kSignal, jov::PinType::OUT_BOOL, "Сигнал", "Сигнал задержки").At(0.6f));
        AddPin(jov::Output(kEnd, jov::PinType::OUT_BOOL, "Окончание", "Окончание").At(0.8f));
        AddPropertyManagerPin();
    }

    // The copy takes the whole array received, whatever its length; an array of texts is not one to walk.
    void RefreshData2(const tv::ArrayArrival& in) override {
        if (in.pin == kArray && !in.array.IsNull() && in.array.Kind() == tv::ElementKind::Float) {
            const std::span<const float> x = jov::array::FloatsOf(in.array, in.count, scratch_);
            elements_.assign(x.begin(), x.end());
        }
        FinishArrival(in, jov::array::CountRule::AsReceived);
    }

    // Any value starts the walk again from the first element; a value above 0 walks on, others stop.
    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kStart) {
            signalTicks_ = stepTicks_ = 0;
            step_ = 1;
            walking_ = in.AsInt() > 0;
            if (walking_) {
                SetTimer(kTick, kTickMs);
            } else {
                KillTimer(kTick);
            }
            SendStep();
        }
        CArrayComponent::RefreshData(in);
    }

    // One tick of the walk: the signal of the step, the next step, and the end once the steps pass the last element.
    void OnTimer(std::uint32_t id) override {
        if (id != kTick) return CArrayComponent::OnTimer(id);
        if (!walking_) return KillTimer(kTick);
        ++signalTicks_;
        ++stepTicks_;
        if (static_cast<float>(signalTicks_) > signalDelay_ * 1000.0f / kTickMs) {
            signalTicks_ = kSignalSent;
            Pulse(kSignal);
        }
        if (static_cast<float>(stepTicks_) > passDelay_ * 1000.0f / kTickMs) {
            ++step_;
            signalTicks_ = stepTicks_ = 0;
            if (step_ <= std::ssize(elements_)) SendStep();
        }
        if (step_ > std::ssize(elements_)) {
            walking_ = false;
            KillTimer(kTick);
            Pulse(kEnd);
        }
    }

    void SendStep() {
        const std::size_t index = static_cast<std::size_t>(step_ - 1);
        SendNumber(kNumber, static_cast<float>(index));
        SendNumber(kValue, index < elements_.size() ? elements_[index] : 0.0f);
    }

    void Pulse(std::int32_t pin) {
        SendValue(pin, HelpString(), 1, jov::kind::kInteger);
        SendValue(pin, HelpString(), 0, jov::kind::kInteger);
    }

    float passDelay_ = 1.0f;
    float signalDelay_ = 0.5f;
    std::vector<float> elements_;
    std::vector<float> scratch_;
    std::int64_t step_ = 1;  // the element's index + 1
    std::int32_t signalTicks_ = 0;
    std::int32_t stepTicks_ = 0;
    bool walking_ = false;
};

JOV_COMPONENT(CJovArrayPassCtrl, {.progId = "JOV.ArrayPass.1",
                                  .name = "Проход_по_массиву",
                                  .group = jov::Group::Array,
                                  .icon = "{▸}",
                                  .help = "Проходит по массиву, посылая номер и значение каждого элемента по очереди"})
