// The time within which a report of the benches' size must be made: a run whose mean is longer says so in its
// label and its counter, so that a slow report is seen in the table and by scripts that read it.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace bench_report {

inline constexpr double kGoalSeconds = 0.5;

// Times each iteration on the wall clock, as the user waits for the report.
class GoalTimer {
public:
    void Start() { start_ = std::chrono::steady_clock::now(); }
    void Stop() {
        total_ += std::chrono::steady_clock::now() - start_;
        ++count_;
    }
    // Sets the counter "over_goal" to 1 and the label when the mean iteration took longer than the goal.
    void Flag(benchmark::State& state) const {
        if (count_ == 0) return;
        const double mean = std::chrono::duration<double>(total_).count() / count_;
        const bool over = mean > kGoalSeconds;
        state.counters["over_goal"] = over ? 1 : 0;
        if (over) state.SetLabel("OVER THE 0.5 s GOAL");
    }

private:
    std::chrono::steady_clock::time_point start_{};
    std::chrono::steady_clock::duration total_{};
    long count_ = 0;
};

}  // namespace bench_report
