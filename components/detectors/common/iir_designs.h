// The recursive filters of the detectors, in both precisions, over one family of templates.
//
// The single-precision family is the array components' own. The double-precision one differs only in its design
// rules: a lower cut-off limit (the rate / 500000 or 0.2 / rate), orders up to 12, and integrators whose taps weigh
// the newer sample more.
#pragma once

#include "components/array/common/iir_filters.h"

namespace jov::detectors {

namespace iir = array::iir;

// The design rules of the double-precision family.
struct DoublePrecisionIirRules {
    static constexpr int kMaxOrder = 12;
    // b0 and b1 of the integrators of kinds 4, 5 and 6, before their division by the rate.
    static constexpr double kIntegrators[3][2] = {{0.875, 0.125}, {8581.125, 1225.875}, {875.0, 125.0}};
    // The lowest cut-off a low-pass or high-pass is designed for, which is also its distance below half the rate.
    template <class T>
    static T LowestCutoff(T fs) {
        const T a = fs / T(500000), b = T(0.2) / fs;
        return a > b ? a : b;
    }
    // The Butterworth order for a relative cut-off r (cut-off / rate).
    template <class T>
    static int Order(T r) {
        const T d = r > T(0.25) ? T(0.5) - r : r;
        if (d > T(0.1)) return 12;
        if (d > T(0.05)) return 10;
        if (d > T(0.02)) return 8;
        if (d > T(0.005)) return 6;
        if (d > T(0.0001)) return 4;
        return 2;
    }
};

}  // namespace jov::detectors

namespace jov::array {
extern template class CCustomIirFiltrT<double, detectors::DoublePrecisionIirRules>;
extern template class CIirFiltrInternalT<double, detectors::DoublePrecisionIirRules>;
extern template class CIirFiltrSimpleT<double, detectors::DoublePrecisionIirRules>;
extern template class CIirFiltrBandT<double, detectors::DoublePrecisionIirRules>;
}  // namespace jov::array

namespace jov::detectors {

// Double precision: kinds 13 and 14 (Butterworth), 0 and 2 to 6 (fixed), the band of two halves, and kind 20.
using CCustomIirFiltrDouble = array::CCustomIirFiltrT<double, DoublePrecisionIirRules>;
using CIirFiltrInternalDouble = array::CIirFiltrInternalT<double, DoublePrecisionIirRules>;
using CIirFiltrSimpleDouble = array::CIirFiltrSimpleT<double, DoublePrecisionIirRules>;
using CIirFiltrBandDouble = array::CIirFiltrBandT<double, DoublePrecisionIirRules>;

// Single precision.
using array::CCustomIirFiltr;
using array::CIirFiltrBand;
using array::CIirFiltrInternal;
using array::CIirFiltrSimple;

}  // namespace jov::detectors
