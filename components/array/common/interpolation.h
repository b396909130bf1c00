// Resampling a tabulated function (x1, y1) at the points x2: piecewise linear, linear in the decimal logarithm of
// x, and the natural cubic spline. x1 is taken as ascending; nothing verifies it.
#pragma once

#include <memory>
#include <span>
#include <vector>

namespace jov::array {

namespace interpolation {
inline constexpr int kSpline = 1;
inline constexpr int kLinear = 2;
inline constexpr int kLogarithmic = 3;
}  // namespace interpolation

class CCustomInterpolation {
public:
    virtual ~CCustomInterpolation() = default;
    // A subclass takes only its own kind, and then becomes usable.
    virtual bool SetType(int) { return valid_; }
    // Writes the value at each x2 into y2 (of x2's length) from the first min(|x1|, |y1|) points; false, with y2
    // untouched, while not usable or without a point.
    virtual bool Interpolate(std::span<const float> x1, std::span<const float> y1, std::span<const float> x2,
                             std::span<float> y2) {
        (void)x1, (void)y1, (void)x2, (void)y2;
        return valid_;
    }

    bool Valid() const { return valid_; }
    int Kind() const { return kind_; }

protected:
    bool Accept(int kind, int own) {
        if (kind == own) {
            kind_ = kind;
            valid_ = true;
        }
        return valid_;
    }

    bool valid_ = false;
    int kind_ = 0;
};

class CLinearInterpolation : public CCustomInterpolation {
public:
    bool SetType(int kind) override { return Accept(kind, interpolation::kLinear); }
    bool Interpolate(std::span<const float> x1, std::span<const float> y1, std::span<const float> x2,
                     std::span<float> y2) override;
};

// Linear in log10(x); x at or below 0 gives NaN or infinities.
class CLogarithmInterpolation : public CCustomInterpolation {
public:
    bool SetType(int kind) override { return Accept(kind, interpolation::kLogarithmic); }
    bool Interpolate(std::span<const float> x1, std::span<const float> y1, std::span<const float> x2,
                     std::span<float> y2) override;
};

// The natural cubic spline, built again at every call; beyond the ends the end segments' cubics go on. Over a
// single point it is that point's value everywhere.
class CSplineInterpolation : public CCustomInterpolation {
public:
    bool SetType(int kind) override { return Accept(kind, interpolation::kSpline); }
    bool Interpolate(std::span<const float> x1, std::span<const float> y1, std::span<const float> x2,
                     std::span<float> y2) override;

private:
    // The cubic of one segment about its right end x: ((d t / 6 + c / 2) t + b) t + a with t = x' - x.
    struct Record {
        float a, b, c, d, x;
    };
    void Build(std::span<const float> x1, std::span<const float> y1);
    float Evaluate(float x) const;

    std::vector<Record> records_;
};

// The interpolator of a kind (1 spline, 3 logarithmic, anything else linear), already usable.
std::unique_ptr<CCustomInterpolation> MakeInterpolation(int kind);

}  // namespace jov::array
