// The chart controls' shared appearance and gestures.
#include "suite/displays/plot/chart_control.h"

#include "platform/files/paths.h"

#include <qcustomplot.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>

namespace tv::plot {

QSize ChartControl::Size() const {
    const tv::Rect r = WindowRect();
    return {r.Width(), r.Height()};
}

void ChartControl::SyncNow() {
    if (!stale_) return;
    // The mark is cleared before Sync runs, so a Touch made from within Sync is kept and leads to
    // another Sync at the next paint.
    stale_ = false;
    Sync();
    core_.Changed();
}

void ChartControl::OnDraw(QPainter& painter, const tv::Rect& bounds) {
    SyncNow();
    const QSize size(bounds.Width(), bounds.Height());
    core_.Render(painter, size);
    DrawOver(painter, size);
}

bool ChartControl::OnMouse(const tv::MouseInput& input) {
    // A gesture works on the core's traces, as the double-click fit does, so they must be current
    // before the core sees the input.
    SyncNow();
    const PlotCore::Gesture g = core_.Mouse(input, Size());
    // A press only starts a drag and yields None, yet returns true here; a move that changed
    // nothing returns false.
    if (g == PlotCore::Gesture::None) return input.type != tv::MouseInput::Type::Move;
    if (g == PlotCore::Gesture::Cursor) OnCursorMoved();
    Invalidate();
    return true;
}

void ChartControl::CopyPicture() {
    SyncNow();
    // Without a QGuiApplication the copy is skipped. Render draws nothing below 2 by 2 pixels,
    // hence the least size.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        app->clipboard()->setImage(core_.Picture(Size().expandedTo(QSize(2, 2))));
}

void ChartControl::CopyText(const QString& text) {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) app->clipboard()->setText(text);
}

bool ChartControl::SavePicture(const QString& path) {
    SyncNow();
    return core_.Picture(Size().expandedTo(QSize(2, 2))).save(tv::NativePath(path));
}

void PageColouredChart::Restyle() {
    core_.SetBackground(FromColorRef(back_));
    core_.SetGridColor(FromColorRef(grid_));
    core_.Plot().axisRect()->setBackground(FromColorRef(panel_ == 0 ? back_ : panel_));
    Touch();
}

}  // namespace tv::plot
