// The main frame's timers and its own messages: autosave, the start-up load, the status line, the channel lists
// after server events, the title, the server watchdog, the project load of a named file, the property pane, polling,
// restacking and the project tree.
#include "host/shell/main_frame.h"

#include "host/project/common.h"
#include "host/project/frame_messages.h"
#include "host/shell/file_commands.h"
#include "host/shell/z_order.h"
#include "platform/files/paths.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QResizeEvent>

namespace tv::shell {
namespace {

// The watchdog's answer that the server has lost its channels.
constexpr std::int32_t kServerLost = -1;
constexpr DispId kFirstServerEvent = 1;
constexpr DispId kLastServerEvent = 4;
// A project to open that arrives while another is being loaded or saved waits this long at a time.
constexpr Clock::Ms kOpenRetryDelay = 100;

// The file name part of a path: the text after its last separator, the whole path when there is none.
QString FileNamePart(const QString& path) {
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return cut >= 0 ? path.mid(cut + 1) : path;
}

}  // namespace

void CMainFrame::Site::OnControlEvent(Control& control, DispId id, std::span<Variant>) {
    if (control.ControlId() == OutsideControls::kServerId) {
        if (id >= kFirstServerEvent && id <= kLastServerEvent) frame_.OnServerEvent();
        return;
    }
    frame_.OnUnitEvent(control.ControlId(), id);
}

void CMainFrame::OnTimer(std::uint32_t id) {
    switch (id) {
        case kAutosaveTimer:
            OnAutosave();
            break;
        case kStartupTimer:
            window_.KillTimer(id);
            // A program that carries no project of its own gets its project from the command line or the user.
            if (options_.compiled.isCompiled) OnStartupLoad();
            break;
        case kLoadedTimer:
            window_.KillTimer(id);
            break;
        case kStatusTimer:
            if (everShown_ && !isVisible()) show();
            commands_.UpdateAll();
            break;
        case kChannelListTimer:
            window_.KillTimer(id);
            PushChannelLists();
            break;
        case kTitleTimer:
            UpdateTitle(options_.compiled.isCompiled ? options_.compiled.programPath : model_.projectPath);
            break;
        default:
            break;
    }
    RefreshStatusLine();
}

LResult CMainFrame::OnFrameMessage(Message message, WParam wParam, LParam lParam, bool& handled) {
    handled = true;
    switch (message) {
        case msg::kClose:
            // As the window's close box: the close sequence, which may refuse.
            close();
            return 0;
        case frame::kLoadProject:
            OnLoadProject();
            return 0;
        case frame::kShowProperties:
            OnShowComponentProperties(static_cast<int>(wParam), static_cast<int>(lParam));
            return 0;
        case frame::kCopy:
            commands_.Execute(kCopy);
            return 0;
        case frame::kPasteAt:
            // The point travels as two signed numbers.
            if (hooks_.pasteAt) hooks_.pasteAt(static_cast<int>(wParam), static_cast<int>(lParam));
            return 0;
        case frame::kCloseByAutomation:
            Questions::Current().Message(window_.Handle(), QStringLiteral("close by automation"), QString(),
                                         Buttons::Ok, Icon::None);
            close();
            return 0;
        case frame::kPoll: {
            const std::vector<WindowHandle> polled = model_.pollList;
            for (WindowHandle window : polled)
                if (IsWindow(window)) model_.PollComponent(window);
            return 0;
        }
        case frame::kRestack:
            RestackComponents(model_);
            return 0;
        case frame::kFillTree:
            if (hooks_.fillTree) hooks_.fillTree();
            return 0;
        default:
            handled = false;
            return 0;
    }
}

void CMainFrame::OnServerEvent() {
    // A burst of events pushes the lists once, a while after the last of them.
    window_.SetTimer(kChannelListTimer, kChannelListDelay);
}

void CMainFrame::PushChannelLists() {
    // A component that hears of the channels may join or leave the list meanwhile.
    const std::vector<WindowHandle> clients = model_.serverClients;
    for (WindowHandle window : clients)
        if (IsWindow(window)) model_.SendChannelList(window);
}

void CMainFrame::OnWatchdog() {
    if (closePromptAnswered_) {
        StopWatchdog();
        return;
    }
    CDOstrel& server = outside_.Server();
    const std::int32_t answer = server.HasWindow() ? server.KeepChannelInUse(0) : ControlClient::kNoAnswer;
    if (answer == kServerLost) PostMessage(window_.Handle(), msg::kClose);
}

void CMainFrame::StopWatchdog() {
    Clock::Stop(watchdog_);
    watchdog_ = 0;
}

QString CMainFrame::AutosavePath() {
    return outside_.GetPath(QStringLiteral("DirConfig")) + FileNamePart(model_.projectPath) +
           QStringLiteral("_autosave");
}

void CMainFrame::OnAutosave() {
    // Nothing is written while the project runs, nor in the middle of a load or a save, which would store half a
    // project.
    if (model_.running || model_.busy || model_.loading) return;
    if (hooks_.saveProjectTo) hooks_.saveProjectTo(AutosavePath());
}

void CMainFrame::SetAutosave(bool on) {
    if (on) {
        window_.SetTimer(kAutosaveTimer, kAutosavePeriod);
    } else {
        window_.KillTimer(kAutosaveTimer);
    }
}

void CMainFrame::OnProjectLoaded() {
    // Components that the project keeps under debugging are seen at once in the watch pane.
    for (int i = 0; i < model_.ComponentCount(); ++i) {
        if (model_.Component(i).isDebug && model_.Component(i).HasLiveWindow()) {
            panes_.Show(Pane::Watch, true);
            break;
        }
    }
    window_.SetTimer(kLoadedTimer, kLoadedDelay);
    PostMessage(window_.Handle(), frame::kRestack);
}

void CMainFrame::OnOpenDocument(const QString& path) {
    // The project path changes only once the file has been loaded, so a file that cannot be read is never saved
    // over.
    pendingOpen_ = path;
    PostMessage(window_.Handle(), frame::kLoadProject);
}

QString CMainFrame::SnapshotFile() {
    return SnapshotPath(outside_.GetPath(QStringLiteral("DirConfig")), options_.compiled.programBaseName,
                        configNumber_);
}

void CMainFrame::OnStartupLoad() {
    // Closing may go on once there is no project to wait for.
    startingUp_ = false;
    CloseProject(true);
    QString start = options_.compiled.startProjectPath;
    const QString snapshot = SnapshotFile();
    if (options_.compiled.saveConfigOnClose && QFileInfo(snapshot).isFile()) {
        // A snapshot replaces the carried project only when it was saved by the same compiled project.
        const std::optional<QString> guid = ReadProjectGuid(snapshot);
        // An unreadable snapshot gives way to the carried project, so closing cannot store an empty one.
        if (!guid)
            ShowMessage(QStringLiteral("Снимок «%1» не прочитан.").arg(QDir::toNativeSeparators(snapshot)));
        else if (!guid->isEmpty() && *guid == options_.compiled.projectGuid)
            start = snapshot;
    }
    model_.projectPath = start;
    if (start.isEmpty() || !QFileInfo(start).isFile()) return;
    compiledLoaded_ = true;
    startingUp_ = true;
    OnOpenDocument(start);
}

void CMainFrame::OnLoadProject() {
    if (model_.busy || model_.loading || handlingClose_ || asking_) {
        // Another project operation is under way (its message boxes deliver messages): the file waits for its end.
        Clock::Stop(retryOpen_);
        retryOpen_ = Clock::Start(kOpenRetryDelay, false, [this] {
            retryOpen_ = 0;
            PostMessage(window_.Handle(), frame::kLoadProject);
        });
        return;
    }
    if (model_.running) {
        // Running pages cannot close, so a file dropped or picked from the recent list now is not opened, as the open
        // command is not offered then.
        const QString refused = pendingOpen_.isEmpty() ? model_.projectPath : pendingOpen_;
        pendingOpen_.clear();
        ShowMessage(NotOpenedText(refused, QStringLiteral("проект выполняется")));
        return;
    }
    if (firstFrameHold_ != 0) {
        // A load holds the GUI thread for as long as it takes; the window that was just shown draws itself first,
        // as it stands, rather than staying an empty rectangle on the screen until the load ends.
        loadAfterFirstFrame_ = true;
        return;
    }
    const QString path = pendingOpen_.isEmpty() ? model_.projectPath : pendingOpen_;
    pendingOpen_.clear();
    // Unsaved work is offered for saving first; Cancel keeps it as it is.
    if (!AskToSave()) return;
    CloseProject(false);
    model_.projectPath.clear();
    const bool ownProject = compiledLoaded_ && options_.compiled.isCompiled;
    // Relative names are read against the project's folder from its first component on. A compiled program's
    // project is unpacked into a private folder of its own: its names mean the files beside the program.
    tv::SetCurrentFolder(QFileInfo(ownProject ? options_.compiled.programPath : path).absolutePath());
    QString failure;
    const bool loaded = hooks_.openProject && hooks_.openProject(path, &failure);
    if (!loaded) tv::SetCurrentFolder({});
    if (loaded) {
        model_.projectPath = path;
        model_.SetModified(false);
        if (!ownProject) AddRecentFile(path);
    }
    UpdateTitle(ownProject ? options_.compiled.programPath : model_.projectPath);
    update();
    if (ownProject) {
        startingUp_ = false;
        // A compiled program runs its project at once and is seen.
        if (loaded) commands_.Execute(kRunProject);
        show();
    }
    if (!loaded) {
        // The window is left as a fresh start leaves it, with the reason in the status bar.
        if (pages_->PageCount() == 0) pages_->NewPage();
        ShowMessage(NotOpenedText(path, failure));
        return;
    }
    // The pages that the project shows at start come to the top, in page order.
    for (CChildFrame* page : pages_->Pages()) {
        const int index = page->PageIndex();
        if (index >= 0 && model_.Pages()[index].startVisibility) pages_->ActivatePage(page);
    }
}

void CMainFrame::OnShowComponentProperties(int index, int mode) {
    if (index < 0 || index >= model_.ComponentCount()) {
        // The selection was cleared when this was posted; one made since then stays shown.
        if (model_.selectedComponents.empty() && hooks_.showProperties) hooks_.showProperties(false);
        return;
    }
    const CompRecord& record = model_.Component(index);
    if (!record.HasLiveWindow() && !record.IsGroupBox()) return;
    if (panes_.Dock(Pane::Properties) == nullptr) return;
    if (mode == 0) {
        if (!panes_.IsVisible(Pane::Properties)) panes_.Toggle(Pane::Properties);
    } else if ((mode != 1 && mode != 2) || !panes_.IsVisible(Pane::Properties)) {
        return;
    }
    if (hooks_.showProperties) hooks_.showProperties(true);
}

void CMainFrame::SizeChanged() {
    if (!isMaximized() || (wasMinimized_ && !isMinimized())) {
        window_.SetTimer(kSizeTimer, kSizePeriod);
        wasMinimized_ = false;
    }
    if (isMinimized()) wasMinimized_ = true;
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FitKeptSize();
    SizeChanged();
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // The window manager's frame is known once it has framed the window, which moves the window within it.
    FitKeptSize();
}

void CMainFrame::KeepWindowSize(QSize outer) {
    keptSize_ = outer;
    FitKeptSize();
}

void CMainFrame::FitKeptSize() {
    if (keptSize_.isEmpty()) return;
    const QSize client = keptSize_ - (frameGeometry().size() - geometry().size());
    if (minimumSize() != client || maximumSize() != client) setFixedSize(client);
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) SizeChanged();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    // A dropped project file opens as one named on the command line does; the first local file counts.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile()) continue;
        event->acceptProposedAction();
        OnOpenDocument(url.toLocalFile());
        return;
    }
}

}  // namespace tv::shell
