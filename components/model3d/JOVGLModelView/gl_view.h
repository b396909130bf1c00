// The OpenGL side of the 3D model view: an off-screen context that draws one frame of the scene into an image for the
// view's paint, and picks the sphere under a point. Without OpenGL on the screen it says so once and draws nothing.
#pragma once

#include "components/model3d/common/spots.h"

#include <QImage>

#include <memory>

class QOpenGLContext;
class QOffscreenSurface;
class QOpenGLFramebufferObject;

namespace jov::model3d {

// Everything one pass draws; the caller holds the lock over the shared data while it draws.
struct Frame {
    const Scene* scene = nullptr;
    const std::vector<SensorSpot>* sensors = nullptr;
    const std::vector<LightRecord>* lights = nullptr;
    const Arcball* arcball = nullptr;
    int lightCount = 1;
    bool pointLight = true;
    std::uint32_t lightColour = 0xFFFFFF;  // R in the low byte
    bool showSensors = true, showLights = true;
    float sensorSize = 2.5f;
    float meanExtent = 0;
    int selectedSensor = -1, selectedLight = -1;
    float depthPercent = kDefaultDepthPercent;
    std::array<float, 4> clearColour{0.75f, 0.75f, 0.75f, 1};  // opaque: the frame is copied as a picture
};

// Names on the pick stack: sensors carry their index, lights this base plus theirs.
inline constexpr int kLightNameBase = 0x10000;

class GlView {
public:
    GlView();
    ~GlView();

    // True when the screen can give an OpenGL context; otherwise `why` holds the sentence the view shows.
    static bool Available(QString* why = nullptr);

    // One frame of width x height logical pixels at the pixel ratio; a null image when there is no OpenGL.
    QImage Render(const Frame& frame, int width, int height, qreal ratio = 1.0);
    // The name of the nearest sphere under the point (client pixels), -1 for none.
    int Pick(const Frame& frame, int width, int height, int x, int y);

private:
    bool MakeCurrent(int width, int height);
    void Draw(const Frame& frame, int width, int height, bool picking);

    std::unique_ptr<QOffscreenSurface> surface_;
    std::unique_ptr<QOpenGLContext> context_;
    std::unique_ptr<QOpenGLFramebufferObject> target_;
    void* quadric_ = nullptr;  // GLUquadric, made on first use
    bool failed_ = false;
};

}  // namespace jov::model3d
