// The widget of one control that is seen: window following, double-buffered painting and input translation.
#include "platform/surface/control_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tv {

namespace {

std::uint32_t ButtonsOf(Qt::MouseButtons buttons) {
    std::uint32_t bits = 0;
    if (buttons & Qt::LeftButton) bits |= button::kLeft;
    if (buttons & Qt::RightButton) bits |= button::kRight;
    if (buttons & Qt::MiddleButton) bits |= button::kMiddle;
    return bits;
}

std::uint32_t ModifiersOf(Qt::KeyboardModifiers modifiers) {
    std::uint32_t bits = 0;
    if (modifiers & Qt::ShiftModifier) bits |= modifier::kShift;
    if (modifiers & Qt::ControlModifier) bits |= modifier::kControl;
    if (modifiers & Qt::AltModifier) bits |= modifier::kAlt;
    return bits;
}

int Rounded(qreal v) {
    return static_cast<int>(std::floor(v));
}

}  // namespace

ControlWidget::ControlWidget(Control& control, QWidget* parent) : QWidget(parent), control_(&control) {
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(control.TakesFocus() ? Qt::StrongFocus : Qt::NoFocus);
    control.SetObserver(this);
    child_ = control.CreateChildWidget(this);
    FollowGeometry();
    setEnabled(control.IsWindowEnabled());
    FollowEnabled();
    FollowVisibility();
    FollowChildren();
}

ControlWidget::~ControlWidget() {
    if (control_ != nullptr) control_->SetObserver(nullptr);
}

void ControlWidget::OnWindowChanged(Window&, Change change) {
    switch (change) {
        case Change::Geometry:
            FollowGeometry();
            return;
        case Change::Visibility:
            FollowVisibility();
            return;
        case Change::Enabled:
            setEnabled(control_->IsWindowEnabled());
            return;
        case Change::Invalidated:
            update();
            return;
        case Change::Destroyed:
            // The control may be half destroyed already: touch nothing of it.
            control_ = nullptr;
            hide();
            return;
        case Change::Children:
            FollowChildren();
            return;
        case Change::Focus:
            setFocus(Qt::OtherFocusReason);
            return;
    }
}

void ControlWidget::FollowChildren() {
    std::erase_if(nested_, [](ControlWidget* w) {
        if (w->Bound() != nullptr) return false;
        w->deleteLater();
        return true;
    });
    if (control_ == nullptr) return;
    for (Window* child : control_->Children()) {
        auto* inner = dynamic_cast<Control*>(child);
        if (inner == nullptr || !inner->HasAppearance()) continue;
        const bool bound =
            std::any_of(nested_.begin(), nested_.end(), [&](ControlWidget* w) { return w->Bound() == inner; });
        if (!bound) nested_.push_back(new ControlWidget(*inner, this));
    }
}

void ControlWidget::FollowGeometry() {
    // A window may be given any size by its properties; no screen shows more than this, and the picture of a larger
    // one would take gigabytes.
    constexpr int kLargest = 1 << 13;
    const Rect r = control_->WindowRect();
    setGeometry(r.left, r.top, std::clamp(r.Width(), 0, kLargest), std::clamp(r.Height(), 0, kLargest));
}

// A disabled window lets the mouse through to what lies under it, as a drawn control's widget does on its own. Some
// real widgets do not: a disabled button keeps its clicks, so that they never land on what is behind it. Made
// transparent for the mouse, the child widget leaves the input to this widget, which as a disabled one passes it on.
void ControlWidget::FollowEnabled() {
    if (child_ != nullptr) child_->setAttribute(Qt::WA_TransparentForMouseEvents, !isEnabled());
}

void ControlWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) FollowEnabled();
}

void ControlWidget::FollowVisibility() {
    if (parentWidget() != nullptr) setVisible(control_ != nullptr && control_->IsWindowVisible());
}

QImage ControlWidget::Render(qreal ratio) const {
    return Picture(ratio, true);
}

// On a screen the hosted controls' widgets paint themselves; a picture taken off screen has them drawn in.
const QImage& ControlWidget::Picture(qreal ratio, bool withNested) const {
    const QSize logical = size();
    const QSize device(static_cast<int>(std::ceil(logical.width() * ratio)),
                       static_cast<int>(std::ceil(logical.height() * ratio)));
    if (buffer_.size() != device || buffer_.devicePixelRatio() != ratio) {
        buffer_ = QImage(device, QImage::Format_ARGB32_Premultiplied);
        buffer_.setDevicePixelRatio(ratio);
    }
    buffer_.fill(Qt::transparent);
    // A real child widget is the picture then; a hidden one gets its size only here.
    if (child_ != nullptr && !logical.isEmpty()) {
        child_->setGeometry(rect());
        QPainter painter(&buffer_);
        child_->render(&painter);
        return buffer_;
    }
    if (control_ != nullptr && control_->HasAppearance() && !logical.isEmpty()) {
        QPainter painter(&buffer_);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        control_->OnDraw(painter, Rect::FromSize(0, 0, logical.width(), logical.height()));
    }
    // A control shown by a real widget is that widget: the picture has it on top of the drawing.
    if (child_ != nullptr && !logical.isEmpty()) {
        QPainter painter(&buffer_);
        child_->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    // Hosted controls draw themselves on top, where their windows lie.
    for (ControlWidget* inner : withNested ? nested_ : std::vector<ControlWidget*>{}) {
        if (inner->Bound() == nullptr || inner->isHidden() || logical.isEmpty()) continue;
        const QImage picture = inner->Render(ratio);
        QPainter painter(&buffer_);
        painter.drawImage(inner->pos(), picture);
    }
    return buffer_;
}

bool ControlWidget::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const QString text = control_ != nullptr ? control_->ToolTip() : QString();
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, this);
    }
    return true;
}

void ControlWidget::paintEvent(QPaintEvent*) {
    if (child_ != nullptr) return;
    const QImage& picture = Picture(devicePixelRatioF(), false);
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), picture);
}

void ControlWidget::resizeEvent(QResizeEvent*) {
    if (child_ != nullptr) child_->setGeometry(rect());
}

MouseInput ControlWidget::ToMouseInput(const QMouseEvent& event, MouseInput::Type type) {
    const QPointF p = event.position();
    return MouseInput{.type = type,
                      .x = Rounded(p.x()),
                      .y = Rounded(p.y()),
                      .button = ButtonsOf(event.button()),
                      .buttons = ButtonsOf(event.buttons()),
                      .modifiers = ModifiersOf(event.modifiers())};
}

KeyInput ControlWidget::ToKeyInput(const QKeyEvent& event, KeyInput::Type type) {
    return KeyInput{.type = type,
                    .key = VirtualKeyOf(event.key(), event.modifiers() & Qt::KeypadModifier),
                    .text = event.text(),
                    .modifiers = ModifiersOf(event.modifiers()),
                    .autoRepeat = event.isAutoRepeat()};
}

void ControlWidget::Mouse(QMouseEvent* event, MouseInput::Type type) {
    if (control_ == nullptr || !control_->OnMouse(ToMouseInput(*event, type))) event->ignore();
    if (control_ != nullptr && cursor().shape() != control_->Cursor()) setCursor(control_->Cursor());
}

void ControlWidget::mousePressEvent(QMouseEvent* event) {
    Mouse(event, MouseInput::Type::Press);
}
void ControlWidget::mouseReleaseEvent(QMouseEvent* event) {
    Mouse(event, MouseInput::Type::Release);
}
void ControlWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    Mouse(event, MouseInput::Type::DoubleClick);
}
void ControlWidget::mouseMoveEvent(QMouseEvent* event) {
    Mouse(event, MouseInput::Type::Move);
}

void ControlWidget::wheelEvent(QWheelEvent* event) {
    const QPointF p = event->position();
    const MouseInput in{.type = MouseInput::Type::Wheel,
                        .x = Rounded(p.x()),
                        .y = Rounded(p.y()),
                        .buttons = ButtonsOf(event->buttons()),
                        .modifiers = ModifiersOf(event->modifiers()),
                        .wheel = event->angleDelta().y()};
    if (control_ == nullptr || !control_->OnMouse(in)) event->ignore();
}

void ControlWidget::leaveEvent(QEvent*) {
    if (control_ != nullptr) control_->OnMouse(MouseInput{.type = MouseInput::Type::Leave});
}

void ControlWidget::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (control_ != nullptr) control_->OnFocus(true);
}
void ControlWidget::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (control_ != nullptr) control_->OnFocus(false);
}

void ControlWidget::Key(QKeyEvent* event, KeyInput::Type type) {
    if (control_ == nullptr || !control_->OnKey(ToKeyInput(*event, type))) event->ignore();
}

void ControlWidget::keyPressEvent(QKeyEvent* event) {
    Key(event, KeyInput::Type::Press);
}
void ControlWidget::keyReleaseEvent(QKeyEvent* event) {
    Key(event, KeyInput::Type::Release);
}

}  // namespace tv
