// The FFTW plans behind every FFT spec: made once per problem for the whole process, under one lock.
#pragma once

#include <fftw3.h>

#include <compare>

namespace jov::ipp {

// One transform problem, on interleaved complex values.
struct PlanKey {
    int order = 0;
    int sign = FFTW_FORWARD;
    bool inPlace = false;
    bool aligned = true;  // every array on FFTW's SIMD alignment
    // The check takes the zero that the defaulted comparison is tested against for a null pointer.
    auto operator<=>(const PlanKey&) const = default;  // NOLINT(modernize-use-nullptr)
};

// The plan for `key`, or null if FFTW cannot make one. Executing it on new arrays of the same kind is thread-safe.
fftwf_plan CachedPlan(const PlanKey& key);

}  // namespace jov::ipp
