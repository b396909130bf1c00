// Sensors as coloured spots on the model: the sensor and light records, the value-to-colour scale, the two rounds of
// the spot worker (which corners each sensor covers, and the colours that follow), and the model-info file that
// keeps the offset, the camera depth, the rotation and the sensor and light positions.
#pragma once

#include "components/model3d/common/scene.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <stop_token>
#include <vector>

namespace jov::model3d {

struct SensorSpot {
    Vec3 position{};
    std::uint32_t colour = 255;  // R in the low byte, then G, then B
    float value = 0;
};

struct LightRecord {
    Vec3 position{};
    std::int32_t colour = 0;  // kept, not drawn
};

inline constexpr std::int32_t kAddedLightColour = 0xCEF0FF, kReadLightColour = 255;

// Black at 0, then blue, cyan, green, yellow and red at 1; red beyond, and for a value that is not a number.
std::uint32_t ValueToColour(double t);

// The value kept within [min, max] and its colour on that range (red when the range is empty).
void SetSpotValue(SensorSpot& spot, float value, float min, float max);

// Which sensors cover each corner: those within `spotPercent` of the diagonal, or all of them in all-corners mode.
// Answers false when a stop came before the round was done.
bool AssignCovers(Scene& scene, const std::vector<SensorSpot>& sensors, float spotPercent, float diagonal,
                  bool allCorners, std::stop_token stop = {});

// Each covered corner takes the mean colour of its sensors (white for none, and for a mean of pure black); corners
// never covered keep theirs. Cover entries beyond the sensor list are passed over.
bool ColourCovered(Scene& scene, const std::vector<SensorSpot>& sensors, std::stop_token stop = {});

// The content of a model-info file.
struct ModelInfo {
    Vec3 offset{};
    float depthPercent = kDefaultDepthPercent;
    float rotateX = 0, rotateY = 0;  // kept with the file, used for nothing else
    Mat3 rotation = kIdentity3;
    std::vector<Vec3> sensors;
    std::vector<Vec3> lights;
};

// Reads the file; nothing when it cannot be read or parsed, or when its root's first child is not `Info`. Attributes
// that are missing keep the values `current` gives.
std::optional<ModelInfo> ReadModelInfo(const QString& path, const ModelInfo& current);
// Writes the file aside and renames it over the old one; false, with the reason in *error if given, on failure.
[[nodiscard]] bool WriteModelInfo(const QString& path, const ModelInfo& info, QString* error = nullptr);

}  // namespace jov::model3d
