// The turn of a seismic sensor's horizontal axes by a bearing, shared by the seismic detectors.
#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>

namespace jov::detectors {

// The horizontal axes turned by an angle: X' = cos X + sin Y, Y' = cos Y - sin X, Z unchanged.
class CRotateSystem_2D {
public:
    float Angle() const { return angle_; }
    // Degrees from 0 up to 360; anything else leaves the angle as it was. 0 switches the turn off.
    void SetAngle(float v) {
        if (!(v >= 0 && v < 360) || v == angle_) return;
        angle_ = v;
        const double radians = v * std::numbers::pi / 180;
        cos_ = static_cast<float>(std::cos(radians));
        sin_ = static_cast<float>(std::sin(radians));
        enabled_ = v != 0;
    }
    void Rotate(float* x, float* y, std::size_t count) const {
        if (!enabled_) return;
        for (std::size_t i = 0; i < count; ++i) {
            const float xi = x[i], yi = y[i];
            x[i] = cos_ * xi + sin_ * yi;
            y[i] = cos_ * yi - sin_ * xi;
        }
    }

private:
    float angle_ = 0, cos_ = 1, sin_ = 0;
    bool enabled_ = false;
};

}  // namespace jov::detectors
