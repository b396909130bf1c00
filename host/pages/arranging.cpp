// Arranging in the operator layout, the z-order of operator windows and the alignment of scheme blocks.
#include "host/pages/arranging.h"

#include "base/contract.h"
#include "host/project/component_calls.h"
#include "host/project/frame_messages.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tv {

namespace {

// Turns mouse and key input into changed component rectangles, and also restacks and aligns
// components through free functions that need no view. A press records the anchor and the handle;
// moves then either stretch a rubber band or write new instance rectangles and drag frames; the
// release selects what the band met or pushes the rectangles to the windows. Arrow keys take the
// same path, with the key release as the point where windows follow. The press, move and release
// methods share the model's arranging flags, so they rely on arriving in that order. Nothing is
// drawn here: the view is only invalidated and reads the frames left behind.
constexpr int kSnapStep = 5;
constexpr int kCtrlStep = 1, kPlainStep = 5;

// Integer division drops the remainder towards zero on both sides: 13 becomes 10, and -13 becomes
// -10, not -15.
int SnapTowardsZero(int value) {
    return value / kSnapStep * kSnapStep;
}

// Shifts both edges of each axis by the same amount, so the size never changes; AlignBlocks
// depends on this.
Rect Moved(const Rect& r, int dx, int dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

bool IsBlockOrGroup(const QString& progId) {
    return progId == u"JOV.BlockCtrl.1" || progId == u"JOV.GroupBoxCtrl.1";
}

// One hit zone beside the current component: a mouse inside rect selects the drag kind and the
// cursor to show for it.
struct Handle {
    int kind;
    Rect rect;
    ArrangeCursor cursor;
};

}  // namespace

bool RectContains(const Rect& rect, int x, int y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// Needed wherever a rectangle is spanned by two free points. A band from 200 back to 120 has its
// left and right swapped; without that RectContains would never match.
Rect Normalised(Rect rect) {
    if (rect.left > rect.right) std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
    return rect;
}

Rect Grown(const Rect& rect, int by) {
    return {rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
}

Arranger::Arranger(CBasic& view) : view_(view) {}

// Model indexes cover the components of all pages, so a selection may hold some whose window
// belongs to another view. The methods here use this test to pass over those.
bool Arranger::OnThisView(int index) const {
    const Control* control = view_.GetComponentWnd(index);
    return control != nullptr && control->Parent() == &view_;
}

// selectedUnderMouse is a position in the selection, not a component index: with selection {7, 4}
// and position 1 the answer is 4. A position left beyond a shortened selection gives -1 instead of
// reading past its end.
int Arranger::CurrentComponent() const {
    const CCommon& model = Model();
    const auto position = static_cast<std::size_t>(model.selectedUnderMouse);
    if (model.selectedUnderMouse < 0 || position >= model.selectedComponents.size()) return -1;
    return model.selectedComponents[position];
}

// Starts a gesture: the anchor is set and frames of an earlier drag are dropped before the model
// works out what lies under the press.
void Arranger::OnLButtonDown(int x, int y) {
    CCommon& model = Model();
    if (model.running) return;
    pressX_ = bandX_ = x;
    pressY_ = bandY_ = y;
    banding_ = false;
    dragFrames_.clear();
    dragIndexes_.clear();
    // The offsets are taken from the rectangles as the view shows them.
    model.BeginMoveSelection(x, y, view_.OperatorLayout() ? -view_.ScrollX() : 0,
                             view_.OperatorLayout() ? -view_.ScrollY() : 0, view_.OperatorLayout());
    // The handle under the press decides what the drag does, and holds until the release.
    model.arranging.buttonDown = false;
    TrackHandleCursor(x, y);
    // Set only after the handle has been read, because TrackHandleCursor returns at once while the
    // button is down on a component.
    model.arranging.buttonDown = true;
    // A press on no component posts a number past the last index: with 12 components it is 13.
    if (CurrentComponent() < 0)
        PostMessage(model.mainFrameWindow, frame::kShowProperties, static_cast<WParam>(model.ComponentCount()) + 1, 0);
}

void Arranger::OnMouseMove(int x, int y) {
    CCommon& model = Model();
    if (model.running) return;
    // The band follows real movement only; a repeated message at the same point leaves it as it
    // is, so a still click shows no band.
    if (x != lastX_ || y != lastY_) TrackRubberBand(x, y);
    lastX_ = x;
    lastY_ = y;
    TrackHandleCursor(x, y);
    const int current = CurrentComponent();
    if (!model.arranging.buttonDown || !model.underMouse || !OnThisView(current)) return;
    if (model.selectedComponents.size() == 1) {
        DragSelection(x, y, current);
        return;
    }
    // Handles belong to a single component, so several selected ones can only be moved together,
    // whatever kind was set before.
    model.arranging.dragKind = kDragMove;
    for (int index : std::vector<int>(model.selectedComponents))
        if (OnThisView(index)) DragSelection(x, y, index);
}

// Ends the gesture in one of two ways: a press on empty space selects by the band, and a press on
// a component that was dragged applies the new rectangles. A press on a component without any drag
// does neither.
void Arranger::OnLButtonUp(int x, int y) {
    CCommon& model = Model();
    if (model.running) return;
    if (!model.underMouse && model.arranging.buttonDown) {
        // Starting one pixel before the press keeps the band from being empty: a click at (50, 80)
        // gives 49 to 50 by 79 to 80, which SelectInRect recognises as a click.
        SelectInRect(Normalised({pressX_ - 1, pressY_ - 1, x, y}));
    } else if (model.underMouse && model.arranging.moved) {
        model.arranging.moved = false;
        // The loop walks a copy, since the calls inside reach into components and the selection
        // may change meanwhile.
        for (int index : std::vector<int>(model.selectedComponents)) {
            if (!OnThisView(index)) continue;
            ApplyWindowPosition(index);
            // The caption is read again and the pins published again.
            model.UpdateComponent(true, CCommon::UpdateMode::Update, index, 0, 0, 0, view_.BackgroundColor(), 0, 0);
        }
        view_.Invalidate();
    }
    // Runs while buttonDown is still set, so it has an effect after a band selection, where
    // underMouse is false, and returns early after a drag.
    if (model.selectedComponents.size() == 1) TrackHandleCursor(x, y);
    model.arranging.buttonDown = false;
    model.underMouse = false;
    banding_ = false;
    dragFrames_.clear();
    dragIndexes_.clear();
    if (!model.selectedComponents.empty())
        PostMessage(model.mainFrameWindow, frame::kShowProperties,
                    static_cast<WParam>(model.selectedComponents.front()), 0);
    view_.Invalidate();
}

void Arranger::TrackRubberBand(int x, int y) {
    const CCommon& model = Model();
    // A press on a component drags it, so the band exists only for a press that met none.
    if (model.running || model.underMouse || !model.arranging.buttonDown) return;
    banding_ = true;
    bandX_ = x;
    bandY_ = y;
}

// Uses the same anchor as OnLButtonUp, so the band shown is the band that selects. It stays empty
// until the mouse first moves after the press.
std::optional<Rect> Arranger::RubberBand() const {
    if (!banding_) return std::nullopt;
    return Normalised({pressX_ - 1, pressY_ - 1, bandX_, bandY_});
}

void Arranger::TrackHandleCursor(int x, int y) {
    CCommon& model = Model();
    // The drag kind is frozen during a mouse drag, when the edge may lag behind the pointer, and
    // while an arrow key still has a move waiting for its release.
    if ((model.arranging.moved && keyMoved_) || (model.arranging.buttonDown && model.underMouse)) return;
    const int current = CurrentComponent();
    if (OnThisView(current)) {
        const CompRecord& r = model.Component(current);
        const bool operatorLayout = view_.OperatorLayout();
        // Handles are tested in client pixels: an instance left of 340 with the view scrolled by
        // 100 is tested at 240.
        const Rect v = view_.ToViewRect(operatorLayout ? r.instanceRect : r.blockRect, CBasic::Direction::ToClient);
        const int L = v.left, T = v.top, R = v.right, B = v.bottom;
        using C = ArrangeCursor;
        const std::array<Handle, 4> edges{{{kDragRight, {R, T + 10, R + 6, B}, C::SizeWestEast},
                                           {kDragLeft, {L - 7, T + 10, L, B - 10}, C::SizeWestEast},
                                           {kDragTop, {L + 10, T - 6, R - 10, T}, C::SizeNorthSouth},
                                           {kDragBottom, {L + 10, B, R - 10, B + 6}, C::SizeNorthSouth}}};
        const std::array<Handle, 4> corners{{{kDragTopLeft, {L - 6, T - 6, L, T}, C::SizeNorthWestSouthEast},
                                             {kDragBottomLeft, {L - 6, B - 10, L, B + 6}, C::SizeNorthEastSouthWest},
                                             {kDragBottomRight, {R, B - 10, R + 6, B + 6}, C::SizeNorthWestSouthEast},
                                             {kDragTopRight, {R, T - 6, R + 6, T + 10}, C::SizeNorthEastSouthWest}}};
        // The inner area moves the component. It stops two pixels short of the edges, and the
        // strip between changes neither kind nor cursor.
        if (RectContains({L + 2, T + 2, R - 2, B - 2}, x, y)) {
            model.arranging.dragKind = kDragMove;
            cursor_ = C::SizeAll;
        }
        if (operatorLayout) {
            // A corner wins over an edge where they overlap.
            for (const std::array<Handle, 4>* handles : {&edges, &corners}) {
                // Later matches overwrite earlier ones, hence edges first. With R = 200 and B =
                // 100, the point (203, 95) lies in both the right edge and the bottom right
                // corner, and ends as the corner.
                for (const Handle& h : *handles) {
                    if (!RectContains(h.rect, x, y)) continue;
                    model.arranging.dragKind = h.kind;
                    cursor_ = h.cursor;
                    break;
                }
            }
        }
        // More than ten pixels outside, the kind falls back to moving, so a handle passed earlier
        // cannot turn the next drag into a resize.
        if (!RectContains({L - 10, T - 10, R + 10, B + 10}, x, y)) {
            model.arranging.dragKind = kDragMove;
            cursor_ = C::Arrow;
        }
    }
    if (model.selectedComponents.size() >= 2) cursor_ = ArrangeCursor::Arrow;
}

// Writes the new rectangle to the record and leaves a frame to draw. The moved flag set here is
// what makes OnLButtonUp apply the record to the window.
void Arranger::DragSelection(int x, int y, int index) {
    CCommon& model = Model();
    if (!OnThisView(index)) return;
    model.SetModified(true);
    model.arranging.moved = true;
    CompRecord& r = model.Component(index);
    const Rect current = view_.ToViewRect(r.instanceRect, CBasic::Direction::ToClient);
    Rect drag = current;
    const int kind = model.arranging.dragKind;
    if (kind == kDragMove) {
        // The offset keeps the grabbed point under the mouse: with leftOffset 30 and the mouse at
        // 133, left is 103, and snapping makes it 100.
        drag.left = x - r.leftOffset;
        drag.top = y - r.topOffset;
        if (model.arranging.snap) {
            drag.left = SnapTowardsZero(drag.left);
            drag.top = SnapTowardsZero(drag.top);
        }
        // Right and bottom are rebuilt from the unchanged size after snapping, so snapping shifts
        // the component without resizing it.
        drag.right = drag.left + current.Width();
        drag.bottom = drag.top + current.Height();
    } else if (view_.OperatorLayout() && kind >= kDragRight && kind <= kDragTopRight) {
        // Resizing starts from hitRect and replaces only the edges that the handle names; a corner
        // names two, an edge one.
        drag = r.hitRect;
        const bool left = kind == kDragLeft || kind == kDragTopLeft || kind == kDragBottomLeft;
        const bool right = kind == kDragRight || kind == kDragBottomRight || kind == kDragTopRight;
        const bool top = kind == kDragTop || kind == kDragTopLeft || kind == kDragTopRight;
        const bool bottom = kind == kDragBottom || kind == kDragBottomLeft || kind == kDragBottomRight;
        // The offsets run from the edges to the press point, so an edge keeps its distance to the mouse.
        if (left) drag.left = x - r.leftOffset;
        if (right) drag.right = x + r.rightOffset;
        if (top) drag.top = y - r.topOffset;
        if (bottom) drag.bottom = y + r.bottomOffset;
        // An edge dragged past its opposite swaps with it, so width and height do not become
        // negative.
        drag = Normalised(drag);
    }
    // Adds back the scroll position that ToClient took off, so the record stays independent of
    // scrolling.
    r.instanceRect = view_.ToViewRect(drag, CBasic::Direction::FromClient);
    SetDragFrame(index, Grown(drag, 1));
}

// The two lists run in parallel: the frame at a position belongs to the component index at the
// same position. They must grow and be cleared together. A component already listed has its frame
// replaced, so each has one.
void Arranger::SetDragFrame(int index, const Rect& clientRect) {
    const auto it = std::find(dragIndexes_.begin(), dragIndexes_.end(), index);
    if (it == dragIndexes_.end()) {
        dragIndexes_.push_back(index);
        dragFrames_.push_back(clientRect);
    } else {
        dragFrames_[static_cast<std::size_t>(it - dragIndexes_.begin())] = clientRect;
    }
}

void Arranger::SelectInRect(const Rect& band) {
    CCommon& model = Model();
    if (!ctrl_) model.ClearSelection();
    cursor_ = ArrangeCursor::Arrow;
    std::vector<int> hits;
    for (int i = 0; i < model.ComponentCount(); ++i) {
        if (!OnThisView(i)) continue;
        CompRecord& r = model.Component(i);
        const Rect v =
            view_.ToViewRect(view_.OperatorLayout() ? r.instanceRect : r.blockRect, CBasic::Direction::ToClient);
        // A component is hit when the band's top left or bottom right corner lies in it, or when
        // it lies strictly inside the band. The corner test is what makes a tiny click band hit a
        // large component.
        const bool cornerInside = RectContains(v, band.left, band.top) || RectContains(v, band.right, band.bottom);
        const bool inside = v.left > band.left && v.right < band.right && v.top > band.top && v.bottom < band.bottom;
        if (!cornerInside && !inside) continue;
        // With Ctrl, blocks and group boxes are not added to a selection that already has entries.
        if (ctrl_ && !model.selectedComponents.empty() && IsBlockOrGroup(r.progId)) continue;
        // Counted before the selected test, so hits holds every component met, including those
        // selected earlier.
        hits.push_back(i);
        if (r.selected) continue;
        r.selected = true;
        model.selectedComponents.push_back(i);
    }
    const bool click = band.Width() < 2 && band.Height() < 2;
    if (!ctrl_ && click && hits.size() > 1) {
        // The topmost by sort index; the first found among equals, and when none is above 0.
        int best = hits.front();
        int bestSort = 0;
        // Sort indexes 0, 3 and 3 pick the second hit; -2 and -1 pick the first, as neither is
        // above 0.
        for (int i : hits) {
            if (model.Component(i).sortIndex > bestSort) {
                best = i;
                bestSort = model.Component(i).sortIndex;
            }
        }
        for (int i : hits)
            model.Component(i).selected = i == best;
        model.selectedComponents = {best};
    }
    // Makes CurrentComponent answer the one selected component, so its handles work without
    // another press.
    if (model.selectedComponents.size() == 1) model.selectedUnderMouse = 0;
}

// The rectangle is copied before the puts, so all of them use the same values even if a component
// changes its record in between.
void Arranger::ApplyWindowPosition(int index) {
    CCommon& model = Model();
    Control* control = view_.GetComponentWnd(index);
    if (control == nullptr) return;
    const Rect r = model.Component(index).instanceRect;
    const int left = r.left - view_.ScrollX(), top = r.top - view_.ScrollY();
    GuardedPut(*control, jov::dispid::kLeftX, left);
    // Setting a property calls into the component, so the window is looked up again before each
    // further use instead of trusting the earlier pointer.
    if ((control = view_.GetComponentWnd(index)) != nullptr) GuardedPut(*control, jov::dispid::kLeftY, top);
    if ((control = view_.GetComponentWnd(index)) != nullptr) control->MoveWindow(left, top, r.Width(), r.Height());
    if (!model.selectedComponents.empty())
        PostMessage(model.mainFrameWindow, frame::kShowProperties,
                    static_cast<WParam>(model.selectedComponents.front()), 0);
}

bool Arranger::OnKeyDown(int key) {
    // Modifiers are noted before the running test here and in OnKeyUp, so their state stays right
    // across a run.
    if (key == kShift) shift_ = true;
    if (key == kControl) ctrl_ = true;
    const bool arrow = key == kLeft || key == kRight || key == kUp || key == kDown;
    // While the project runs the arrows do nothing, not even scroll.
    if (Model().running) return arrow;
    if (!arrow) return key == kShift || key == kControl;
    ArrowKey(key);
    return true;
}

// Changes records and frames only; repeated presses add up, and the windows follow once in
// OnKeyUp. Shift leaves left and top alone, which turns the move into a resize: 100 to 200 becomes
// 105 to 205 on a plain right arrow, and 100 to 205 with Shift.
void Arranger::ArrowKey(int key) {
    CCommon& model = Model();
    const int step = ctrl_ ? kCtrlStep : kPlainStep;
    for (int index : model.selectedComponents) {
        if (!OnThisView(index)) continue;
        Rect& r = model.Component(index).instanceRect;
        switch (key) {
            case kLeft:
                r.right -= step;
                if (!shift_) r.left -= step;
                break;
            case kRight:
                r.right += step;
                if (!shift_) r.left += step;
                break;
            case kUp:
                r.bottom -= step;
                if (!shift_) r.top -= step;
                break;
            default:
                r.bottom += step;
                if (!shift_) r.top += step;
                break;
        }
        SetDragFrame(index, Grown(view_.ToViewRect(r, CBasic::Direction::ToClient), 1));
        model.arranging.moved = true;
        // Holds TrackHandleCursor off until the arrow is released.
        keyMoved_ = true;
        model.SetModified(true);
    }
}

bool Arranger::OnKeyUp(int key, bool* deleteRequested) {
    CCommon& model = Model();
    if (key == kShift) shift_ = false;
    if (key == kControl) ctrl_ = false;
    if (model.running) return false;
    if (key == kDelete) {
        // Deleting is left to the caller; here the request is only reported, and a null pointer is
        // allowed.
        if (deleteRequested != nullptr) *deleteRequested = true;
        return true;
    }
    if (key != kLeft && key != kRight && key != kUp && key != kDown) return key == kShift || key == kControl;
    for (int index : std::vector<int>(model.selectedComponents)) {
        if (!OnThisView(index)) continue;
        ApplyWindowPosition(index);
        model.RefreshComponent(index, &view_, std::nullopt);
    }
    model.arranging.moved = false;
    keyMoved_ = false;
    dragFrames_.clear();
    dragIndexes_.clear();
    view_.Invalidate();
    return true;
}

std::vector<SelectionFrame> Arranger::SelectionFrames() const {
    const CCommon& model = Model();
    std::vector<SelectionFrame> frames;
    bool first = true;
    for (int index : model.selectedComponents) {
        if (!model.IsComponentIndex(index)) continue;
        // The mark is used up by the first valid entry even if that is on another view, so the
        // frames returned may contain no first one.
        const bool isFirst = std::exchange(first, false);
        if (!OnThisView(index)) continue;
        frames.push_back(
            {index, isFirst, view_.ToViewRect(model.Component(index).instanceRect, CBasic::Direction::ToClient)});
    }
    return frames;
}

// --- z-order ----------------------------------------------------------------------------------------------------

namespace {

// One step beyond the other live components' sort indexes (past 0 at least), to the front or to the back.
bool MoveBeyondOthers(CCommon& model, int index, bool front) {
    if (!model.HasWindow(index)) return false;
    // Starting from 0 bounds both directions: others at 2 and 7 give 8 for the front and -1 for
    // the back.
    int extreme = 0;
    for (int i = 0; i < model.ComponentCount(); ++i) {
        if (i == index || !model.HasWindow(i)) continue;
        const int sort = model.Component(i).sortIndex;
        extreme = front ? std::max(extreme, sort) : std::min(extreme, sort);
    }
    const int wanted = front ? extreme + 1 : extreme - 1;
    int& sort = model.Component(index).sortIndex;
    // A component already at the wanted index reports no change, so repeating the command needs no
    // restacking.
    if (sort == wanted) return false;
    sort = wanted;
    return true;
}

}  // namespace

bool BringToFront(CCommon& model, int index) {
    return MoveBeyondOthers(model, index, true);
}

bool SendToBack(CCommon& model, int index) {
    return MoveBeyondOthers(model, index, false);
}

// --- aligning scheme blocks ---------------------------------------------------------------------------------------

bool AlignBlocks(CCommon& model, int command) {
    constexpr int kLeftEdge = 32857, kUpperEdge = 32858, kMiddleY = 32859, kMiddleX = 32860, kRightEdge = 32861,
                  kLowerEdge = 32862, kSameWidth = 32863, kSameHeight = 32864, kSpreadX = 32865, kSpreadY = 32866;
    if (command == kSameWidth || command == kSameHeight) {
        Questions::Current().Message(model.mainFrameWindow,
                                     QStringLiteral("Выравнивание по ширине и высоте в интерфейсе проектировщика не "
                                                    "поддерживается. Компоненты имеют предопределенную стандартную "
                                                    "ширину и высоту."),
                                     QStringLiteral("Внимание!"), Buttons::Ok, Icon::Warning);
        return false;
    }
    if (command < kLeftEdge || command > kSpreadY) return false;
    std::vector<int> blocks;
    // Group boxes are accepted without a window; other components need one.
    for (int index : model.selectedComponents)
        if (model.HasWindow(index) || (model.IsComponentIndex(index) && model.Component(index).IsGroupBox()))
            blocks.push_back(index);
    // An empty selection still counts as a handled command, but leaves the project unmodified. It
    // also keeps n above zero for the divisions below.
    if (blocks.empty()) return true;
    // A copy, because the first block is itself rewritten in the loop and the others must still
    // align on its original place.
    const Rect ref = model.Component(blocks.front()).instanceRect;
    const auto n = static_cast<int>(blocks.size());
    int leftMost = ref.left, rightMost = ref.right, lowest = ref.top, highest = ref.bottom;
    for (int index : blocks) {
        const Rect& r = model.Component(index).instanceRect;
        leftMost = std::min(leftMost, r.left);
        rightMost = std::max(rightMost, r.right);
        lowest = std::min(lowest, r.top);
        highest = std::max(highest, r.bottom);
    }
    // The whole extent is shared out by the number of blocks, rounded down. Three blocks spanning
    // 0 to 300 get a step of 100, and spreading puts their left edges at 0, 101 and 202.
    const int stepX = (rightMost - leftMost) / n, stepY = (highest - lowest) / n;
    for (int j = 0; j < n; ++j) {
        CompRecord& r = model.Component(blocks[static_cast<std::size_t>(j)]);
        Rect& rect = r.instanceRect;
        switch (command) {
            case kLeftEdge:
                rect = Moved(rect, ref.left - rect.left, 0);
                break;
            case kUpperEdge:  // scene y grows upwards: the bottom field is the upper edge on screen
                rect = Moved(rect, 0, ref.bottom - rect.bottom);
                break;
            case kMiddleY:
                // Moves by the difference of the centres: a reference from 100 to 200 and a block
                // from 20 to 60 give 150 - 40, a shift of 110.
                rect = Moved(rect, 0, (ref.top + ref.bottom) / 2 - (rect.top + rect.bottom) / 2);
                break;
            case kMiddleX:
                rect = Moved(rect, (ref.left + ref.right) / 2 - (rect.left + rect.right) / 2, 0);
                break;
            case kRightEdge:
                rect = Moved(rect, ref.right - rect.right, 0);
                break;
            case kLowerEdge:
                rect = Moved(rect, 0, ref.top - rect.top);
                break;
            case kSpreadX:
                // Places follow the order of selection, not the present positions, so the block
                // selected first goes leftmost.
                rect = Moved(rect, leftMost + j * (stepX + 1) - rect.left, 0);
                break;
            default:
                // Since y grows upwards, the first selected block takes the highest place and the
                // rest go down from it.
                rect = Moved(rect, 0, highest - j * (stepY + 1) - rect.bottom);
                break;
        }
        // Both rectangles are kept equal, since the scheme layout selects and tests by blockRect
        // while alignment reads instanceRect.
        r.blockRect = rect;
    }
    model.SetModified(true);
    return true;
}

}  // namespace tv
