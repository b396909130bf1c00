// The program end to end: the real main frame with its views and panes, driven by mouse and keys. Components are
// dragged from the palette onto the design view, their values typed into the property grid, linked on the scheme,
// run with F5 and seen on the digital indicator, saved, and opened again in a fresh window.
#include "tests/host/e2e/program_fixture.h"

#include "base/contract.h"
#include "host/pages/arranging.h"
#include "host/pages/scheme/scheme_geometry.h"
#include "host/pages/scheme/scheme_widget.h"
#include "host/panes/configuration_dialog.h"
#include "host/panes/palette_pane.h"
#include "host/panes/project_tree_pane.h"
#include "host/panes/property_editors.h"
#include "host/panes/property_pane.h"
#include "host/panes/watch_pane.h"
#include "host/project/common.h"
#include "host/project/component_calls.h"
#include "host/shell/child_frame.h"
#include "host/shell/looks.h"
#include "host/shell/main_frame.h"
#include "host/shell/ribbon.h"
#include "host/workbench/component_commands.h"
#include "host/workbench/editing.h"
#include "host/workbench/link_wiring.h"
#include "host/workbench/page_views.h"
#include "host/workbench/scheme_editor.h"
#include "host/workbench/workbench.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"
#include "suite/units/frame/unit_registry.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <set>

namespace tv::workbench {
namespace {

using namespace e2e;

// The title of the pane whose tab is in front of the docked panes' tabs; empty when no panes share tabs.
QString FrontTab(const QMainWindow& frame) {
    for (const QTabBar* bar : frame.findChildren<QTabBar*>()) {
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
    ASSERT_NE(shown, 0u);
    frame_->Pages().NewPage();
    QApplication::processEvents();
    EXPECT_EQ(frame_->internalWinId(), shown);
}

TEST_F(Program, TwoConstantsASumAndAnIndicatorRunFromTheMouseAndKeys) {
    const bool gl = HasGl();
    // Blocks in a row, each dropped where the previous one's right lies free.
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 150});
    const int a = LastScheme();
    ASSERT_TRUE(model_.HasWindow(a));
    EXPECT_EQ(model_.selectedComponents, std::vector<int>{a});
    TypeIntoGrid(QStringLiteral("Value"), QStringLiteral("2.5"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Property(a, u"Value").ToFloat() == 2.5f; }, 2000));

    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 350});
    const int b = LastScheme();
    TypeIntoGrid(QStringLiteral("Value"), QStringLiteral("4"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Property(b, u"Value").ToFloat() == 4.0f; }, 2000));

    DragFromPalette(QStringLiteral("JOV.Sum.1"), design_, {450, 250});
    const int sum = LastScheme();
    DragFromPalette(QStringLiteral("JOV.TableCtrl.1"), design_, {700, 250});
    const int indicator = LastScheme();
    const int indicatorOp = model_.FindTwin(indicator);
    ASSERT_GE(indicatorOp, 0) << "the indicator has an operator instance, which the drop makes first";
    EXPECT_TRUE(model_.Component(indicatorOp).isOperatorView);
    EXPECT_EQ(model_.Component(indicator).Guid(), model_.Component(indicatorOp).Guid());
    EXPECT_NE(bench_->Tree().ItemOfComponent(sum), nullptr);

    if (gl) design_->Scheme()->repaint();
    Link(a, 1, sum, 1);
    Link(b, 1, sum, 2);
    Link(sum, 3, indicator, 1);
    EXPECT_EQ(model_.LinkCount(), 3);
    for (int j = 0; j < model_.LinkCount(); ++j)
        EXPECT_NE(model_.Link(j).secondWindow, 0u) << j;
    EXPECT_TRUE(model_.IsModified());

    QTest::keyClick(frame_.get(), Qt::Key_F5);
    DeliverPostedMessages();
    EXPECT_TRUE(model_.running);
    EXPECT_EQ(page_->ViewName(), QStringLiteral("operate"));
    EXPECT_FALSE(frame_->Panes().IsVisible(shell::Pane::Palette));
    EXPECT_FLOAT_EQ(Property(indicatorOp, u"IndValue").ToFloat().value_or(-1), 6.5f);
    ControlWidget* shown = run_->Host().WidgetOf(*model_.GetWindow(indicatorOp));
    ASSERT_NE(shown, nullptr);
    const QImage shot = shown->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    shot.save(QStringLiteral("e2e-indicator.png"));

    QTest::keyClick(frame_.get(), Qt::Key_F5);
    EXPECT_FALSE(model_.running);
    EXPECT_EQ(page_->ViewName(), QStringLiteral("design"));
    EXPECT_TRUE(frame_->Panes().IsVisible(shell::Pane::Palette));
    frame_->RefreshStatusLine();
    EXPECT_TRUE(frame_->Status().BaseText().startsWith(
        QStringLiteral("Количество компонентов = 4; соединительных линий = 3. cx = ")))
        << frame_->Status().BaseText().toStdString();

    // Ctrl+S on a new project asks where to save; a name typed without extension gets one.
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("sum")) + QStringLiteral(".tpx");
    questions_.savePaths.push_back(dir.filePath(QStringLiteral("sum")));
    QTest::keyClick(frame_.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(questions_.savePaths.empty());
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(model_.projectPath, path);
    EXPECT_FALSE(model_.IsModified());
    EXPECT_EQ(frame_->windowTitle(), QStringLiteral("SCADA-system TALVANE ") + path);
    frame_.reset();
    model_.Clear();

    // A fresh window opens the file over its blank page and runs it to the same sum.
    CCommon reopened;
    shell::CMainFrame second(reopened, options_);
    Workbench* secondBench = ShowFrame(second);
    questions_.openPaths.push_back(path);
    QTest::keyClick(&second, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(reopened.projectPath, path);
    EXPECT_EQ(second.windowTitle(), QStringLiteral("SCADA-system TALVANE ") + path);
    EXPECT_FALSE(reopened.IsModified());
    ASSERT_EQ(second.Pages().PageCount(), 1);
    EXPECT_EQ(reopened.LinkCount(), 3);
    const int reopenedOp = FindRecord(reopened, QStringLiteral("JOV.TableCtrl.1"), true);
    ASSERT_GE(reopenedOp, 0);
    EXPECT_NE(secondBench->Tree().ItemOfComponent(FindRecord(reopened, QStringLiteral("JOV.Sum.1"), false)), nullptr);
    QTest::keyClick(&second, Qt::Key_F5);
    DeliverPostedMessages();
    ASSERT_TRUE(reopened.running);
    Control* op = reopened.GetWindow(reopenedOp);
    ASSERT_NE(op, nullptr);
    Variant shownValue;
    op->GetProperty(op->GetIdOfName(u"IndValue").value_or(-1), shownValue);
    EXPECT_FLOAT_EQ(shownValue.ToFloat().value_or(-1), 6.5f);
    QTest::keyClick(&second, Qt::Key_F5);
    EXPECT_FALSE(reopened.running);
    // Neither the twins' transfer at the view switches nor the save and the load had anything to ask.
    EXPECT_TRUE(questions_.messages.isEmpty()) << questions_.messages.join(u'|').toStdString();
}

TEST_F(Program, TheRunCommandFoldsTheRibbonAndPutsOnTheStoredLook) {
    // A look chosen earlier is kept in the settings; a new window starts in the default look all the same.
    frame_->Commands().Execute(shell::kLookOfficeSilver);
    frame_.reset();
    const QColor silver = shell::LookFor(shell::kLookOfficeSilver).palette.color(QPalette::Window);
    const QColor standard = shell::LookFor(shell::kLookWindows7).palette.color(QPalette::Window);
    ASSERT_NE(silver, standard);

    CCommon model;
    shell::CMainFrame next(model, options_);
    ShowFrame(next);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), standard);
    shell::Ribbon* ribbon = next.GetRibbon();
    ASSERT_NE(ribbon, nullptr);
    const int openHeight = ribbon->height();
    QTest::keyClick(&next, Qt::Key_F5);
    ASSERT_TRUE(model.running);
    EXPECT_TRUE(ribbon->IsMinimized());
    QApplication::processEvents();
    EXPECT_LT(ribbon->height(), 100);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), silver);
    EXPECT_TRUE(next.Commands().Action(shell::kLookOfficeSilver)->isChecked());
    next.Commands().Execute(shell::kLookWindows7);
    QTest::keyClick(&next, Qt::Key_F5);
    EXPECT_FALSE(model.running);
    EXPECT_FALSE(ribbon->IsMinimized());
    QApplication::processEvents();
    EXPECT_EQ(ribbon->height(), openHeight);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), standard);
}

TEST_F(Program, ClosingAModifiedProjectAsksAndStaysOpenUnlessItWasSaved) {
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 150});
    DragFromPalette(QStringLiteral("JOV.Sum.1"), design_, {450, 150});
    ASSERT_TRUE(model_.IsModified());

    // Cancel keeps everything; Yes with a cancelled file dialog, or a write that fails, keeps the window open.
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.tpx")));
    questions_.answers = {Answer::Cancel, Answer::Yes, Answer::Yes};
    questions_.savePaths = {std::nullopt, dir.filePath(QStringLiteral("taken.tpx"))};
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_FALSE(frame_->close()) << attempt;
        EXPECT_TRUE(frame_->isVisible());
        EXPECT_TRUE(model_.IsModified());
        EXPECT_TRUE(model_.projectPath.isEmpty());
    }
    EXPECT_EQ(questions_.messages.count(kSavePrompt), 3);

    // Yes with a good file saves and closes.
    const QString path = dir.filePath(QStringLiteral("kept.tpx"));
    questions_.answers = {Answer::Yes};
    questions_.savePaths = {path};
    EXPECT_TRUE(frame_->close());
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(model_.projectPath, path);
}

TEST_F(Program, ANamedFileOpensAfterThePromptAndAutosaveWritesBesideTheConfiguration) {
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 150});
    DragFromPalette(QStringLiteral("JOV.TableCtrl.1"), design_, {450, 150});
    ASSERT_EQ(model_.ComponentCount(), 3);

    // Autosave writes the project aside under the project's file name, leaving path and modified flag alone.
    const QString autosave = frame_->AutosavePath() + QStringLiteral(".tpx");
    QFile::remove(autosave);
    frame_->OnAutosave();
    EXPECT_TRUE(QFileInfo(autosave).isFile()) << autosave.toStdString();
    EXPECT_TRUE(model_.projectPath.isEmpty());
    EXPECT_TRUE(model_.IsModified());

    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("named.tpx"));
    questions_.savePaths = {path};
    ASSERT_TRUE(frame_->Commands().Execute(shell::kFileSaveAs));
    model_.SetModified(true);

    // A recent or dropped file asks first; Cancel keeps the work, No replaces it by the file.
    questions_.answers = {Answer::Cancel};
    frame_->OnOpenDocument(path);
    DeliverPostedMessages();
    EXPECT_EQ(model_.ComponentCount(), 3);
    EXPECT_TRUE(model_.IsModified());
    questions_.answers = {Answer::No};
    frame_->OnOpenDocument(path);
    DeliverPostedMessages();
    EXPECT_EQ(questions_.messages.count(kSavePrompt), 2);
    EXPECT_EQ(model_.projectPath, path);
    EXPECT_FALSE(model_.IsModified());
    ASSERT_EQ(frame_->Pages().PageCount(), 1);
    EXPECT_EQ(model_.ComponentCount(), 3);
    EXPECT_EQ(frame_->windowTitle(), QStringLiteral("SCADA-system TALVANE ") + path);
    // After the load the windows are restacked, every record numbered by its place.
    DeliverPostedMessages();
    std::set<int> places;
    for (int i = 0; i < model_.ComponentCount(); ++i)
        places.insert(model_.Component(i).sortIndex);
    EXPECT_EQ(places, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(frame_->Status().BaseText().left(24), QStringLiteral("Количество компонентов ="));
}

TEST_F(Program, AProjectsSettingsComeBackWithItsFile) {
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 150});
    for (int id : {shell::kAsFullWindow, shell::kSaveConfigOnClose, shell::kCheckConfiguration})
        ASSERT_TRUE(frame_->Commands().Execute(id));
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.tpx"));
    questions_.savePaths = {path};
    ASSERT_TRUE(frame_->Commands().Execute(shell::kFileSaveAs));
    frame_.reset();
    model_.Clear();

    CCommon reopened;
    shell::CMainFrame second(reopened, options_);
    ShowFrame(second);
    questions_.openPaths.push_back(path);
    ASSERT_TRUE(second.Commands().Execute(shell::kFileOpen));
    EXPECT_EQ(reopened.projectPath, path);
    EXPECT_TRUE(second.AsFullWindow());
    EXPECT_FALSE(second.AsDialog());
    EXPECT_TRUE(second.SaveConfigOnClose());
    EXPECT_TRUE(second.CheckConfiguration());
}

TEST_F(Program, LinksKeepTheirRulesAndDeletingAComponentUnlinksEveryPairing) {
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 150});
    const int c = LastScheme();
    DragFromPalette(QStringLiteral("JOV.TableCtrl.1"), design_, {500, 150});
    const int ind = LastScheme();
    const int indOp = model_.FindTwin(ind);
    ASSERT_GE(indOp, 0);

    LinkWiring wiring(model_);
    EXPECT_TRUE(PinTypesMatch(8, 3));   // a bool output feeds a controls input
    EXPECT_FALSE(PinTypesMatch(4, 1));  // a signal output does not feed a bool input
    EXPECT_FALSE(wiring.BeginAt(ind, 1)) << "a link starts at an output only";
    ASSERT_TRUE(wiring.BeginAt(c, 1));
    EXPECT_EQ(wiring.CompleteAt(c, 1), LinkWiring::Result::Ignored);
    ASSERT_EQ(wiring.CompleteAt(ind, 1), LinkWiring::Result::Completed);
    // The same link again is refused and the drawing goes on until Escape takes it away.
    ASSERT_TRUE(wiring.BeginAt(c, 1));
    EXPECT_EQ(wiring.CompleteAt(ind, 1), LinkWiring::Result::Refused);
    EXPECT_TRUE(wiring.Drawing());
    wiring.Cancel();
    EXPECT_FALSE(wiring.Drawing());
    EXPECT_EQ(model_.LinkCount(), 1);

    ASSERT_EQ(model_.LinksOf(c).size(), 1u);
    model_.SetModified(false);

    model_.ClearSelection();
    model_.selectedComponents = {ind};
    model_.Component(ind).selected = true;
    design_->DeleteSelection();
    DeliverPostedMessages();
    EXPECT_FALSE(model_.HasWindow(ind));
    EXPECT_FALSE(model_.HasWindow(indOp)) << "the twin goes with its component";
    EXPECT_TRUE(model_.IsModified());
    EXPECT_EQ(model_.Link(0).firstWindow, 0u);
    EXPECT_EQ(bench_->Tree().ItemOfComponent(ind), nullptr);
    EXPECT_TRUE(model_.HasWindow(c));
    EXPECT_TRUE(model_.LinksOf(c).empty());
}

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

// --- the window's own commands -----------------------------------------------------------------------------------

TEST_F(Program, TheCommandsOfTheWindowAndTheViewsDoTheirWork) {
    QStringList notYet;
    QObject::connect(&frame_->Commands(), &shell::CommandTable::notYetAvailable,
                     [&](const QString& m) { notYet << m; });
    for (int id : {shell::kCut, shell::kNextPane, shell::kPreviousPane, shell::kAutoScale})
        frame_->Commands().Execute(id);
    EXPECT_TRUE(notYet.isEmpty()) << notYet.join(u'|').toStdString();
    // Nothing keeps an undo history, so the command is not offered.
    frame_->Commands().UpdateAll();
    EXPECT_FALSE(frame_->Commands().Execute(shell::kUndo));
    EXPECT_FALSE(frame_->Commands().Action(shell::kUndo)->isEnabled());
}

// Every command of the ribbon and the menus has its work; undo is never offered, since nothing keeps a history.
TEST_F(Program, EveryCommandHasItsWork) {
    QStringList without;
    for (const auto& [id, action] : frame_->Commands().Actions())
        if (id != shell::kUndo && !frame_->Commands().HasHandler(id))
            without << QStringLiteral("%1 %2").arg(id).arg(action->text());
    EXPECT_TRUE(without.isEmpty()) << without.join(u'|').toStdString();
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
        CompRecord& r = model_.Component(index);
        r.instanceRect = {left, top, left + 62, top + 60};
        r.blockRect = r.instanceRect;
    }
    scheme::Camera& camera = design_->Scheme()->GetCamera();
    EXPECT_TRUE(frame_->Commands().Execute(shell::kAutoScale));
    // The greatest zoom step below the one at which the blocks would just fit.
    const double fit = std::min(camera.Width() / 3000.0, camera.Height() / 1000.0);
    float expected = scheme::kZoomLevels.front();
    for (float zoom : scheme::kZoomLevels)
        if (zoom < fit) expected = zoom;
    EXPECT_FLOAT_EQ(camera.Zoom(), expected);
    const QPointF centre = camera.ToScene({camera.Width() / 2.0, camera.Height() / 2.0});
    EXPECT_NEAR(centre.x(), 500, 1);
    EXPECT_NEAR(centre.y(), 100, 1);
    // While the project runs the command is not offered.
    model_.running = true;
    frame_->Commands().UpdateAll();
    EXPECT_FALSE(frame_->Commands().Execute(shell::kAutoScale));
    model_.running = false;
}

TEST_F(Program, PrintingPutsTheShownViewOnAPage) {
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 150});
    const QTemporaryDir dir;
    for (bool operate : {false, true}) {
        if (operate) {
            EXPECT_TRUE(frame_->Commands().Execute(shell::kOperatorInterface));
        }
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString path = dir.filePath(operate ? QStringLiteral("run.pdf") : QStringLiteral("design.pdf"));
        printer.setOutputFileName(path);
        EXPECT_TRUE(bench_->PrintActiveView(printer)) << operate;
        EXPECT_GT(QFileInfo(path).size(), 1000) << operate;
    }
}

TEST_F(Program, F10AndF9MoveTheKeyboardBetweenThePagesAndThePanes) {
    QWidget* pages = &frame_->Pages();
    pages->setFocus();
    const auto inside = [](QWidget* area) {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr && (focus == area || area->isAncestorOf(focus));
    };
    ASSERT_TRUE(inside(pages));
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
    static std::vector<bool> switches;
    return switches;
}

class WindowProgram final : public units::UnitProgram {
public:
    void OnShowWindow(bool show) override { UnitWindowSwitches().push_back(show); }

protected:
    void Compute(const units::UnitParameters&, units::UnitOutput&, std::stop_token) override {}
};

TEST_F(Program, TheServiceCodesTypedOnAPageSwitchTheUnitWindows) {
    const units::ProgramRegistration<WindowProgram> program(QStringLiteral("Test.ServiceWindow"));
    UnitWindowSwitches().clear();
    ASSERT_EQ(frame_->Outside().FilterUnit().Start(QStringLiteral("Test.ServiceWindow")), 0);

    // The run view's screen, and the scheme where it draws; keys go to whichever has the focus.
    QWidget* runScreen = &run_->Host();
    QWidget* scheme = design_->Scheme();
    if (scheme != nullptr) {
        scheme->setFocus();
        QTest::keyClicks(scheme, QStringLiteral("vq1"));
        EXPECT_EQ(UnitWindowSwitches(), std::vector<bool>{true});
    }
    EXPECT_TRUE(frame_->Commands().Execute(shell::kOperatorInterface));
    runScreen->setFocus();
    UnitWindowSwitches().clear();
    QTest::keyClicks(runScreen, QStringLiteral("vq"));
    QTest::keyClick(runScreen, Qt::Key_Shift);
    QTest::keyClick(runScreen, Qt::Key_0);
    QTest::keyClicks(runScreen, QStringLiteral("vq"));
    QTest::keyClick(runScreen, Qt::Key_0, Qt::KeypadModifier);
    EXPECT_TRUE(UnitWindowSwitches().empty());
    QTest::keyClicks(runScreen, QStringLiteral("VQ0"));
    EXPECT_EQ(UnitWindowSwitches(), std::vector<bool>{false});
    frame_->Outside().FilterUnit().Stop();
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

// A damaged file whose every number is negative opens and runs. A negative size makes an empty window: taken for a
// size near 65536 instead, it gave the oscillograph and the chart it hosts widgets of the screen's largest picture,
// which the screen painted whole at every reading, ten times a second.
TEST_F(Program, AFileOfNegativeNumbersRunsWithEmptyWindowsThatStayEmpty) {
    struct ManualClock {
        ManualClock() { Clock::SetManual(true); }
        ~ManualClock() { Clock::SetManual(false); }
    } clock;
    const QByteArray scope =
        "ProgID=\"JOV.MultiOsc.1\" CLSID=\"{4CFD1325-AF44-423A-8CB9-B33183A41DA9}\" Caption=\"Осциллограф\" "
        "IsVisibleLable=\"False\" IsDebug=\"False\" IsVisibleAtRunTime=\"True\" m_sHelpString=\"\" SortIndex=\"0\" "
        "Interval=\"-1\" Xstart=\"0\" XInterval=\"-1\" YStart=\"0\" YInterval=\"-1\" Update=\"0.1 sec\" "
        "Synchro=\"False\" SynchroLevel=\"0\" Activate=\"True\" Autoscale=\"False\" FreqRange=\"\" FileName=\"\" "
        "GraphColors=\"-255;-255;\" Decimation=\"-1\"";
    const QByteArray project =
        QByteArray(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Project ProjectXMLVersion=\"-1.2\" "
            "ComponentCount=\"-2\" ConnLinkCount=\"0\" CheckConfiguration=\"False\">\r\n"
            "\t<Page name=\"Осциллограф\" StartVisibility=\"True\" BackColor=\"-15793151\" "
            "ForeColor=\"-12632256\" CoordinateGrid=\"True\" Top=\"0\" Bottom=\"0\" Left=\"0\" Right=\"0\">\r\n"
            "\t\t<Component GUID=\"{E57A74CC-1315-4281-A642-0146A33775BF}\" IsOperatorView=\"True\" "
            "Width=\"-160\" height=\"-160\" Left=\"-20\" Top=\"-60\" ") +
        scope +
        "/>\r\n\t\t<Component GUID=\"{E57A74CC-1315-4281-A642-0146A33775BF}\" IsOperatorView=\"False\" "
        "Width=\"-62\" height=\"-148\" Left=\"-346\" Top=\"-239\" " +
        scope + "/>\r\n\t</Page>\r\n\t<Configuration/>\r\n</Project>\r\n";
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("negated.tpx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(project);
    file.close();
    frame_->OnOpenDocument(path);
    DeliverPostedMessages();
    ASSERT_EQ(model_.projectPath, path);
    const int index = FindRecord(model_, QStringLiteral("JOV.MultiOsc.1"), true);
    ASSERT_GE(index, 0);

    ASSERT_TRUE(frame_->Commands().Execute(shell::kRunProject));
    ASSERT_TRUE(model_.running);
    for (int reading = 0; reading < 30; ++reading) {
        Clock::Advance(100);
        DeliverPostedMessages();
    }
    QCoreApplication::processEvents();
    const Control* window = model_.GetWindow(index);
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(window->Children().empty()) << "the chart";
    const std::vector<const Window*> sized = {window, window->Children().front()};
    for (const Window* w : sized)
        EXPECT_EQ(w->WindowRect(), Rect::FromSize(w->WindowRect().left, w->WindowRect().top, 0, 0));
    RunPageView* run = Workbench::RunOf(*frame_->Pages().ActivePage());
    ASSERT_NE(run, nullptr);
    const ControlWidget* widget = run->Host().WidgetOf(*window);
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->size().isEmpty());
    for (const ControlWidget* nested : widget->findChildren<ControlWidget*>())
        EXPECT_TRUE(nested->size().isEmpty());
    ASSERT_TRUE(frame_->Commands().Execute(shell::kRunProject));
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

    frame_->Pages().ActivatePage(page_);
    model_.ClearSelection();
    model_.Component(navigator).selected = true;
    model_.selectedComponents = {navigator};
    bench_->Properties().ShowProperties();
    EXPECT_EQ(choices(), (QStringList{QStringLiteral("Страница  1"), QStringLiteral("Страница  2")}));
}

// Every edit of the project configuration marks the project modified, and a run keeps the mark.
TEST_F(Program, AnEditedConfigurationValueMarksTheProjectModified) {
    ASSERT_TRUE(frame_->Commands().Execute(shell::kProjectConfiguration));
    CConfigurationDlg& dialog = bench_->ConfigurationDialog();
    dialog.Button(CConfigurationDlg::kAddTab).click();
    dialog.Button(CConfigurationDlg::kAddParameter).click();
    ASSERT_EQ(bench_->Configuration().tabs.size(), 1u);
    ASSERT_EQ(bench_->Configuration().tabs[0].parameters.size(), 1u);
    model_.SetModified(false);
    QLineEdit* value = nullptr;
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
        if (edit->isVisible()) value = edit;
    ASSERT_NE(value, nullptr);
    QTest::keyClicks(value, QStringLiteral("4.5"));
    EXPECT_EQ(bench_->Configuration().tabs[0].parameters[0].value, QStringLiteral("4.5"));
    EXPECT_TRUE(model_.IsModified());
    dialog.close();
    ASSERT_TRUE(frame_->Commands().Execute(shell::kRunProject));
    DeliverPostedMessages();
    ASSERT_TRUE(frame_->Commands().Execute(shell::kRunProject));
    DeliverPostedMessages();
    EXPECT_TRUE(model_.IsModified());
}

// Ctrl+S that cannot write tells the user why, and the project stays modified.
TEST_F(Program, ASaveThatFailsIsShownWithItsReason) {
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 150});
    QTemporaryDir dir;
    model_.projectPath = dir.filePath(QStringLiteral("missing/project.tpx"));
    questions_.messages.clear();
    QTest::keyClick(frame_.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(model_.IsModified());
    ASSERT_EQ(questions_.messages.size(), 1) << questions_.messages.join(u'\n').toStdString();
    const QString shown = questions_.messages.first();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Невозможно сохранить файл проекта!\n") + model_.projectPath))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("\nПричина: "))) << shown.toStdString();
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

TEST_F(Program, ALinkDraggedFromAnOutputIsMadeWhereTheButtonComesUpOverAnInput) {
    if (!HasGl()) GTEST_SKIP() << "the scheme needs OpenGL";
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 150});
    const int c = LastScheme();
    DragFromPalette(QStringLiteral("JOV.TableCtrl.1"), design_, {500, 150});
    const int first = LastScheme();
    DragFromPalette(QStringLiteral("JOV.TableCtrl.1"), design_, {500, 350});
    const int second = LastScheme();
    scheme::SchemeWidget* scheme = design_->Scheme();
    scheme->repaint();

    QTest::mousePress(scheme, Qt::LeftButton, {}, PinPoint(c, 1));
    QTest::mouseMove(scheme, (PinPoint(c, 1) + PinPoint(first, 1)) / 2);
    QTest::mouseMove(scheme, PinPoint(first, 1));
    QTest::mouseRelease(scheme, Qt::LeftButton, {}, PinPoint(first, 1));
    ASSERT_EQ(model_.LinkCount(), 1);
    EXPECT_NE(model_.Link(0).secondWindow, 0u);
    EXPECT_FALSE(LinkWiring(model_).Drawing());

    // A release over empty ground leaves the link drawing, to be ended by a click on an input.
    QTest::mousePress(scheme, Qt::LeftButton, {}, PinPoint(c, 1));
    QTest::mouseRelease(scheme, Qt::LeftButton, {}, PinPoint(c, 1) + QPoint(120, 90));
    EXPECT_TRUE(LinkWiring(model_).Drawing());
    QTest::mouseClick(scheme, Qt::LeftButton, {}, PinPoint(second, 1));
    EXPECT_FALSE(LinkWiring(model_).Drawing());
    int made = 0;
    for (int j = 0; j < model_.LinkCount(); ++j)
        made += model_.Link(j).secondWindow != 0u;
    EXPECT_EQ(made, 2);

    // A right click on a block that is not selected brings up that block's menu, and "Удалить" takes it.
    model_.ClearSelection();
    const Rect block = model_.Component(second).blockRect;
    const QPoint body = scheme->GetCamera()
                            .ToWindow(QPointF((block.left + block.right) / 2.0, (block.top + block.bottom) / 2.0))
                            .toPoint();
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
    const int b = model_.ComponentCount() - 1;
    ASSERT_NE(a, b);
    ASSERT_EQ(model_.Component(b).progId, QStringLiteral("JOV.Const.1"));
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
    model_.selectedComponents = {b, a};
    model_.Component(a).selected = model_.Component(b).selected = true;
    frame_->Commands().UpdateAll();
    ASSERT_TRUE(frame_->Commands().Execute(shell::kAlignLeft));
    EXPECT_EQ(model_.Component(a).instanceRect.left, model_.Component(b).instanceRect.left);
    EXPECT_EQ(model_.Component(a).blockRect, model_.Component(a).instanceRect);
    // Width and height are fixed on the scheme: the command says so and changes nothing.
    const Rect kept = model_.Component(a).instanceRect;
    ASSERT_TRUE(frame_->Commands().Execute(shell::kSameWidth));
    EXPECT_EQ(model_.Component(a).instanceRect, kept);
    EXPECT_TRUE(questions_.messages.join(u'|').contains(QStringLiteral("Выравнивание по ширине и высоте")));

    if (design_->Scheme() == nullptr) return;
    design_->Scheme()->repaint();
    design_->Scheme()->grabFramebuffer().save(QStringLiteral("e2e-scheme-aligned.png"));
    // A double click on a selected block makes the selection wide.
    const Rect r = model_.Component(a).blockRect;
    const QPoint body =
        design_->Scheme()->GetCamera().ToWindow(QPointF(r.left + r.Width() / 2.0, r.top + r.Height() / 2.0)).toPoint();
    QTest::mouseDClick(design_->Scheme(), Qt::LeftButton, {}, body);
    EXPECT_TRUE(model_.Component(a).wideBlock);
    EXPECT_EQ(model_.Component(a).blockRect.Width(), 180);
}

TEST_F(Program, ClosingAnEarlierPageLeavesTheLaterPageItsComponents) {
    shell::CChildFrame* second = frame_->Pages().NewPage();
    DesignPageView* design = Workbench::DesignOf(*second);
    ASSERT_NE(design, nullptr);
    DragFromPalette(QStringLiteral("JOV.Const.1"), design, {300, 200});
    const int kept = LastScheme();
    ASSERT_EQ(model_.Component(kept).page, 1);

    questions_.answers.push_back(Answer::Ok);
    ASSERT_TRUE(frame_->Pages().ClosePage(page_));
    ASSERT_EQ(model_.Pages().size(), 1u);
    EXPECT_EQ(model_.Component(kept).page, 0);
    EXPECT_EQ(design->View().PageIndex(), 0);
    if (design->Scheme() != nullptr) {
        EXPECT_EQ(design->Scheme()->View().page, 0) << "the scheme shows the page";
    }
    DragFromPalette(QStringLiteral("JOV.Const.1"), design, {500, 300});
    EXPECT_EQ(model_.Component(LastScheme()).page, 0);

    // Both are saved, on the one page that is left.
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.tpx"));
    questions_.savePaths.push_back(path);
    ASSERT_TRUE(frame_->Commands().Execute(shell::kFileSave));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count("<Component "), 2);
}

TEST_F(Program, FindingTheSecondViewBlinksTheTwinAndCentresTheScheme) {
    struct ManualClock {
        ManualClock() { Clock::SetManual(true); }
        ~ManualClock() { Clock::SetManual(false); }
    } clock;
    DragFromPalette(QStringLiteral("JOV.TableCtrl.1"), design_, {600, 400});
    const int scheme = LastScheme();
    const int op = model_.FindTwin(scheme);
    ASSERT_GE(op, 0);
    if (design_->Scheme() != nullptr) {
        design_->Scheme()->GetCamera().SetZoomLevel(2);
        design_->Scheme()->GetCamera().SetPan({-900, 700});
    }
    ASSERT_EQ(model_.selectedComponents, std::vector<int>{scheme});
    questions_.menuChoices = {QStringLiteral("Найти второй вид")};
    bench_->ShowMenus(*page_, true, {600, 400});
    ASSERT_EQ(page_->ViewName(), QStringLiteral("operate"));
    EXPECT_EQ(model_.selectedComponents, std::vector<int>{op});

    const Rect r = model_.GetWindow(op)->WindowRect();
    const QPoint inside = run_->Host().Screen()->mapTo(run_, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    const auto shown = [&] { return run_->grab().toImage().pixelColor(inside); };
    std::vector<QColor> fills;
    for (int step = 0; step < 6; ++step) {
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
        EXPECT_EQ(camera.Pan(), QPointF(block.left, -block.top));
    }
}

TEST_F(Program, TheKeypadsPlusAndMinusZoomTheSchemeAboutItsMiddle) {
    if (!HasGl()) return;
    scheme::Camera& camera = design_->Scheme()->GetCamera();
    camera.SetPan({200, -100});
    QTest::keyClick(design_->Scheme(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(camera.ZoomLevel(), scheme::kDefaultZoomLevel + 1);
    EXPECT_EQ(camera.Pan(), QPointF(300, -150)) << "the middle stays where it was";
    QTest::keyClick(design_->Scheme(), Qt::Key_Minus, Qt::KeypadModifier);
    QTest::keyClick(design_->Scheme(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(camera.ZoomLevel(), scheme::kDefaultZoomLevel - 1);
    EXPECT_EQ(camera.Pan(), QPointF(150, -75));
    QTest::keyClick(design_->Scheme(), Qt::Key_Plus);
    EXPECT_EQ(camera.ZoomLevel(), scheme::kDefaultZoomLevel - 1) << "the main keyboard's plus is no zoom";
}

TEST_F(Program, AComponentRenamesRecoloursAndBringsUpItsPage) {
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {300, 200});
    Control* sender = model_.GetWindow(LastScheme());
    ASSERT_NE(sender, nullptr);
    model_.SetModified(false);
    Fire(*sender, jov::event::kSetPageName, QStringLiteral("Насосная"));
    EXPECT_EQ(model_.Pages()[0].name, QStringLiteral("Насосная"));
    EXPECT_EQ(frame_->Pages().Tabs()->tabText(0), QStringLiteral("Насосная"));
    EXPECT_TRUE(model_.IsModified());

    Fire(*sender, jov::event::kSetPageBackColor, std::int32_t{0x0000FF00});
    Fire(*sender, jov::event::kSetPageForeColor, std::int32_t{0x000000FF});
    Fire(*sender, jov::event::kSetPageGrid, false);
    for (CBasic* view : {static_cast<CBasic*>(&design_->View()), static_cast<CBasic*>(&run_->View())}) {
        EXPECT_EQ(view->BackgroundColor(), 0x0000FF00u);
        EXPECT_EQ(view->ForeColor(), 0x000000FFu);
    }
    EXPECT_FALSE(run_->View().GridSwitch());
    ASSERT_TRUE(frame_->Commands().Execute(shell::kOperatorInterface));
    EXPECT_EQ(run_->grab().toImage().pixelColor(5, 5), QColor(0, 255, 0)) << "the run view shows the new background";
    ASSERT_TRUE(frame_->Commands().Execute(shell::kOperatorInterface));

    shell::CChildFrame* other = frame_->Pages().NewPage();
    ASSERT_EQ(frame_->Pages().ActivePage(), other);
    Fire(*sender, jov::event::kShowPage, QStringLiteral("Страница  2"));
    EXPECT_EQ(frame_->Pages().ActivePage(), other);
    Fire(*sender, jov::event::kShowPage, QStringLiteral("Насосная"));
    EXPECT_EQ(frame_->Pages().ActivePage(), page_);
}

TEST_F(Program, TheWatchPaneShowsADebuggedSumAndItsValueWhileTheProjectRuns) {
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 150});
    const int a = LastScheme();
    TypeIntoGrid(QStringLiteral("Value"), QStringLiteral("2.5"));
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 350});
    const int b = LastScheme();
    TypeIntoGrid(QStringLiteral("Value"), QStringLiteral("4"));
    DragFromPalette(QStringLiteral("JOV.Sum.1"), design_, {450, 250});
    const int sum = LastScheme();
    if (HasGl()) design_->Scheme()->repaint();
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
    const TreeItem output = tree.GetNextSiblingItem(tree.GetNextSiblingItem(tree.GetChildItem(contacts)));
    ASSERT_NE(output, 0u);
    // The names of the pins and properties are read whole.
    const QFontMetrics metrics = tree.fontMetrics();
    for (TreeItem branch = contacts; branch != 0; branch = tree.GetNextSiblingItem(branch)) {
        for (TreeItem row = tree.GetChildItem(branch); row != 0; row = tree.GetNextSiblingItem(row)) {
            QRect text;
            ASSERT_TRUE(tree.GetItemRect(row, text, true, 0));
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree.GetItemText(output, 1).startsWith(QStringLiteral("6.5")); }, 3000))
        << tree.GetItemText(output, 1).toStdString();
    frame_->grab().save(QStringLiteral("e2e-watch.png"));
    QTest::keyClick(frame_.get(), Qt::Key_F5);
    EXPECT_FALSE(model_.running);
    // Stopped, the panes come back behind the watch pane that the run kept.
    DeliverPostedMessages();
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
        CCommon reopened;
        shell::CMainFrame second(reopened, options_);
        Workbench* secondBench = ShowFrame(second);
        questions_.openPaths.push_back(path);
        QTest::keyClick(&second, Qt::Key_O, Qt::ControlModifier);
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
    QTest::keyClick(&tree, Qt::Key_Delete);
    DeliverPostedMessages();
    QApplication::processEvents();
    EXPECT_FALSE(model_.Component(sum).isDebug);
    EXPECT_EQ(watch.FindComponentRow(sum), 0u);
}

// --- the clipboard, merging and the configuration ----------------------------------------------------------------

TEST_F(Program, CopyPasteMergeAndTheConfigurationWorkThroughTheWindow) {
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 150});
    const int c = LastScheme();
    DragFromPalette(QStringLiteral("JOV.TableCtrl.1"), design_, {500, 150});
    const int table = LastScheme();
    Link(c, 1, table, 1);
    ASSERT_EQ(model_.LinkCount(), 1);

    // Ctrl+C on both blocks, then Ctrl+V: two more blocks, the table's operator twin and their link, selected.
    const QString clipboard = bench_->Clipboard().Path();
    QFile::remove(clipboard);
    ASSERT_TRUE(frame_->Commands().Execute(shell::kSelectAll));
    EXPECT_EQ(model_.selectedComponents, (std::vector<int>{c, table}));
    QTest::keyClick(frame_.get(), Qt::Key_C, Qt::ControlModifier);
    frame_->Commands().UpdateAll();
    ASSERT_TRUE(frame_->Commands().Action(shell::kPaste)->isEnabled());
    const int before = model_.ComponentCount();
    QTest::keyClick(frame_.get(), Qt::Key_V, Qt::ControlModifier);
    DeliverPostedMessages();
    ASSERT_EQ(model_.ComponentCount(), before + 3);
    ASSERT_EQ(model_.LinkCount(), 2);
    // The table's operator instance is pasted first, its scheme instance last.
    const int pastedTable = model_.ComponentCount() - 1;
    ASSERT_EQ(model_.Component(pastedTable).progId, QStringLiteral("JOV.TableCtrl.1"));
    EXPECT_EQ(model_.FindTwin(pastedTable), pastedTable - 1);
    EXPECT_EQ(model_.Link(1).SecondIndex(), pastedTable);
    EXPECT_EQ(model_.selectedComponents.size(), 2u);
    EXPECT_NE(bench_->Tree().ItemOfComponent(pastedTable), nullptr);
    EXPECT_EQ(model_.Component(pastedTable).instanceRect.left, model_.Component(table).instanceRect.left + 25);

    // The view menu's paste lands the blocks at the menu point.
    questions_.menuChoices = {QStringLiteral("Вставить")};
    model_.ClearSelection();
    bench_->ShowMenus(*page_, true, {700, 400});
    DeliverPostedMessages();
    ASSERT_EQ(model_.ComponentCount(), before + 6);

    // Cut takes the selection away and leaves it on the clipboard.
    model_.ClearSelection();
    model_.selectedComponents = {c};
    model_.Component(c).selected = true;
    frame_->Commands().UpdateAll();
    QTest::keyClick(frame_.get(), Qt::Key_X, Qt::ControlModifier);
    DeliverPostedMessages();
    EXPECT_FALSE(model_.HasWindow(c));

    // A merge adds the saved file's components and keeps the project's own path; the project is then modified.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("merged.tpx"));
    ASSERT_TRUE(bench_->Files().SaveProjectTo(path));
    model_.projectPath = dir.filePath(QStringLiteral("own.tpx"));
    model_.SetModified(false);
    frame_->Commands().UpdateAll();
    const int live = [&] {
        int n = 0;
        for (int i = 0; i < model_.ComponentCount(); ++i)
            n += model_.HasWindow(i) ? 1 : 0;
        return n;
    }();
    const int pages = frame_->Pages().PageCount();
    // A cancelled dialog changes nothing but the path, which it empties, so that the next save asks for a name. An
    // edit before it stays marked: clearing the flag, as a merge does in every case, would let a close lose that edit
    // without asking.
    questions_.openPaths = {std::nullopt};
    model_.SetModified(true);
    ASSERT_TRUE(frame_->Commands().Execute(shell::kMergeProjects));
    EXPECT_TRUE(model_.projectPath.isEmpty());
    EXPECT_TRUE(model_.IsModified());
    EXPECT_EQ(frame_->Pages().PageCount(), pages);
    // A confirmed merge keeps the project's own path and marks it modified, where clearing the flag and taking the
    // merged file's path would let a save write the whole over the other project and a close lose the merge.
    model_.projectPath = dir.filePath(QStringLiteral("own.tpx"));
    model_.SetModified(false);
    frame_->Commands().UpdateAll();
    questions_.openPaths = {path};
    ASSERT_TRUE(frame_->Commands().Execute(shell::kMergeProjects));
    DeliverPostedMessages();
    int merged = 0;
    for (int i = 0; i < model_.ComponentCount(); ++i)
        merged += model_.HasWindow(i) ? 1 : 0;
    EXPECT_EQ(merged, 2 * live);
    EXPECT_EQ(frame_->Pages().PageCount(), pages + 1);
    EXPECT_EQ(model_.projectPath, dir.filePath(QStringLiteral("own.tpx")));
    EXPECT_TRUE(model_.IsModified());

    // The configuration command shows its dialog, which Escape does not close.
    ASSERT_TRUE(frame_->Commands().Execute(shell::kProjectConfiguration));
    CConfigurationDlg& dialog = bench_->ConfigurationDialog();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.ComponentMenu().empty());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());

    // At the start of a run every parameter's value goes into the properties bound to it.
    const int constant = FindRecord(model_, QStringLiteral("JOV.Const.1"), false);
    ASSERT_GE(constant, 0);
    ConfigParameter& parameter =
        bench_->Configuration().tabs.emplace_back(ConfigTab{QStringLiteral("TAB 0"), {}}).parameters.emplace_back();
    parameter.value = QStringLiteral("4.5");
    ProjectConfiguration::ChooseComponent(model_, parameter.bindings.emplace_back(), constant);
    parameter.bindings.back().property = QStringLiteral("Value");
    ASSERT_TRUE(frame_->Commands().Execute(shell::kRunProject));
    DeliverPostedMessages();
    EXPECT_EQ(Property(constant, u"Value").ToDouble(), 4.5);
    ASSERT_TRUE(frame_->Commands().Execute(shell::kRunProject));
    DeliverPostedMessages();
    QFile::remove(clipboard);
}

}  // namespace
}  // namespace tv::workbench
