// For loop: runs the loop body a counted number of times with a loop variable that grows by a fixed increment.
#include "components/scalar/common/loop.h"

namespace jov::scalar {

// A start value sets the loop variable and sends the first step; from then on each answer from the
// body counts one step, adds the increment and either asks for the next step or ends the loop. The
// flags active_ and awaiting_ carry this state: the first blocks a second start, the second
// decides whether an answer counts. Answers may come as numbers or as typed values, and both lead
// to StepDone.
class CJovCycleForCtrl final : public CLoopCtrl {
public:
    static void Describe(tv::Members<CJovCycleForCtrl>& m) {
        using C = CJovCycleForCtrl;
        m.Property(1, "Quantity", "Количество тактов цикла", &C::GetQuantity, &C::SetQuantity);
        m.Property(2, "Increment", "Приращение переменной цикла за такт", &C::GetIncrement, &C::SetIncrement);
        m.Property(3, "Delay", "Задержка следующего такта, с", &C::GetDelay, &C::SetDelay);
    }

    std::int32_t GetQuantity() const { return quantity_; }
    void SetQuantity(std::int32_t n) {
        // Zero and negative counts become 1, in line with StepDone, which tests the count after a
        // step and so cannot skip the body.
        quantity_ = n > 0 ? n : 1;
        SetModifiedFlag();
    }
    float GetIncrement() const { return increment_; }
    void SetIncrement(float v) {
        increment_ = v;
        SetModifiedFlag();
    }

private:
    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Цикл FOR"));
        AddLoopPins(Input(kStart, PinType::IN_SIGNAL, "Значение", "Начальное значение переменной цикла"),
                    Input(kAnswer, PinType::IN_ALL, "Импульс", "Импульс окончания такта цикла").Kind(kind::kInteger),
                    Output(kStep, PinType::OUT_SIGNAL, "Выход", ""), "Выходная переменная в тело цикла");
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x30000) {
            px.Exchange(QStringLiteral("Количество циклов"), quantity_, 1);
            px.Exchange(QStringLiteral("Инкремент входного значения"), increment_, 0.0f);
            px.Exchange(QStringLiteral("Задержка выполнения следующего такта цикла"), delay_, 0.0f);
            // Exchange writes straight into the fields, so the loaded values go through the
            // setters to get the same limits as values set by hand.
            SetQuantity(quantity_);
            SetDelay(delay_);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SendStep() override { SendValue(kStep, HelpString(), variable_); }

    // The 0 on the end pin goes first, so that a body answering at once ends the loop with 1, not 0.
    void StartLoop() {
        active_ = true;
        // Set before Step, because a body that answers during the send would otherwise find
        // awaiting_ false and its answer would be dropped.
        awaiting_ = true;
        counter_ = 0;
        SendEnd(0);
        Step();
    }

    // With a start of 2, an increment of 0.5 and a quantity of 3, the body gets 2, 2.5 and 3; the
    // third answer makes the counter 3, and 3 < 3 fails, so the loop ends.
    void StepDone() {
        ++counter_;
        // Cleared before the next step is requested, so that a repeated answer to the same step is
        // not counted twice.
        awaiting_ = false;
        // The sum is kept in a float, so rounding builds up over many steps with an increment such
        // as 0.1.
        variable_ += increment_;
        NextStepOrEnd(counter_ < quantity_);
    }

    void StopLoop() {
        variable_ = 0;
        EndLoop();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (RunFlag()) {
            // A start value that arrives during a loop is ignored and leaves the variable as it
            // is.
            if (in.pin == kStart && !active_) {
                variable_ = in.AsFloat();
                StartLoop();
            } else if (in.pin == kAnswer && awaiting_) {
                StepDone();
            } else if (in.pin == kStop && in.bits != 0) {
                StopLoop();
            }
        }
        CJovBasicOle::RefreshData(in);
    }
    void RefreshDataU(const tv::TypedArrival& in) override {
        // What the typed answer contains does not matter here; its arrival alone completes the
        // step.
        if (RunFlag() && in.pin == kAnswer && awaiting_) StepDone();
        CJovBasicOle::RefreshDataU(in);
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        variable_ = 0;
        active_ = awaiting_ = false;
        // Drops a step still waiting out its delay, so that it cannot fire into the new run or
        // after a stop.
        CancelStep();
    }

    std::int32_t quantity_ = 1;
    float increment_ = 0;
    float variable_ = 0;
    std::int32_t counter_ = 0;
};

}  // namespace jov::scalar

JOV_COMPONENT(jov::scalar::CJovCycleForCtrl, {.progId = "JOV.CycleFor.1",
                                              .name = "Цикл for",
                                              .group = jov::Group::Scalar,
                                              .icon = "for",
                                              .help = "Повторяет тело цикла заданное число раз"})
