// The main frame's construction, create step, title, status line, timers and close.
#include "host/shell/main_frame.h"

#include "host/project/channel_server.h"
#include "host/project/common.h"
#include "host/project/frame_messages.h"
#include "host/shell/looks.h"
#include "host/shell/ribbon.h"
#include "host/shell/splash_window.h"
#include "platform/files/paths.h"
#include "platform/files/settings.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStatusBar>
#include <QUrl>
#include <QWindow>

#include <tuple>

namespace tv::shell {
namespace {

bool gGridLinkage = false;

const QString kTitle = QStringLiteral("SCADA-system TALVANE");

}  // namespace

// The frame's own window: the parent of the outside controls and of the pages' windows, the owner of its timers and
// the target of the messages that components, views and the watchdog send the frame.
class CMainFrame::FrameWnd final : public Window {
public:
    explicit FrameWnd(CMainFrame& frame) : frame_(frame) {}

protected:
    void OnTimer(std::uint32_t id) override { frame_.OnTimer(id); }
    LResult WindowProc(Message message, WParam wParam, LParam lParam) override {
        bool handled = false;
        const LResult result = frame_.OnFrameMessage(message, wParam, lParam, handled);
        return handled ? result : Window::WindowProc(message, wParam, lParam);
    }

private:
    CMainFrame& frame_;
};

CMainFrame::CMainFrame(CCommon& model, MainFrameOptions options)
    : model_(model),
      options_(std::move(options)),
      windowOwner_(std::make_unique<FrameWnd>(*this)),
      window_(*windowOwner_),
      site_(*this),
      commands_(this) {
    setObjectName(QStringLiteral("mainFrame"));
    startingUp_ = options_.compiled.isCompiled;
    applicationLook_ = StoredLook();
    resize(1360, 860);
}

CMainFrame::~CMainFrame() {
    StopWatchdog();
    model_.addToUnitService = nullptr;
    model_.removeFromUnitService = nullptr;
    Clock::Stop(retryOpen_);
    Clock::Stop(firstFrameHold_);
    if (pages_ != nullptr) pages_->CloseAllPages();
    tv::SetCurrentFolder({});
    if (model_.server == channelServer_.get()) model_.server = nullptr;
    outside_.Destroy();
    window_.DestroyWindow();
    if (model_.mainFrameWindow == window_.Handle()) model_.mainFrameWindow = 0;
}

bool CMainFrame::OnCreate() {
    // 1. The frame's own window.
    if (!window_.CreateWindowAs(nullptr, 0, Rect::FromSize(0, 0, width(), height()), true)) return false;

    // 2, 3. The log control, then the path control and the folders it names.
    outside_.Create(window_, site_);

    // 4. The splash, unless the program was started for automation.
    if (options_.showSplash && !options_.embedded) {
        splash_ = std::make_unique<CSplashWnd>(options_.programFile);
        splash_->Show(kSplashTime);
    }

    // 5. The frame's window is the one that the model's messages go to.
    model_.mainFrameWindow = window_.Handle();

    // 6. The default look, whatever is stored; pages as tabs.
    ApplyLookToApplication(LookFor(kLookWindows7));
    pages_ = new PageArea(model_, window_, this);
    setCentralWidget(pages_);
    setDockNestingEnabled(true);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);

    // 7. The ribbon and its commands.
    BindCommands();
    BuildRibbon();
    ribbon_->SetColors(LookFor(kLookWindows7).ribbon);
    // A compiled program is the operator's window: no ribbon.
    if (options_.compiled.isCompiled) ribbon_->hide();

    // 8. The status bar with its progress and base text.
    auto* bar = new QStatusBar(this);
    bar->setSizeGripEnabled(true);
    setStatusBar(bar);
    status_.Attach(bar);
    status_.SetInfinite(false);
    status_.SetText(QStringLiteral("Строка состояния"), true, false);
    connect(&commands_, &CommandTable::notYetAvailable, this, &CMainFrame::ShowMessage);

    // 10. The panes.
    if (!panes_.CreatePanes(*this)) return false;

    // 11, 12. The measurement server, connected, and the unit controls; the program cannot work without them.
    if (!outside_.CreateServer(window_, site_)) return false;
    channelServer_ = std::make_unique<ChannelServerOf<CDOstrel>>(outside_.Server());
    model_.server = channelServer_.get();
    if (!outside_.CreateUnits(window_, site_)) return false;
    CreateUnitServices();

    // 13, 14. The title follows the project path while the server is there; the components get its channels.
    if (outside_.Server().HasWindow()) window_.SetTimer(kTitleTimer, kTitlePeriod);
    window_.SetTimer(kChannelListTimer, kChannelListDelay);

    // 15. The server watchdog.
    watchdog_ = Clock::Start(kWatchdogPeriod, true, [this] { OnWatchdog(); });

    // 17. The start-up load.
    window_.SetTimer(kStartupTimer, kStartupDelay);

    // 18. The title with an empty path.
    UpdateTitle(QString());

    // 19. The status line's timer and autosave.
    window_.SetTimer(kStatusTimer, kStatusPeriod);
    window_.SetTimer(kAutosaveTimer, kAutosavePeriod);

    // 21. The scroll-bar and grid switches start off at every start.
    {
        Settings settings;
        settings.SetValue(QStringLiteral("bScrollLines"), scrollLines_ ? 1 : 0);
        settings.SetValue(QStringLiteral("bGridLinkage"), gridLinkage_ ? 1 : 0);
        SettingsWritten(settings.Sync());
    }

    BindUpdates();
    recent_.Read();
    RefreshRecentList();
    commands_.UpdateAll();
    connect(pages_, &PageArea::pagesChanged, &commands_, &CommandTable::UpdateAll);
    setAcceptDrops(true);

    // 23. The server's configuration number.
    configNumber_ = outside_.Server().GetConfigNumber();
    return true;
}

void CMainFrame::UpdateTitle(const QString& path) {
    const QString title = kTitle + u' ' + path;
    if (windowTitle() != title) setWindowTitle(title);
}

void CMainFrame::SetSchemeCounts(int components, int links) {
    schemeComponents_ = components;
    schemeLinks_ = links;
}

void CMainFrame::RefreshStatusLine() {
    // A compiled program has no ribbon, so no dialog size boxes and no counts.
    if (cxEdit_ == nullptr || cyEdit_ == nullptr || options_.compiled.isCompiled) return;
    if (schemeCounter_) std::tie(schemeComponents_, schemeLinks_) = schemeCounter_();
    const QSize client = centralWidget() != nullptr ? centralWidget()->size() : size();
    status_.SetText(QStringLiteral("Количество компонентов = %1; соединительных линий = %2. cx = %3; cy = %4")
                        .arg(schemeComponents_)
                        .arg(schemeLinks_)
                        .arg(client.width())
                        .arg(client.height()),
                    true, false);
}

void CMainFrame::SettingsWritten(bool written) {
    if (!written) outside_.WriteLog(logrecord::kFailure, logrecord::kFailureFlags, SettingsNotWrittenText());
}

void CMainFrame::OnApplicationLook(int id) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    applicationLook_ = id;
    const Look look = LookFor(id);
    ApplyLookToApplication(look);
    if (ribbon_ != nullptr) ribbon_->SetColors(look.ribbon);
    SettingsWritten(StoreLook(id));
    QApplication::restoreOverrideCursor();
}

void CMainFrame::ApplyStoredLook() {
    OnApplicationLook(applicationLook_);
}

bool CMainFrame::GridLinkage() {
    return gGridLinkage;
}

void CMainFrame::SetGridLinkage(bool on) {
    gGridLinkage = on;
}

QString CMainFrame::HelpTopic() const {
    for (int index : model_.selectedComponents) {
        if (!model_.IsComponentIndex(index)) continue;
        return model_.Component(index).progId;
    }
    return QStringLiteral("index");
}

QString CMainFrame::HelpPath() const {
    return outside_.Folders().scada + QStringLiteral("help/") + HelpTopic() + QStringLiteral(".html");
}

void CMainFrame::OnHelp() {
    const QString path = HelpPath();
    if (outside_.Folders().scada.isEmpty() || !QFileInfo(path).isFile()) {
        const QString topic = HelpTopic() == u"index" ? QStringLiteral("компонентам")
                                                      : QStringLiteral("компоненту «%1»").arg(HelpTopic());
        Questions::Current().Message(
            window_.Handle(),
            QStringLiteral("Справка по %1 не найдена: нет файла %2.").arg(topic, QDir::toNativeSeparators(path)),
            QStringLiteral("Справка"), Buttons::Ok, Icon::Information);
        return;
    }
    // Without a browser to hand the page to, say where the page lies rather than doing nothing.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        Questions::Current().Message(window_.Handle(),
                                     QStringLiteral("Не удалось открыть справку в браузере. Её страница: %1.")
                                         .arg(QDir::toNativeSeparators(path)),
                                     QStringLiteral("Справка"), Buttons::Ok, Icon::Information);
}

void CMainFrame::ShowMessage(const QString& text) {
    if (statusBar() != nullptr) statusBar()->showMessage(text, 6000);
}

void CMainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    everShown_ = true;
    // The window is on the screen now, but what it shows is its drawing only once the window system exposes it.
    if (!firstFrameDrawn_ && windowHandle() != nullptr) windowHandle()->installEventFilter(this);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed() &&
        !firstFrameDrawn_) {
        // The expose draws the whole frame before it returns; what waited for that runs after it.
        QMetaObject::invokeMethod(this, &CMainFrame::OnFirstFrame, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::HoldLoadsUntilFirstFrame() {
    if (firstFrameDrawn_ || firstFrameHold_ != 0) return;
    // A window that the window system never exposes (one started minimised) still gets its project.
    firstFrameHold_ = Clock::Start(kFirstFrameWait, false, [this] {
        firstFrameHold_ = 0;
        ReleaseHeldLoad();
    });
}

void CMainFrame::OnFirstFrame() {
    if (firstFrameDrawn_) return;
    firstFrameDrawn_ = true;
    if (windowHandle() != nullptr) windowHandle()->removeEventFilter(this);
    // The splash goes once the frame itself is seen, so that nothing undrawn stands in its place.
    if (splash_ != nullptr && splash_->isVisible()) splash_->close();
    Clock::Stop(firstFrameHold_);
    firstFrameHold_ = 0;
    ReleaseHeldLoad();
}

void CMainFrame::ReleaseHeldLoad() {
    if (loadAfterFirstFrame_) {
        loadAfterFirstFrame_ = false;
        PostMessage(window_.Handle(), frame::kLoadProject);
    }
}

}  // namespace tv::shell
