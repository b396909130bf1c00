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
    [[nodiscard]] bool SavePicture(const QString& path);

    PlotCore core_;

private:
    bool stale_ = true;
};

// A chart whose host sets its background, grid and panel colours as 0x00BBGGRR, under ids 12, 11 and 13; a panel
// of 0 takes the background's colour.
class PageColouredChart : public ChartControl {
public:
    template <class T>
    static void DescribeColours(tv::Members<T>& m) {
        using C = PageColouredChart;
        m.Method(11, "SetGridColor", "Цвет сетки", &C::SetGridColor);
        m.Method(12, "SetBackColor", "Цвет фона", &C::SetBackColor);
        m.Method(13, "SetPanelColor", "Цвет панели", &C::SetPanelColor);
    }
    void SetGridColor(std::int32_t c) { grid_ = static_cast<std::uint32_t>(c), Restyle(); }
    void SetBackColor(std::int32_t c) { back_ = static_cast<std::uint32_t>(c), Restyle(); }
    void SetPanelColor(std::int32_t c) { panel_ = static_cast<std::uint32_t>(c), Restyle(); }

protected:
    PageColouredChart() { Restyle(); }

private:
    void Restyle();

    std::uint32_t back_ = 0xD8E9EC, grid_ = 0xC0C0, panel_ = 0;
};

}  // namespace tv::plot
