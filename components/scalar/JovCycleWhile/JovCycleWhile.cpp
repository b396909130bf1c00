// While loop: runs the loop body until the value that the body returns passes a threshold.
#include "components/scalar/common/loop.h"

namespace jov::scalar {

// A pulse of 1 starts the loop and sends a pulse to the body; the number the body returns is
// compared with the threshold, and the result either asks for another pulse or ends the loop.
// Since the test needs an answer, the body gets at least one pulse per start. The flags active_
// and awaiting_ keep out a second start and answers nobody asked for.
class CJovCycleWhileCtrl final : public CLoopCtrl {
public:
    static void Describe(tv::Members<CJovCycleWhileCtrl>& m) {
        using C = CJovCycleWhileCtrl;
        m.Property(1, "Value", "Порог окончания цикла", &C::GetValue, &C::SetValue);
        m.Property(2, "Delay", "Задержка следующего такта, с", &C::GetDelay, &C::SetDelay);
        m.Property(3, "Stop", "Условие окончания цикла", &C::GetStop, &C::SetStop);
    }

    float GetValue() const { return threshold_; }
    void SetValue(float v) {
        threshold_ = v;
        SetModifiedFlag();
    }
    QString GetStop() const { return stop_ == kAbove ? kAboveText() : kBelowText(); }
    void SetStop(const QString& text) {
        // Any text other than the exact "above" wording, an empty or misspelt one included,
        // selects the "below" rule.
        stop_ = text == kAboveText() ? kAbove : kBelow;
        SetModifiedFlag();
    }

private:
    // These numbers are stored in saved projects through stop_, so renumbering them would change
    // the meaning of existing files.
    enum StopRule : std::int32_t { kAbove = 0, kBelow = 1 };
    static QString kAboveText() { return QStringLiteral("По превышению порога"); }
    static QString kBelowText() { return QStringLiteral("По принижению порога"); }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Цикл WHILE"));
        AddLoopPins(Input(kStart, PinType::IN_BOOL, "Импульс", "Импульс начала цикла"),
                    Input(kAnswer, PinType::IN_SIGNAL, "Значение", "Входное значение переменной цикла"),
                    Output(kStep, PinType::OUT_BOOL, "Импульс", ""), "Импульс начала следующего такта цикла");
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x30000) {
            px.Exchange(QStringLiteral("Порог окончания цикла"), threshold_, 0.0f);
            px.Exchange(QStringLiteral("Задержка выполнения следующего такта цикла"), delay_, 0.0f);
            px.Exchange(QStringLiteral("Остановка цикла"), stop_, std::int32_t{kAbove});
            SetDelay(delay_);
            // Folds any other stored number into the two known rules: a loaded 7 becomes kBelow.
            if (stop_ != kAbove) stop_ = kBelow;
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SendStep() override { SendValue(kStep, HelpString(), 1, kind::kInteger); }

    void ContinueOrEnd(float v) {
        // Reaching the threshold is enough to stop under both rules. With a threshold of 10,
        // kAbove goes on at 9.5 and ends at 10, while kBelow goes on at 12 and ends at 10. A NaN
        // answer fails both comparisons and so ends the loop too.
        const bool goOn = stop_ == kAbove ? v < threshold_ : v > threshold_;
        NextStepOrEnd(goOn);
    }

    void StopLoop() {
        last_ = 0;
        EndLoop();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (RunFlag()) {
            if (in.pin == kStart && in.bits == 1 && !active_) {
                // Both flags are up before the pulse leaves, since the body may answer before Step
                // returns.
                active_ = awaiting_ = true;
                Step();
            } else if (in.pin == kAnswer && awaiting_) {
                // Lowered before the decision, because a request for the next step may raise it
                // again; lowering it afterwards could lose the next answer.
                awaiting_ = false;
                last_ = in.AsFloat();
                ContinueOrEnd(last_);
            } else if (in.pin == kStop && in.bits != 0) {
                // Any nonzero value on the stop pin ends the loop, whereas a start needs exactly
                // 1.
                StopLoop();
            }
        }
        CJovBasicOle::RefreshData(in);
    }

    // A start with no loop running changes nothing; every stop, and a start during a loop, ends it with a pulse.
    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        // True in three of the four cases: a stop with or without a loop running, and a start
        // while one is active.
        if (!(run && !active_)) StopLoop();
    }

    float threshold_ = 0;
    std::int32_t stop_ = kAbove;
    float last_ = 0;
};

}  // namespace jov::scalar

JOV_COMPONENT(jov::scalar::CJovCycleWhileCtrl, {.progId = "JOV.CycleWhile.1",
                                                .name = "Цикл while",
                                                .group = jov::Group::Scalar,
                                                .icon = "while",
                                                .help = "Повторяет тело цикла, пока ответ тела не перейдёт порог"})
