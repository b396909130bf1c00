// The sliders' arithmetic: values to pixels along the track and back, the step units of the arrow buttons and the
// paging, the rounding to one significant digit, and the marks of the scale. Plain functions, no framework.
#pragma once

#include <cstdint>
#include <vector>

namespace jov::controls {

// `v` rounded to one significant digit, half away from zero: 150 gives 200, 95 gives 100, 0.034 gives 0.03, -1.4
// gives -1. Zero and values that are not finite give 0.
float RoundToOneDigit(float v);

// The step unit at `v`: a hundredth of the power of ten that `v` lies under, taken on the lower side at an exact
// power when stepping down (10 steps down by 0.1, up by 1). 0 for 0, negative and non-finite values; the callers
// then step by a hundredth of the range.
double DecadeStep(double v, bool up);

// Values along the track. `start` is the value at pixel `c` (the left or top end of the scale), `end` the value at
// `c + span`. With equal ends every value lies at `middle`.
struct SliderAxis {
    double start = 0, end = 10;
    int c = 0;
    int span = 1;  // pixels from one end of the scale to the other, at least 1
    int middle = 0;
    bool logarithmic = false;

    // The pixel of a value, truncated; the logarithmic scale divides by the span one way (PixelOf) and by the span
    // less one the other (ValueAt), as stored screens were laid out.
    int PixelOf(double v) const;
    // The value under a thumb centred at `centre`.
    double ValueAt(int centre) const;
    double Ratio() const;  // the logarithmic scale's value ratio from one pixel to the next
    bool operator==(const SliderAxis&) const = default;
};

// One mark of the scale: its pixel along the track and, for the marks that divide it, its value and whether it gets
// a long mark and a label.
struct ScaleMark {
    int pixel = 0;
    double value = 0;
    bool major = false;
    bool last = false;  // the mark at the far end; its label is always shown
};

struct ScaleMarks {
    std::vector<ScaleMark> divisions;  // ascending in pixel
    std::vector<int> minor;            // pixels of the short marks between them
};

// The marks of a linear scale: ten divisions; of a logarithmic one: one division a decade. Empty when the scale
// has no length or its ends are equal.
ScaleMarks MakeScaleMarks(const SliderAxis& axis);

// Whether division `i` gets a long mark and a label, with `pixels` pixels a division: every one when there is room,
// then every second, fifth or tenth.
bool IsMajorDivision(int i, int pixels);

}  // namespace jov::controls
