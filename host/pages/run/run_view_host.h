// The widget side of a page's run view: a scroll area over the page's operator screen that shows one control widget
// for every operator window that is a child of the run view's window, in their stacking order. Scheme instances and
// hidden clients among those children have no appearance and get no widget.
//
// The run view's model (its window, the answers to the components' events, the layout) lives elsewhere; it hands
// its window to this host and asks it for the scroll position.
#pragma once

#include "platform/surface/control_widget.h"

#include <QScrollArea>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tv::pages {

class RunViewHost final : public QScrollArea, private WindowObserver {
public:
    // The operator screen's extent and the step of one scroll line, in logical pixels.
    static constexpr int kExtent = 6500;
    static constexpr int kLineStep = 5;

    // Follows `view`'s children from now on, taking its observer slot, until the host or the window goes.
    explicit RunViewHost(Window& view, QWidget* parent = nullptr);
    ~RunViewHost() override;

    // The page background behind the operator windows.
    void SetBackground(const QColor& color);
    // What is drawn on the screen in its own pixels: the background under the operator windows (the plain colour
    // until one is set), and the frames over them.
    using Painting = std::function<void(QPainter&, const QRect& clip)>;
    void SetBackgroundPainter(Painting painting);
    void SetOverlayPainter(Painting painting);
    void UpdateOverlay();
    // The screen the windows sit on: it takes the mouse where no window does (and from disabled ones) and the keys.
    QWidget* Screen() const;
    // The top-left point of the screen that is in view, as the components' scroll-position questions want it.
    QPoint ScrollPosition() const;
    void ScrollTo(QPoint position);
    // Without scrolling the screen shows its top-left corner, with no scroll bars, and neither the wheel nor the
    // keys move it; scrolling again brings back the bars and the place that was in view.
    void SetScrollable(bool scrollable);

    // The widget of one child window, or null (a scheme instance, a hidden client, an unknown window).
    ControlWidget* WidgetOf(const Window& window) const;
    // Brings the widgets in line with the children: new operator windows get one, gone ones lose theirs, and the
    // stacking follows the children's order (later ones on top). A change of the children asks for it once the
    // events come round again, so that a burst of thousands of changes costs one pass; asking for a widget first
    // brings the widgets in line at once.
    void Sync();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnWindowChanged(Window& window, Change change) override;

    class Canvas;
    Window* view_;
    Canvas* screen_;
    QWidget* overlay_;
    std::unordered_map<const Window*, std::unique_ptr<ControlWidget>> widgets_;
    std::vector<WindowHandle> stacking_;  // the windows of the widgets in their stacking order, bottom first
    bool syncPending_ = false;
    bool scrollable_ = true;
    QPoint keptPosition_;
};

}  // namespace tv::pages
