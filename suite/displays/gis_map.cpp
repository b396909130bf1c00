// The map control: layers of shapes and pictures with their labels, drawn at a scale; the operator pans with a left
// drag, zooms with the wheel or clicks, and every press and change of the visible area is told as an event.
#include "platform/automation/library.h"
#include "suite/displays/gis/gis_map_host.h"

#include <QPainter>

#include <cmath>

namespace {

using namespace tv::gis;

// Keeps a MapView in step with the control's size, turns mouse input into pans and zooms of it,
// and paints it. Mouse input, View(), the scale and the full-extent call run Sync() first, so they
// work with the present window size and not with that of the last paint. OnMouse() branches on
// mode_ and carries a drag from press to release in dragging_, moved_, lastX_ and lastY_. What the
// operator changes ends in ViewChanged(), which repaints and, when enabled, fires the event; host
// calls such as ShowFullExtent() just repaint.
class GisMap final : public tv::Control, public MapHost {
public:
    static void Describe(tv::Members<GisMap>& m) {
        m.Property(map_id::kBackColor, "BackColor", "Цвет фона карты", &GisMap::GetBack, &GisMap::SetBack);
        m.Property(map_id::kCursorMode, "CursorMode",
                   "Действие мыши: 0 приближение, 1 отдаление, 2 сдвиг, 3 выбор, 4 нет", &GisMap::GetMode,
                   &GisMap::SetMode);
        m.Property(map_id::kMouseEvents, "MouseEvents", "Сообщать о нажатиях мыши", &GisMap::GetMouseEvents,
                   &GisMap::SetMouseEvents);
        m.Property(map_id::kViewEvents, "ViewEvents", "Сообщать об изменении видимой области", &GisMap::GetViewEvents,
                   &GisMap::SetViewEvents);
        m.Property(map_id::kSmooth, "Smooth", "Сглаживание линий", &GisMap::GetSmooth, &GisMap::SetSmooth);
        m.Property(map_id::kWheelRatio, "WheelRatio", "Изменение масштаба за один шаг колеса (1 - без изменения)",
                   &GisMap::GetWheelRatio, &GisMap::SetWheelRatio);
        m.Method(map_id::kRedraw, "Redraw", "Перерисовать карту", &GisMap::Redraw);
        m.Method(map_id::kFullExtent, "ShowFullExtent", "Показать все слои целиком", &GisMap::ShowFullExtent);
        m.Method(map_id::kNewDrawing, "NewDrawing", "Создать слой надписей; возвращает его номер", &GisMap::NewDrawing);
        m.Method(map_id::kClearDrawing, "ClearDrawing", "Очистить слой надписей", &GisMap::ClearDrawing);
        m.Property(map_id::kScale, "Scale", "Единиц карты на пиксель", &GisMap::GetScale, nullptr);
    }

    std::uint32_t GetBack() const { return view_.Background(); }
    void SetBack(std::uint32_t c) {
        // The top byte is dropped, so 0xFF102030 is stored as 0x102030.
        view_.SetBackground(c & 0xFFFFFF);
        Invalidate();
    }
    std::int32_t GetMode() const { return mode_; }
    void SetMode(std::int32_t v) {
        // A number outside the listed modes is ignored and the old mode stays, so the branches on
        // mode_ meet known values.
        if (v >= kZoomIn && v <= kNone) mode_ = v;
    }
    tv::VBool GetMouseEvents() const { return tv::VBool(mouseEvents_); }
    void SetMouseEvents(tv::VBool v) { mouseEvents_ = static_cast<bool>(v); }
    tv::VBool GetViewEvents() const { return tv::VBool(viewEvents_); }
    void SetViewEvents(tv::VBool v) { viewEvents_ = static_cast<bool>(v); }
    tv::VBool GetSmooth() const { return tv::VBool(smooth_); }
    void SetSmooth(tv::VBool v) { smooth_ = static_cast<bool>(v); }
    double GetWheelRatio() const { return wheelRatio_; }
    void SetWheelRatio(double v) {
        // The ratio is the base of a power in OnMouse(); zero, a negative number, infinity or NaN
        // would give a useless zoom factor, so the old ratio stays. Exactly 1 is accepted and
        // makes the wheel do nothing.
        if (v > 0 && std::isfinite(v)) wheelRatio_ = v;
    }
    void Redraw() override { Invalidate(); }
    void ShowFullExtent() {
        // The window may have been resized since the last paint, and the fit has to be made for
        // the new size.
        Sync();
        view_.ZoomToFullExtents();
        Invalidate();
    }
    std::int32_t NewDrawing() { return view_.NewDrawing(); }
    void ClearDrawing(std::int32_t handle) {
        view_.ClearDrawing(handle);
        Invalidate();
    }
    double GetScale() {
        Sync();
        return view_.Scale();
    }

    MapView& View() override {
        // The caller gets the live view by reference, already matched to the window, and may
        // change it; a repaint is then asked for through Redraw().
        Sync();
        return view_;
    }

    bool HasAppearance() const override { return true; }

    void OnDraw(QPainter& p, const tv::Rect& bounds) override {
        // Painting goes by the rectangle it is handed, which is why the size is compared with
        // bounds here and not taken from Sync().
        if (bounds.Width() != view_.Width() || bounds.Height() != view_.Height())
            view_.SetSize(bounds.Width(), bounds.Height());
        p.setRenderHint(QPainter::Antialiasing, smooth_);
        view_.Render(p);
    }

    Qt::CursorShape Cursor() const override {
        switch (mode_) {
            case kPan:
                return dragging_ ? Qt::ClosedHandCursor : Qt::OpenHandCursor;
            case kZoomIn:
            case kZoomOut:
                return Qt::CrossCursor;
            default:
                return Qt::ArrowCursor;
        }
    }

    bool OnMouse(const tv::MouseInput& in) override {
        using Type = tv::MouseInput::Type;
        Sync();
        switch (in.type) {
            case Type::Press: {
                // Fired for any button and before the press takes effect, so a handler still finds
                // the view as it was when the operator clicked.
                if (mouseEvents_)
                    tv::Fire(*this, kMouseDownEvent, static_cast<std::int16_t>(in.button),
                             static_cast<std::int16_t>(in.modifiers), static_cast<std::int32_t>(in.x),
                             static_cast<std::int32_t>(in.y));
                if (in.button != tv::button::kLeft) return true;
                if (mode_ == kPan) {
                    dragging_ = true;
                    lastX_ = in.x;
                    lastY_ = in.y;
                } else if (mode_ == kZoomIn || mode_ == kZoomOut) {
                    // The factor works on map units per pixel: 0.5 shows half as much map across
                    // the window, 2.0 twice as much, about the clicked point.
                    view_.ZoomAt(in.x, in.y, mode_ == kZoomIn ? 0.5 : 2.0);
                    ViewChanged();
                }
                return true;
            }
            case Type::Move:
                // dragging_ is set by a press in pan mode alone, so moves in the other modes are
                // left unhandled.
                if (!dragging_ || (in.buttons & tv::button::kLeft) == 0) return false;
                view_.Pan(in.x - lastX_, in.y - lastY_);
                // Each move pans by the distance from the previous one, so the last position has
                // to advance; otherwise earlier steps would be added again.
                lastX_ = in.x;
                lastY_ = in.y;
                moved_ = true;
                Invalidate();
                return true;
            case Type::Release:
                // The event comes once, at the end of a drag, while the moves before it just
                // repaint. A press and release without a move changes nothing and is not reported.
                if (dragging_ && moved_) ViewChanged();
                dragging_ = moved_ = false;
                return true;
            case Type::Wheel: {
                if (in.wheel == 0 || wheelRatio_ == 1.0) return true;
                // A wheel notch counts 120, so with the ratio 0.7 one notch forward gives 0.7, two
                // give 0.49, half a notch about 0.84 and one back about 1.43. Equal turns forward
                // and back cancel out.
                view_.ZoomAt(in.x, in.y, std::pow(wheelRatio_, in.wheel / 120.0));
                ViewChanged();
                return true;
            }
            default:
                return false;
        }
    }

private:
    void Sync() {
        const tv::Rect r = WindowRect();
        if (r.Width() != view_.Width() || r.Height() != view_.Height()) view_.SetSize(r.Width(), r.Height());
    }

    // The repaint is requested before the event, whether or not the host listens.
    void ViewChanged() {
        Invalidate();
        if (viewEvents_) tv::Fire(*this, kExtentsChangedEvent);
    }

    MapView view_;
    std::int32_t mode_ = kPan;
    // Both kinds of event are off until the host switches them on.
    bool mouseEvents_ = false, viewEvents_ = false, smooth_ = true;
    double wheelRatio_ = 0.7;
    bool dragging_ = false, moved_ = false;
    int lastX_ = 0, lastY_ = 0;
};

}  // namespace

TV_CONTROL_LIBRARY(GisMap, {.progId = "Suite.GisMap.1", .classId = "{54F4C2F7-ED40-43B7-9D6F-E45965DF7F95}"})
