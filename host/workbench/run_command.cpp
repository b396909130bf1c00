// Running and stopping the project from the frame.
#include "host/workbench/run_command.h"

#include "host/project/common.h"
#include "host/shell/ribbon.h"

#include "host/shell/compiled_program.h"
#include "host/workbench/page_views.h"
#include "host/workbench/workbench.h"
#include "platform/files/settings.h"
#include "platform/window/questions.h"

#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QStatusBar>

namespace tv::workbench {
namespace {

constexpr std::array<shell::Pane, 4> kPanes = {shell::Pane::Palette, shell::Pane::ProjectTree, shell::Pane::Watch,
                                               shell::Pane::Properties};

}  // namespace

void RunCommand::Toggle() {
    CCommon& model = frame_.Model();
    if (model.loading || model.busy) return;
    // A compiled program runs its own project until the program ends.
    if (model.running && frame_.CompiledProjectLoaded()) return;
    if (!model.running && frame_.CompileFlag()) {
        // Building a program of the project leaves it stopped whatever the build does. The scheme draws itself
        // without its links while the build holds the run flag, so nothing is asked under it: the save, which may
        // ask for a file name, comes first, and the outcome is told once the scheme is drawn whole again.
        std::optional<shell::CompileOutcome> outcome;
        if (save_ && save_()) model.CompileWithRunFlag([&] { outcome = Compile(); });
        if (shell::CChildFrame* page = frame_.Pages().ActivePage())
            if (DesignPageView* design = Workbench::DesignOf(*page)) design->Redraw();
        frame_.Commands().UpdateAll();
        if (outcome) OfferProgram(*outcome);
        return;
    }
    if (model.running) {
        Stop();
    } else {
        Start();
    }
}

std::optional<shell::CompileOutcome> RunCommand::Compile() {
    CCommon& model = frame_.Model();
    const QString project = model.projectPath;
    if (project.isEmpty() || !QFileInfo(project).isFile()) return std::nullopt;
    // The program of the install folder, or this one when the tree has none; a program that carries a project
    // of its own has it replaced.
    const QString install = frame_.Outside().Folders().install;
    QString program = install.isEmpty() ? QString() : install + QStringLiteral("bin/talvane");
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) program = QCoreApplication::applicationFilePath();
    return shell::CompileProgram(program, project);
}

void RunCommand::OfferProgram(const shell::CompileOutcome& outcome) {
    const WindowHandle owner = frame_.FrameWindow().Handle();
    Questions& questions = Questions::Current();
    if (!outcome.failure.isEmpty()) questions.Message(owner, outcome.failure, QString(), Buttons::Ok, Icon::None);
    if (outcome.program.isEmpty()) {
        questions.Message(owner, QStringLiteral("Ошибка создания исполняемого модуля. Попробуйте ещё раз."), QString(),
                          Buttons::Ok, Icon::None);
        return;
    }
    const Answer answer =
        questions.Message(owner,
                          QStringLiteral("Подготовлен исполняемый модуль программы: ") +
                              QDir::toNativeSeparators(outcome.program) + QStringLiteral(", Запустить программу?"),
                          QStringLiteral("Внимание"), Buttons::YesNo, Icon::Information);
    if (answer == Answer::Yes)
        QProcess::startDetached(outcome.program, {}, QFileInfo(frame_.Model().projectPath).absolutePath());
}

void RunCommand::Start() {
    CCommon& model = frame_.Model();
    model.ClearSelection();
    if (clearProperties_) clearProperties_();
    model.busy = true;
    const auto done = qScopeGuard([&] {
        model.busy = false;
        frame_.Commands().UpdateAll();
    });
    shell::CChildFrame* active = frame_.Pages().ActivePage();
    SetRunLayout(true);
    if (stopOpc_) stopOpc_();
    model.SendComponentListsAtStart();
    for (shell::CChildFrame* page : frame_.Pages().Pages())
        if (showPage_) showPage_(*page, true);
    // The running screens scroll only when the ribbon's switch, as stored, asks for scroll bars.
    SetScrolling(Settings().Int(QStringLiteral("bScrollLines"), 0) != 0);
    if (applyConfiguration_) applyConfiguration_();
    model.StartRun();
    frame_.StartMeterUnits();
    if (active != nullptr) frame_.Pages().ActivatePage(active);
    if (startOpc_) startOpc_();
    // The stored look is put on only here and by the look commands: a start always comes up in the default one.
    frame_.ApplyStoredLook();
}

void RunCommand::Stop() {
    CCommon& model = frame_.Model();
    model.busy = true;
    const auto done = qScopeGuard([&] {
        model.running = false;
        model.busy = false;
        frame_.Commands().UpdateAll();
    });
    shell::CChildFrame* active = frame_.Pages().ActivePage();
    model.StopRun();
    frame_.StopMeterUnits();
    for (shell::CChildFrame* page : frame_.Pages().Pages())
        if (showPage_) showPage_(*page, false);
    SetScrolling(true);
    SetRunLayout(false);
    if (clearProperties_) clearProperties_();
    if (active != nullptr) frame_.Pages().ActivatePage(active);
    frame_.ApplyStoredLook();
}

void RunCommand::SetScrolling(bool scrollable) {
    for (shell::CChildFrame* page : frame_.Pages().Pages())
        if (RunPageView* run = Workbench::RunOf(*page)) run->Host().SetScrollable(scrollable);
}

void RunCommand::SetRunLayout(bool running) {
    shell::DockingPanes& panes = frame_.Panes();
    if (running) {
        statusBarShown_ = frame_.statusBar()->isVisible();
        frame_.statusBar()->hide();
        // The ribbon folds to its tabs, leaving the pages the room.
        if (shell::Ribbon* ribbon = frame_.GetRibbon()) ribbon->SetMinimized(true);
        for (std::size_t i = 0; i < kPanes.size(); ++i) {
            paneStates_[i] = panes.IsVisible(kPanes[i]);
            // The watch pane stays while the project runs.
            if (kPanes[i] != shell::Pane::Watch && paneStates_[i]) panes.Toggle(kPanes[i]);
        }
        return;
    }
    if (shell::Ribbon* ribbon = frame_.GetRibbon()) ribbon->SetMinimized(false);
    frame_.statusBar()->setVisible(statusBarShown_);
    // The panes come back behind the tab in front, so the watch pane that the run showed stays in view.
    for (std::size_t i = 0; i < kPanes.size(); ++i)
        if (paneStates_[i] && !panes.IsVisible(kPanes[i])) panes.Show(kPanes[i], false);
}

}  // namespace tv::workbench
