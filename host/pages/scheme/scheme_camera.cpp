// The scheme's camera: zoom about a point, the drag pan with its anchor, and the pixel-to-scene conversions.
#include "host/pages/scheme/scheme_camera.h"

#include <algorithm>
#include <cmath>

namespace tv::scheme {

void Camera::Resize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
}

void Camera::SetZoomLevel(int level) {
    level_ = std::clamp(level, 0, static_cast<int>(kZoomLevels.size()) - 1);
}

void Camera::ZoomAbout(QPointF window, int level) {
    const float oldZoom = Zoom();
    SetZoomLevel(level);
    const float newZoom = Zoom();
    const double c = window.x() - width_ / 2.0;
    const double d = window.y() - height_ / 2.0;
    SetPan({(c + pan_.x()) / oldZoom * newZoom - c, (pan_.y() + d) / oldZoom * newZoom - d});
}

void Camera::SetPan(QPointF pan) {
    pan_ = pan;
    panAnchor_ = pan;
}

void Camera::CentreOn(QPointF scene) {
    level_ = kDefaultZoomLevel;
    SetPan({scene.x() * Zoom(), -scene.y() * Zoom()});
}

void Camera::Fit(const SceneArea& area) {
    const double width = area.xMax - area.xMin, height = area.yMax - area.yMin;
    if (width <= 0 && height <= 0) return;
    // A side of no extent fits at any zoom.
    const double fit = std::min(height > 0 ? height_ / height : HUGE_VAL, width > 0 ? width_ / width : HUGE_VAL);
    int level = 0;
    for (int i = 0; i < static_cast<int>(kZoomLevels.size()); ++i)
        if (kZoomLevels[i] < fit) level = i;
    level_ = level;
    SetPan({(area.xMin + area.xMax) / 2.0 * Zoom(), -(area.yMin + area.yMax) / 2.0 * Zoom()});
}

void Camera::BeginDrag(QPointF window) {
    dragAnchor_ = window;
    panAnchor_ = pan_;
}

void Camera::DragTo(QPointF window) {
    pan_ = panAnchor_ + dragAnchor_ - window;
}

void Camera::EndDrag() {
    panAnchor_ = pan_;
}

QPointF Camera::ToScene(QPointF window) const {
    const double zoom = Zoom();
    return {(window.x() + pan_.x() - width_ / 2.0) / zoom, -(window.y() + pan_.y() - height_ / 2.0) / zoom};
}

QPointF Camera::ToWindow(QPointF scene) const {
    const double zoom = Zoom();
    return {scene.x() * zoom - pan_.x() + width_ / 2.0, -scene.y() * zoom - pan_.y() + height_ / 2.0};
}

SceneArea Camera::VisibleArea() const {
    const float zoom = Zoom();
    const float px = static_cast<float>(pan_.x()), py = static_cast<float>(pan_.y());
    return {(px - width_ / 2.0f) / zoom, (px + width_ / 2.0f) / zoom, -(py + height_ / 2.0f) / zoom,
            -(py - height_ / 2.0f) / zoom};
}

// The two zoom steps that coarsen the grid are matched by a rule of the scheme's own: |zoom − v| ≤ 0.005 · v ·
// |zoom + v|, the 0.5 % factor scaled once more by the step v itself, so a zoom must lie very near the step.
int GridSpacing(float zoom) {
    const auto near = [zoom](float v) { return std::abs(zoom - v) <= 0.005f * v * std::abs(zoom + v); };
    if (near(0.125f)) return 1000;
    if (near(0.0625f)) return 2000;
    return 250;
}

}  // namespace tv::scheme
