// The sliders' arithmetic.
#include "components/controls/common/slider_math.h"

#include <algorithm>
#include <cmath>

namespace jov::controls {

namespace {

// A pixel from a computed position: truncated toward zero, far values held to a range that an int carries. A
// position a rounding error short of a whole pixel counts as that pixel.
int Truncated(double p, int fallback) {
    // A logarithm of a negative value arrives here as NaN, which has no defined conversion to int.
    if (std::isnan(p)) return fallback;
    return static_cast<int>(std::trunc(std::clamp(p + (p >= 0 ? 1e-6 : -1e-6), -1e7, 1e7)));
}

double Lerp(double a, double b, double t) {
    return a + t * (b - a);
}

}  // namespace

// Scales the magnitude into 1 to 10, rounds it there and scales back: 37 gives 40, 0.037 gives
// 0.04 and 96 gives 100. The sign is put back at the end.
float RoundToOneDigit(float value) {
    // Zero and infinity would never leave the scaling loops.
    if (value == 0 || !std::isfinite(value)) return 0;
    double v = std::abs(static_cast<double>(value));
    double scale = 1;
    if (v > 10) {
        while (v > 10) {
            v /= 10;
            scale *= 10;
        }
    } else if (v < 1) {
        while (v < 1) {
            v *= 10;
            scale /= 10;
        }
    }
    const double rounded = std::trunc(v + 0.5) * scale;
    return static_cast<float>(value < 0 ? -rounded : rounded);
}

// A hundredth of the power of ten above v, or of v's own power when v is one and the step goes
// down. From 50 both directions give 1; from 100 up gives 10 and down gives 1. The small offsets
// absorb rounding in log10.
double DecadeStep(double v, bool up) {
    if (!(v > 0) || !std::isfinite(v)) return 0;
    const double exponent = std::log10(v);
    double b = 0;
    if (up)
        b = v >= 1 ? std::trunc(exponent + 1.000001) : std::trunc(exponent + 0.000001);
    else
        b = v >= 1 ? std::trunc(exponent + 0.99999) : std::trunc(exponent);
    return std::pow(10.0, b) / 100;
}

int SliderAxis::PixelOf(double v) const {
    // Equal bounds would divide by zero below.
    if (start == end) return middle;
    if (logarithmic) {
        const double perPixel = (std::log(end) - std::log(start)) / span;
        return Truncated(c + (std::log(v) - std::log(start)) / perPixel, middle);
    }
    // With c 27, span 244 and bounds 0 to 10, the value 5 lands on pixel 149.
    return Truncated(c + span * (v - start) / (end - start), middle);
}

double SliderAxis::Ratio() const {
    // The factor between neighbouring pixels, which ValueAt raises to the distance from c. It
    // needs bounds of the same sign, neither zero.
    return std::exp((std::log(end) - std::log(start)) / std::max(span - 1, 1));
}

// The result is not held to the bounds: a centre before c gives a value beyond `start`.
double SliderAxis::ValueAt(int centre) const {
    if (logarithmic) return start * std::pow(Ratio(), centre - c);
    return start + static_cast<double>(centre - c) / span * (end - start);
}

// Thins the long marks as divisions get closer: at 8 pixels every second stays, at 4 every fifth,
// at 1 every tenth.
bool IsMajorDivision(int i, int pixels) {
    if (pixels > 10) return true;
    if (pixels >= 6) return i % 2 == 0;
    if (pixels >= 2) return i % 5 == 0;
    return i % 10 == 0;
}

namespace {

// Ten divisions, with short marks about ten pixels apart between them.
ScaleMarks LinearMarks(const SliderAxis& axis) {
    ScaleMarks marks;
    const int pixels = axis.span / 10;
    if (pixels <= 0) return marks;
    for (int i = 0; i <= 10; ++i) {
        // The last division takes the bound itself, free of interpolation rounding.
        const double value = i == 10 ? axis.end : Lerp(axis.start, axis.end, i / 10.0);
        marks.divisions.push_back({axis.PixelOf(value), value, IsMajorDivision(i, pixels), i == 10});
    }
    for (std::size_t i = 0; i + 1 < marks.divisions.size(); ++i) {
        const int from = marks.divisions[i].pixel;
        const int a = marks.divisions[i + 1].pixel - from;
        const int n = a / 10;
        if (n < 2) continue;
        // Wider divisions centre the remainder: 85 pixels give a step of 10 and a shift of 2, so
        // marks at 12, 22 and on to 72.
        const int first = a <= 70 ? from : from + (a - 10 * n) / 2;
        for (int k = 1; k < n; ++k)
            marks.minor.push_back(first + k * (a / n));
    }
    return marks;
}

// A division a decade from the lower end, the marks between on the powers of ten, and short marks at 2 to 9 times
// each decade's power of ten.
ScaleMarks LogarithmicMarks(const SliderAxis& axis) {
    ScaleMarks marks;
    const double low = std::min(axis.start, axis.end), high = std::max(axis.start, axis.end);
    if (!(low > 0) || !std::isfinite(high)) return marks;
    // Floats span fewer than a hundred decades.
    const int decades = std::clamp(static_cast<int>(std::trunc(std::log10(high) - std::log10(low) + 0.5)), 1, 100);
    const int pixels = axis.span / decades;
    if (pixels <= 0) return marks;
    // Inner divisions sit on whole powers of ten even if the lower end does not: 3 to 1000 gives
    // 3, 10, 100, 1000.
    const double e0 = std::round(std::log10(low));
    std::vector<double> values{low};
    for (int i = 1; i < decades; ++i)
        values.push_back(std::pow(10.0, e0 + i));
    const double next = std::pow(10.0, e0 + decades);
    // A power just short of the upper end would crowd it: 1 to 1040 omits 1000, 1 to 2000 keeps
    // it.
    if (high - next > next / 20) values.push_back(next);
    values.push_back(high);

    for (std::size_t i = 0; i < values.size(); ++i)
        marks.divisions.push_back({axis.PixelOf(values[i]), values[i], IsMajorDivision(static_cast<int>(i), pixels)});
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
        // Short marks need at least 16 pixels between divisions.
        if (std::abs(marks.divisions[i + 1].pixel - marks.divisions[i].pixel) / 8 <= 1) continue;
        const double decade = std::pow(10.0, e0 + static_cast<double>(i));
        for (int k = 2; k <= 9; ++k)
            if (k * decade > values[i] && k * decade < values[i + 1]) marks.minor.push_back(axis.PixelOf(k * decade));
    }
    // PaintScale expects divisions in pixel order, so `last` can be set only after this.
    if (axis.start > axis.end) std::reverse(marks.divisions.begin(), marks.divisions.end());
    marks.divisions.back().last = true;
    return marks;
}

}  // namespace

ScaleMarks MakeScaleMarks(const SliderAxis& axis) {
    if (axis.start == axis.end || !std::isfinite(axis.start) || !std::isfinite(axis.end)) return {};
    return axis.logarithmic ? LogarithmicMarks(axis) : LinearMarks(axis);
}

}  // namespace jov::controls
