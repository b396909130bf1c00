// The main window of the design environment: ribbon, page tabs, docking panes and status bar, and the outside
// controls that the shell reaches the suite through. The frame keeps its operations and hands their work to small
// collaborators: the command table, the ribbon, the page area, the panes, the status progress and the splash.
#pragma once

#include "host/services/channel_service.h"
#include "host/services/meter_services.h"
#include "host/shell/commands.h"
#include "host/shell/compiled_program.h"
#include "host/shell/docking_panes.h"
#include "host/shell/outside_controls.h"
#include "host/shell/page_area.h"
#include "host/shell/recent_files.h"
#include "host/shell/script_runner.h"
#include "host/shell/status_progress.h"
#include "platform/automation/control.h"
#include "platform/window/window.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>
#include <utility>

class QLineEdit;
class QMenu;

namespace tv {
class CCommon;
class ChannelServer;
}  // namespace tv

namespace tv::shell {

class CSplashWnd;
class Ribbon;

struct MainFrameOptions {
    bool showSplash = true;
    bool embedded = false;  // started for automation: no splash, no run command
    QString programFile;    // the running program's file, digested by the splash
    // Starts the program anew for "Закрыть все окна"; by default the program of the install folder.
    std::function<void()> restart;
    // What the running program file carries: a compiled program opens and runs its own project.
    CompiledProgramState compiled;
};

// What the frame asks of whoever joins the project's views and panes to it. Each may be left empty.
struct ProjectHooks {
    // Opens a project file over what the project holds; true when it was loaded, otherwise false with `failure`
    // (when given) saying why in a few words.
    std::function<bool(const QString& path, QString* failure)> openProject;
    // Saves the project to a path without touching the project path or the modified flag; true when written.
    std::function<bool(const QString& path)> saveProjectTo;
    // The project has been emptied: the panes forget what they showed.
    std::function<void()> projectClosed;
    // The panes come back as they were before the run, the pages staying where they are.
    std::function<void()> leaveRunLayout;
    // The property pane shows the first selected component (true) or the active page.
    std::function<void(bool component)> showProperties;
    std::function<void()> fillTree;
    // frame::kPasteAt: pastes the clipboard at a point of the current view.
    std::function<void(int x, int y)> pasteAt;
};

class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    // Timer ids of the frame.
    enum Timer : std::uint32_t {
        kAutosaveTimer = 18,
        kStartupTimer = 23,
        kSizeTimer = 26,
        kLoadedTimer = 27,
        kStatusTimer = 29,
        kChannelListTimer = 33,
        kTitleTimer = 34,
    };
    static constexpr Clock::Ms kAutosavePeriod = 300000;
    static constexpr Clock::Ms kStartupDelay = 50;
    static constexpr Clock::Ms kSizePeriod = 500;
    static constexpr Clock::Ms kLoadedDelay = 500;
    static constexpr Clock::Ms kStatusPeriod = 500;
    static constexpr Clock::Ms kChannelListDelay = 100;
    static constexpr Clock::Ms kTitlePeriod = 1000;
    static constexpr Clock::Ms kWatchdogPeriod = 10;
    static constexpr Clock::Ms kSplashTime = 5000;
    static constexpr Clock::Ms kFirstFrameWait = 3000;

    CMainFrame(CCommon& model, MainFrameOptions options);
    ~CMainFrame() override;

    // The create step, in its order; false when the frame must not exist and the program ends.
    bool OnCreate();

    CCommon& Model() { return model_; }
    CommandTable& Commands() { return commands_; }
    Ribbon* GetRibbon() const { return ribbon_; }
    PageArea& Pages() { return *pages_; }
    DockingPanes& Panes() { return panes_; }
    StatusProgress& Status() { return status_; }
    OutsideControls& Outside() { return outside_; }
    RecentFiles& Recent() { return recent_; }
    // Puts a project file first in the recent files, stored and listed in the application menu at once.
    void AddRecentFile(const QString& path);
    // A few words on the status line, for some seconds.
    void ShowMessage(const QString& text);
    // The frame's script runner, whose default text asks the user for a comment.
    CScriptRunner& ScriptRunner() { return scriptRunner_; }
    Window& FrameWindow() { return window_; }

    // The views that new pages get; the scheme and the operator screen are set here.
    void SetPageViewFactory(PageViewFactory factory) { pages_->SetViewFactory(std::move(factory)); }
    // Saving, as the close prompt's Yes runs it; true when the project was written.
    void SetSaveHandler(std::function<bool()> save) { save_ = std::move(save); }
    void SetProjectHooks(ProjectHooks hooks) { hooks_ = std::move(hooks); }

    // A project file named by the command line, a recent-file entry or a drop: loaded by the frame's load message
    // once the current project has been offered for saving and closed.
    void OnOpenDocument(const QString& path);
    // From now until the frame has been drawn on the screen once (at most kFirstFrameWait), loads wait for it: the
    // program's start shows its window as it stands before it reads the project named at start.
    void HoldLoadsUntilFirstFrame();
    // Empties the project: its pages with their components, links and selections; the filter and formula units
    // stop with their lists. With `addToRecent` the closed project's file goes to the recent files.
    void CloseProject(bool addToRecent);
    // "Закрыть все окна": after the save prompt, closes the project, starts the program anew and closes this one.
    void OnCloseAllWindows();
    // The save prompt of closing, when the project holds unsaved work; false when closing must not go on (Cancel,
    // or Yes and the project was not written).
    bool AskToSave();
    // The file that autosave writes now: the configuration folder, the project file's name and "_autosave".
    QString AutosavePath();
    void OnAutosave();
    // The autosave timer stops while a project opens and starts again afterwards.
    void SetAutosave(bool on);
    // The end of a project load: the status line once more after a while, and the windows restacked.
    void OnProjectLoaded();
    // An event of the measurement server: the channel lists go to the components once the burst is over.
    void OnServerEvent();
    // frame::kShowProperties: the property pane for a component (mode 0 shows the pane, 1 and 2 only fill a visible
    // one); an index outside the component table shows the active page's properties.
    void OnShowComponentProperties(int index, int mode);
    // The unit services: the filter and formula channels, and the meters. Null until the create step made the units.
    services::ChannelUnitService* FilterService() const { return filter_.get(); }
    // A registration or settings event of a component for a unit service (155, 160, 165 to 201 but 178).
    void OnUnitServiceEvent(DispId id, std::span<Variant> args);
    // The run command's start and stop of the meter units.
    void StartMeterUnits();
    void StopMeterUnits();
    // Set once the close has been confirmed; it ends the server watchdog.
    bool ClosePromptAnswered() const { return closePromptAnswered_; }
    bool WatchdogRunning() const { return watchdog_ != 0; }

    // "SCADA-system TALVANE" and the path; the window text changes only when it differs.
    void UpdateTitle(const QString& path);
    // The counts of the last drawing of the link scheme, for the status line.
    void SetSchemeCounts(int components, int links);
    // Where the status line takes its counts at every refresh, once the views can count.
    void SetSchemeCounter(std::function<std::pair<int, int>()> counter) { schemeCounter_ = std::move(counter); }
    // The status line after every timer tick.
    void RefreshStatusLine();

    // The application looks: the command selects one and stores it; at start the default look is shown whatever is
    // stored, and the run command applies the stored one.
    void OnApplicationLook(int id);
    void ApplyStoredLook();

    // Help: the generated page of the first selected component (its ProgID), or the index of all components.
    QString HelpTopic() const;
    QString HelpPath() const;

    QLineEdit* DialogWidthEdit() const { return cxEdit_; }
    QLineEdit* DialogHeightEdit() const { return cyEdit_; }

    // A dialog program's window stays at this size, its frame included: dragging its border does not change it.
    void KeepWindowSize(QSize outer);

    bool CompileFlag() const { return compile_; }
    const CompiledProgramState& Compiled() const { return options_.compiled; }
    // A compiled program has loaded its own project: it runs until the program ends, without a save prompt.
    bool CompiledProjectLoaded() const { return compiledLoaded_; }
    // The snapshot that a compiled program writes at close and reads at start.
    QString SnapshotFile();
    bool AsDialog() const { return asDialog_; }
    bool AsFullWindow() const { return asFullWindow_; }
    bool SaveConfigOnClose() const { return saveConfigOnClose_; }
    bool CheckConfiguration() const { return checkConfiguration_; }
    // The settings that a loaded project gives back.
    void SetCompileSettings(bool asDialog, bool asFullWindow, bool saveConfigOnClose) {
        asDialog_ = asDialog;
        asFullWindow_ = asFullWindow;
        saveConfigOnClose_ = saveConfigOnClose;
    }
    void SetCheckConfiguration(bool on) { checkConfiguration_ = on; }
    // The configuration number that the server gave at start.
    std::int32_t ConfigNumber() const { return configNumber_; }
    // The program-wide grid switch that the page views snap to.
    static bool GridLinkage();
    static void SetGridLinkage(bool on);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class FrameWnd;
    // The site of the outside controls: the server's events reach the frame.
    class Site : public ControlSite {
    public:
        explicit Site(CMainFrame& frame) : frame_(frame) {}
        void OnControlEvent(Control& control, DispId id, std::span<Variant> args) override;

    private:
        CMainFrame& frame_;
    };

    void BuildRibbon();
    QMenu* BuildApplicationMenu();
    void RefreshRecentList();
    // Settings of the program that could not be written go to its log.
    void SettingsWritten(bool written);
    void BindCommands();
    void BindUpdates();
    void OnTimer(std::uint32_t id);
    LResult OnFrameMessage(Message message, WParam wParam, LParam lParam, bool& handled);
    void OnLoadProject();
    void OnFirstFrame();
    void ReleaseHeldLoad();
    void OnStartupLoad();
    void PushChannelLists();
    void OnWatchdog();
    void CreateUnitServices();
    void OnUnitEvent(int controlId, DispId id);
    void StopWatchdog();
    void SizeChanged();
    void FitKeptSize();
    void Restart();
    bool NeedsSavePrompt() const;
    void DeleteScadaTemporaries();
    void OnHelp();
    void TogglePane(Pane pane);

    CCommon& model_;
    MainFrameOptions options_;
    std::unique_ptr<FrameWnd> windowOwner_;
    Window& window_;
    Site site_;
    CommandTable commands_;
    Ribbon* ribbon_ = nullptr;
    QMenu* appMenu_ = nullptr;
    QWidget* recentList_ = nullptr;
    QLineEdit* cxEdit_ = nullptr;
    QLineEdit* cyEdit_ = nullptr;
    StatusProgress status_;
    std::unique_ptr<CSplashWnd> splash_;
    DockingPanes panes_;
    PageArea* pages_ = nullptr;
    OutsideControls outside_;
    RecentFiles recent_;
    CScriptRunner scriptRunner_{&window_};
    std::function<bool()> save_;
    ProjectHooks hooks_;
    std::unique_ptr<ChannelServer> channelServer_;
    std::unique_ptr<services::ChannelUnitService> filter_, formula_;
    std::unique_ptr<services::MeterUnitServices> meters_;
    QString pendingOpen_;
    Clock::TimerId watchdog_ = 0;
    Clock::TimerId retryOpen_ = 0;
    Clock::TimerId firstFrameHold_ = 0;  // running while loads wait for the frame's first drawing
    std::function<std::pair<int, int>()> schemeCounter_;
    QSize keptSize_;  // a dialog program's whole window; empty when the window may be resized

    int applicationLook_ = kLookWindows7;
    std::int32_t configNumber_ = 0;
    int schemeComponents_ = 0;
    int schemeLinks_ = 0;
    bool scrollLines_ = false;
    bool compile_ = false;
    bool checkConfiguration_ = false;
    bool gridLinkage_ = false;
    bool asDialog_ = false;
    bool asFullWindow_ = false;
    bool saveConfigOnClose_ = false;
    bool handlingClose_ = false;
    bool asking_ = false;  // the save prompt (or the save it started) is open
    bool closePromptAnswered_ = false;
    bool wasMinimized_ = false;
    bool everShown_ = false;
    bool firstFrameDrawn_ = false;      // the window system has shown the frame's own drawing once
    bool loadAfterFirstFrame_ = false;  // a load came while it waited for that
    bool compiledLoaded_ = false;
    bool startingUp_ = false;  // a compiled program's own project is on its way: closing waits for its start
};

}  // namespace tv::shell
