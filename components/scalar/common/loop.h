// The loop family (For, While): a step pulse into the loop body, the body's answer, then the next step at once or
// after a delay, until the loop ends with an end pulse.
#pragma once

#include "base/component.h"

#include <algorithm>
#include <cmath>

namespace jov::scalar {

class CLoopCtrl : public CJovBasicOle {
public:
    float GetDelay() const { return delay_; }
    void SetDelay(float seconds) {
        delay_ = seconds > 0 ? seconds : 0;  // NaN as well
        SetModifiedFlag();
    }

protected:
    // Pin 2 brings the body's answer (For: a pulse; While: the loop value), pin 3 a stop pulse.
    enum Pin { kStart = 1, kAnswer, kStop, kStep, kEnd };
    static constexpr std::uint32_t kStepTimer = 1;  // the base's channel timer has another id
    static constexpr std::int64_t kLongestDelayMs = 24LL * 3600 * 1000 * 365;

    // Sends one step into the body, which may answer inside the send.
    virtual void SendStep() = 0;

    // The next step: at once, or when the delay has passed. With no delay, a body that answers inside the step
    // would nest every step in the previous one; the step running now starts the next when it returns, so a loop
    // of any length runs in constant stack.
    void ScheduleStep() {
        if (delay_ > 0) {
            const double ms = std::trunc(static_cast<double>(delay_) * 1000.0);
            SetTimer(kStepTimer, static_cast<std::int64_t>(std::clamp(ms, 1.0, double(kLongestDelayMs))));
            timerPending_ = true;
        } else {
            Step();
        }
    }

    void Step() {
        stepDue_ = true;
        if (stepping_) return;
        stepping_ = true;
        while (stepDue_) {
            stepDue_ = false;
            SendStep();
        }
        stepping_ = false;
    }

    // Forgets a step that is due or waiting for its time.
    void CancelStep() {
        stepDue_ = false;
        if (timerPending_) KillTimer(kStepTimer);
        timerPending_ = false;
    }

    void SendEnd(std::int32_t value) { SendValue(kEnd, HelpString(), value, kind::kInteger); }

    // After a step: schedule the next one while the loop goes on, else end it with the pulse 1.
    void NextStepOrEnd(bool goOn) {
        if (goOn) {
            awaiting_ = true;
            ScheduleStep();
        } else {
            active_ = false;
            SendEnd(1);
        }
    }

    // Stops the loop at once and sends its end pulse.
    void EndLoop() {
        active_ = awaiting_ = false;
        CancelStep();
        SendEnd(1);
    }

    void OnTimer(std::uint32_t id) override {
        if (id != kStepTimer) return CJovBasicOle::OnTimer(id);
        KillTimer(kStepTimer);
        timerPending_ = false;
        if (active_) Step();
    }

    void AddLoopPins(PinSpec start, PinSpec answer, PinSpec step, const char* stepDescription) {
        AddPin(start.At(0.25f));
        AddPin(answer.At(0.5f));
        AddPin(Input(kStop, PinType::IN_BOOL, "Импульс", "Импульс прерывания цикла").At(0.75f));
        AddPin(step.At(1.0f / 3));
        PinAt(kStep - 1)->description = QString::fromUtf8(stepDescription);
        AddPin(Output(kEnd, PinType::OUT_BOOL, "Импульс", "Импульс об окончании цикла").At(2.0f / 3));
        AddPropertyManagerPin();
    }

    bool active_ = false;
    bool awaiting_ = false;
    float delay_ = 0;

private:
    bool stepDue_ = false;
    bool stepping_ = false;
    bool timerPending_ = false;
};

}  // namespace jov::scalar
