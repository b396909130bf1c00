// Selecting, moving and linking blocks on the scheme.
#include "host/workbench/scheme_editor.h"

#include "host/pages/arranging.h"
#include "host/shell/main_frame.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace tv::workbench {
namespace {

// The scheme's snap step for moved blocks while the grid switch is on.
constexpr int kSnapStep = 25;
// A group element is never made narrower or lower than this by its handles.
constexpr int kGroupMinWidth = 100, kGroupMinHeight = 25;

int SnapTowardsZero(int value) {
    return value / kSnapStep * kSnapStep;
}

}  // namespace

SchemeEditor::SchemeEditor(CCommon& model, scheme::SchemeWidget& widget)
    : QObject(&widget), model_(model), widget_(widget), wiring_(model) {
    connect(&widget, &scheme::SchemeWidget::Pressed, this, &SchemeEditor::OnPressed);
    connect(&widget, &scheme::SchemeWidget::RubberBandFinished, this, &SchemeEditor::SelectInBand);
    connect(&widget, &scheme::SchemeWidget::DoubleClicked, this,
            [this](scheme::PickName hit, QPointF) { OnDoubleClicked(hit); });
    widget.installEventFilter(this);
}

bool SchemeEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &widget_ || model_.running) return false;
    switch (event->type()) {
        case QEvent::MouseMove:
            if (dragging_) DragTo(static_cast<QMouseEvent*>(event)->position());
            if (resizing_ >= 0) ResizeGroupTo(static_cast<QMouseEvent*>(event)->position());
            return false;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
            // A link dragged from an output is made where the button comes up over an input, as a second click
            // there would make it; a click on the output itself leaves the link drawing.
            if (wiring_.Drawing()) {
                auto* mouse = static_cast<QMouseEvent*>(event);
                const scheme::PickName hit = widget_.PickAt(mouse->position());
                if (hit.kind == scheme::PickName::Kind::Pin) {
                    PressPin(hit.index, hit.part, mouse->modifiers());
                    widget_.update();
                }
            }
            if (dragging_) {
                DragTo(static_cast<QMouseEvent*>(event)->position());
                EndDrag();
            }
            if (resizing_ >= 0) {
                ResizeGroupTo(static_cast<QMouseEvent*>(event)->position());
                CompRecord& r = model_.Component(resizing_);
                r.instanceRect = r.hitRect = r.blockRect;
                r.leftOffset = r.topOffset = 0;
                resizing_ = -1;
                widget_.unsetCursor();
                emit selectionChanged();
                widget_.update();
            }
            return false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            return OnKey(key->key(), key->modifiers(), event->type() == QEvent::KeyRelease);
        }
        default:
            return false;
    }
}

void SchemeEditor::OnPressed(scheme::PickName hit, QPointF scene, Qt::MouseButton button,
                             Qt::KeyboardModifiers modifiers) {
    if (button == Qt::RightButton) {
        // A right click on a block that is not selected makes it the selection, so that its own menu comes up
        // rather than the page's; then the view's menus, which a running project offers too.
        if (!model_.running && (hit.kind == scheme::PickName::Kind::Body || hit.kind == scheme::PickName::Kind::Pin) &&
            model_.HasWindow(hit.index) && !model_.Component(hit.index).IsGroupBox() &&
            !model_.Component(hit.index).selected) {
            model_.ClearSelection();
            SelectBody(hit.index, {});
        }
        widget_.update();
        if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
            emit menuRequested(widget_.GetCamera().ToWindow(scene).toPoint());
        return;
    }
    if (model_.running || button != Qt::LeftButton) return;
    switch (hit.kind) {
        case scheme::PickName::Kind::None:
            emit selectionCleared();
            model_.ClearSelection();
            break;
        case scheme::PickName::Kind::Link:
            SelectLink(hit.index, modifiers);
            break;
        case scheme::PickName::Kind::Pin:
            PressPin(hit.index, hit.part, modifiers);
            break;
        case scheme::PickName::Kind::Body:
            if (wiring_.Drawing()) break;
            SelectBody(hit.index, modifiers);
            anchor_ = widget_.GetCamera().ToWindow(scene);
            dragging_ = !model_.selectedComponents.empty();
            break;
        case scheme::PickName::Kind::Handle:
            if (wiring_.Drawing() || !model_.IsComponentIndex(hit.index)) break;
            resizing_ = hit.index;
            handleKind_ = hit.part;
            anchor_ = widget_.GetCamera().ToWindow(scene);
            break;
    }
    widget_.update();
}

void SchemeEditor::SelectBody(int index, Qt::KeyboardModifiers modifiers) {
    if (!model_.IsComponentIndex(index)) return;
    std::vector<int>& selection = model_.selectedComponents;
    CompRecord& record = model_.Component(index);
    if (selection.empty()) {
        selection.push_back(index);
        record.selected = true;
    } else if (modifiers & Qt::ControlModifier) {
        auto it = std::find(selection.begin(), selection.end(), index);
        if (it != selection.end()) {
            selection.erase(it);
            record.selected = false;
        } else {
            selection.push_back(index);
            record.selected = true;
        }
    } else if (!record.selected) {
        emit selectionCleared();
        model_.ClearSelection();
        selection.push_back(index);
        record.selected = true;
    }
    emit selectionChanged();
}

void SchemeEditor::SelectLink(int link, Qt::KeyboardModifiers modifiers) {
    if (link < 0 || link >= model_.LinkCount()) return;
    std::vector<int>& selection = model_.selectedLinks;
    ConnLinkRecord& record = model_.Link(link);
    if (modifiers & Qt::ControlModifier) {
        auto it = std::find(selection.begin(), selection.end(), link);
        record.selected = it == selection.end();
        if (it != selection.end()) {
            selection.erase(it);
        } else {
            selection.push_back(link);
        }
    } else if (!record.selected) {
        emit selectionCleared();
        model_.ClearSelection();
        selection.push_back(link);
        record.selected = true;
    }
}

void SchemeEditor::PressPin(int index, int pin, Qt::KeyboardModifiers modifiers) {
    if (!model_.HasWindow(index)) return;
    const ContactSlot* slot = model_.Component(index).Contact(pin);
    if (slot == nullptr) return;
    if (wiring_.Drawing()) {
        if (!IsInputSide(slot->side)) return;
        const int start = wiring_.StartIndex(), startPin = wiring_.StartPin();
        // With Ctrl a new link starts at once from the same output: one output feeds several inputs.
        if (wiring_.CompleteAt(index, pin) == LinkWiring::Result::Completed && (modifiers & Qt::ControlModifier))
            wiring_.BeginAt(start, startPin);
    } else if (IsOutputSide(slot->side)) {
        if (wiring_.BeginAt(index, pin)) model_.ClearSelection();
    }
}

void SchemeEditor::DragTo(QPointF window) {
    if (!dragging_) return;
    const float zoom = widget_.GetCamera().Zoom();
    int dx = static_cast<int>(std::lround((window.x() - anchor_.x()) / zoom));
    int dy = static_cast<int>(std::lround((anchor_.y() - window.y()) / zoom));
    const bool snap = shell::CMainFrame::GridLinkage();
    if (snap) {
        dx = SnapTowardsZero(dx);
        dy = SnapTowardsZero(dy);
    }
    for (int index : model_.selectedComponents) {
        if (!Movable(index)) continue;
        CompRecord& r = model_.Component(index);
        Rect rect = r.instanceRect;
        if (snap) {
            const int w = rect.Width(), h = rect.Height();
            rect.left = SnapTowardsZero(rect.left);
            rect.top = SnapTowardsZero(rect.top);
            rect.right = rect.left + w;
            rect.bottom = rect.top + h;
        }
        r.blockRect = {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
        r.leftOffset = dx;
        r.topOffset = dy;
    }
    if (dx != 0 || dy != 0) model_.SetModified(true);
    widget_.update();
}

void SchemeEditor::EndDrag() {
    dragging_ = false;
    for (int index : model_.selectedComponents) {
        if (!Movable(index)) continue;
        CompRecord& r = model_.Component(index);
        r.instanceRect = r.hitRect = r.blockRect;
        r.leftOffset = r.topOffset = 0;
    }
    if (!model_.selectedComponents.empty()) emit selectionChanged();
    widget_.update();
}

void SchemeEditor::SelectInBand(const QRectF& band) {
    for (int i = 0; i < model_.ComponentCount(); ++i) {
        const CompRecord& r = model_.Component(i);
        if (!model_.HasWindow(i) || r.page != Page() || r.isOperatorView || r.selected) continue;
        const Rect& b = r.instanceRect;
        if (b.left > band.left() && b.right < band.right() && b.top > band.top() && b.bottom < band.bottom()) {
            model_.selectedComponents.push_back(i);
            model_.Component(i).selected = true;
        }
    }
    if (!model_.selectedComponents.empty()) emit selectionChanged();
    widget_.update();
}

bool SchemeEditor::Movable(int index) const {
    if (model_.HasWindow(index)) return true;
    return model_.IsComponentIndex(index) && model_.Component(index).IsGroupBox() &&
           model_.Component(index).page == Page();
}

void SchemeEditor::ResizeGroupTo(QPointF window) {
    if (!model_.IsComponentIndex(resizing_)) {
        resizing_ = -1;
        return;
    }
    const float zoom = widget_.GetCamera().Zoom();
    const int dx = static_cast<int>(std::lround((window.x() - anchor_.x()) / zoom));
    const int dy = static_cast<int>(std::lround((anchor_.y() - window.y()) / zoom));
    CompRecord& r = model_.Component(resizing_);
    r.leftOffset = dx;
    r.topOffset = dy;
    const Rect& from = r.instanceRect;
    Rect& b = r.blockRect;
    b = from;
    using namespace scheme;
    const int k = handleKind_;
    const bool left = k == kHandleLeft || k == kHandleLowerLeft || k == kHandleUpperLeft;
    const bool right = k == kHandleRight || k == kHandleUpperRight || k == kHandleLowerRight;
    const bool lower = k == kHandleLower || k == kHandleLowerLeft || k == kHandleLowerRight;
    const bool upper = k == kHandleUpper || k == kHandleUpperLeft || k == kHandleUpperRight;
    if (left) b.left = from.left + dx;
    if (right) b.right = from.right + dx;
    if (lower) b.top = from.top + dy;
    if (upper) b.bottom = from.bottom + dy;
    // The edge being dragged gives way to the least size.
    if (b.Width() < kGroupMinWidth)
        (left ? b.left : b.right) = left ? b.right - kGroupMinWidth : b.left + kGroupMinWidth;
    if (b.Height() < kGroupMinHeight)
        (lower ? b.top : b.bottom) = lower ? b.bottom - kGroupMinHeight : b.top + kGroupMinHeight;
    widget_.setCursor(left != right && !lower && !upper     ? Qt::SizeHorCursor
                      : lower != upper && !left && !right   ? Qt::SizeVerCursor
                      : (left && upper) || (right && lower) ? Qt::SizeFDiagCursor
                                                            : Qt::SizeBDiagCursor);
    model_.SetModified(true);
    widget_.update();
}

void SchemeEditor::OnDoubleClicked(scheme::PickName hit) {
    if (model_.running || hit.kind != scheme::PickName::Kind::Body || !model_.HasWindow(hit.index) ||
        model_.Component(hit.index).IsGroupBox())
        return;
    for (int index : model_.selectedComponents) {
        if (!model_.HasWindow(index)) continue;
        CompRecord& r = model_.Component(index);
        r.wideBlock = !r.wideBlock;
        r.blockRect.right = r.blockRect.left + (r.wideBlock ? kWideBlockWidth : kBlockWidth);
        r.instanceRect = r.blockRect;
    }
    model_.SetModified(true);
    widget_.update();
}

void SchemeEditor::Align(int command) {
    if (model_.running || model_.selectedComponents.empty()) return;
    AlignBlocks(model_, command);
    widget_.update();
}

void SchemeEditor::MoveSelectionBy(int dx, int dy) {
    for (int index : model_.selectedComponents) {
        if (!Movable(index)) continue;
        CompRecord& r = model_.Component(index);
        r.instanceRect = {r.instanceRect.left + dx, r.instanceRect.top + dy, r.instanceRect.right + dx,
                          r.instanceRect.bottom + dy};
        r.blockRect = r.hitRect = r.instanceRect;
    }
    model_.SetModified(true);
}

bool SchemeEditor::OnKey(int key, Qt::KeyboardModifiers modifiers, bool release) {
    if (model_.running) return false;
    const int step = (modifiers & Qt::ControlModifier) ? 1 : 5;
    bool mine = true;
    switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: {
            if (release) break;
            const bool resize = modifiers & Qt::ShiftModifier;
            const int sign = (key == Qt::Key_Left || key == Qt::Key_Down) ? -1 : 1;
            const bool horizontal = key == Qt::Key_Left || key == Qt::Key_Right;
            if (resize) {
                // Shift keeps the left edge and the lower field and changes the width or height.
                for (int index : model_.selectedComponents) {
                    if (!Movable(index)) continue;
                    CompRecord& r = model_.Component(index);
                    (horizontal ? r.instanceRect.right : r.instanceRect.bottom) += sign * step;
                    r.blockRect = r.hitRect = r.instanceRect;
                }
                model_.SetModified(true);
            } else {
                MoveSelectionBy(horizontal ? sign * step : 0, horizontal ? 0 : sign * step);
            }
            break;
        }
        case Qt::Key_Escape:
            if (release) break;
            if (wiring_.Drawing()) wiring_.Cancel();
            if (!model_.selectedComponents.empty() || !model_.selectedLinks.empty()) {
                emit selectionCleared();
                model_.ClearSelection();
            }
            break;
        case Qt::Key_Delete:
            if (release) emit deleteRequested();
            break;
        case Qt::Key_Plus:
        case Qt::Key_Minus:
            // The keypad's plus and minus are a wheel step at the middle of the view.
            if (!(modifiers & Qt::KeypadModifier)) {
                mine = false;
            } else if (release) {
                scheme::Camera& camera = widget_.GetCamera();
                camera.ZoomAbout(QPointF(camera.Width() / 2.0, camera.Height() / 2.0),
                                 camera.ZoomLevel() + (key == Qt::Key_Plus ? 1 : -1));
            }
            break;
        default:
            mine = false;
    }
    if (mine) widget_.update();
    return mine;
}

}  // namespace tv::workbench
