// The map view: its layers and drawing layers, the visible area at a scale, and painting all of it.
#include "suite/displays/gis/gis_map_view.h"

#include "suite/displays/gis/gis_map_host.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tv::gis {

// Keeps a stack of layers and label-only drawings and paints them through one mapping between map
// units and pixels. That mapping is a centre point plus a scale in map units per pixel, with map y
// growing upward and pixel y downward; sizing, zooming and panning change it and painting reads
// it. Render fills the background, paints pictures and shapes in layer order, then lays labels
// over them in a second pass. Layers are held by shared pointer, while drawings belong to the view
// alone. Snapshot runs the same painting on a temporary view fitted to another area.
MapHost::~MapHost() = default;

// The lowest byte is red, the reverse of Qt's own packed colours: 0xFF8000 gives red 0, green 128,
// blue 255.
QColor FromColourRef(std::uint32_t c, int alpha) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF),
                  alpha);
}

// The handle is the layer's position in the stack; a null layer answers -1 and changes nothing.
int MapView::AddLayer(std::shared_ptr<Layer> layer, bool visible) {
    if (layer == nullptr) return -1;
    const bool first = layers_.empty();
    layers_.push_back({std::move(layer), visible});
    // Only the first layer moves the view; later ones keep the area the user is looking at.
    if (first) ZoomToFullExtents();
    return LayerCount() - 1;
}

// Handles are indices and drawings are not erased, so a handle stays good for the life of the
// view. The unique_ptr keeps each Labels object at its address when the vector grows.
int MapView::NewDrawing() {
    drawings_.push_back(std::make_unique<Labels>());
    return static_cast<int>(drawings_.size()) - 1;
}

Labels* MapView::DrawingLabels(int handle) {
    return handle >= 0 && handle < static_cast<int>(drawings_.size())
               ? drawings_[static_cast<std::size_t>(handle)].get()
               : nullptr;
}

// Removes the labels only: the handle, the label style and the categories remain for refilling.
void MapView::ClearDrawing(int handle) {
    if (Labels* l = DrawingLabels(handle)) l->Clear();
}

void MapView::SetSize(int width, int height) {
    // Taken before the size changes, because VisibleExtents works from the current width and
    // height.
    const Extents shown = VisibleExtents();
    const bool had = width_ > 0 && height_ > 0;
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    // A resize keeps the shown area in the window. The first real size instead zooms to
    // everything, since a scale worked out without a window means nothing in pixels.
    if (had && !shown.Empty())
        SetExtents(shown);
    else if (!had)
        ZoomToFullExtents();
}

Extents MapView::VisibleExtents() const {
    const double hw = width_ * scale_ / 2, hh = height_ * scale_ / 2;
    return {centreX_ - hw, centreY_ - hh, centreX_ + hw, centreY_ + hh};
}

// Corners may come in either order, as only absolute differences and midpoints are used. An area
// with a non-finite edge is ignored and the view stays as it was.
void MapView::SetExtents(const Extents& e) {
    if (!std::isfinite(e.xMin) || !std::isfinite(e.xMax) || !std::isfinite(e.yMin) || !std::isfinite(e.yMax)) return;
    const double w = std::abs(e.xMax - e.xMin), h = std::abs(e.yMax - e.yMin);
    centreX_ = (e.xMin + e.xMax) / 2;
    centreY_ = (e.yMin + e.yMax) / 2;
    const double sx = width_ > 0 ? w / width_ : w, sy = height_ > 0 ? h / height_ : h;
    // The larger ratio wins so that both sides fit: 200 by 50 units in a 100 by 100 window gives 2
    // and 0.5, so the scale is 2 and 200 by 200 units are shown.
    const double s = std::max(sx, sy);
    // The scale must stay positive because MapToPixel divides by it; an area without any size
    // falls back to 1.
    scale_ = s > 0 && std::isfinite(s) ? s : 1;
}

// Joins the bounds of all layers, hidden ones included, so showing or hiding a layer does not
// change the full extent.
Extents MapView::FullExtents() const {
    Extents all;
    bool any = false;
    for (const Entry& e : layers_) {
        const Extents b = e.layer->Bounds();
        // Written as a negated test so that NaN bounds are skipped too. All-zero bounds are what
        // an empty layer reports, and counting them would stretch the map to the origin.
        if (!(b.xMax >= b.xMin && b.yMax >= b.yMin) ||
            (b.xMax == b.xMin && b.yMax == b.yMin && b.xMin == 0 && b.yMin == 0))
            continue;
        if (!any) {
            all = b;
            any = true;
        } else {
            all.xMin = std::min(all.xMin, b.xMin);
            all.yMin = std::min(all.yMin, b.yMin);
            all.xMax = std::max(all.xMax, b.xMax);
            all.yMax = std::max(all.yMax, b.yMax);
        }
    }
    if (!any) return {-1, -1, 1, 1};
    // A single point or a line along an axis still shows an area round it.
    const double pad = std::max({all.xMax - all.xMin, all.yMax - all.yMin, 1e-6}) * 0.02;
    // The margin is 2% of the longer side on every edge: 0..100 by 0..50 becomes -2..102 by
    // -2..52.
    return {all.xMin - pad, all.yMin - pad, all.xMax + pad, all.yMax + pad};
}

void MapView::ZoomAt(double px, double py, double factor) {
    if (!(factor > 0) || !std::isfinite(factor)) return;
    // Must be read at the old scale. With a 200 pixel wide window centred on 0 at scale 1, pixel
    // 150 is map x 50; a factor of 0.5 moves the centre to 50 - 50 * 0.5 = 25, and pixel 150 is
    // still 50.
    const Point fixed = PixelToMap(px, py);
    const double next = scale_ * factor;
    // A zoom past these limits is refused whole, before any member changes, so the view cannot end
    // up half updated.
    if (!(next > 1e-12) || !std::isfinite(next) || next > 1e12) return;
    scale_ = next;
    centreX_ = fixed.x - (px - width_ / 2.0) * scale_;
    centreY_ = fixed.y + (py - height_ / 2.0) * scale_;
}

// The content follows the pointer: a drag to the right moves the centre left, and a drag down
// moves it up, as the y axes run opposite ways.
void MapView::Pan(double dx, double dy) {
    centreX_ -= dx * scale_;
    centreY_ += dy * scale_;
}

Point MapView::PixelToMap(double px, double py) const {
    return {centreX_ + (px - width_ / 2.0) * scale_, centreY_ - (py - height_ / 2.0) * scale_};
}

// The exact inverse of PixelToMap; a change to one needs the same change in the other, or ZoomAt
// loses its fixed point.
QPointF MapView::MapToPixel(double x, double y) const {
    return {(x - centreX_) / scale_ + width_ / 2.0, (centreY_ - y) / scale_ + height_ / 2.0};
}

namespace {

Qt::PenStyle PenStyleOf(StrokeStyle s) {
    switch (s) {
        case StrokeStyle::Dash:
            return Qt::DashLine;
        case StrokeStyle::Dot:
            return Qt::DotLine;
        case StrokeStyle::DashDot:
            return Qt::DashDotLine;
        default:
            return Qt::SolidLine;
    }
}

// Pixel coordinates far outside the window are held back, so that a huge zoom never asks the painter for
// coordinates it cannot rasterise.
QPointF Held(QPointF p) {
    constexpr double kFar = 1e6;
    return {std::clamp(p.x(), -kFar, kFar), std::clamp(p.y(), -kFar, kFar)};
}

}  // namespace

void MapView::Render(QPainter& p) const {
    p.fillRect(QRectF(0, 0, width_, height_), FromColourRef(background_));
    p.setRenderHint(QPainter::Antialiasing, true);
    for (const Entry& e : layers_) {
        if (!e.visible) continue;
        if (const auto* pic = dynamic_cast<const PictureLayer*>(e.layer.get())) {
            if (pic->picture == nullptr || pic->picture->Image().isNull()) continue;
            const Extents b = pic->picture->Bounds();
            // The upper-left pixel corner comes from xMin and yMax, because the largest map y lies
            // at the top of the window.
            const QRectF target(Held(MapToPixel(b.xMin, b.yMax)), Held(MapToPixel(b.xMax, b.yMin)));
            p.drawImage(target, pic->picture->Image());
        } else if (const auto* shapes = dynamic_cast<const ShapeFile*>(e.layer.get())) {
            RenderShapes(p, *shapes);
        }
    }
    // Labels wait until all layers are painted, so a higher layer's fills cannot cover a lower
    // layer's labels. Drawings come last and lie over everything.
    for (const Entry& e : layers_)
        if (const auto* shapes = dynamic_cast<const ShapeFile*>(e.layer.get()); e.visible && shapes != nullptr)
            RenderLabels(p, shapes->LabelSet(), shapes);
    for (const auto& d : drawings_)
        RenderLabels(p, *d, nullptr);
}

void MapView::RenderShapes(QPainter& p, const ShapeFile& layer) const {
    const Extents shown = VisibleExtents();
    for (int i = 0; i < layer.ShapeCount(); ++i) {
        const Shape* s = layer.ShapeAt(i);
        // Selected applies the layer's own expression, so shapes it leaves out lose their name as
        // well as their outline.
        if (s == nullptr || s->PointCount() == 0 || !layer.Selected(i)) continue;
        const Extents b = s->Bounds();
        // Drops shapes whose box lies wholly outside the view before any point is converted; a box
        // that merely touches the edge is still drawn.
        if (b.xMax < shown.xMin || b.xMin > shown.xMax || b.yMax < shown.yMin || b.yMin > shown.yMax) continue;
        // A category number is not checked when it is set, so one outside the list, such as the
        // default -1, is drawn with the layer's general options.
        const int category = layer.ShapeCategoryOf(i);
        const DrawingOptions& o = category >= 0 && category < static_cast<int>(layer.Categories().size())
                                      ? layer.Categories()[static_cast<std::size_t>(category)].options
                                      : layer.Options();
        // Negative widths become 0, which Qt draws as a line one pixel wide at any scale.
        const QPen line(FromColourRef(o.lineColour), std::max(0.0f, o.lineWidth));
        switch (s->Type()) {
            case ShapeType::Polygon: {
                QPainterPath path;
                // With the odd-even rule a ring inside another ring becomes a hole, whichever way
                // its points run. All parts must therefore go into one path.
                path.setFillRule(Qt::OddEvenFill);
                for (int part = 0; part < s->PartCount(); ++part) {
                    const auto [from, to] = s->PartRange(part);
                    if (to - from < 2) continue;
                    QPolygonF ring;
                    for (int k = from; k < to; ++k)
                        ring << Held(MapToPixel(s->Points()[static_cast<std::size_t>(k)].x,
                                                s->Points()[static_cast<std::size_t>(k)].y));
                    path.addPolygon(ring);
                    path.closeSubpath();
                }
                // Clamped before the cast to keep the alpha within 0..255. It applies to the fill
                // only; the outline stays opaque.
                const int alpha = static_cast<int>(std::clamp(o.fillTransparency, 0.0f, 255.0f));
                p.fillPath(path, FromColourRef(o.fillColour, alpha));
                p.strokePath(path, line);
                break;
            }
            case ShapeType::Polyline:
                for (int part = 0; part < s->PartCount(); ++part) {
                    const auto [from, to] = s->PartRange(part);
                    QPolygonF run;
                    for (int k = from; k < to; ++k)
                        run << Held(MapToPixel(s->Points()[static_cast<std::size_t>(k)].x,
                                               s->Points()[static_cast<std::size_t>(k)].y));
                    // A pattern replaces the plain line. Its strokes follow the same run in order,
                    // so a wide dark stroke followed by a narrow light one gives a cased road.
                    if (o.useLinePattern && o.linePattern != nullptr) {
                        for (const LinePattern::Stroke& st : o.linePattern->Strokes()) {
                            p.setPen(QPen(FromColourRef(st.colour), st.width, PenStyleOf(st.style), Qt::RoundCap,
                                          Qt::RoundJoin));
                            p.drawPolyline(run);
                        }
                    } else {
                        p.setPen(line);
                        p.drawPolyline(run);
                    }
                }
                break;
            // Points and multipoints share this branch, with one symbol for each point.
            default:
                for (const Point& pt : s->Points()) {
                    const QPointF c = MapToPixel(pt.x, pt.y);
                    // The 64 pixel margin keeps symbols whose centre is just outside the window
                    // but whose edge still reaches into it.
                    if (c.x() < -64 || c.y() < -64 || c.x() > width_ + 64 || c.y() > height_ + 64) continue;
                    if (o.pointKind == PointKind::Picture && o.pointPicture != nullptr &&
                        !o.pointPicture->Image().isNull()) {
                        const QImage& img = o.pointPicture->Image();
                        p.drawImage(QPointF(c.x() - img.width() / 2.0, c.y() - img.height() / 2.0), img);
                    } else {
                        // Half the size, as the symbols are built round their centre: size 6 gives
                        // a radius of 3, and sizes below 1 count as 1.
                        const double r = std::max(1.0f, o.pointSize) / 2;
                        p.setPen(line);
                        p.setBrush(FromColourRef(o.fillColour));
                        if (o.pointShape == 1) {
                            p.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
                        } else if (o.pointShape == 2) {
                            p.drawPolygon(QPolygonF({c + QPointF(0, -r), c + QPointF(r, r), c + QPointF(-r, r)}));
                        } else if (o.pointShape == 3) {
                            p.drawPolygon(QPolygonF(
                                {c + QPointF(0, -r), c + QPointF(r, 0), c + QPointF(0, r), c + QPointF(-r, 0)}));
                        } else {
                            p.drawEllipse(c, r, r);
                        }
                    }
                }
                break;
        }
        const QString name = layer.ShapeName(i);
        if (!name.isEmpty() && s->PointCount() > 0) {
            const Labels& style = layer.LabelSet();
            // The name hangs on the shape's first point, whatever its type, and borrows offset,
            // halo and colour from the layer's label style.
            const QPointF c = MapToPixel(s->Points()[0].x, s->Points()[0].y) + QPointF(style.offsetX, -style.offsetY);
            const QFontMetricsF fm(p.font());
            // The label's vertical offset lifts the name above the point.
            const QRectF box(c.x() - fm.horizontalAdvance(name) / 2 - 2, c.y() - fm.height(),
                             fm.horizontalAdvance(name) + 4, fm.height());
            if (style.halo) {
                p.setPen(FromColourRef(style.haloColour));
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy)
                        p.drawText(box.translated(dx, dy), Qt::AlignCenter, name);
            }
            p.setPen(FromColourRef(style.textColour));
            p.drawText(box, Qt::AlignCenter, name);
        }
    }
}

void MapView::RenderLabels(QPainter& p, const Labels& labels, const ShapeFile* owner) const {
    const QFontMetricsF fm(p.font());
    // Parsed once per call instead of once per label; text that cannot be parsed leaves no filter,
    // so the labels pass.
    const std::optional<Expression> filter = ParseExpression(labels.expression);
    for (const Label& l : labels.All()) {
        if (l.text.isEmpty()) continue;
        // Only labels made from a shape are filtered, by both the layer's expression and the label
        // expression. Hand-placed ones have shape -1, and drawings have no owner.
        if (owner != nullptr && l.shape >= 0 &&
            (!owner->Selected(l.shape) || !owner->Matches(l.shape, filter ? &*filter : nullptr)))
            continue;
        const LabelCategory* cat = labels.CategoryAt(l.category);
        if (cat != nullptr && !cat->enabled) continue;
        const QPointF c = MapToPixel(l.x, l.y) + QPointF(labels.offsetX, -labels.offsetY);
        // A wide margin, since the text can reach far from its anchor point.
        if (c.x() < -2000 || c.y() < -2000 || c.x() > width_ + 2000 || c.y() > height_ + 2000) continue;
        const QStringList lines = l.text.split(QLatin1Char('\n'));
        double w = 0;
        for (const QString& s : lines)
            w = std::max(w, fm.horizontalAdvance(s));
        const double h = fm.height() * static_cast<double>(lines.size());
        QRectF box(c.x() - w / 2, c.y() - h / 2, w, h);
        // The box starts centred and the alignment then puts one edge on the point. A 40 pixel box
        // at x 100 spans 80..120; alignment 1 makes it 100..140 and alignment 2 makes it 60..100.
        if (labels.alignment == 1) box.moveLeft(c.x());
        if (labels.alignment == 2) box.moveRight(c.x());
        if (labels.alignment == 7) box.moveTop(c.y());
        if (labels.alignment == 8) box.moveBottom(c.y());
        const int flags = Qt::AlignCenter;
        // Frame, halo and text are painted in this order so that each lies over the one before.
        if (labels.frame) {
            p.setPen(QPen(QColor(96, 96, 96), 1));
            p.setBrush(FromColourRef(labels.frameColour));
            p.drawRect(box.adjusted(-3, -1, 3, 1));
        }
        if (labels.halo) {
            p.setPen(FromColourRef(labels.haloColour));
            // The text is drawn in the halo colour at the eight neighbouring pixels, leaving a one
            // pixel rim round the final text.
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (dx != 0 || dy != 0) p.drawText(box.translated(dx, dy), flags, l.text);
        }
        p.setPen(FromColourRef(cat != nullptr ? cat->textColour : labels.textColour));
        p.drawText(box, flags, l.text);
    }
}

std::shared_ptr<Picture> MapView::Snapshot(const Extents& area) const {
    MapView copy;
    copy.layers_ = layers_;
    copy.background_ = background_;
    // Drawings are copied label by label because each has a single owner; the layers above are
    // shared, not duplicated.
    for (const auto& d : drawings_)
        copy.drawings_.push_back(std::make_unique<Labels>(*d));
    // At least one pixel each way, so a view that has no size yet still yields a valid image.
    copy.width_ = std::max(1, width_);
    copy.height_ = std::max(1, height_);
    copy.SetExtents(area);
    QImage image(copy.width_, copy.height_, QImage::Format_ARGB32);
    {
        // The inner block ends the painter before the image is moved into the picture.
        QPainter p(&image);
        copy.Render(p);
    }
    auto picture = std::make_shared<Picture>();
    // Records the area really painted, which is larger than the one asked for when the proportions
    // differ; using the request would stretch the picture when it is placed on a map.
    picture->SetImage(std::move(image), copy.VisibleExtents());
    return picture;
}

}  // namespace tv::gis
