// What the suite's display controls share: colours given as 0x00BBGGRR, bounds that may come reversed or broken, and
// the event by which each tells the value the operator picked.
#pragma once

#include <QColor>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tv::displays {

// Event 1: the operator picked a value.
inline constexpr int kPicked = 1;

inline QColor FromColorRef(std::uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// A range from two bounds in either order; broken bounds (not finite) make an empty range at 0.
struct Range {
    double lo = 0, hi = 0;
    static Range Of(double a, double b) {
        if (!std::isfinite(a) || !std::isfinite(b)) return {};
        return {std::min(a, b), std::max(a, b)};
    }
    double Span() const { return hi - lo; }
    double Clamp(double v) const { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }
    // Where `v` lies, 0 at lo and 1 at hi; 0 for an empty range.
    double Fraction(double v) const { return Span() > 0 ? (Clamp(v) - lo) / Span() : 0; }
};

// A number as the scales label it: at most `decimals` places, no trailing zeros.
QString ScaleLabel(double v, int decimals = 2);

}  // namespace tv::displays
