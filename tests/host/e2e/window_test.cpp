// The main window's own commands, pages and panes: every command's work, printing, the keyboard between areas, the
// service codes, the page navigator and closing pages, a component's page events, and the watch pane.
#include "tests/host/e2e/program_fixture.h"

#include "base/contract.h"
#include "host/pages/scheme/scheme_widget.h"
#include "host/panes/palette_pane.h"
#include "host/panes/project_tree_pane.h"
#include "host/panes/property_editors.h"
#include "host/panes/property_pane.h"
#include "host/panes/watch_pane.h"
#include "host/project/common.h"
#include "host/shell/child_frame.h"
#include "host/shell/main_frame.h"
#include "host/workbench/component_commands.h"
#include "host/workbench/page_views.h"
#include "host/workbench/workbench.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"
#include "suite/units/frame/unit_registry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPrinter>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

namespace tv::workbench {
namespace {

using namespace e2e;

// The title of the pane whose tab is in front of the docked panes' tabs; empty when no panes share tabs.
QString FrontTab(const QMainWindow& frame) {
    // The frame may hold other tab bars, such as the one of the pages, so the docked panes' bar is
    // known by having the palette among its tabs. The answer is then that bar's current tab,
    // whichever pane it belongs to.
    for (const QTabBar* bar : frame.findChildren<QTabBar*>()) {
        // A hidden bar can still carry tabs from an earlier layout, so it must not answer for the
        // one on the screen.
        if (!bar->isVisible()) continue;
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == shell::DockingPanes::Title(shell::Pane::Palette))
                return bar->tabText(bar->currentIndex());
    }
    return {};
}

TEST_F(Program, APageMadeAfterTheWindowIsShownKeepsTheWindowItWasShownIn) {
    // A new native window would lose the window's place on the screen and its maximised state.
    const WId shown = frame_->internalWinId();
    // internalWinId only reports the native window, where winId would create one if it were
    // missing and so disturb what is being tested. A 0 means that no native window exists, and the
    // comparison below would then prove nothing.
    ASSERT_NE(shown, 0u);
    frame_->Pages().NewPage();
    // Window changes that Qt has put off get their turn here, before the numbers are compared.
    QApplication::processEvents();
    EXPECT_EQ(frame_->internalWinId(), shown);
}

TEST_F(Program, TheCommandsOfTheWindowAndTheViewsDoTheirWork) {
    QStringList notYet;
    QObject::connect(&frame_->Commands(), &shell::CommandTable::notYetAvailable,
                     [&](const QString& m) { notYet << m; });
    // The results of Execute are ignored on purpose: a command may decline in the present state,
    // and that is fine. What counts is that none of them answers with the signal for work that is
    // not there.
    for (int id : {shell::kCut, shell::kNextPane, shell::kPreviousPane, shell::kAutoScale})
        frame_->Commands().Execute(id);
    EXPECT_TRUE(notYet.isEmpty()) << notYet.join(u'|').toStdString();
    // Nothing keeps an undo history, so the command is not offered.
    frame_->Commands().UpdateAll();
    EXPECT_FALSE(frame_->Commands().Execute(shell::kUndo));
    // Both ways in are closed: Execute refuses the command, and the action behind the menu and the
    // ribbon is disabled.
    EXPECT_FALSE(frame_->Commands().Action(shell::kUndo)->isEnabled());
}

// Every command of the ribbon and the menus has its work; undo is never offered, since nothing keeps a history.
TEST_F(Program, EveryCommandHasItsWork) {
    // All the commands without a handler are gathered before the check, so one failure names every
    // one of them with its number and text. Only the presence of a handler is tested here; none is
    // run.
    QStringList without;
    for (const auto& [id, action] : frame_->Commands().Actions())
        if (id != shell::kUndo && !frame_->Commands().HasHandler(id))
            without << QStringLiteral("%1 %2").arg(id).arg(action->text());
    EXPECT_TRUE(without.isEmpty()) << without.join(u'|').toStdString();
}

TEST_F(Program, PrintingPutsTheShownViewOnAPage) {
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 150});
    const QTemporaryDir dir;
    // The design view is printed first and the operator's view second, since the command inside
    // the loop switches the view for the second pass. Each pass has a printer and a file of its
    // own.
    for (bool operate : {false, true}) {
        if (operate) {
            EXPECT_TRUE(frame_->Commands().Execute(shell::kOperatorInterface));
        }
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString path = dir.filePath(operate ? QStringLiteral("run.pdf") : QStringLiteral("design.pdf"));
        printer.setOutputFileName(path);
        EXPECT_TRUE(bench_->PrintActiveView(printer)) << operate;
        // The size is read while the printer object still exists, so PrintActiveView must have
        // finished the document by the time it returns. The limit of 1000 bytes is a rough sign of
        // content and says nothing about what was drawn.
        EXPECT_GT(QFileInfo(path).size(), 1000) << operate;
    }
}

TEST_F(Program, F10AndF9MoveTheKeyboardBetweenThePagesAndThePanes) {
    QWidget* pages = &frame_->Pages();
    pages->setFocus();
    // The focus may sit on the area itself or on some child within it. isAncestorOf does not count
    // a widget as its own ancestor, so the equality is tested separately.
    const auto inside = [](QWidget* area) {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr && (focus == area || area->isAncestorOf(focus));
    };
    ASSERT_TRUE(inside(pages));
    // The step is asked for directly instead of through a key: 1 goes forward and -1 back. The
    // areas form a ring, in which the palette follows the pages and the property pane comes before
    // them.
    bench_->FocusNextArea(1);
    EXPECT_TRUE(inside(&bench_->Palette()));
    bench_->FocusNextArea(-1);
    EXPECT_TRUE(inside(pages));
    // Backwards from the pages comes the last pane that is shown: the property pane.
    bench_->FocusNextArea(-1);
    EXPECT_TRUE(inside(&bench_->Properties()));
}

// A unit program that notes when its window is switched.
std::vector<bool>& UnitWindowSwitches() {
    // The program object is made by the unit's host and not by the test, so the two meet in this
    // one list. It lasts as long as the process, and a test has to clear it before relying on it.
    static std::vector<bool> switches;
    return switches;
}

class WindowProgram final : public units::UnitProgram {
public:
    void OnShowWindow(bool show) override { UnitWindowSwitches().push_back(show); }

protected:
    // The base class asks for a computation, but this unit is started only to have a window that
    // can be switched.
    void Compute(const units::UnitParameters&, units::UnitOutput&, std::stop_token) override {}
};

TEST_F(Program, TheServiceCodesTypedOnAPageSwitchTheUnitWindows) {
    // The registration is a named object so that it lives to the end of the test; a temporary
    // would be gone before the unit is started by its name.
    const units::ProgramRegistration<WindowProgram> program(QStringLiteral("Test.ServiceWindow"));
    UnitWindowSwitches().clear();
    ASSERT_EQ(frame_->Outside().FilterUnit().Start(QStringLiteral("Test.ServiceWindow")), 0);

    // The run view's screen, and the scheme where it draws; keys go to whichever has the focus.
    QWidget* runScreen = &run_->Host();
    QWidget* scheme = design_->Scheme();
    if (scheme != nullptr) {
        scheme->setFocus();
        // The digit that ends the code carries the wish: 1 shows the unit windows and 0 hides
        // them.
        QTest::keyClicks(scheme, QStringLiteral("vq1"));
        EXPECT_EQ(UnitWindowSwitches(), std::vector<bool>{true});
    }
    EXPECT_TRUE(frame_->Commands().Execute(shell::kOperatorInterface));
    runScreen->setFocus();
    // Cleared after the view has changed, so that what is noted from here on comes from keys typed
    // on the run screen.
    UnitWindowSwitches().clear();
    // Two near misses follow, and neither may switch anything. In the first a Shift pressed
    // between the letters and the digit breaks the code; in the second the 0 comes from the
    // keypad, which is not taken for the code's digit.
    QTest::keyClicks(runScreen, QStringLiteral("vq"));
    QTest::keyClick(runScreen, Qt::Key_Shift);
    QTest::keyClick(runScreen, Qt::Key_0);
    QTest::keyClicks(runScreen, QStringLiteral("vq"));
    QTest::keyClick(runScreen, Qt::Key_0, Qt::KeypadModifier);
    EXPECT_TRUE(UnitWindowSwitches().empty());
    // Capital letters serve as well as small ones, and the near misses before it have left nothing
    // behind that would spoil a complete code.
    QTest::keyClicks(runScreen, QStringLiteral("VQ0"));
    EXPECT_EQ(UnitWindowSwitches(), std::vector<bool>{false});
    // The unit is stopped while its registration is still alive, since that object goes when the
    // test returns.
    frame_->Outside().FilterUnit().Stop();
}

// The grid's page list names every page; a new page does not show the previous page's component.
TEST_F(Program, ThePageNavigatorIsOfferedThePagesAndANewPageForgetsTheShownComponent) {
    DragFromPalette(QStringLiteral("JOV.PageNavigator.1"), design_, {200, 150});
    const int navigator = LastScheme();
    ASSERT_EQ(model_.selectedComponents, std::vector<int>{navigator});
    PropertyGrid& grid = bench_->Properties().Grid();
    const auto choices = [&] {
        const QModelIndexList found =
            grid.Model().match(grid.Model().index(0, 0), Qt::DisplayRole, QStringLiteral("pagenametogo"), 1,
                               Qt::MatchRecursive | Qt::MatchExactly);
        return found.isEmpty() ? QStringList{QStringLiteral("<none>")}
                               : found.first().siblingAtColumn(1).data(kChoicesRole).toStringList();
    };
    EXPECT_EQ(choices(), QStringList{QStringLiteral("Страница  1")});

    QTest::keyClick(frame_.get(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(frame_->Pages().PageCount(), 2);
    ASSERT_NE(frame_->Pages().ActivePage(), page_);
    const QModelIndexList stale =
        grid.Model().match(grid.Model().index(0, 0), Qt::DisplayRole, QStringLiteral("pagenametogo"), 1,
                           Qt::MatchRecursive | Qt::MatchExactly);
    EXPECT_TRUE(stale.isEmpty()) << "the grid still shows the first page's navigator";

    // Going back to the page is followed by selecting the navigator by hand, in the list and in
    // the flag, and by asking the grid to show it. The list of pages is read after that, so it
    // must include the page added in the meantime.
    frame_->Pages().ActivatePage(page_);
    model_.ClearSelection();
    model_.Component(navigator).selected = true;
    model_.selectedComponents = {navigator};
    bench_->Properties().ShowProperties();
    EXPECT_EQ(choices(), (QStringList{QStringLiteral("Страница  1"), QStringLiteral("Страница  2")}));
}

TEST_F(Program, ClosingAnEarlierPageLeavesTheLaterPageItsComponents) {
    shell::CChildFrame* second = frame_->Pages().NewPage();
    DesignPageView* design = Workbench::DesignOf(*second);
    ASSERT_NE(design, nullptr);
    DragFromPalette(QStringLiteral("JOV.Const.1"), design, {300, 200});
    const int kept = LastScheme();
    // A component refers to its page by position, counted from 0, so this one belongs to the
    // second page.
    ASSERT_EQ(model_.Component(kept).page, 1);

    // Closing the page asks a question, and its answer has to be waiting before ClosePage is
    // called.
    questions_.answers.push_back(Answer::Ok);
    ASSERT_TRUE(frame_->Pages().ClosePage(page_));
    ASSERT_EQ(model_.Pages().size(), 1u);
    // With the first page gone the second moves from position 1 to 0. The component, the page's
    // view and the scheme each hold that number, and all three must follow, or the page would look
    // for its components under a position that no longer exists.
    EXPECT_EQ(model_.Component(kept).page, 0);
    EXPECT_EQ(design->View().PageIndex(), 0);
    if (design->Scheme() != nullptr) {
        EXPECT_EQ(design->Scheme()->View().page, 0) << "the scheme shows the page";
    }
    // A fresh drop shows that the moved number is also used for new components, not just put right
    // in the old ones.
    DragFromPalette(QStringLiteral("JOV.Const.1"), design, {500, 300});
    EXPECT_EQ(model_.Component(LastScheme()).page, 0);

    // Both are saved, on the one page that is left.
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.tpx"));
    questions_.savePaths.push_back(path);
    ASSERT_TRUE(frame_->Commands().Execute(shell::kFileSave));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The blank after the name keeps longer element names that begin alike out of the count. One
    // constant was dropped before the page was closed and one after, which makes two.
    EXPECT_EQ(file.readAll().count("<Component "), 2);
}

TEST_F(Program, AComponentRenamesRecoloursAndBringsUpItsPage) {
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {300, 200});
    Control* sender = model_.GetWindow(LastScheme());
    ASSERT_NE(sender, nullptr);
    // Dropping the constant has changed the project, so the mark is cleared to let the rename set
    // it again.
    model_.SetModified(false);
    Fire(*sender, jov::event::kSetPageName, QStringLiteral("Насосная"));
    EXPECT_EQ(model_.Pages()[0].name, QStringLiteral("Насосная"));
    EXPECT_EQ(frame_->Pages().Tabs()->tabText(0), QStringLiteral("Насосная"));
    EXPECT_TRUE(model_.IsModified());

    // Green lies in the middle byte, so the pixel looked at below comes out the same whichever end
    // of the number holds red.
    Fire(*sender, jov::event::kSetPageBackColor, std::int32_t{0x0000FF00});
    Fire(*sender, jov::event::kSetPageForeColor, std::int32_t{0x000000FF});
    Fire(*sender, jov::event::kSetPageGrid, false);
    // The page has a design view and a run view, and a colour sent by the component has to reach
    // both. The casts give the braced list a single element type.
    for (CBasic* view : {static_cast<CBasic*>(&design_->View()), static_cast<CBasic*>(&run_->View())}) {
        EXPECT_EQ(view->BackgroundColor(), 0x0000FF00u);
        EXPECT_EQ(view->ForeColor(), 0x000000FFu);
    }
    EXPECT_FALSE(run_->View().GridSwitch());
    ASSERT_TRUE(frame_->Commands().Execute(shell::kOperatorInterface));
    // The point (5, 5) is in the corner, well away from the constant dropped at (300, 200), so it
    // shows bare background.
    EXPECT_EQ(run_->grab().toImage().pixelColor(5, 5), QColor(0, 255, 0)) << "the run view shows the new background";
    ASSERT_TRUE(frame_->Commands().Execute(shell::kOperatorInterface));

    shell::CChildFrame* other = frame_->Pages().NewPage();
    ASSERT_EQ(frame_->Pages().ActivePage(), other);
    // The page named here is already in front, so the event must leave it there. The next one uses
    // the name given earlier in the test, so pages are found by their present names and not by
    // those they were made with.
    Fire(*sender, jov::event::kShowPage, QStringLiteral("Страница  2"));
    EXPECT_EQ(frame_->Pages().ActivePage(), other);
    Fire(*sender, jov::event::kShowPage, QStringLiteral("Насосная"));
    EXPECT_EQ(frame_->Pages().ActivePage(), page_);
}

TEST_F(Program, TheWatchPaneShowsADebuggedSumAndItsValueWhileTheProjectRuns) {
    // With time under the test's control, the watch pane's refresh comes round only when the test
    // steps the clock.
    const ManualClock clock;
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 150});
    const int a = LastScheme();
    // The constant just dropped is the selected one, so the grid is showing its properties when
    // the value is typed.
    TypeIntoGrid(QStringLiteral("Value"), QStringLiteral("2.5"));
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 350});
    const int b = LastScheme();
    TypeIntoGrid(QStringLiteral("Value"), QStringLiteral("4"));
    DragFromPalette(QStringLiteral("JOV.Sum.1"), design_, {450, 250});
    const int sum = LastScheme();
    if (HasGl()) design_->Scheme()->repaint();
    // The two constants feed the sum's inputs 1 and 2, so the result to look for is 2.5 + 4 = 6.5.
    Link(a, 1, sum, 1);
    Link(b, 1, sum, 2);

    // The component menu's command puts the sum under debugging; the view command shows the pane.
    model_.selectedComponents = {sum};
    bench_->RunMenuCommand(*page_, true, QPoint(450, 250), kAddToDebug);
    DeliverPostedMessages();  // the report mode reaches the component
    EXPECT_TRUE(model_.Component(sum).isDebug);
    ASSERT_FALSE(frame_->Panes().IsVisible(shell::Pane::Watch));
    ASSERT_TRUE(frame_->Commands().Execute(shell::kShowWatch));
    EXPECT_TRUE(frame_->Panes().IsVisible(shell::Pane::Watch));
    EXPECT_EQ(FrontTab(*frame_), shell::DockingPanes::Title(shell::Pane::Watch));
    CWatchView& watch = bench_->Watch();
    CTreeListCtrl& tree = watch.Tree();
    const TreeItem root = watch.FindComponentRow(sum);
    ASSERT_NE(root, 0u);
    EXPECT_EQ(tree.GetItemText(root), model_.Component(sum).caption);
    const TreeItem contacts = tree.GetChildItem(root);
    EXPECT_EQ(tree.GetItemText(contacts), QStringLiteral("контакты"));
    tree.Expand(root, treelist::TVE_EXPAND | treelist::TLCE_WHOLEBRANCH);
    // The third row under the contacts is the output, after the two inputs. The handle is kept, as
    // its second column is read again during the run.
    const TreeItem output = tree.GetNextSiblingItem(tree.GetNextSiblingItem(tree.GetChildItem(contacts)));
    ASSERT_NE(output, 0u);
    // The names of the pins and properties are read whole.
    const QFontMetrics metrics = tree.fontMetrics();
    for (TreeItem branch = contacts; branch != 0; branch = tree.GetNextSiblingItem(branch)) {
        for (TreeItem row = tree.GetChildItem(branch); row != 0; row = tree.GetNextSiblingItem(row)) {
            QRect text;
            ASSERT_TRUE(tree.GetItemRect(row, text, true, 0));
            // The text's left edge plus its width must not pass the right edge of the first
            // column. A name that starts at 40 and is 90 wide ends at 130, which fits a column
            // that ends at 150.
            EXPECT_LE(text.left() + metrics.horizontalAdvance(tree.GetItemText(row)),
                      tree.columnViewportPosition(0) + tree.ColumnWidth(0))
                << tree.GetItemText(row).toStdString();
        }
    }

    // Running, the sum reports its inputs and its result; the pane shows them once its refresh comes round.
    QTest::keyClick(frame_.get(), Qt::Key_F5);
    DeliverPostedMessages();
    ASSERT_TRUE(model_.running);
    EXPECT_TRUE(frame_->Panes().IsVisible(shell::Pane::Watch));
    // Only the beginning of the text is compared, so further digits or anything else after the
    // number do no harm.
    EXPECT_TRUE(StepUntil(3, [&] { return tree.GetItemText(output, 1).startsWith(QStringLiteral("6.5")); }))
        << tree.GetItemText(output, 1).toStdString();
    frame_->grab().save(QStringLiteral("e2e-watch.png"));
    QTest::keyClick(frame_.get(), Qt::Key_F5);
    EXPECT_FALSE(model_.running);
    // Stopped, the panes come back behind the watch pane that the run kept.
    DeliverPostedMessages();
    // Posted messages go first and Qt's own events after them, so that the panes have settled
    // before FrontTab asks which tab bar is visible.
    QApplication::processEvents();
    EXPECT_TRUE(frame_->Panes().IsVisible(shell::Pane::Palette));
    EXPECT_EQ(FrontTab(*frame_), shell::DockingPanes::Title(shell::Pane::Watch));

    // The project file keeps the debugging: opened again, the sum has its row at once.
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("watched.tpx"));
    questions_.savePaths.push_back(path);
    QTest::keyClick(frame_.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QFileInfo(path).isFile());
    {
        // A second model with a main window of its own, while the first stays open. The model is
        // declared first and so outlives the window that refers to it.
        CCommon reopened;
        shell::CMainFrame second(reopened, options_);
        Workbench* secondBench = ShowFrame(second);
        questions_.openPaths.push_back(path);
        QTest::keyClick(&second, Qt::Key_O, Qt::ControlModifier);
        // The sum is looked up by its ProgID, since its index in the first model need not hold in
        // the one just loaded.
        const int again = FindRecord(reopened, QStringLiteral("JOV.Sum.1"), false);
        ASSERT_GE(again, 0);
        EXPECT_TRUE(reopened.Component(again).isDebug);
        EXPECT_NE(secondBench->Watch().FindComponentRow(again), 0u);
        // The load shows the watch pane in front of its tabs.
        QApplication::processEvents();
        EXPECT_TRUE(second.Panes().IsVisible(shell::Pane::Watch));
        EXPECT_EQ(FrontTab(second), shell::DockingPanes::Title(shell::Pane::Watch));
    }

    // Delete on the row ends the debugging.
    tree.SelectItem(root);
    tree.setFocus();
    // The key goes to the tree, which has the focus, so it acts on the selected row and not on the
    // scheme's selection.
    QTest::keyClick(&tree, Qt::Key_Delete);
    DeliverPostedMessages();
    QApplication::processEvents();
    EXPECT_FALSE(model_.Component(sum).isDebug);
    // The row is searched for again, because the handle in root stands for the row that has just
    // been taken away.
    EXPECT_EQ(watch.FindComponentRow(sum), 0u);
}

}  // namespace
}  // namespace tv::workbench
