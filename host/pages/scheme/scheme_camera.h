// The scheme's camera: zoom and pan over the scene, the conversions between window pixels (y downwards) and scene
// units (y upwards), the visible scene area and the background grid's spacing. No OpenGL here.
#pragma once

#include <QPointF>

#include <array>

namespace tv::scheme {

// The scene frame, centred on the origin.
inline constexpr int kSceneXMin = -6000, kSceneXMax = 6000;
inline constexpr int kSceneYMin = -4242, kSceneYMax = 4242;

// The zoom steps of the design view; level 5 (1.0) is the default.
inline constexpr std::array<float, 11> kZoomLevels = {0.0625f, 0.125f, 0.25f, 0.5f, 0.75f, 1.0f,
                                                      1.5f,    2.0f,   3.0f,  4.0f, 5.0f};
inline constexpr int kDefaultZoomLevel = 5;

// A rectangle of the scene, x from xMin to xMax and y from yMin to yMax.
struct SceneArea {
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    bool Intersects(const SceneArea& other) const {
        return xMin <= other.xMax && other.xMin <= xMax && yMin <= other.yMax && other.yMin <= yMax;
    }
};

class Camera {
public:
    // The window's size in logical (device-independent) pixels.
    void Resize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    float Zoom() const { return kZoomLevels[level_]; }
    int ZoomLevel() const { return level_; }
    // Changes the zoom and keeps the pan, so the scene point at the window's centre shifts.
    void SetZoomLevel(int level);
    // Changes the zoom and keeps the scene point under `window` (pixels) where it is.
    void ZoomAbout(QPointF window, int level);

    QPointF Pan() const { return pan_; }
    // Sets the pan; the pan anchor follows.
    void SetPan(QPointF pan);
    // Puts a scene point at the window's centre at the default zoom.
    void CentreOn(QPointF scene);
    // Shows the whole area, centred, at the greatest zoom step below the one at which it would just fit; an area
    // that is a single point changes nothing.
    void Fit(const SceneArea& area);

    // A pan by dragging: the scene follows the mouse from where the drag started. Every move is measured from the
    // pan at the start of the drag, so successive drags add up instead of jumping back.
    void BeginDrag(QPointF window);
    void DragTo(QPointF window);
    void EndDrag();

    QPointF ToScene(QPointF window) const;
    QPointF ToWindow(QPointF scene) const;
    // The scene area that the window shows.
    SceneArea VisibleArea() const;

private:
    int width_ = 0, height_ = 0;
    int level_ = kDefaultZoomLevel;
    QPointF pan_;
    QPointF panAnchor_;
    QPointF dragAnchor_;
};

// Spacing of the coarse grid in scene units at a zoom; the fine grid has a tenth of it.
int GridSpacing(float zoom);

}  // namespace tv::scheme
