// What the 3D view draws, as plain data: the model's corners with their normals and colours, its bounds and camera
// distance, the sensors and lights, the arcball rotation, the axes and the zoom. Drawing with OpenGL is the view's.
#pragma once

#include "components/model3d/common/model_3ds.h"

#include <array>
#include <cstdint>
#include <vector>

namespace jov::model3d {

using Mat3 = std::array<std::array<float, 3>, 3>;  // [row][column]

inline constexpr Mat3 kIdentity3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

struct Bounds {
    Vec3 min{}, max{};  // both start at the origin, so the box always holds it
};

// The corners of the triangle list: three per face, in face order. Which sensors cover a corner is kept by index into
// the sensor list, so a list that changes cannot leave a cover pointing at a sensor that has gone.
struct CornerCover {
    bool covered = false;  // stays true until the model is unloaded
    std::vector<std::int32_t> sensors;
};

struct Scene {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec3> colours;
    std::vector<Vec3> previousColours;
    std::vector<CornerCover> covers;
    Bounds bounds;
    float baseDistance = 100000;  // before the first load

    std::size_t CornerCount() const { return positions.size(); }
    void Clear();
};

// Fills the corner arrays, the bounds and the camera's base distance from the model and numbers the materials. The
// base distance is five times the largest z, or five times the largest extent when no corner lies above z = 0.
void BuildScene(ModelData& model, Scene& scene);

// The three extents and their mean and diagonal.
struct Extents {
    float dx = 0, dy = 0, dz = 0;
    float Mean() const;
    float Diagonal() const;
};
Extents ExtentsOf(const Bounds& bounds);

// The arcball of one view: the current and the last rotation, and the transform that the model view applies.
class Arcball {
public:
    Arcball();

    // The window size that maps pixels onto the unit sphere (1/((w - 1)/2) and 1/((h - 1)/2)).
    void SetBounds(int width, int height);
    Vec3 MapToSphere(int x, int y) const;
    void Begin(int x, int y);
    void Drag(int x, int y);

    const Mat3& Current() const { return current_; }
    // Replaces the current rotation (read from a model-info file) and puts it into the transform.
    void SetCurrent(const Mat3& rotation);
    // Column order, as the model-view matrix takes it.
    const std::array<float, 16>& Transform() const { return transform_; }
    std::array<float, 2> Scales() const { return {scaleX_, scaleY_}; }

private:
    void ApplyToTransform();

    Mat3 current_ = kIdentity3, last_ = kIdentity3;
    std::array<float, 16> transform_{};
    Vec3 start_{}, end_{};
    float scaleX_ = 1.0f / 199.5f, scaleY_ = 1.0f / 199.5f;
};

Mat3 RotationOfQuaternion(float x, float y, float z, float w);
Mat3 Multiply(const Mat3& a, const Mat3& b);

// One axis line of the coordinate cross: the line and its two head strokes, each a pair of points.
struct AxisLines {
    std::array<Vec3, 6> points;
};
// The three axes over the corner positions (and the origin), as X, Y, Z.
std::array<AxisLines, 3> AxesOf(const std::vector<Vec3>& positions);

// Ctrl and wheel zoom: the camera distance in percent of the base distance.
inline constexpr float kDefaultDepthPercent = 50, kMinDepthPercent = 1, kMaxDepthPercent = 200;
float ZoomStep(float percent, int wheelDelta);

}  // namespace jov::model3d
