// The main frame's own life, headless and on a stepped clock: its outside controls, its timers and messages, the
// watchdog, the project load of a named file, the save prompt on every way out, and the close sequence.
#include "base/contract.h"
#include "host/project/common.h"
#include "host/project/frame_messages.h"
#include "host/shell/main_frame.h"
#include "host/shell/z_order.h"
#include "platform/automation/registry.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"
#include "suite/log/log_store.h"
#include "suite/server/server.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUrl>

#include <deque>

namespace tv::shell {
namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "talvane_frame_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

const QString kSavePrompt = QStringLiteral("Сохранить изменения в TALVANE программе?");

// Answers message boxes from a list (the unattended answer once it runs dry) and can let time pass while a box is
// open, as a modal loop delivers timers and posted messages.
class Answers final : public UnattendedQuestions {
public:
    Answers() { Questions::Install(this); }
    ~Answers() override { Questions::Install(nullptr); }
    Answer Message(WindowHandle owner, const QString& text, const QString& caption, Buttons buttons,
                   Icon icon) override {
        texts.append(text);
        if (whileOpen > 0) Clock::Advance(whileOpen);
        if (queue.empty()) return UnattendedQuestions::Message(owner, text, caption, buttons, icon);
        const Answer answer = queue.front();
        queue.pop_front();
        return answer;
    }
    std::deque<Answer> queue;
    QStringList texts;
    Clock::Ms whileOpen = 0;
};

// A component window that records the dispatch ids it is called with.
class Listener final : public Control {
public:
    Listener() { CreateWindowAs(nullptr, 0, {}, false); }
    HResult Invoke(DispId id, InvokeKind, std::span<Variant>, Variant*) override {
        calls.push_back(id);
        return HResult::Ok;
    }
    int Count(DispId id) const { return static_cast<int>(std::count(calls.begin(), calls.end(), id)); }
    std::vector<DispId> calls;
};

constexpr DispId kRemoveAllChannels = jov::dispid::kRemoveAllChannels;
constexpr DispId kPoll = 4;

class FrameLife : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        Clock::SetManual(true);
        MakeFrame();
    }
    void TearDown() override {
        frame.reset();
        DeliverPostedMessages();
        Clock::SetManual(false);
    }
    void MakeFrame(const CompiledProgramState& compiled = {}) {
        MainFrameOptions options;
        options.showSplash = false;
        options.compiled = compiled;
        options.restart = [this] { ++restarts; };
        frame = std::make_unique<CMainFrame>(model, options);
        ASSERT_TRUE(frame->OnCreate());
        frame->show();
        ProjectHooks hooks;
        hooks.openProject = [this](const QString& path, QString* failure) {
            opened.append(path);
            if (!openSucceeds) {
                *failure = QStringLiteral("файл не найден");
                return false;
            }
            frame->Pages().NewPage(QStringLiteral("Первая"));
            frame->Pages().NewPage(QStringLiteral("Вторая"));
            model.Pages()[1].startVisibility = true;
            frame->Pages().ActivatePage(frame->Pages().Pages().first());
            return true;
        };
        hooks.saveProjectTo = [this](const QString& path) {
            saved.append(path);
            return true;
        };
        hooks.projectClosed = [this] { ++closedProjects; };
        hooks.leaveRunLayout = [this] { ++runLayoutsLeft; };
        hooks.showProperties = [this](bool component) { shown.push_back(component); };
        hooks.fillTree = [this] { ++trees; };
        frame->SetProjectHooks(std::move(hooks));
        frame->SetSaveHandler([this] {
            ++saves;
            return saveSucceeds;
        });
        // The start-up push of the channel lists and the one-shot timers are behind us.
        Clock::Advance(200);
    }
    // A modified project worth a prompt: a page with two records.
    void Unsaved() {
        if (frame->Pages().PageCount() == 0) frame->Pages().NewPage();
        model.AddComponent(CompRecord());
        model.AddComponent(CompRecord());
        model.SetModified(true);
    }
    bool Closed() const { return !frame->isVisible(); }
    // Drags the addresses over the frame's middle and drops them there.
    void Drop(const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QWidget* target = frame->centralWidget();
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }

    Answers answers;
    CCommon model;
    std::unique_ptr<CMainFrame> frame;
    QStringList opened, saved;
    std::vector<bool> shown;
    bool openSucceeds = true;
    bool saveSucceeds = true;
    int saves = 0, restarts = 0, closedProjects = 0, runLayoutsLeft = 0, trees = 0;
};

TEST_F(FrameLife, TheServerAndTheUnitsComeUpUnderTheirIds) {
    OutsideControls& outside = frame->Outside();
    ASSERT_TRUE(outside.Server().HasWindow());
    EXPECT_EQ(outside.Server().GetControl()->ControlId(), OutsideControls::kServerId);
    ASSERT_NE(model.server, nullptr);
    EXPECT_TRUE(model.server->HasWindow());
    const std::pair<ControlClient*, int> units[] = {
        {&outside.FilterUnit(), 33998},
        {&outside.FormulaUnit(), 33997},
        {&outside.Meter(MeterUnit::Wattmeter), 33990},
        {&outside.Meter(MeterUnit::DcVoltmeter), 33995},
        {&outside.Meter(MeterUnit::Vibrometer), 33994},
        {&outside.Meter(MeterUnit::AcVoltmeter), 33993},
        {&outside.Meter(MeterUnit::Synchronisation), 33992},
        {&outside.Meter(MeterUnit::Spectrum), 33991},
    };
    for (const auto& [unit, id] : units) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(unit->HasWindow());
        EXPECT_EQ(unit->GetControl()->ControlId(), id);
    }
    // The second kind of unit control serves the wattmeter, the voltmeters and the synchronisation.
    EXPECT_EQ(outside.Meter(MeterUnit::Wattmeter).ClassId(), QUuid::fromString(QLatin1String(CDUnitCln::kClassId)));
    EXPECT_EQ(outside.Meter(MeterUnit::Spectrum).ClassId(), QUuid::fromString(QLatin1String(CDUnit::kClassId)));
}

// A class whose controls cannot be made.
class Refusing final : public ClassFactory {
public:
    explicit Refusing(const char* classId) : classId_(QUuid::fromString(QLatin1String(classId))) {}
    ClassIdentity Identity() const override { return {classId_, QStringLiteral("Refused.1")}; }
    std::unique_ptr<Control> CreateInstance() override { return nullptr; }

private:
    QUuid classId_;
};

int LogCount(const QString& text) {
    int count = 0;
    for (const LogRecord& record : LogStore(LogStore::DefaultPath()).Records())
        count += record.text == text && record.type == 1 && record.flags == 0xC0020008u;
    return count;
}

TEST(FrameStartTest, AFailedUnitControlEndsTheStartWithOneRecordAndTheRestUntried) {
    App();
    const QString text =
        QStringLiteral("Невозможно создать ActiveX компонент Unit.ocx, программа TALVANE.exe закрыта.");
    const int before = LogCount(text);
    Refusing refusing(CDUnitCln::kClassId);
    classes::RegisterFactory(&refusing);
    CCommon model;
    {
        CMainFrame frame(model, MainFrameOptions{.showSplash = false});
        EXPECT_FALSE(frame.OnCreate());
        OutsideControls& outside = frame.Outside();
        EXPECT_TRUE(outside.FilterUnit().HasWindow());
        EXPECT_TRUE(outside.FormulaUnit().HasWindow());
        // The wattmeter is the first control of the refused class; nothing after it is tried.
        EXPECT_FALSE(outside.Meter(MeterUnit::Wattmeter).HasWindow());
        EXPECT_FALSE(outside.Meter(MeterUnit::Vibrometer).HasWindow());
        EXPECT_FALSE(outside.Meter(MeterUnit::Spectrum).HasWindow());
    }
    classes::UnregisterFactory(&refusing);
    EXPECT_EQ(LogCount(text), before + 1);
}

TEST_F(FrameLife, ABurstOfServerEventsPushesTheChannelListsOnceAfterTheLast) {
    Listener client, gone;
    model.serverClients = {client.Handle(), gone.Handle()};
    gone.DestroyWindow();
    Control* server = frame->Outside().Server().GetControl();
    ASSERT_NE(server, nullptr);
    for (int event = 1; event <= 5; ++event) {
        Variant argument(std::int32_t{0});
        server->FireEvent(event == 5 ? 4 : event, std::span<Variant>(&argument, 1));
        Clock::Advance(10);
    }
    // 10 ms after the last event nothing has gone out; 100 ms after it the lists go once.
    Clock::Advance(89);
    EXPECT_EQ(client.Count(kRemoveAllChannels), 0);
    Clock::Advance(1);
    EXPECT_EQ(client.Count(kRemoveAllChannels), 1);
    Clock::Advance(1000);
    EXPECT_EQ(client.Count(kRemoveAllChannels), 1);
    // Events of other controls are not the server's.
    Variant argument(std::int32_t{0});
    frame->Outside().FilterUnit().GetControl()->FireEvent(1, std::span<Variant>(&argument, 1));
    Clock::Advance(200);
    EXPECT_EQ(client.Count(kRemoveAllChannels), 1);
}

TEST_F(FrameLife, TheWatchdogClosesOnALostServerAndItsRequestsNeverNestPrompts) {
    Unsaved();
    server::Server::Instance().SetSimulatedDevice(false);
    // While the prompt is open the watchdog keeps asking to close; the box is asked once and stays the only one.
    answers.whileOpen = 100;
    answers.queue = {Answer::Cancel};
    Clock::Advance(20);
    EXPECT_EQ(answers.texts, QStringList{kSavePrompt});
    EXPECT_FALSE(Closed());
    EXPECT_FALSE(frame->ClosePromptAnswered());

    // The same holds for the prompt of a file about to be opened.
    answers.queue = {Answer::Cancel};
    frame->OnOpenDocument(QStringLiteral("/projects/next.tpx"));
    DeliverPostedMessages();
    EXPECT_EQ(answers.texts, (QStringList{kSavePrompt, kSavePrompt}));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(Closed());

    answers.whileOpen = 0;
    answers.queue = {Answer::No};
    Clock::Advance(20);
    server::Server::Instance().SetSimulatedDevice(true);
    EXPECT_EQ(answers.texts.size(), 3);
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(frame->ClosePromptAnswered());
    EXPECT_FALSE(frame->WatchdogRunning());
}

TEST_F(FrameLife, ACloseDuringABusyOperationIsRefusedAndTheNextOneCloses) {
    Unsaved();
    model.busy = true;
    PostMessage(frame->FrameWindow().Handle(), msg::kClose);
    DeliverPostedMessages();
    EXPECT_FALSE(Closed());
    EXPECT_TRUE(answers.texts.isEmpty());
    model.busy = false;
    answers.queue = {Answer::No};
    PostMessage(frame->FrameWindow().Handle(), msg::kClose);
    DeliverPostedMessages();
    EXPECT_TRUE(Closed());
}

// A compiled program keeps its state in a snapshot at the close: a close refused while a load or a save is under way
// writes no snapshot of the half-done project, and the next close writes it.
TEST_F(FrameLife, ACompiledProgramWritesNoSnapshotWhileBusy) {
    frame.reset();
    DeliverPostedMessages();
    MakeFrame({.isCompiled = true, .saveConfigOnClose = true, .programBaseName = QStringLiteral("печь")});
    model.busy = true;
    PostMessage(frame->FrameWindow().Handle(), msg::kClose);
    DeliverPostedMessages();
    EXPECT_FALSE(Closed());
    EXPECT_TRUE(saved.isEmpty());
    model.busy = false;
    PostMessage(frame->FrameWindow().Handle(), msg::kClose);
    DeliverPostedMessages();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(saved.size(), 1);
}

TEST_F(FrameLife, TheSavePromptGuardsEveryWayOut) {
    enum class Way { Close, LoadFile, CloseAll };
    const struct {
        Answer answer;
        bool written;
        bool goesOn;
    } cases[] = {
        {Answer::Cancel, true, false},
        {Answer::Yes, false, false},  // Save As cancelled or the write failed: nothing is lost
        {Answer::Yes, true, true},
        {Answer::No, true, true},
    };
    for (Way way : {Way::Close, Way::LoadFile, Way::CloseAll}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << "way " << static_cast<int>(way) << " answer "
                                              << static_cast<int>(c.answer) << " written " << c.written);
            frame.reset();
            model.Clear();
            MakeFrame();
            Unsaved();
            answers.texts.clear();
            answers.queue = {c.answer};
            saveSucceeds = c.written;
            saves = 0;
            opened.clear();
            restarts = 0;
            switch (way) {
                case Way::Close:
                    frame->close();
                    EXPECT_EQ(Closed(), c.goesOn);
                    break;
                case Way::LoadFile:
                    frame->OnOpenDocument(QStringLiteral("/projects/other.tpx"));
                    DeliverPostedMessages();
                    EXPECT_EQ(opened.size(), c.goesOn ? 1 : 0);
                    EXPECT_EQ(model.ComponentCount(), c.goesOn ? 0 : 2);
                    break;
                case Way::CloseAll:
                    frame->Commands().Execute(kCloseAllWindows);
                    EXPECT_EQ(restarts, c.goesOn ? 1 : 0);
                    EXPECT_EQ(Closed(), c.goesOn);
                    break;
            }
            EXPECT_EQ(answers.texts, QStringList{kSavePrompt});
            EXPECT_EQ(saves, c.answer == Answer::Yes ? 1 : 0);
            // Work that stays is still marked unsaved.
            if (!c.goesOn) {
                EXPECT_TRUE(model.IsModified());
            }
        }
    }
}

TEST_F(FrameLife, AProjectOfOneRecordOrUnmodifiedGoesWithoutAPrompt) {
    frame->Pages().NewPage();
    model.AddComponent(CompRecord());
    model.SetModified(true);
    frame->close();
    EXPECT_TRUE(answers.texts.isEmpty());
    EXPECT_TRUE(Closed());
}

TEST_F(FrameLife, ANamedFileBecomesTheProjectOnlyOnceItLoaded) {
    frame->Pages().NewPage();
    model.projectPath = QStringLiteral("/projects/old.tpx");
    openSucceeds = false;
    frame->OnOpenDocument(QStringLiteral("/projects/broken.tpx"));
    DeliverPostedMessages();
    EXPECT_EQ(opened, QStringList{"/projects/broken.tpx"});
    // The old project is closed, and the file that did not load is not the project a Save would write to.
    EXPECT_TRUE(model.projectPath.isEmpty());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("SCADA-system TALVANE "));
    EXPECT_FALSE(frame->Recent().Paths().contains(QStringLiteral("/projects/broken.tpx")));
    // The window is left as a fresh start leaves it, and says what did not open.
    EXPECT_EQ(frame->Pages().PageCount(), 1);
    EXPECT_EQ(frame->statusBar()->currentMessage(),
              QStringLiteral("Проект «/projects/broken.tpx» не открыт: файл не найден."));

    // While a load or a save is under way the file waits for its end.
    openSucceeds = true;
    model.busy = true;
    frame->OnOpenDocument(QStringLiteral("/projects/good.tpx"));
    Clock::Advance(300);
    EXPECT_EQ(opened.size(), 1);
    model.busy = false;
    Clock::Advance(200);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(model.projectPath, QStringLiteral("/projects/good.tpx"));
    EXPECT_FALSE(model.IsModified());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("SCADA-system TALVANE /projects/good.tpx"));
    EXPECT_EQ(frame->Recent().Paths().value(0), QStringLiteral("/projects/good.tpx"));
    // The page that the project shows at start is on top.
    EXPECT_EQ(frame->Pages().ActivePage()->Title(), QStringLiteral("Вторая"));
}

TEST_F(FrameLife, ADroppedFileOpensAsANamedOneDoes) {
    Drop({QUrl(QStringLiteral("https://example.org/a.tpx")), QUrl::fromLocalFile(QStringLiteral("/p/b.tpx"))});
    DeliverPostedMessages();
    EXPECT_EQ(opened, QStringList{"/p/b.tpx"});
    EXPECT_EQ(model.projectPath, QStringLiteral("/p/b.tpx"));
}

// While the project runs its pages cannot close, so a file dropped then is not opened: the status line tells why, and
// the running project stays as it is.
TEST_F(FrameLife, AFileDroppedWhileTheProjectRunsIsNotOpenedAndSaysWhy) {
    model.projectPath = QStringLiteral("/p/a.tpx");
    model.running = true;
    Drop({QUrl::fromLocalFile(QStringLiteral("/p/b.tpx"))});
    DeliverPostedMessages();
    model.running = false;
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(model.projectPath, QStringLiteral("/p/a.tpx"));
    EXPECT_EQ(frame->statusBar()->currentMessage(), QStringLiteral("Проект «/p/b.tpx» не открыт: проект выполняется."));
}

TEST_F(FrameLife, AutosaveWritesBesideTheConfigurationUnlessRunningOrBusy) {
    const QString folder = frame->Outside().GetPath(QStringLiteral("DirConfig"));
    ASSERT_FALSE(folder.isEmpty());
    model.projectPath = QStringLiteral("/data/Проекты/печь.tpx");
    Clock::Advance(CMainFrame::kAutosavePeriod);
    EXPECT_EQ(saved, QStringList{folder + QStringLiteral("печь.tpx_autosave")});
    model.projectPath.clear();
    Clock::Advance(CMainFrame::kAutosavePeriod);
    EXPECT_EQ(saved.value(1), folder + QStringLiteral("_autosave"));
    model.running = true;
    Clock::Advance(CMainFrame::kAutosavePeriod);
    model.running = false;
    model.busy = true;
    Clock::Advance(CMainFrame::kAutosavePeriod);
    model.busy = false;
    EXPECT_EQ(saved.size(), 2);
    // An open stops the timer and starts it afresh.
    frame->SetAutosave(false);
    Clock::Advance(CMainFrame::kAutosavePeriod);
    EXPECT_EQ(saved.size(), 2);
    frame->SetAutosave(true);
    Clock::Advance(CMainFrame::kAutosavePeriod);
    EXPECT_EQ(saved.size(), 3);
}

TEST_F(FrameLife, TheTitleFollowsTheProjectPathEverySecond) {
    model.projectPath = QStringLiteral("/data/a.tpx");
    Clock::Advance(CMainFrame::kTitlePeriod);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("SCADA-system TALVANE /data/a.tpx"));
}

TEST(ZOrderTest, DesignInstancesGoBelowAndOperatorsFollowTheirSortIndexes) {
    // Keys 5, 0, 2, 2, 0 by hand: gap 2 gives 2 1 4 3 0, then 4 1 2 3 0; gap 1 changes nothing.
    EXPECT_EQ(ShellSortOrder({5, 0, 2, 2, 0}), (std::vector<int>{4, 1, 2, 3, 0}));
    EXPECT_EQ(ShellSortOrder({}), std::vector<int>{});

    CCommon model;
    Window view;
    view.CreateWindowAs(nullptr, 0, {}, true);
    Window other;  // a window of the view that is no component stays below
    other.CreateWindowAs(&view, 0, {}, true);
    std::vector<std::unique_ptr<Listener>> windows;
    const struct {
        bool op;
        int sortIndex;
    } records[] = {{true, 5}, {false, 9}, {true, 2}, {true, 2}, {false, 7}, {true, 1}};
    for (const auto& r : records) {
        auto window = std::make_unique<Listener>();
        window->DestroyWindow();
        window->CreateWindowAs(&view, 0, {}, true);
        CompRecord record;
        record.isOperatorView = r.op;
        record.sortIndex = r.sortIndex;
        const int index = model.AddComponent(record);
        model.SetInstance(index, {true, window->Handle(), window.get()});
        windows.push_back(std::move(window));
    }
    // The last record's window is gone: it is left out.
    windows.back()->DestroyWindow();
    RestackComponents(model);
    const std::vector<int> expected{4, 1, 2, 3, 0};
    ASSERT_EQ(view.Children().size(), 6u);
    EXPECT_EQ(view.Children()[0], &other);
    for (std::size_t position = 0; position < expected.size(); ++position) {
        EXPECT_EQ(view.Children()[position + 1], windows[expected[position]].get()) << position;
        EXPECT_EQ(model.Component(expected[position]).sortIndex, static_cast<int>(position));
    }
    EXPECT_EQ(model.Component(5).sortIndex, 1);
}

TEST_F(FrameLife, TheFrameAnswersItsMessages) {
    const WindowHandle self = frame->FrameWindow().Handle();
    // 251: an index outside the table shows the page; a dead record nothing; the modes as the pane is seen.
    frame->Pages().NewPage();
    Listener live;
    const int index = model.AddComponent(CompRecord());
    model.SetInstance(index, {true, live.Handle(), &live});
    const int dead = model.AddComponent(CompRecord());
    DockingPanes& panes = frame->Panes();
    if (panes.IsVisible(Pane::Properties)) panes.Toggle(Pane::Properties);
    const struct {
        int index;
        int mode;
        std::vector<bool> shown;
        bool paneVisible;
    } cases[] = {
        {-1, 0, {false}, false}, {99, 1, {false}, false},  {dead, 0, {}, false},     {index, 1, {}, false},
        {index, 3, {}, false},   {index, 0, {true}, true}, {index, 2, {true}, true},
    };
    // A clearing that a newer selection has overtaken shows nothing.
    model.selectedComponents = {index};
    PostMessage(self, frame::kShowProperties, static_cast<WParam>(-1), 0);
    DeliverPostedMessages();
    EXPECT_TRUE(shown.empty());
    model.selectedComponents.clear();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.index << " mode " << c.mode);
        shown.clear();
        PostMessage(self, frame::kShowProperties, static_cast<WParam>(c.index), c.mode);
        DeliverPostedMessages();
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(panes.IsVisible(Pane::Properties), c.paneVisible);
    }

    // 264 polls the live windows of the poll list; 270 rebuilds the tree.
    Listener polled, gone;
    model.pollList = {polled.Handle(), gone.Handle()};
    gone.DestroyWindow();
    PostMessage(self, frame::kPoll);
    PostMessage(self, frame::kFillTree);
    DeliverPostedMessages();
    EXPECT_EQ(polled.Count(kPoll), 1);
    EXPECT_EQ(trees, 1);

    // 257 says why and closes.
    PostMessage(self, frame::kCloseByAutomation);
    DeliverPostedMessages();
    EXPECT_EQ(answers.texts, QStringList{"close by automation"});
    EXPECT_TRUE(Closed());
}

TEST_F(FrameLife, ClosingEmptiesTheProjectAndLeavesNoTimerNorStrayFile) {
    // Closing the project: pages, records, links and the selection go; the file joins the recent ones.
    frame->Pages().NewPage();
    model.AddComponent(CompRecord());
    model.AddLink(ConnLinkRecord{});
    model.selectedComponents = {0};
    // A name of its own, as the recent files outlive the test.
    const QString path = QStringLiteral("/data/%1.tpx").arg(QUuid::createUuid().toString(QUuid::Id128));
    model.projectPath = path;
    frame->CloseProject(false);
    EXPECT_EQ(model.ComponentCount(), 0);
    EXPECT_EQ(model.LinkCount(), 0);
    EXPECT_TRUE(model.selectedComponents.empty());
    EXPECT_TRUE(model.Pages().empty());
    EXPECT_EQ(closedProjects, 1);
    EXPECT_FALSE(frame->Recent().Paths().contains(path));
    frame->CloseProject(true);
    EXPECT_EQ(frame->Recent().Paths().value(0), path);

    // Closing the program while the project runs: the run layout is left, the project stays on its run views, the
    // suite's temporary files go, a project whose name holds ".tmp" stays, and no timer fires afterwards.
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("a.tmp.tpx"));
    QFile(project).open(QIODevice::WriteOnly);
    model.projectPath = project;
    const QString scada = frame->Outside().Folders().scada;
    ASSERT_FALSE(scada.isEmpty());
    for (const char* name : {"copy.tmp", "copy.xml", "compare.tmp"})
        QFile(scada + QLatin1String(name)).open(QIODevice::WriteOnly);
    model.running = true;
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(runLayoutsLeft, 1);
    EXPECT_TRUE(model.running);
    for (const char* name : {"copy.tmp", "copy.xml", "compare.tmp"})
        EXPECT_FALSE(QFile::exists(scada + QLatin1String(name))) << name;
    EXPECT_TRUE(QFile::exists(project));
    model.running = false;
    Clock::Advance(CMainFrame::kAutosavePeriod + CMainFrame::kTitlePeriod);
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_TRUE(Closed());
}

}  // namespace
}  // namespace tv::shell
