// Closing the project and the program: emptying the project, the save prompt, the close sequence of the frame and
// "Закрыть все окна", which starts the program anew.
#include "host/shell/main_frame.h"

#include "host/project/common.h"
#include "host/shell/splash_window.h"
#include "platform/files/paths.h"
#include "platform/window/questions.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

namespace tv::shell {
namespace {

const QString kSavePrompt = QStringLiteral("Сохранить изменения в TALVANE программе?");
// The frame's timers that closing stops: every id up to this one.
constexpr std::uint32_t kLastClosedTimer = 29;

// A project path worth remembering among the recent files.
bool IsNamedProject(const QString& path) {
    return !path.isEmpty() && path != QStringLiteral("Без Имени") && path != QStringLiteral(".tpx");
}

}  // namespace

void CMainFrame::CloseProject(bool addToRecent) {
    const QString closed = model_.projectPath;
    model_.ClearSelection();
    // Whole-project closing: the pages go without asking, and their views close every instance on them.
    pages_->CloseAllPages();
    model_.Clear();
    model_.SetModified(false);
    // With no project open, names are read against the program's working folder again.
    tv::SetCurrentFolder({});
    if (hooks_.projectClosed) hooks_.projectClosed();
    // The filter and formula units stop with the components that registered with them, so that the next project's
    // channels are numbered from the first again and their unit starts anew.
    if (filter_ != nullptr) filter_->Close();
    if (formula_ != nullptr) formula_->Close();
    if (!addToRecent) return;
    if (!closed.isEmpty()) AddRecentFile(closed);
}

bool CMainFrame::NeedsSavePrompt() const {
    // A project of a single record goes without a prompt, as it always has, and so does a compiled program's own.
    return !compiledLoaded_ && model_.IsModified() && model_.ComponentCount() > 1 && pages_->PageCount() > 0;
}

bool CMainFrame::AskToSave() {
    if (!NeedsSavePrompt()) return true;
    // While the prompt and the save it may start are open, further requests to close or to load wait.
    asking_ = true;
    const auto done = qScopeGuard([this] { asking_ = false; });
    const Answer answer = Questions::Current().Message(window_.Handle(), kSavePrompt, QStringLiteral("Внимание"),
                                                       Buttons::YesNoCancel, Icon::Question);
    if (answer != Answer::Yes && answer != Answer::No) return false;
    // Yes goes on only once the project was written, so that nothing is lost.
    if (answer == Answer::Yes && !(save_ && save_())) {
        ShowMessage(QStringLiteral("Проект не сохранён; программа остаётся открытой."));
        return false;
    }
    return true;
}

void CMainFrame::DeleteScadaTemporaries() {
    const QString& scada = outside_.Folders().scada;
    if (scada.isEmpty()) return;
    for (const char* name : {"copy.tmp", "copy.xml", "compare.tmp"}) {
        const QString path = scada + QLatin1String(name);
        if (QFileInfo(path).isFile()) QFile::remove(path);
    }
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    event->ignore();
    // A close request that arrives while one is being handled (its prompt open) is ignored, so prompts never
    // nest; one that arrives while a project is loaded or saved is refused, and the next one tries again.
    if (handlingClose_ || asking_ || model_.busy || startingUp_) return;
    handlingClose_ = true;
    const auto done = qScopeGuard([this] { handlingClose_ = false; });

    // A compiled program keeps its state for the next start, also when the close is then cancelled. Tested after
    // the busy flag, so that no half-loaded or half-saved project becomes the snapshot.
    if (options_.compiled.isCompiled && options_.compiled.saveConfigOnClose && hooks_.saveProjectTo)
        hooks_.saveProjectTo(SnapshotFile());

    const bool prompted = NeedsSavePrompt();
    if (!AskToSave()) return;
    closePromptAnswered_ = true;
    if (prompted && IsNamedProject(model_.projectPath)) AddRecentFile(model_.projectPath);

    CDOstrel& server = outside_.Server();
    server.Disconnect();
    DeleteScadaTemporaries();
    if (model_.running) {
        // The components hear of the stop and the units end; the pages stay on their run views.
        if (hooks_.leaveRunLayout) hooks_.leaveRunLayout();
        model_.BuildRunLists(false);
        StopMeterUnits();
    }
    // Only the project that this run extracted from itself is deleted; a snapshot or a file the user opened stays.
    if (const QString& extracted = options_.compiled.extractedPath;
        !extracted.isEmpty() && QFileInfo::exists(extracted)) {
        QFile::setPermissions(extracted, QFile::permissions(extracted) | QFileDevice::WriteOwner);
        QFile::remove(extracted);
    }
    for (std::uint32_t id = 0; id <= kLastClosedTimer; ++id)
        window_.KillTimer(id);
    StopWatchdog();
    server.Disconnect();

    pages_->CloseAllPages();
    if (splash_ != nullptr) splash_->close();
    event->accept();
}

void CMainFrame::Restart() {
    if (options_.restart) {
        options_.restart();
        return;
    }
    const QString folder = outside_.Folders().install;
    QString program = folder.isEmpty() ? QString() : folder + QStringLiteral("bin/talvane");
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) program = QCoreApplication::applicationFilePath();
    QProcess::startDetached(program, {}, folder.isEmpty() ? QFileInfo(program).absolutePath() : folder);
}

void CMainFrame::OnCloseAllWindows() {
    if (model_.running || model_.busy || asking_) return;
    // Unsaved work is offered for saving before anything closes; Cancel keeps the program as it is.
    if (!AskToSave()) return;
    CloseProject(true);
    Restart();
    close();
}

}  // namespace tv::shell
