// Running and stopping the project from the frame.
#include "host/workbench/run_command.h"

#include "host/project/common.h"
#include "host/shell/ribbon.h"

#include <QDockWidget>
#include <QMessageBox>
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
    if (!model.running && frame_.CompileFlag()) {
        // Building a program of the project leaves it stopped whatever the build does.
        model.CompileWithRunFlag([this] {
            frame_.statusBar()->showMessage(
                QStringLiteral("Сборка исполняемого модуля будет доступна в следующей версии программы."), 8000);
        });
        frame_.Commands().UpdateAll();
        return;
    }
    if (model.running) {
        Stop();
    } else {
        Start();
    }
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
    model.SendComponentListToAssistants();
    for (shell::CChildFrame* page : frame_.Pages().Pages())
        if (showPage_) showPage_(*page, true);
    model.StartRun();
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
    for (shell::CChildFrame* page : frame_.Pages().Pages())
        if (showPage_) showPage_(*page, false);
    SetRunLayout(false);
    if (clearProperties_) clearProperties_();
    if (active != nullptr) frame_.Pages().ActivatePage(active);
    frame_.ApplyStoredLook();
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
    for (std::size_t i = 0; i < kPanes.size(); ++i)
        if (paneStates_[i] && !panes.IsVisible(kPanes[i])) panes.Toggle(kPanes[i]);
}

}  // namespace tv::workbench
