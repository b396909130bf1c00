// The tree-list's tip: a window laid over a clipped label or cell that shows its text in full. The tip belongs to
// the control: presses, releases and moves on it are handled as made on the control at that point, so that the
// text under the tip can still be clicked, and two quick presses on it are a double click.
#include "host/treelist/tree_list_state.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QToolTip>
#include <QWheelEvent>

namespace tv {

using namespace treelist;

namespace {

constexpr Clock::Ms kTipCheck = 1500;  // how often a shown tip looks whether the mouse is still on its text

class TreeListTip final : public QLabel {
public:
    explicit TreeListTip(CTreeListCtrl::State& state)
        : QLabel(&state.q, Qt::ToolTip | Qt::FramelessWindowHint), state_(state) {
        setObjectName(QStringLiteral("TreeListTip"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setForegroundRole(QPalette::ToolTipText);
        setBackgroundRole(QPalette::ToolTipBase);
        setPalette(QToolTip::palette());
        setTextFormat(Qt::PlainText);
        setMargin(1);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QStylePainter painter(this);
        QStyleOptionFrame frame;
        frame.initFrom(this);
        painter.drawPrimitive(QStyle::PE_PanelTipLabel, frame);
        painter.end();
        QLabel::paintEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override { Pass(*event); }
    void mouseReleaseEvent(QMouseEvent* event) override { Pass(*event); }
    void mouseMoveEvent(QMouseEvent* event) override { Pass(*event); }
    void wheelEvent(QWheelEvent* event) override {
        QWidget* viewport = state_.q.viewport();
        const QPointF global = event->globalPosition();
        QWheelEvent passed(viewport->mapFromGlobal(global), global, event->pixelDelta(), event->angleDelta(),
                           event->buttons(), event->modifiers(), event->phase(), event->inverted());
        QApplication::sendEvent(viewport, &passed);
    }
    // Quick presses on the tip reach it as presses, which the control counts itself; the window system's double
    // click does not come here, and should one come it is no press of its own.
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void leaveEvent(QEvent*) override { state_.FollowTip(state_.q.viewport()->mapFromGlobal(QCursor::pos())); }

private:
    void Pass(const QMouseEvent& event) {
        QWidget* viewport = state_.q.viewport();
        const QPointF global = event.globalPosition();
        QMouseEvent passed(event.type(), viewport->mapFromGlobal(global), global, event.button(), event.buttons(),
                           event.modifiers());
        QApplication::sendEvent(viewport, &passed);
    }

    CTreeListCtrl::State& state_;
};

}  // namespace

bool CTreeListCtrl::State::TipShown() const {
    return tipWindow != nullptr && tipWindow->isVisible();
}

void CTreeListCtrl::State::ShowTipText(TreeItem item, int column, const QString& text, QPoint at, bool bold) {
    if (tipWindow == nullptr) tipWindow = new TreeListTip(*this);
    QFont font = q.font();
    font.setBold(bold);
    tipWindow->setFont(font);
    tipWindow->setText(text);
    tipWindow->adjustSize();
    tipWindow->move(q.viewport()->mapToGlobal(at));
    tipWindow->show();
    tipItem = item;
    tipColumn = column;
    if (tipCheck == 0)
        tipCheck = Clock::Start(kTipCheck, true, [this] {
            if (!TipShown()) {
                HideTip();
                return;
            }
            FollowTip(q.viewport()->mapFromGlobal(QCursor::pos()));
        });
}

void CTreeListCtrl::State::HideTip() {
    Clock::Stop(tipCheck);
    tipCheck = 0;
    tipItem = 0;
    tipColumn = 0;
    if (tipWindow != nullptr) tipWindow->hide();
}

void CTreeListCtrl::State::FollowTip(QPoint point) {
    if (!TipShown()) return;
    // The tip may run past its column: the mouse on any part of it is still on its text.
    if (tipWindow->geometry().contains(q.viewport()->mapToGlobal(point))) return;
    std::uint32_t flags = 0;
    int column = 0;
    const TreeItem item = q.viewport()->rect().contains(point) ? q.HitTest(point, &flags, &column) : 0;
    const bool onText =
        flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON | TVHT_ONCOLUMNICON | TVHT_ONCOLUMNLABEL);
    if (item == 0 || !onText || item != tipItem || column != tipColumn) HideTip();
}

bool CTreeListCtrl::State::PromotePress(QPoint point) {
    const std::int64_t now = Clock::Now();
    const QPoint moved = point - lastPressPoint;
    // A press close in time and place to the one before, while a tip lies over the text, is a double click: the
    // window system sees two presses on two windows, the tip's and the control's.
    const bool promote =
        TipShown() && hadPress && now - lastPressTime < 700 && std::abs(moved.x()) + std::abs(moved.y()) < 7;
    // A press after a double click is measured from the press that made it, so a third quick press is one more.
    lastPressTime = now;
    lastPressPoint = point;
    hadPress = true;
    pressPromoted = promote;
    return promote;
}

QLabel* CTreeListCtrl::GetToolTips() const {
    return d_->tipWindow;
}

}  // namespace tv
