// The link scheme through the main window: links made, refused and dragged, the view menu's inserts and the ribbon's
// alignment, the automatic scale, zooming, and finding a block's second view.
#include "tests/host/e2e/program_fixture.h"

#include "host/pages/scheme/scheme_geometry.h"
#include "host/pages/scheme/scheme_widget.h"
#include "host/panes/project_tree_pane.h"
#include "host/shell/main_frame.h"
#include "host/workbench/component_commands.h"
#include "host/workbench/editing.h"
#include "host/workbench/link_wiring.h"
#include "host/workbench/workbench.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"

#include <gtest/gtest.h>

#include <QTest>

namespace tv::workbench {
namespace {

using namespace e2e;

// Each pairing a component has is checked on its own after the deletion: its window, its twin on
// the operator screen, its item in the project tree and its link to the constant. Their indexes
// are all taken beforehand, because nothing could be looked up by the component once it is gone.
TEST_F(Program, LinksKeepTheirRulesAndDeletingAComponentUnlinksEveryPairing) {
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 150});
    const int c = LastScheme();
    DragFromPalette(QStringLiteral("JOV.TableCtrl.1"), design_, {500, 150});
    const int ind = LastScheme();
    const int indOp = model_.FindTwin(ind);
    ASSERT_GE(indOp, 0);

    LinkWiring wiring(model_);
    // The input's type comes first and the output's second. A controls input takes a bool output,
    // while a bool input turns down a signal.
    EXPECT_TRUE(PinTypesMatch(Number(jov::PinType::IN_CONTROLS), Number(jov::PinType::OUT_BOOL)));
    EXPECT_FALSE(PinTypesMatch(Number(jov::PinType::IN_BOOL), Number(jov::PinType::OUT_SIGNAL)));
    // The same pin 1 of the indicator is a valid end further down, so what is refused here is the
    // direction and not the pin.
    EXPECT_FALSE(wiring.BeginAt(ind, 1)) << "a link starts at an output only";
    ASSERT_TRUE(wiring.BeginAt(c, 1));
    // Coming back to the pin the link started from is neither a link nor a refusal. The drawing
    // survives it, which is why the next line can complete without another BeginAt.
    EXPECT_EQ(wiring.CompleteAt(c, 1), LinkWiring::Result::Ignored);
    ASSERT_EQ(wiring.CompleteAt(ind, 1), LinkWiring::Result::Completed);
    // The same link again is refused and the drawing goes on until Escape takes it away.
    ASSERT_TRUE(wiring.BeginAt(c, 1));
    EXPECT_EQ(wiring.CompleteAt(ind, 1), LinkWiring::Result::Refused);
    EXPECT_TRUE(wiring.Drawing());
    wiring.Cancel();
    EXPECT_FALSE(wiring.Drawing());
    // Still the one link of the first completion: neither the refused attempt nor the cancelled
    // drawing left a record behind.
    EXPECT_EQ(model_.LinkCount(), 1);

    ASSERT_EQ(model_.LinksOf(c).size(), 1u);
    // Cleared here so that the modified mark checked below can come only from the deletion.
    model_.SetModified(false);

    model_.ClearSelection();
    // The selection is held twice, as the list of indexes and as a flag on each component. A test
    // that writes it by hand has to set both alike.
    model_.selectedComponents = {ind};
    model_.Component(ind).selected = true;
    design_->DeleteSelection();
    DeliverPostedMessages();
    EXPECT_FALSE(model_.HasWindow(ind));
    EXPECT_FALSE(model_.HasWindow(indOp)) << "the twin goes with its component";
    EXPECT_TRUE(model_.IsModified());
    // The record of a removed link can still be read at its index, with its window number at 0.
    // Code that walks the links has to test for that 0 and not trust the count alone.
    EXPECT_EQ(model_.Link(0).firstWindow, 0u);
    EXPECT_EQ(bench_->Tree().ItemOfComponent(ind), nullptr);
    EXPECT_TRUE(model_.HasWindow(c));
    EXPECT_TRUE(model_.LinksOf(c).empty());
}

TEST_F(Program, AutoScaleShowsEveryBlockOfThePage) {
    if (!HasGl()) {
        GTEST_SKIP() << "the scheme needs OpenGL";
    }
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 150});
    const int a = LastScheme();
    DragFromPalette(QStringLiteral("JOV.Sum.1"), design_, {450, 150});
    const int b = LastScheme();
    // Blocks far apart: 3000 by 1000 scene units between their outer edges.
    for (const auto& [index, left, top] : {std::tuple{a, -1000, -400}, std::tuple{b, 1938, 540}}) {
        // The blocks are 62 by 60, so the outer edges run from -1000 to 1938 + 62 = 2000 across
        // and from -400 to 540 + 60 = 600 down. Their middle is at (500, 100), the point checked
        // below.
        CompRecord& r = model_.Component(index);
        r.instanceRect = {left, top, left + 62, top + 60};
        r.blockRect = r.instanceRect;
    }
    scheme::Camera& camera = design_->Scheme()->GetCamera();
    EXPECT_TRUE(frame_->Commands().Execute(shell::kAutoScale));
    // The greatest zoom step below the one at which the blocks would just fit.
    const double fit = std::min(camera.Width() / 3000.0, camera.Height() / 1000.0);
    // The first level is the floor when no step lies below the fit. The loop keeps the last step
    // that passes, which is the greatest only while kZoomLevels rises, and a step exactly equal to
    // the fit is passed over.
    float expected = scheme::kZoomLevels.front();
    for (float zoom : scheme::kZoomLevels)
        if (zoom < fit) expected = zoom;
    EXPECT_FLOAT_EQ(camera.Zoom(), expected);
    const QPointF centre = camera.ToScene({camera.Width() / 2.0, camera.Height() / 2.0});
    EXPECT_NEAR(centre.x(), 500, 1);
    EXPECT_NEAR(centre.y(), 100, 1);
    // While the project runs the command is not offered.
    model_.running = true;
    // The running flag was written straight into the model, so the commands are brought up to date
    // with it before one is tried.
    frame_->Commands().UpdateAll();
    EXPECT_FALSE(frame_->Commands().Execute(shell::kAutoScale));
    model_.running = false;
}

TEST_F(Program, ALinkDraggedFromAnOutputIsMadeWhereTheButtonComesUpOverAnInput) {
    if (!HasGl()) GTEST_SKIP() << "the scheme needs OpenGL";
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 150});
    const int c = LastScheme();
    DragFromPalette(QStringLiteral("JOV.TableCtrl.1"), design_, {500, 150});
    const int first = LastScheme();
    DragFromPalette(QStringLiteral("JOV.TableCtrl.1"), design_, {500, 350});
    const int second = LastScheme();
    scheme::SchemeWidget* scheme = design_->Scheme();
    // repaint draws at once instead of waiting for the event loop, so the dropped blocks have been
    // painted before the mouse aims at their pins.
    scheme->repaint();

    QTest::mousePress(scheme, Qt::LeftButton, {}, PinPoint(c, 1));
    QTest::mouseMove(scheme, (PinPoint(c, 1) + PinPoint(first, 1)) / 2);
    QTest::mouseMove(scheme, PinPoint(first, 1));
    QTest::mouseRelease(scheme, Qt::LeftButton, {}, PinPoint(first, 1));
    ASSERT_EQ(model_.LinkCount(), 1);
    // A second window other than 0 tells a finished link from one that has only its first end.
    EXPECT_NE(model_.Link(0).secondWindow, 0u);
    EXPECT_FALSE(LinkWiring(model_).Drawing());

    // A release over empty ground leaves the link drawing, to be ended by a click on an input.
    QTest::mousePress(scheme, Qt::LeftButton, {}, PinPoint(c, 1));
    // The release must fall clear of all three blocks, so this offset depends on the places where
    // they were dropped.
    QTest::mouseRelease(scheme, Qt::LeftButton, {}, PinPoint(c, 1) + QPoint(120, 90));
    // A fresh LinkWiring sees the drawing begun by the mouse, so that state is not kept in the
    // object that started it.
    EXPECT_TRUE(LinkWiring(model_).Drawing());
    QTest::mouseClick(scheme, Qt::LeftButton, {}, PinPoint(second, 1));
    EXPECT_FALSE(LinkWiring(model_).Drawing());
    int made = 0;
    for (int j = 0; j < model_.LinkCount(); ++j)
        made += model_.Link(j).secondWindow != 0u;
    EXPECT_EQ(made, 2);

    // A right click on a block that is not selected brings up that block's menu, and "Удалить" takes it.
    model_.ClearSelection();
    // Mouse events take widget pixels while blockRect is in scene units, hence the trip through
    // the camera. Dividing by 2.0 keeps the half when the two edges add up to an odd number.
    const Rect block = model_.Component(second).blockRect;
    const QPoint body = scheme->GetCamera()
                            .ToWindow(QPointF((block.left + block.right) / 2.0, (block.top + block.bottom) / 2.0))
                            .toPoint();
    // The choice is set before the click, because the menu is put up and answered while the click
    // is being handled.
    questions_.menuChoices = {QStringLiteral("Удалить")};
    QTest::mouseClick(scheme, Qt::RightButton, {}, body);
    ASSERT_FALSE(questions_.menus.empty());
    EXPECT_NE(RecordingQuestions::IdOf(questions_.menus.back(), QStringLiteral("Удалить")), 0);
    EXPECT_FALSE(model_.HasWindow(second));
    EXPECT_TRUE(model_.HasWindow(first));
}

TEST_F(Program, TheViewMenuInsertsComponentsAndAGroupAndTheRibbonAlignsTheBlocks) {
    // The view menu at two points of the design view, each inserting a constant there.
    for (const QPoint at : {QPoint(300, 200), QPoint(520, 420)}) {
        questions_.menuChoices = {QStringLiteral("Константа")};
        bench_->ShowMenus(*page_, true, at);
    }
    const int a = FindRecord(model_, QStringLiteral("JOV.Const.1"), false);
    ASSERT_GE(a, 0);
    // A new component's record goes to the end, so the second constant is the last one. The
    // asserts that follow catch the case where only one was inserted.
    const int b = model_.ComponentCount() - 1;
    ASSERT_NE(a, b);
    ASSERT_EQ(model_.Component(b).progId, QStringLiteral("JOV.Const.1"));
    // The left edges must differ at first, or the alignment below would pass without having moved
    // anything.
    EXPECT_NE(model_.Component(a).instanceRect.left, model_.Component(b).instanceRect.left);
    const std::vector<MenuItem>& offered = questions_.menus.front();
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.front().text, QStringLiteral("Компоненты ВП"));

    questions_.menuChoices = {QStringLiteral("Групповой комментарий")};
    bench_->ShowMenus(*page_, true, {700, 150});
    const int group = model_.ComponentCount() - 1;
    EXPECT_TRUE(model_.Component(group).IsGroupBox());
    EXPECT_EQ(model_.Component(group).blockRect.Width(), 200);

    model_.ClearSelection();
    // The test asks only that the two left edges meet, not which of the blocks moved to the other.
    model_.selectedComponents = {b, a};
    model_.Component(a).selected = model_.Component(b).selected = true;
    frame_->Commands().UpdateAll();
    ASSERT_TRUE(frame_->Commands().Execute(shell::kAlignLeft));
    EXPECT_EQ(model_.Component(a).instanceRect.left, model_.Component(b).instanceRect.left);
    // Both rectangles have to move together: a block drawn at one place and recorded at another
    // would fail here.
    EXPECT_EQ(model_.Component(a).blockRect, model_.Component(a).instanceRect);
    // Width and height are fixed on the scheme: the command says so and changes nothing.
    const Rect kept = model_.Component(a).instanceRect;
    ASSERT_TRUE(frame_->Commands().Execute(shell::kSameWidth));
    EXPECT_EQ(model_.Component(a).instanceRect, kept);
    EXPECT_TRUE(questions_.messages.join(u'|').contains(QStringLiteral("Выравнивание по ширине и высоте")));

    // Without a scheme widget the checks above still count; only the picture and the mouse are
    // left out.
    if (design_->Scheme() == nullptr) return;
    design_->Scheme()->repaint();
    design_->Scheme()->grabFramebuffer().save(QStringLiteral("e2e-scheme-aligned.png"));
    // A double click on a selected block makes the selection wide.
    const Rect r = model_.Component(a).blockRect;
    const QPoint body =
        design_->Scheme()->GetCamera().ToWindow(QPointF(r.left + r.Width() / 2.0, r.top + r.Height() / 2.0)).toPoint();
    // The selection made for the alignment still stands, so this lands on a block that is already
    // selected.
    QTest::mouseDClick(design_->Scheme(), Qt::LeftButton, {}, body);
    EXPECT_TRUE(model_.Component(a).wideBlock);
    EXPECT_EQ(model_.Component(a).blockRect.Width(), 180);
}

TEST_F(Program, FindingTheSecondViewBlinksTheTwinAndCentresTheScheme) {
    // Declared before anything is dropped, so that time in the test moves only through
    // Clock::Advance and the blink cannot run ahead of the samples.
    const ManualClock clock;
    DragFromPalette(QStringLiteral("JOV.TableCtrl.1"), design_, {600, 400});
    const int scheme = LastScheme();
    const int op = model_.FindTwin(scheme);
    ASSERT_GE(op, 0);
    if (design_->Scheme() != nullptr) {
        // The camera is first taken elsewhere, so the pan checked at the end has to come from the
        // command.
        design_->Scheme()->GetCamera().SetZoomLevel(2);
        design_->Scheme()->GetCamera().SetPan({-900, 700});
    }
    // Dropping a component leaves it selected, and the menu command works from that selection.
    ASSERT_EQ(model_.selectedComponents, std::vector<int>{scheme});
    questions_.menuChoices = {QStringLiteral("Найти второй вид")};
    bench_->ShowMenus(*page_, true, {600, 400});
    ASSERT_EQ(page_->ViewName(), QStringLiteral("operate"));
    EXPECT_EQ(model_.selectedComponents, std::vector<int>{op});

    const Rect r = model_.GetWindow(op)->WindowRect();
    // The window's rectangle is relative to the run view's screen, while the picture is grabbed
    // from the whole run view, so the point is mapped from one to the other.
    const QPoint inside = run_->Host().Screen()->mapTo(run_, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    const auto shown = [&] { return run_->grab().toImage().pixelColor(inside); };
    std::vector<QColor> fills;
    for (int step = 0; step < 6; ++step) {
        // Each advance of 400 brings one change of fill, so six samples cover the five compared
        // colours and the end of the blink.
        Clock::Advance(400);
        fills.push_back(shown());
    }
    // The sixth fill gives way at once to the window's own drawing, which the blink's end asks for.
    const QColor red(255, 0, 0), green(0, 255, 0);
    EXPECT_EQ(std::vector<QColor>(fills.begin(), fills.begin() + 5),
              (std::vector<QColor>{red, green, red, green, red}));
    EXPECT_NE(fills.back(), red);
    EXPECT_NE(fills.back(), green);

    // The page's scheme came to the block's corner at the default zoom, for when the page turns back.
    if (design_->Scheme() != nullptr) {
        const scheme::Camera& camera = design_->Scheme()->GetCamera();
        const Rect& block = model_.Component(scheme).blockRect;
        EXPECT_EQ(camera.ZoomLevel(), scheme::kDefaultZoomLevel);
        // The pan's vertical axis runs against the scene's: a block with its corner at (120, 80)
        // gives a pan of (120, -80).
        EXPECT_EQ(camera.Pan(), QPointF(block.left, -block.top));
    }
}

TEST_F(Program, TheKeypadsPlusAndMinusZoomTheSchemeAboutItsMiddle) {
    if (!HasGl()) return;
    scheme::Camera& camera = design_->Scheme()->GetCamera();
    camera.SetPan({200, -100});
    QTest::keyClick(design_->Scheme(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(camera.ZoomLevel(), scheme::kDefaultZoomLevel + 1);
    // Keeping the middle in place scales the pan with the zoom. This step enlarges by 1.5, so
    // (200, -100) becomes (300, -150).
    EXPECT_EQ(camera.Pan(), QPointF(300, -150)) << "the middle stays where it was";
    QTest::keyClick(design_->Scheme(), Qt::Key_Minus, Qt::KeypadModifier);
    QTest::keyClick(design_->Scheme(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(camera.ZoomLevel(), scheme::kDefaultZoomLevel - 1);
    // The first minus returns to (200, -100) and the second shrinks by 0.75, giving (150, -75).
    EXPECT_EQ(camera.Pan(), QPointF(150, -75));
    QTest::keyClick(design_->Scheme(), Qt::Key_Plus);
    EXPECT_EQ(camera.ZoomLevel(), scheme::kDefaultZoomLevel - 1) << "the main keyboard's plus is no zoom";
}

}  // namespace
}  // namespace tv::workbench
