// The work queue of unit programs: one request waiting, replaced by newer ones, results into a mailbox.
#include "suite/units/frame/unit_program.h"

#include "platform/window/post.h"

namespace tv::units {
class UnitProgram::Mailbox final : public UnitOutput {
public:
    Mailbox(UnitProgram& program, std::stop_token stop) : program_(program), stop_(std::move(stop)) {}

    void Post(UnitResult result) override {
        bool first = false;
        {
            std::lock_guard lock(program_.mutex_);
            if (stop_.stop_requested()) return;  // the owner is stopping and would drop it anyway
            first = program_.arrived_.empty();
            program_.arrived_.push_back(std::move(result));
        }
        // One message per burst: the owner takes everything that arrived when it handles it.
        if (first) PostMessage(program_.owner_, kResultsArrived);
    }

private:
    UnitProgram& program_;
    std::stop_token stop_;
};

void UnitProgram::Start(WindowHandle owner) {
    owner_ = owner;
    started_ = true;
    OnStarted();
}

void UnitProgram::Stop() {
    for (Clock::TimerId id : timers_)
        Clock::Stop(id);
    timers_.clear();
    queue_.Stop();
    started_ = false;
    std::lock_guard lock(mutex_);
    job_.reset();
    arrived_.clear();
}

bool UnitProgram::Running() const {
    std::lock_guard lock(mutex_);
    return started_ && !lost_;
}

void UnitProgram::SetValue(std::int32_t index, double value) {
    parameters_.SetValue(index, value);
    OnParameter(index);
}

void UnitProgram::SetText(std::int32_t index, QString text, double value) {
    parameters_.SetText(index, std::move(text), value);
    OnParameter(index);
}

std::vector<UnitResult> UnitProgram::TakeResults() {
    std::lock_guard lock(mutex_);
    return std::exchange(arrived_, {});
}

bool UnitProgram::TakeLoss() {
    std::lock_guard lock(mutex_);
    if (!lost_ || lossReported_) return false;
    lossReported_ = true;
    return true;
}

void UnitProgram::RequestCompute() {
    if (!started_) return;
    {
        std::lock_guard lock(mutex_);
        if (lost_) return;
        const bool queued = job_.has_value();
        job_ = parameters_;
        if (queued) return;  // the job already queued takes the newer parameters
    }
    queue_.Post([this](std::stop_token stop) { ComputeWaiting(stop); });
}

void UnitProgram::ComputeEvery(Clock::Ms period) {
    if (!started_) return;
    timers_.push_back(Clock::Start(period, true, [this] { RequestCompute(); }));
}

void UnitProgram::ComputeWaiting(std::stop_token stop) {
    UnitParameters parameters;
    {
        std::lock_guard lock(mutex_);
        if (!job_.has_value() || lost_) return;
        parameters = std::move(*job_);
        job_.reset();
    }
    Mailbox mailbox(*this, stop);
    bool failed = false;
    try {
        Compute(parameters, mailbox, stop);
    } catch (...) {
        failed = true;  // a program that cannot go on is lost; its owner restarts it if it wants
    }
    if (!failed) return;
    {
        std::lock_guard lock(mutex_);
        lost_ = true;
        job_.reset();
    }
    PostMessage(owner_, kProgramLost);
}

}  // namespace tv::units
