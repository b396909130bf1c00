// The 3D view's scene without drawing: corners from the model, bounds, camera distance, arcball, axes and zoom.
#include "components/model3d/common/scene.h"

#include <algorithm>
#include <cmath>

namespace jov::model3d {

// Unrolls the indexed model into flat arrays with one entry per face corner, and supplies the
// view's maths around them. The arrays share one index, so they are cleared and filled together.
// Arcball keeps the rotation: SetBounds scales client points, Begin stores the press point and the
// rotation so far, and Drag rebuilds the rotation from those two, so both must come before it. The
// axis and zoom functions keep no state.
void Scene::Clear() {
    positions.clear();
    normals.clear();
    colours.clear();
    previousColours.clear();
    covers.clear();
    bounds = {};
}

// Vertices shared by faces are repeated, so 12 faces give 36 corners. The indices are used
// unchecked: each face must name existing vertices and each object must have one normal per
// vertex, as C3dsReader::Parse leaves them.
void BuildScene(ModelData& model, Scene& scene) {
    scene.Clear();
    const std::size_t corners = 3 * model.FaceCount();
    scene.positions.reserve(corners);
    scene.normals.reserve(corners);
    Bounds& b = scene.bounds;
    for (const MeshObject& object : model.objects) {
        for (const FaceRecord& face : object.faces) {
            for (std::int32_t v : face.vertex) {
                const Vec3& p = object.vertices[static_cast<std::size_t>(v)];
                for (std::size_t i = 0; i < 3; ++i) {
                    b.min[i] = std::min(b.min[i], p[i]);
                    b.max[i] = std::max(b.max[i], p[i]);
                }
                scene.positions.push_back(p);
                scene.normals.push_back(object.normals[static_cast<std::size_t>(v)]);
            }
        }
    }
    scene.colours.assign(corners, Vec3{1, 1, 1});
    scene.previousColours.assign(corners, Vec3{1, 1, 1});
    scene.covers.assign(corners, CornerCover{});
    // A model lying wholly below z = 0 would put the eye at the origin; its largest extent places it instead.
    const Extents e = ExtentsOf(b);
    // A top at z = 2 gives distance 10; a top at z = -1 with extents 4, 2 and 3 gives 20.
    scene.baseDistance = 5 * (b.max[2] > 0 ? b.max[2] : std::max({e.dx, e.dy, e.dz}));
    for (std::size_t i = 0; i < model.materials.size(); ++i)
        model.materials[i].textureId = static_cast<std::int32_t>(i);
}

Extents ExtentsOf(const Bounds& b) {
    return {b.max[0] - b.min[0], b.max[1] - b.min[1], b.max[2] - b.min[2]};
}

float Extents::Mean() const {
    return (std::fabs(dz) + std::fabs(dx) + std::fabs(dy)) / 3;
}

float Extents::Diagonal() const {
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

Mat3 Multiply(const Mat3& a, const Mat3& b) {
    Mat3 r{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            for (std::size_t k = 0; k < 3; ++k)
                r[i][j] += a[i][k] * b[k][j];
    return r;
}

// Dividing by the squared length through s lets the quaternion have any length; a zero one gives
// the identity. For (0, 0, 1, 1), n is 2 and s is 1, which yields a quarter turn about z.
Mat3 RotationOfQuaternion(float x, float y, float z, float w) {
    const float n = x * x + y * y + z * z + w * w;
    const float s = n > 0 ? 2 / n : 0;
    return {{{1 - s * (y * y + z * z), s * (x * y - w * z), s * (x * z + w * y)},
             {s * (x * y + w * z), 1 - s * (x * x + z * z), s * (y * z - w * x)},
             {s * (x * z - w * y), s * (y * z + w * x), 1 - s * (x * x + y * y)}}};
}

Arcball::Arcball() {
    for (std::size_t i = 0; i < 4; ++i)
        transform_[i * 5] = 1;
}

void Arcball::SetBounds(int width, int height) {
    // The minimum of 2 keeps the divisors below above zero for an empty or one-pixel view. Width
    // 201 gives a scale of 0.01, so x = 0 maps to -1 and x = 200 to 1.
    const float w = std::max(2.0f, static_cast<float>(width));
    const float h = std::max(2.0f, static_cast<float>(height));
    scaleX_ = 1 / ((w - 1) * 0.5f);
    scaleY_ = 1 / ((h - 1) * 0.5f);
}

// Client y grows downwards, hence the flip. Points inside the unit circle are lifted onto the
// front half of the sphere, (0.6, 0) to z = 0.8; points outside are pulled to its rim at z = 0.
Vec3 Arcball::MapToSphere(int x, int y) const {
    const float X = static_cast<float>(x) * scaleX_ - 1;
    const float Y = 1 - static_cast<float>(y) * scaleY_;
    const float L = X * X + Y * Y;
    if (L > 1) {
        const float norm = 1 / std::sqrt(L);
        return {X * norm, Y * norm, 0};
    }
    return {X, Y, std::sqrt(1 - L)};
}

void Arcball::Begin(int x, int y) {
    start_ = MapToSphere(x, y);
    // Each Drag starts again from this rotation, so rounding does not build up over the moves of
    // one drag.
    last_ = current_;
}

void Arcball::Drag(int x, int y) {
    end_ = MapToSphere(x, y);
    // The cross product is the axis and the dot product serves as w, which turns the model by
    // twice the angle between the points: 45 degrees on the sphere become 90.
    const Vec3 p{start_[1] * end_[2] - start_[2] * end_[1], start_[2] * end_[0] - start_[0] * end_[2],
                 start_[0] * end_[1] - start_[1] * end_[0]};
    const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    const Mat3 turn =
        length > 1e-5f
            ? RotationOfQuaternion(p[0], p[1], p[2], start_[0] * end_[0] + start_[1] * end_[1] + start_[2] * end_[2])
            : kIdentity3;
    // The new turn goes on the left, so it acts after the earlier rotation, about the view's axes
    // rather than the model's.
    current_ = Multiply(turn, last_);
    ApplyToTransform();
}

void Arcball::SetCurrent(const Mat3& rotation) {
    current_ = rotation;
    ApplyToTransform();
}

void Arcball::ApplyToTransform() {
    // The transform's scale, taken before the update, stays with it.
    float sum = 0;
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t r = 0; r < 3; ++r)
            sum += transform_[c * 4 + r] * transform_[c * 4 + r];
    // Three columns of length k have squares summing to 3k²; at scale 2 the sum is 12 and k comes
    // back as 2.
    const float k = std::sqrt(sum / 3);
    // The indices swap because transform_ is stored by columns and current_ by rows. The other
    // entries of the 4 x 4 matrix stay as they are.
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t r = 0; r < 3; ++r)
            transform_[c * 4 + r] = current_[r][c] * k;
}

std::array<AxisLines, 3> AxesOf(const std::vector<Vec3>& positions) {
    // Starting from zero keeps the origin inside the range: positions from 2 to 4 give an axis
    // range of 0 to 4.
    Vec3 lo{}, hi{};
    for (const Vec3& p : positions)
        for (std::size_t i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], p[i]);
            hi[i] = std::max(hi[i], p[i]);
        }
    std::array<AxisLines, 3> axes{};
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const float a = lo[axis] - 0.05f * (hi[axis] - lo[axis]);
        // This margin is measured from the already extended a: a range of 0 to 10 gives a = -0.5
        // and b = 10.525.
        const float b = hi[axis] + 0.05f * (hi[axis] - a);
        const float h = b - 0.01f * (b - a);
        const float e = 0.005f * (b - a);
        // Along the axis: the line, then the two head strokes across it in the next plane (z's across x).
        auto at = [axis](float along, float across, float acrossSign) {
            Vec3 v{};
            v[axis] = along;
            v[axis == 2 ? 0 : (axis == 0 ? 1 : 2)] = across * acrossSign;
            return v;
        };
        // The six points form three pairs, each a separate segment ending at the tip b.
        axes[axis].points = {at(a, 0, 1), at(b, 0, 1), at(h, e, -1), at(b, 0, 1), at(h, e, 1), at(b, 0, 1)};
    }
    return axes;
}

float ZoomStep(float percent, int wheelDelta) {
    // Only the sign of the wheel delta counts, so 120 and 240 both lower the percentage by one;
    // zero does too.
    return std::clamp(percent + (wheelDelta < 0 ? 1.0f : -1.0f), kMinDepthPercent, kMaxDepthPercent);
}

}  // namespace jov::model3d
