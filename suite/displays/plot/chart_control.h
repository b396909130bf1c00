// What every chart control of the suite shares: a control that is seen, drawn by one PlotCore, whose data are
// brought up to date just before a paint (so that any number of arrivals between two paints make one frame), and
// whose operator gestures zoom, pan and move the cursor.
#pragma once

#include "platform/automation/control.h"
#include "suite/displays/plot/plot_core.h"

#include <QString>

namespace tv::plot {

class ChartControl : public tv::Control {
public:
    bool HasAppearance() const override { return true; }
    void OnDraw(QPainter& painter, const tv::Rect& bounds) override;
    bool OnMouse(const tv::MouseInput& input) override;
    Qt::CursorShape Cursor() const override { return Qt::CrossCursor; }
    // The host's placing of the chart in its window.
    void Place(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) { MoveWindow(x, y, w, h, true); }

protected:
    // The colours of a chart that its host sets as 0x00BBGGRR; a panel of 0 takes the background's colour.
    struct Colours {
        std::uint32_t back = 0xD8E9EC, grid = 0xC0C0, panel = 0;
    };
    void ApplyColours(const Colours& colours);

    // Marks the data as changed: the next paint calls Sync first. Cheap, so every put may call it.
    void Touch() {
        stale_ = true;
        Invalidate();
    }
    // Brings the core's traces and axes up to date with the control's state.
    virtual void Sync() {}
    // After the operator moved the cursor.
    virtual void OnCursorMoved() {}
    // Draws over the plot (a polar chart's rings and labels, for instance).
    virtual void DrawOver(QPainter&, QSize) {}
    QSize Size() const;
    void SyncNow();

    // The picture to the clipboard, the data text to the clipboard, and a picture to a file (false on failure).
    void CopyPicture();
    void CopyText(const QString& text);
    bool SavePicture(const QString& path);

    PlotCore core_;

private:
    bool stale_ = true;
};

}  // namespace tv::plot
