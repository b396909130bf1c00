// Plan cache: FFTW's planner is not reentrant, and measuring a plan is slow, so each problem is planned once.
#include "suite/ipp/fft_plans.h"

#include <map>
#include <memory>
#include <mutex>

namespace jov::ipp {
namespace {

// Up to this order the planner measures candidate algorithms (about a second at 2^16 points, once per process),
// which makes transforms about a third faster than its estimate; above it, measuring takes too long to be worth it.
constexpr int kMaxMeasuredOrder = 20;

struct FloatsDeleter {
    void operator()(void* p) const { fftwf_free(p); }
};
using Floats = std::unique_ptr<float[], FloatsDeleter>;

class PlanCache {
public:
    PlanCache() = default;
    PlanCache(const PlanCache&) = delete;
    PlanCache& operator=(const PlanCache&) = delete;
    ~PlanCache() {
        for (const auto& [key, plan] : plans_)
            fftwf_destroy_plan(plan);
    }

    fftwf_plan Get(const PlanKey& key) {
        const std::lock_guard lock(mutex_);
        if (const auto found = plans_.find(key); found != plans_.end()) return found->second;
        const fftwf_plan plan = Make(key);
        if (plan != nullptr) plans_.emplace(key, plan);
        return plan;
    }

private:
    // Plans on scratch arrays, since measuring overwrites them. An unaligned plan is shifted by one float.
    static fftwf_plan Make(const PlanKey& key) {
        const int n = 1 << key.order;
        const int shift = key.aligned ? 0 : 1;
        const std::size_t floats = 2 * static_cast<std::size_t>(n) + shift;
        const Floats in(static_cast<float*>(fftwf_malloc(floats * sizeof(float))));
        const Floats out(key.inPlace ? nullptr : static_cast<float*>(fftwf_malloc(floats * sizeof(float))));
        if (!in || (!key.inPlace && !out)) return nullptr;
        auto* const source = reinterpret_cast<fftwf_complex*>(in.get() + shift);
        auto* const target = key.inPlace ? source : reinterpret_cast<fftwf_complex*>(out.get() + shift);
        unsigned flags = key.order <= kMaxMeasuredOrder ? FFTW_MEASURE : FFTW_ESTIMATE;
        if (!key.aligned) flags |= FFTW_UNALIGNED;
        return fftwf_plan_dft_1d(n, source, target, key.sign, flags);
    }

    std::mutex mutex_;
    std::map<PlanKey, fftwf_plan> plans_;
};

}  // namespace

fftwf_plan CachedPlan(const PlanKey& key) {
    static PlanCache cache;
    return cache.Get(key);
}

}  // namespace jov::ipp
