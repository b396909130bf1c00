// A map's view: its layers bottom to top, the drawing layers above them, the visible area at a scale, and the
// drawing of all of it into a painter.
#pragma once

#include "suite/displays/gis/gis_objects.h"

#include <QPainter>

#include <memory>
#include <vector>

namespace tv::gis {

class TV_GIS_API MapView {
public:
    void SetBackground(std::uint32_t colour) { background_ = colour; }
    std::uint32_t Background() const { return background_; }

    // Adds a layer on top; answers its handle.
    int AddLayer(std::shared_ptr<Layer> layer, bool visible);
    int LayerCount() const { return static_cast<int>(layers_.size()); }

    // Drawing layers hold labels only; a handle outside them finds none.
    int NewDrawing();
    Labels* DrawingLabels(int handle);
    void ClearDrawing(int handle);

    void SetSize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Map units per pixel: grows as the view zooms out.
    double Scale() const { return scale_; }
    // The area shown; setting one fits it whole into the window, centred.
    Extents VisibleExtents() const;
    void SetExtents(const Extents& e);
    Extents FullExtents() const;
    void ZoomToFullExtents() { SetExtents(FullExtents()); }
    // Zooms by `factor` (below 1 zooms in) keeping the map point under the pixel in place.
    void ZoomAt(double px, double py, double factor);
    void Pan(double dxPixels, double dyPixels);

    Point PixelToMap(double px, double py) const;
    QPointF MapToPixel(double x, double y) const;

    void Render(QPainter& p) const;
    // A picture of the area at the window's size.
    std::shared_ptr<Picture> Snapshot(const Extents& area) const;

private:
    void RenderShapes(QPainter& p, const ShapeFile& layer) const;
    void RenderLabels(QPainter& p, const Labels& labels, const ShapeFile* owner) const;

    struct Entry {
        std::shared_ptr<Layer> layer;
        bool visible;
    };
    std::vector<Entry> layers_;
    std::vector<std::unique_ptr<Labels>> drawings_;
    std::uint32_t background_ = 0xFFFFFF;
    int width_ = 0, height_ = 0;
    double centreX_ = 0, centreY_ = 0, scale_ = 1;
};

TV_GIS_API QColor FromColourRef(std::uint32_t c, int alpha = 255);

}  // namespace tv::gis
