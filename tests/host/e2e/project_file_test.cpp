// The project's file through the main window: closing a modified project, opening a named file and autosaving, the
// settings kept with the file, a save that fails, and a damaged file that opens and runs.
#include "tests/host/e2e/program_fixture.h"

#include "host/project/common.h"
#include "host/shell/main_frame.h"
#include "host/workbench/page_views.h"
#include "host/workbench/workbench.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <set>

namespace tv::workbench {
namespace {

using namespace e2e;

// The animations that still run anywhere in the window: a busy bar's style animation left running has the whole
// window, with its OpenGL scheme, drawn again many times a second for as long as the program stays open.
QStringList RunningAnimations(const QWidget& window) {
    QStringList running;
    for (const QAbstractAnimation* animation : window.findChildren<QAbstractAnimation*>())
        if (animation->state() == QAbstractAnimation::Running)
            running << QString::fromLatin1(animation->parent() != nullptr
                                               ? animation->parent()->metaObject()->className()
                                               : animation->metaObject()->className());
    return running;
}

TEST_F(Program, TheWindowIsAtRestAfterAnOpenASaveAndAMergeOnBothViews) {
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 150});
    DragFromPalette(QStringLiteral("JOV.TableCtrl.1"), design_, {450, 150});
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rest.tpx"));
    const auto atRest = [this](const char* after) {
        QCoreApplication::processEvents();
        const QStringList running = RunningAnimations(*frame_);
        EXPECT_TRUE(running.isEmpty()) << after << ": " << running.join(u' ').toStdString();
    };
    // Each piece of work starts on the view that the user has in front.
    const auto show = [this](bool operatorView) {
        const auto shown = [this] { return frame_->Pages().ActivePage()->ViewName() == QLatin1String("operate"); };
        if (shown() != operatorView) frame_->Commands().Execute(shell::kOperatorInterface);
        ASSERT_EQ(shown(), operatorView);
    };
    for (const bool operatorView : {false, true}) {
        SCOPED_TRACE(operatorView ? "operator screen" : "scheme");
        show(operatorView);
        questions_.savePaths = {path};
        ASSERT_TRUE(frame_->Commands().Execute(shell::kFileSaveAs));
        atRest("save");
        questions_.answers = {Answer::No};
        frame_->OnOpenDocument(path);
        DeliverPostedMessages();
        ASSERT_EQ(model_.projectPath, path);
        show(operatorView);
        atRest("open");
        questions_.openPaths = {path};
        frame_->Commands().UpdateAll();
        ASSERT_TRUE(frame_->Commands().Execute(shell::kMergeProjects));
        DeliverPostedMessages();
        atRest("merge");
    }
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
    CCommon reopened;
    const auto second = SaveAsAndReopen(path, reopened);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(reopened.projectPath, path);
    EXPECT_TRUE(second->AsFullWindow());
    EXPECT_FALSE(second->AsDialog());
    EXPECT_TRUE(second->SaveConfigOnClose());
    EXPECT_TRUE(second->CheckConfiguration());
}

// Well-formed XML of another kind, named on the command line or chosen in the open dialog, is refused as a damaged
// file is: the blank project stays, unnamed and out of the recent files, and Ctrl+S asks for a name rather than
// writing over the file.
TEST_F(Program, AFileThatIsNotAProjectIsRefusedAndNeverWrittenOver) {
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.tpx"));
    const QByteArray book = "<?xml version=\"1.0\"?>\r\n<Workbook><Sheet/></Workbook>\r\n";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(book);
    file.close();
    for (const bool dialog : {false, true}) {
        SCOPED_TRACE(dialog ? "open dialog" : "command line");
        if (dialog) {
            questions_.openPaths = {path};
            ASSERT_TRUE(frame_->Commands().Execute(shell::kFileOpen));
        } else {
            frame_->OnOpenDocument(path);
            DeliverPostedMessages();
        }
        EXPECT_EQ(frame_->statusBar()->currentMessage(),
                  QStringLiteral("Проект «%1» не открыт: это не файл проекта.").arg(path));
        frame_->statusBar()->clearMessage();
        EXPECT_TRUE(model_.projectPath.isEmpty());
        EXPECT_EQ(frame_->windowTitle(), QStringLiteral("SCADA-system TALVANE "));
        EXPECT_EQ(frame_->Pages().PageCount(), 1);
        EXPECT_EQ(model_.ComponentCount(), 0);
        EXPECT_FALSE(frame_->Recent().Paths().contains(path));
        questions_.savePaths = {std::nullopt};
        QTest::keyClick(frame_.get(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(questions_.savePaths.empty()) << "Ctrl+S asks for a file name";
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), book);
    }
}

// A project saved for the first time is in the recent files at once, stored and on the application menu.
TEST_F(Program, AProjectSavedForTheFirstTimeJoinsTheRecentFiles) {
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 150});
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("first.tpx"));
    questions_.savePaths = {path};
    QTest::keyClick(frame_.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(model_.projectPath, path);
    EXPECT_EQ(frame_->Recent().Paths().value(0), path);
    shell::RecentFiles stored;
    stored.Read();
    EXPECT_EQ(stored.Paths().value(0), path);
    QStringList listed;
    for (const QToolButton* entry : frame_->findChildren<QToolButton*>())
        listed << entry->toolTip();
    EXPECT_TRUE(listed.contains(path));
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

// A damaged file whose every number is negative opens and runs. A negative size makes an empty window: taken for a
// size near 65536 instead, it gave the oscillograph and the chart it hosts widgets of the screen's largest picture,
// which the screen painted whole at every reading, ten times a second.
TEST_F(Program, AFileOfNegativeNumbersRunsWithEmptyWindowsThatStayEmpty) {
    const ManualClock clock;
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

}  // namespace
}  // namespace tv::workbench
