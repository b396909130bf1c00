// Arranging the components of a view in the operator layout, without drawing: selecting by click and rubber band,
// the handle under the mouse, moving and resizing by mouse and arrow keys, and applying the new rectangles to the
// windows. The widget that draws the view hands it the mouse and keys in client pixels and draws what it leaves:
// the inverted drag frames, the rubber band and the selection frames. Also the z-order of operator windows and the
// alignment of scheme blocks, which the design view shares.
#pragma once

#include "host/pages/basic.h"

#include <optional>
#include <vector>

namespace tv {

enum class ArrangeCursor {
    Arrow,
    SizeAll,
    SizeWestEast,
    SizeNorthSouth,
    SizeNorthWestSouthEast,
    SizeNorthEastSouthWest
};

// The drag kinds of the handles around the current component.
enum DragKind : int {
    kDragMove = 1,
    kDragRight = 2,
    kDragLeft = 3,
    kDragTop = 4,
    kDragBottom = 5,
    kDragTopLeft = 6,
    kDragBottomLeft = 7,
    kDragBottomRight = 8,
    kDragTopRight = 9,
};

// Whether (x, y) lies in the rectangle, left and top inclusive, right and bottom exclusive.
bool RectContains(const Rect& rect, int x, int y);
Rect Normalised(Rect rect);
Rect Grown(const Rect& rect, int by);

// One selected component's frames as the operator layout draws them, in client pixels.
struct SelectionFrame {
    int index = -1;
    bool first = false;  // the first selected component: the reference of alignments
    Rect rect;           // the instance rectangle
};

class Arranger {
public:
    // Virtual-key numbers of the keys that arranging reads.
    static constexpr int kShift = 16, kControl = 17, kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kDelete = 46;

    explicit Arranger(CBasic& view);

    // The base mouse handling in the operator layout; points in client pixels.
    void OnLButtonDown(int x, int y);
    void OnMouseMove(int x, int y);
    void OnLButtonUp(int x, int y);
    // Keys: true when the key was arranging's. A release of Delete answers `deleteRequested`.
    bool OnKeyDown(int key);
    bool OnKeyUp(int key, bool* deleteRequested = nullptr);
    // Focus lost: Ctrl and Shift count as released.
    void ReleaseModifiers() { ctrl_ = shift_ = false; }
    // The keys held as a mouse event tells them, for a press while the view had no keyboard focus.
    void SetModifiers(bool ctrl, bool shift) { ctrl_ = ctrl, shift_ = shift; }

    // The handle of the current component under the point sets the drag kind and the cursor.
    void TrackHandleCursor(int x, int y);
    // One component follows the mouse by the drag kind; its window moves only when the button is released.
    void DragSelection(int x, int y, int index);
    // The rubber band's rectangle selects what it touches, or the topmost component of a click.
    void SelectInRect(const Rect& band);
    // The window takes the record's instance rectangle (less the scroll position) and its LeftX and LeftY.
    void ApplyWindowPosition(int index);

    ArrangeCursor Cursor() const { return cursor_; }
    // The inverted frames of the components being moved or resized, and the rubber band, in client pixels.
    const std::vector<Rect>& DragFrames() const { return dragFrames_; }
    std::optional<Rect> RubberBand() const;
    // The selection frames of the components on this view, in selection order.
    std::vector<SelectionFrame> SelectionFrames() const;
    // The component under the press: the selection's entry at the current index, or -1.
    int CurrentComponent() const;

private:
    CCommon& Model() const { return view_.Model(); }
    bool OnThisView(int index) const;
    void TrackRubberBand(int x, int y);
    void ArrowKey(int key);
    void SetDragFrame(int index, const Rect& clientRect);

    CBasic& view_;
    int pressX_ = 0, pressY_ = 0;
    int bandX_ = 0, bandY_ = 0;
    int lastX_ = -1, lastY_ = -1;
    bool banding_ = false;
    bool ctrl_ = false, shift_ = false;
    bool keyMoved_ = false;  // the moved flag was set by an arrow key
    ArrangeCursor cursor_ = ArrangeCursor::Arrow;
    std::vector<Rect> dragFrames_;
    std::vector<int> dragIndexes_;
};

// The z-order commands on one component: the greatest sort index of the other live components (at least 0) plus one,
// or their least (at most 0) minus one, becomes its sort index. True when the sort index changed; the main frame then
// restacks the windows (frame::kRestack).
bool BringToFront(CCommon& model, int index);
bool SendToBack(CCommon& model, int index);

// Aligns the selected blocks of the scheme on the first selected one (commands 32857 to 32866 but width and height,
// which a scheme refuses). Answers false for a command that the scheme does not align.
bool AlignBlocks(CCommon& model, int command);

}  // namespace tv
