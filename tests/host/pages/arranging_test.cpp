// Arranging operator windows with the mouse and the arrow keys, the z-order, and aligning scheme blocks.
#include "host/pages/arranging.h"

#include "base/contract.h"
#include "platform/window/post.h"
#include "tests/host/pages/page_fixture.h"

#include <QPoint>

namespace tv {
namespace {

// Drives an Arranger by direct mouse and key calls, with no real input events. The model's
// rectangle and the window's own rectangle are checked apart, because they differ while a drag or
// a key press lasts.
class ArrangingTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        // Made after the base has set up the run view that it refers to, and dropped before the
        // base takes that view down.
        arranger.emplace(*run);
    }
    void TearDown() override {
        arranger.reset();
        PageTest::TearDown();
    }

    // An operator window at a rectangle of the run view.
    int Window(Rect rect) {
        const int index = Create(hostprobe::kTwin, false, rect.left, rect.top);
        // Create places the window by its left top corner only, so the full rectangle is written
        // to the model and then applied to the window.
        model.Component(index).instanceRect = rect;
        arranger->ApplyWindowPosition(index);
        return index;
    }
    void Click(int x, int y) {
        arranger->OnLButtonDown(x, y);
        arranger->OnLButtonUp(x, y);
    }
    void Drag(QPoint from, QPoint to) {
        // The move before the press matters: it lets the arranger find the handle under the mouse,
        // which settles whether the drag moves or resizes. The way to the end is then made in two
        // moves, with a stop halfway.
        arranger->OnMouseMove(from.x(), from.y());
        arranger->OnLButtonDown(from.x(), from.y());
        arranger->OnMouseMove((from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
        arranger->OnMouseMove(to.x(), to.y());
        arranger->OnLButtonUp(to.x(), to.y());
    }
    Rect WindowRect(int index) const { return ControlOf(index).WindowRect(); }

    std::optional<Arranger> arranger;
};

TEST_F(ArrangingTest, AClickSelectsTheTopmostComponentUnderItAndCtrlGrowsTheSelection) {
    const int low = Window({100, 100, 200, 160});
    const int high = Window({150, 120, 260, 200});
    const int apart = Window({400, 100, 480, 160});
    // The higher sortIndex lies on top, so the click must take the second window although the
    // first was created earlier.
    model.Component(low).sortIndex = 1;
    model.Component(high).sortIndex = 2;

    Click(170, 140);  // both lie under the point
    EXPECT_EQ(model.selectedComponents, std::vector<int>{high});
    EXPECT_FALSE(model.Component(low).selected);

    // Ctrl reaches the arranger as a key press of its own, not with the click, so it has to be
    // held around the click and released after it. The new component is added behind those already
    // selected.
    arranger->OnKeyDown(Arranger::kControl);
    Click(420, 130);
    arranger->OnKeyUp(Arranger::kControl);
    EXPECT_EQ(model.selectedComponents, (std::vector<int>{high, apart}));

    Click(900, 900);  // empty space without Ctrl clears
    EXPECT_TRUE(model.selectedComponents.empty());
}

TEST_F(ArrangingTest, ARubberBandSelectsWhatItTouchesOrEncloses) {
    const int enclosed = Window({100, 100, 150, 150});
    const int cornered = Window({190, 190, 300, 300});  // the band's end corner lies inside it
    const int outside = Window({500, 500, 550, 550});
    Drag({90, 90}, {200, 200});
    EXPECT_EQ(model.selectedComponents, (std::vector<int>{enclosed, cornered}));
    EXPECT_FALSE(model.Component(outside).selected);
    // The band exists only while the button is down.
    EXPECT_FALSE(arranger->RubberBand().has_value());
}

TEST_F(ArrangingTest, TheHandleUnderTheMouseSetsTheDragKindAndCursor) {
    const int w = Window({100, 100, 200, 180});
    Select({w});
    struct Case {
        QPoint at;
        int kind;
        ArrangeCursor cursor;
    };
    using C = ArrangeCursor;
    // The handles reach a few pixels beyond the window and, near the corners, along its edges: 203
    // is 3 past the right edge at 200, and 175 is 5 above the bottom at 180 but already counts as
    // the corner. Far from the window the kind falls back to moving, with a plain arrow.
    const Case cases[] = {
        {{150, 140}, kDragMove, C::SizeAll},
        {{203, 140}, kDragRight, C::SizeWestEast},
        {{95, 140}, kDragLeft, C::SizeWestEast},
        {{150, 96}, kDragTop, C::SizeNorthSouth},
        {{150, 183}, kDragBottom, C::SizeNorthSouth},
        {{97, 97}, kDragTopLeft, C::SizeNorthWestSouthEast},
        {{203, 183}, kDragBottomRight, C::SizeNorthWestSouthEast},
        {{203, 105}, kDragTopRight, C::SizeNorthEastSouthWest},
        {{203, 175}, kDragBottomRight, C::SizeNorthWestSouthEast},  // the corner wins over the right edge
        {{300, 300}, kDragMove, C::Arrow},
    };
    for (const Case& c : cases) {
        arranger->TrackHandleCursor(c.at.x(), c.at.y());
        EXPECT_EQ(model.arranging.dragKind, c.kind) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(arranger->Cursor(), c.cursor) << c.at.x() << "," << c.at.y();
    }

    // With two selected the cursor stays an arrow over the handles.
    const int other = Window({400, 100, 450, 150});
    Select({w, other});
    arranger->TrackHandleCursor(203, 140);
    EXPECT_EQ(arranger->Cursor(), C::Arrow);
}

TEST_F(ArrangingTest, DraggingMovesTheFrameFirstAndTheWindowAtRelease) {
    const int w = Window({100, 100, 200, 160});
    Select({w});
    model.arranging.snap = true;
    // Cleared after the setup so that the check below shows the effect of the drag alone.
    model.SetModified(false);
    arranger->OnMouseMove(150, 130);
    arranger->OnLButtonDown(150, 130);
    arranger->OnMouseMove(183, 151);
    // The mouse went 33 right and 21 down, which would put the corner at 133, 121. The snap takes
    // it down to 130, 120, not to the nearer 135, and the size of 100 by 60 is kept.
    EXPECT_EQ(model.Component(w).instanceRect, (Rect{130, 120, 230, 180})) << "left and top snap to fives";
    EXPECT_EQ(WindowRect(w), (Rect{100, 100, 200, 160})) << "the window waits for the release";
    ASSERT_EQ(arranger->DragFrames().size(), 1u);
    // The frame is drawn one pixel outside the rectangle on each side.
    EXPECT_EQ(arranger->DragFrames().front(), (Rect{129, 119, 231, 181}));
    EXPECT_TRUE(model.IsModified());
    arranger->OnLButtonUp(183, 151);
    EXPECT_EQ(WindowRect(w), (Rect{130, 120, 230, 180}));
    // The release also brings the component's own position properties up to date.
    EXPECT_EQ(Get(w, u"LeftX").ToInt32(), 130);
    EXPECT_EQ(Get(w, u"LeftY").ToInt32(), 120);
    EXPECT_TRUE(arranger->DragFrames().empty());
}

// Of selected windows that overlap, a press takes the one seen on top, whatever the selection order; a press within
// one's body goes to it before another whose margin only lies there.
TEST_F(ArrangingTest, APressOnOverlappingSelectedWindowsDragsTheOneOnTop) {
    const int below = Window({100, 100, 200, 160});
    const int above = Window({120, 110, 220, 170});
    model.Component(below).sortIndex = 1;
    model.Component(above).sortIndex = 2;
    // Both selection orders are tried with the same press at (150, 130), which lies in both
    // windows. The answer must follow sortIndex and not the order of the list.
    for (const std::vector<int>& order : {std::vector<int>{above, below}, std::vector<int>{below, above}}) {
        Select(order);
        model.BeginMoveSelection(150, 130, 0, 0, true);
        ASSERT_TRUE(model.underMouse);
        EXPECT_EQ(arranger->CurrentComponent(), above);
    }
    // (105, 105) lies in the lower window's body and in the upper one's margin.
    model.BeginMoveSelection(105, 105, 0, 0, true);
    // The point is 15 left of and 5 above the corner of the upper window, so that window's margin
    // must not win over the body of the lower one.
    EXPECT_EQ(arranger->CurrentComponent(), below);
}

TEST_F(ArrangingTest, EdgesAndCornersResizeAndAnInvertedDragIsNormalised) {
    const int w = Window({100, 100, 200, 160});
    Select({w});
    // Each drag starts from the rectangle the last one left. The mouse need not be exactly on the
    // edge: grabbed at 202, the edge at 200 travels the same 50 and ends at 250.
    Drag({202, 130}, {252, 130});  // the right edge
    EXPECT_EQ(WindowRect(w), (Rect{100, 100, 250, 160}));
    Drag({98, 98}, {78, 88});  // the top-left corner
    EXPECT_EQ(WindowRect(w), (Rect{80, 90, 250, 160}));
    // The left edge at 80 travels 223 and would end at 303, beyond the right edge at 250. The two
    // change places, so the rectangle runs from 250 to 303 and its width stays positive.
    Drag({77, 120}, {300, 120});  // the left edge past the right one; the handle holds however fast the mouse is
    EXPECT_EQ(WindowRect(w), (Rect{250, 90, 303, 160}));
}

TEST_F(ArrangingTest, ArrowKeysMoveOrWithShiftResizeUntilTheirRelease) {
    const int w = Window({100, 100, 200, 160});
    Select({w});
    struct Case {
        std::vector<int> held;
        int key;
        Rect expected;
    };
    // Each row goes on from the rectangle of the row before, so their order matters. A plain arrow
    // steps by 5 and Ctrl makes it 1; with Shift only the right or the bottom edge moves, as in
    // the third row, where 195 becomes 190.
    const Case cases[] = {
        {{}, Arranger::kLeft, {95, 100, 195, 160}},
        {{Arranger::kControl}, Arranger::kDown, {95, 101, 195, 161}},
        {{Arranger::kShift}, Arranger::kLeft, {95, 101, 190, 161}},  // narrower, the left edge stays
        {{Arranger::kShift, Arranger::kControl}, Arranger::kUp, {95, 101, 190, 160}},
        {{}, Arranger::kRight, {100, 101, 195, 160}},
    };
    for (const Case& c : cases) {
        for (int key : c.held)
            arranger->OnKeyDown(key);
        // The press changes only the model's rectangle and marks it as moved. The window follows
        // when the arrow is released, which also clears the mark.
        EXPECT_TRUE(arranger->OnKeyDown(c.key));
        EXPECT_EQ(model.Component(w).instanceRect, c.expected);
        EXPECT_TRUE(model.arranging.moved);
        arranger->OnKeyUp(c.key);
        for (int key : c.held)
            arranger->OnKeyUp(key);
        EXPECT_EQ(WindowRect(w), c.expected) << "the release applies the rectangle";
        EXPECT_FALSE(model.arranging.moved);
    }
    bool deleting = false;
    // Delete acts on release and is reported to the caller through the flag.
    arranger->OnKeyUp(Arranger::kDelete, &deleting);
    EXPECT_TRUE(deleting);
}

TEST_F(ArrangingTest, NothingIsArrangedWhileTheProjectRuns) {
    const int w = Window({100, 100, 200, 160});
    Select({w});
    // Neither the mouse nor the keys may change anything now, and the selection has to survive the
    // drag as well.
    model.running = true;
    Drag({150, 130}, {250, 230});
    EXPECT_TRUE(arranger->OnKeyDown(Arranger::kLeft)) << "taken, so that nothing else handles it";
    arranger->OnKeyUp(Arranger::kLeft);
    EXPECT_EQ(WindowRect(w), (Rect{100, 100, 200, 160}));
    EXPECT_EQ(model.selectedComponents, std::vector<int>{w});
    model.running = false;
}

TEST_F(ArrangingTest, ZOrderCommandsStepPastTheOtherComponents) {
    const int a = Window({0, 0, 10, 10});
    const int b = Window({0, 0, 10, 10});
    const int c = Window({0, 0, 10, 10});
    for (int i : {a, b, c})
        model.Component(i).sortIndex = 0;
    // Each command goes one step past the extreme of the other components. From 0, 0, 0, a goes to
    // 1, c to -1, b past a to 2, and a at last below c to -2. A component that is already in front
    // is left alone, so its number does not grow with each call.
    EXPECT_TRUE(BringToFront(model, a));
    EXPECT_EQ(model.Component(a).sortIndex, 1);
    EXPECT_FALSE(BringToFront(model, a)) << "already in front";
    EXPECT_TRUE(SendToBack(model, c));
    EXPECT_EQ(model.Component(c).sortIndex, -1);
    EXPECT_TRUE(BringToFront(model, b));
    EXPECT_EQ(model.Component(b).sortIndex, 2);
    EXPECT_TRUE(SendToBack(model, a));
    EXPECT_EQ(model.Component(a).sortIndex, -2);
    EXPECT_FALSE(BringToFront(model, model.ComponentCount())) << "no such component";
}

// Works on the model alone, with no Arranger. Block adds each component to the selection by hand,
// in both the flag and the list, because the order of the list is what the alignment goes by.
class AlignTest : public PageTest {
protected:
    int Block(Rect rect) {
        const int index = Create(hostprobe::kProbe, true);
        model.Component(index).instanceRect = model.Component(index).blockRect = rect;
        model.Component(index).selected = true;
        model.selectedComponents.push_back(index);
        return index;
    }
    std::vector<Rect> Rects() const {
        std::vector<Rect> rects;
        for (int i : model.selectedComponents) {
            // The two rectangles start out equal, and a command has to move them together.
            EXPECT_EQ(model.Component(i).blockRect, model.Component(i).instanceRect);
            rects.push_back(model.Component(i).instanceRect);
        }
        return rects;
    }
};

TEST_F(AlignTest, BlocksAlignOnTheFirstSelectedKeepingTheirSize) {
    struct Case {
        int command;
        std::vector<Rect> expected;
    };
    // Scene y grows upwards: the bottom field is the upper edge on screen.
    const Case cases[] = {
        {32857, {{0, 0, 62, 52}, {0, 100, 62, 184}}},   {32858, {{0, 0, 62, 52}, {200, -32, 262, 52}}},
        {32859, {{0, 0, 62, 52}, {200, -16, 262, 68}}}, {32860, {{0, 0, 62, 52}, {0, 100, 62, 184}}},
        {32861, {{0, 0, 62, 52}, {0, 100, 62, 184}}},   {32862, {{0, 0, 62, 52}, {200, 0, 262, 84}}},
    };
    for (const Case& c : cases) {
        // Blocks of earlier rows stay in the model, but only selected ones are aligned, so
        // clearing the selection is enough to start afresh.
        model.ClearSelection();
        Block({0, 0, 62, 52});
        Block({200, 100, 262, 184});
        EXPECT_TRUE(AlignBlocks(model, c.command)) << c.command;
        EXPECT_EQ(Rects(), c.expected) << c.command;
    }
}

TEST_F(AlignTest, DistributingSpreadsBlocksInSelectionOrder) {
    Block({0, 0, 50, 52});
    Block({100, 0, 150, 52});
    Block({400, 0, 450, 52});
    // Lmin 0, Rmax 450, step 150: each block one more than a step further.
    ASSERT_TRUE(AlignBlocks(model, 32865));
    // The left edges are multiples of 151: 0, 151 and 302. The last block does not keep its place
    // but comes back from 400, and the widths and the vertical fields stay as they were.
    EXPECT_EQ(Rects(), (std::vector<Rect>{{0, 0, 50, 52}, {151, 0, 201, 52}, {302, 0, 352, 52}}));

    model.ClearSelection();
    Block({0, 0, 62, 50});
    Block({0, 300, 62, 350});
    ASSERT_TRUE(AlignBlocks(model, 32866));  // Bmax 350, Tmin 0, step 175, downwards from the top
    // The first selected block, which began at the bottom, takes the top place from 300 to 350.
    // The second ends 176 lower, at 174, and with its height of 50 starts at 124.
    EXPECT_EQ(Rects(), (std::vector<Rect>{{0, 300, 62, 350}, {0, 124, 62, 174}}));
}

TEST_F(AlignTest, WidthAndHeightAreRefusedOnTheScheme) {
    const int a = Block({0, 0, 62, 52});
    Block({200, 100, 262, 184});
    for (int command : {32863, 32864}) {
        // Cleared for each command, so that one message is counted for each refusal. The blocks
        // differ in height, and the first one must still have its old size at the end.
        questions.messages.clear();
        EXPECT_FALSE(AlignBlocks(model, command));
        ASSERT_EQ(questions.messages.size(), 1u);
        EXPECT_TRUE(questions.messages.front().startsWith(QStringLiteral(
            "Внимание!|Выравнивание по ширине и высоте в интерфейсе проектировщика не поддерживается.")));
    }
    EXPECT_EQ(model.Component(a).instanceRect, (Rect{0, 0, 62, 52}));
}

}  // namespace
}  // namespace tv
