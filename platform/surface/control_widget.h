// The widget of one control that is seen: it follows the control's window (geometry, visibility, enabled state,
// repaint requests, destruction), paints the control's drawing through an off-screen buffer at the screen's pixel
// ratio, and hands Qt's mouse, wheel and key events to the control as its own input structs. A child window of the
// control that is a control with an appearance of its own (a hosted display) gets a widget of its own inside this one.
#pragma once

#include "platform/automation/control.h"

#include <QImage>
#include <QWidget>

#include <vector>

namespace tv {

class ControlWidget final : public QWidget, private WindowObserver {
public:
    // Binds to `control`'s window, taking its observer slot. Placed in `parent` at the window's rectangle, so the
    // parent widget stands for the parent window; it shows and hides with the window. Without a parent it stays
    // hidden, as a buffer to render from.
    explicit ControlWidget(Control& control, QWidget* parent = nullptr);
    ~ControlWidget() override;

    // The control, or null once its window is gone. The widget's owner deletes it then.
    Control* Bound() const { return control_; }

    // The whole picture as a paint makes it, at `ratio` device pixels per logical pixel.
    QImage Render(qreal ratio) const;

    // Input as Qt delivers it to this widget; tests and the rig call these with synthetic events.
    static MouseInput ToMouseInput(const QMouseEvent& event, MouseInput::Type type);
    static KeyInput ToKeyInput(const QKeyEvent& event, KeyInput::Type type);

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void OnWindowChanged(Window& window, Change change) override;
    void FollowGeometry();
    void FollowVisibility();
    void FollowEnabled();
    void Mouse(QMouseEvent* event, MouseInput::Type type);
    void Key(QKeyEvent* event, KeyInput::Type type);
    // Makes a widget for each child control that has an appearance and none yet, and drops those whose window went.
    void FollowChildren();
    const QImage& Picture(qreal ratio, bool withNested) const;

    Control* control_;
    std::vector<ControlWidget*> nested_;  // owned as Qt children
    QWidget* child_ = nullptr;
    mutable QImage buffer_;  // kept between paints, so that a repaint allocates nothing
};

// The virtual-key number of a Qt key, 0 for a key without one.
int VirtualKeyOf(int qtKey, bool keypad);

}  // namespace tv
