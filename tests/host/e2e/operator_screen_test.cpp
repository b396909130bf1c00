// The operator screen through the main window: the view command, the twins' settings at a switch, drops on the run
// view and on the scheme, and operator windows selected, moved, aligned, restacked and deleted with the mouse.
#include "tests/host/e2e/program_fixture.h"

#include "host/pages/scheme/scheme_widget.h"
#include "host/panes/project_tree_pane.h"
#include "host/project/component_calls.h"
#include "host/shell/main_frame.h"
#include "host/workbench/workbench.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"

#include <gtest/gtest.h>

#include <QTest>

namespace tv::workbench {
namespace {

using namespace e2e;

TEST_F(Program, TheOperatorViewCommandSwitchesTheActivePageAndBack) {
    EXPECT_TRUE(frame_->Commands().Execute(shell::kOperatorInterface));
    EXPECT_EQ(page_->ViewName(), QStringLiteral("operate"));
    DragFromPalette(QStringLiteral("JOV.TableCtrl.1"), run_, {123, 87});
    const int op = model_.ComponentCount() - 2;
    ASSERT_TRUE(model_.HasWindow(op));
    EXPECT_TRUE(model_.Component(op).isOperatorView);
    EXPECT_GE(model_.FindTwin(op), 0);
    // A run-view drop lands on the nearest multiple of ten.
    EXPECT_EQ(model_.Component(op).instanceRect.left % 10, 0);
    EXPECT_EQ(model_.Component(op).instanceRect.top % 10, 0);
    EXPECT_NE(run_->Host().WidgetOf(*model_.GetWindow(op)), nullptr);
    EXPECT_TRUE(frame_->Commands().Execute(shell::kOperatorInterface));
    EXPECT_EQ(page_->ViewName(), QStringLiteral("design"));
}

// Settings that no property carries (the sensors behind a settings sheet) reach the twin on the view about to be
// shown, as the properties do, so that the operator screen draws what was set on the scheme.
TEST_F(Program, ASettingKeptOnlyInTheExchangeReachesTheTwinWhenTheViewChanges) {
    DragFromPalette(QStringLiteral("JOV.SeismicCtrl.1"), design_, {300, 200});
    const int scheme = LastScheme();
    ASSERT_TRUE(model_.HasWindow(scheme));
    const int twin = model_.FindTwin(scheme);
    ASSERT_GE(twin, 0);
    const auto sensorX = [&](int index) {
        PropertyStream stream;
        EXPECT_TRUE(Succeeded(GuardedSave(*model_.GetWindow(index), stream)));
        for (const PropertyStream::Entry& entry : stream.entries)
            if (entry.name == u"координаты датчиков") return entry.value.ToDouble().value_or(-1);
        return -1.0;
    };
    PropertyStream edited;
    ASSERT_TRUE(Succeeded(GuardedSave(*model_.GetWindow(scheme), edited)));
    const auto first = std::find_if(edited.entries.begin(), edited.entries.end(),
                                    [](const PropertyStream::Entry& e) { return e.name == u"координаты датчиков"; });
    ASSERT_NE(first, edited.entries.end());
    first->value = Variant(7.5);
    ASSERT_TRUE(Succeeded(GuardedLoad(*model_.GetWindow(scheme), edited)));
    ASSERT_EQ(sensorX(scheme), 7.5);
    EXPECT_NE(sensorX(twin), 7.5);

    const auto place = model_.Component(twin).instanceRect;
    ASSERT_TRUE(frame_->Commands().Execute(shell::kOperatorInterface));
    DeliverPostedMessages();
    EXPECT_EQ(sensorX(twin), 7.5);
    EXPECT_EQ(model_.Component(twin).instanceRect.left, place.left) << "the twin keeps its own place";
    EXPECT_EQ(model_.Component(twin).instanceRect.top, place.top);
}

TEST_F(Program, OperatorWindowsAreSelectedMovedAlignedRestackedAndDeletedWithTheMouse) {
    ASSERT_TRUE(frame_->Commands().Execute(shell::kOperatorInterface));
    DragFromPalette(QStringLiteral("JOV.TableCtrl.1"), run_, {100, 100});
    const int first = model_.ComponentCount() - 2;
    DragFromPalette(QStringLiteral("JOV.TableCtrl.1"), run_, {300, 220});
    const int second = model_.ComponentCount() - 2;
    ASSERT_TRUE(model_.Component(first).isOperatorView);
    ASSERT_TRUE(model_.Component(second).isOperatorView);
    QWidget* screen = run_->Host().Screen();
    const auto centre = [&](int index) {
        const Rect r = model_.GetWindow(index)->WindowRect();
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    frame_->Commands().UpdateAll();
    EXPECT_FALSE(frame_->Commands().Action(shell::kAlignTop)->isEnabled()) << "fewer than two selected";

    // A click on a window selects it (the disabled window passes the mouse to the screen), Ctrl adds the other.
    QTest::mouseClick(screen, Qt::LeftButton, {}, centre(first));
    EXPECT_EQ(model_.selectedComponents, std::vector<int>{first});
    QTest::mouseClick(screen, Qt::LeftButton, Qt::ControlModifier, centre(second));
    EXPECT_EQ(model_.selectedComponents, (std::vector<int>{first, second}));
    frame_->Commands().UpdateAll();
    ASSERT_TRUE(frame_->Commands().Action(shell::kAlignTop)->isEnabled());
    ASSERT_TRUE(frame_->Commands().Execute(shell::kAlignTop));
    DeliverPostedMessages();
    EXPECT_EQ(model_.GetWindow(second)->WindowRect().top, model_.GetWindow(first)->WindowRect().top);
    const QImage aligned = run_->grab().toImage();
    aligned.save(QStringLiteral("e2e-run-aligned.png"));

    // Dragging the body of the selected first window moves both; the windows follow at the release.
    const Rect before = model_.GetWindow(second)->WindowRect();
    const QPoint from = centre(first);
    QTest::mouseMove(screen, from);
    QTest::mousePress(screen, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(screen, from + QPoint(10 * step, 5 * step));
    QTest::mouseRelease(screen, Qt::LeftButton, {}, from + QPoint(40, 20));
    EXPECT_EQ(model_.GetWindow(second)->WindowRect(),
              (Rect{before.left + 40, before.top + 20, before.right + 40, before.bottom + 20}));
    EXPECT_EQ(model_.selectedComponents.size(), 2u);

    // The component menu of the first: to the front, which stacks its widget above the other's.
    model_.ClearSelection();
    QTest::mouseClick(screen, Qt::LeftButton, {}, centre(first));
    questions_.menuChoices = {QStringLiteral("На передний план")};
    QTest::mouseClick(screen, Qt::RightButton, {}, centre(first));
    ASSERT_FALSE(questions_.menus.empty());
    DeliverPostedMessages();  // the frame restacks
    const QObjectList& stack = screen->children();
    EXPECT_GT(stack.indexOf(run_->Host().WidgetOf(*model_.GetWindow(first))),
              stack.indexOf(run_->Host().WidgetOf(*model_.GetWindow(second))));
    EXPECT_GT(model_.Component(first).sortIndex, model_.Component(second).sortIndex);

    // Delete from the menu takes the window and its scheme twin.
    const int firstTwin = model_.FindTwin(first);
    ASSERT_GE(firstTwin, 0);
    questions_.menuChoices = {QStringLiteral("Удалить")};
    QTest::mouseClick(screen, Qt::RightButton, {}, centre(first));
    EXPECT_FALSE(model_.HasWindow(first));
    EXPECT_FALSE(model_.HasWindow(firstTwin));
    EXPECT_TRUE(model_.HasWindow(second));
    EXPECT_EQ(bench_->Tree().ItemOfComponent(firstTwin), nullptr);
}

// A click that the window system delivers reaches the screen through every operator window while the project does
// not run, whether the component draws itself (the lamp) or shows a real widget (a button keeps its clicks while
// disabled, an edit field or a list passes them on), so the click selects the window under it.
TEST_F(Program, AClickThroughTheWindowSelectsEveryKindOfOperatorWindow) {
    ASSERT_TRUE(frame_->Commands().Execute(shell::kOperatorInterface));
    // Dropped where the screen in view has room for them, none covering another.
    const std::vector<std::pair<QString, QPoint>> drops = {
        {QStringLiteral("JOV.LampInd.1"), {20, 20}},       {QStringLiteral("JOV.CheckBox.1"), {100, 20}},
        {QStringLiteral("JOV.StdPush.1"), {200, 20}},      {QStringLiteral("JOV.JovComboBox.1"), {330, 20}},
        {QStringLiteral("JOV.DateTimeCtrl.1"), {500, 20}}, {QStringLiteral("JOV.ListBox.1"), {20, 120}},
        {QStringLiteral("JOV.TextField.1"), {400, 120}},   {QStringLiteral("JOV.MessageCtrl.1"), {20, 300}},
    };
    QWidget* screen = run_->Host().Screen();
    std::vector<int> windows;
    for (const auto& [progId, at] : drops) {
        const int before = model_.ComponentCount();
        DragFromPalette(progId, run_, at);
        ASSERT_EQ(model_.ComponentCount(), before + 2) << progId.toStdString();
        const int dropped = model_.FindTwin(LastScheme());
        const Rect r = model_.GetWindow(dropped)->WindowRect();
        ASSERT_TRUE(run_->rect().contains(QRect(r.left, r.top, r.Width(), r.Height()))) << progId.toStdString();
        for (int earlier : windows) {
            const Rect e = model_.GetWindow(earlier)->WindowRect();
            ASSERT_TRUE(r.left >= e.right || r.right <= e.left || r.top >= e.bottom || r.bottom <= e.top)
                << progId.toStdString() << " covers " << model_.Component(earlier).progId.toStdString();
        }
        windows.push_back(dropped);
    }
    QWindow* window = frame_->windowHandle();
    ASSERT_NE(window, nullptr);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const Rect r = model_.GetWindow(windows[i])->WindowRect();
        const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        QTest::mouseClick(window, Qt::LeftButton, {}, screen->mapTo(frame_.get(), centre));
        EXPECT_EQ(model_.selectedComponents, std::vector<int>{windows[i]}) << drops[i].first.toStdString();
    }
}

// The number after a dropped component's caption counts the library's scheme instances; both instances of a drop
// show the same, wherever it was dropped.
TEST_F(Program, BothInstancesOfADropShowOneNumberWhereverItWasDropped) {
    const auto number = [&](int index) { return model_.Component(index).caption.section(u'_', -1).toInt(); };
    ASSERT_TRUE(frame_->Commands().Execute(shell::kOperatorInterface));
    DragFromPalette(QStringLiteral("JOV.TableCtrl.1"), run_, {100, 100});
    const int onScreen = LastScheme();
    ASSERT_FALSE(model_.Component(onScreen).isOperatorView);
    const int onScreenOp = model_.FindTwin(onScreen);
    ASSERT_GE(onScreenOp, 0);
    EXPECT_EQ(model_.Component(onScreenOp).caption, model_.Component(onScreen).caption);
    EXPECT_EQ(Property(onScreenOp, u"Caption").ToText(), model_.Component(onScreen).caption);

    ASSERT_TRUE(frame_->Commands().Execute(shell::kOperatorInterface));
    DragFromPalette(QStringLiteral("JOV.TableCtrl.1"), design_, {300, 200});
    const int onScheme = LastScheme();
    const int onSchemeOp = model_.FindTwin(onScheme);
    ASSERT_GE(onSchemeOp, 0);
    EXPECT_EQ(model_.Component(onSchemeOp).caption, model_.Component(onScheme).caption);
    EXPECT_EQ(number(onScheme), number(onScreen) + 1);
}

TEST_F(Program, ADropOnAScrolledRunViewLandsWhereTheMouseWas) {
    ASSERT_TRUE(frame_->Commands().Execute(shell::kOperatorInterface));
    run_->Host().ScrollTo({300, 200});
    ASSERT_EQ(run_->Host().ScrollPosition(), QPoint(300, 200));
    DragFromPalette(QStringLiteral("JOV.TableCtrl.1"), run_, {150, 120});
    const int op = model_.ComponentCount() - 2;
    ASSERT_TRUE(model_.HasWindow(op));
    const QPoint shown = run_->Host().WidgetOf(*model_.GetWindow(op))->mapTo(run_, QPoint(0, 0));
    EXPECT_LE((shown - QPoint(150, 120)).manhattanLength(), 10) << shown.x() << "," << shown.y();
    // A click there selects it.
    QTest::mouseClick(run_->Host().Screen(), Qt::LeftButton, {},
                      run_->Host().Screen()->mapFrom(run_, shown + QPoint(5, 5)));
    EXPECT_EQ(model_.selectedComponents, std::vector<int>{op});
}

TEST_F(Program, OperatorWindowsDroppedOnTheSchemeFillRowsInsteadOfAPile) {
    const auto overlap = [](const Rect& a, const Rect& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    // Drops on the scheme until a window has had to start a second row.
    std::vector<int> windows;
    for (int drop = 0; drop < 40; ++drop) {
        DragFromPalette(QStringLiteral("JOV.TableCtrl.1"), design_, {150 + 20 * drop, 200});
        const int op = model_.FindTwin(LastScheme());
        ASSERT_GE(op, 0);
        windows.push_back(op);
        if (model_.GetWindow(op)->WindowRect().top > 25) break;
    }
    const Rect first = model_.GetWindow(windows.front())->WindowRect();
    const Rect last = model_.GetWindow(windows.back())->WindowRect();
    EXPECT_EQ(first.left, 0);
    EXPECT_EQ(first.top, 25);
    ASSERT_GT(last.top, 25) << "no second row after " << windows.size() << " drops";
    EXPECT_EQ(last.left, 0);
    EXPECT_GE(last.top, first.bottom);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const Rect r = model_.GetWindow(windows[i])->WindowRect();
        EXPECT_EQ(model_.Component(windows[i]).instanceRect, r) << "the place that is saved is the place shown";
        EXPECT_LE(r.right, 1200);
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(overlap(r, model_.GetWindow(windows[j])->WindowRect())) << i << " over " << j;
    }
}

}  // namespace
}  // namespace tv::workbench
