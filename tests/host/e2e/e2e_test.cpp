// The program end to end: the real main frame with its views and panes, driven by mouse and keys. Components are
// dragged from the palette onto the design view, their values typed into the property grid, linked on the scheme,
// run with F5 and seen on the digital indicator, saved, and opened again in a fresh window.
// The project configuration, the clipboard and merging come through the same window; the other features it drives
// have files of their own beside this one.
#include "tests/host/e2e/program_fixture.h"

#include "host/pages/scheme/scheme_widget.h"
#include "host/panes/configuration_dialog.h"
#include "host/panes/project_tree_pane.h"
#include "host/project/common.h"
#include "host/shell/looks.h"
#include "host/shell/main_frame.h"
#include "host/shell/ribbon.h"
#include "host/workbench/component_commands.h"
#include "host/workbench/workbench.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

namespace tv::workbench {
namespace {

using namespace e2e;

TEST_F(Program, TwoConstantsASumAndAnIndicatorRunFromTheMouseAndKeys) {
    const bool gl = HasGl();
    // Blocks in a row, each dropped where the previous one's right lies free.
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 150});
    const int a = LastScheme();
    ASSERT_TRUE(model_.HasWindow(a));
    EXPECT_EQ(model_.selectedComponents, std::vector<int>{a});
    TypeIntoGrid(QStringLiteral("Value"), QStringLiteral("2.5"));
    Settle();
    EXPECT_EQ(Property(a, u"Value").ToFloat(), 2.5f);

    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 350});
    const int b = LastScheme();
    TypeIntoGrid(QStringLiteral("Value"), QStringLiteral("4"));
    Settle();
    EXPECT_EQ(Property(b, u"Value").ToFloat(), 4.0f);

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
