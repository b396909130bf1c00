// The main window of the design environment: ribbon, page tabs, docking panes and status bar, and the outside
// controls that the shell reaches the suite through. The frame keeps its operations and hands their work to small
// collaborators: the command table, the ribbon, the page area, the panes, the status progress and the splash.
#pragma once

#include "host/shell/commands.h"
#include "host/shell/docking_panes.h"
#include "host/shell/outside_controls.h"
#include "host/shell/page_area.h"
#include "host/shell/recent_files.h"
#include "host/shell/status_progress.h"
#include "platform/automation/control.h"
#include "platform/window/window.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <utility>

class QLineEdit;
class QMenu;

namespace tv {
class CCommon;
}

namespace tv::shell {

class CSplashWnd;
class Ribbon;

struct MainFrameOptions {
    bool showSplash = true;
    bool embedded = false;  // started for automation: no splash, no run command
    QString programFile;    // the running program's file, digested by the splash
};

class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    // Timer ids of the frame.
    enum Timer : std::uint32_t { kStatusTimer = 29 };
    static constexpr Clock::Ms kStatusPeriod = 500;
    static constexpr Clock::Ms kSplashTime = 5000;

    CMainFrame(CCommon& model, MainFrameOptions options);
    ~CMainFrame() override;

    // The create step, in its order; false when the frame must not exist and the program ends.
    bool OnCreate();

    CCommon& Model() { return model_; }
    CommandTable& Commands() { return commands_; }
    Ribbon* GetRibbon() const { return ribbon_; }
    QMenu* ApplicationMenu() const { return appMenu_; }
    PageArea& Pages() { return *pages_; }
    DockingPanes& Panes() { return panes_; }
    StatusProgress& Status() { return status_; }
    OutsideControls& Outside() { return outside_; }
    RecentFiles& Recent() { return recent_; }
    CSplashWnd* Splash() const { return splash_.get(); }
    Window& FrameWindow() { return window_; }

    // The views that new pages get; the scheme and the operator screen are set here.
    void SetPageViewFactory(PageViewFactory factory) { pages_->SetViewFactory(std::move(factory)); }
    // Saving, as the close prompt's Yes runs it; true when the project was written.
    void SetSaveHandler(std::function<bool()> save) { save_ = std::move(save); }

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
    int ApplicationLookId() const { return applicationLook_; }

    // Help: the generated page of the first selected component (its ProgID), or the index of all components.
    QString HelpTopic() const;
    QString HelpPath() const;

    QLineEdit* DialogWidthEdit() const { return cxEdit_; }
    QLineEdit* DialogHeightEdit() const { return cyEdit_; }

    bool CompileFlag() const { return compile_; }
    bool AsDialog() const { return asDialog_; }
    bool AsFullWindow() const { return asFullWindow_; }
    bool SaveConfigOnClose() const { return saveConfigOnClose_; }
    bool CheckConfiguration() const { return checkConfiguration_; }
    bool ScrollBarsWhileRunning() const { return scrollLines_; }
    // The program-wide grid switch that the page views snap to.
    static bool GridLinkage();
    static void SetGridLinkage(bool on);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class FrameWnd;
    class Site : public ControlSite {
    public:
        void OnControlEvent(Control&, DispId, std::span<Variant>) override {}
    };

    void BuildRibbon();
    QMenu* BuildApplicationMenu();
    void RefreshRecentList();
    void BindCommands();
    void BindUpdates();
    void OnTimer(std::uint32_t id);
    void OnHelp();
    void TogglePane(Pane pane);
    void ShowMessage(const QString& text);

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
    std::function<bool()> save_;
    std::function<std::pair<int, int>()> schemeCounter_;

    int applicationLook_ = kLookWindows7;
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
};

}  // namespace tv::shell
