// The run command: starting a project puts every page on its run view, hides the editing panes and the status bar
// and sends the components their run mode in order; stopping does the reverse. The running flag is cleared on
// every way out of a stop or of a compile.
#pragma once

#include "host/shell/compiled_program.h"
#include "host/shell/main_frame.h"

#include <array>
#include <functional>
#include <optional>

namespace tv::workbench {

class RunCommand {
public:
    explicit RunCommand(shell::CMainFrame& frame) : frame_(frame) {}

    // Called around the switch of each page, so that the property pane forgets its component.
    void SetClearProperties(std::function<void()> clear) { clearProperties_ = std::move(clear); }
    // The interface switch of one page to its run view (true) or its design view.
    void SetShowPage(std::function<void(shell::CChildFrame&, bool run)> show) { showPage_ = std::move(show); }

    // The OPC client's host threads stop before a start and start again after it.
    void SetOpc(std::function<void()> stop, std::function<void()> start) {
        stopOpc_ = std::move(stop);
        startOpc_ = std::move(start);
    }
    // Saving before a compile; true when the project file was written.
    void SetSave(std::function<bool()> save) { save_ = std::move(save); }
    // Writes the project configuration into the bound properties, once every page shows its run view.
    void SetApplyConfiguration(std::function<void()> apply) { applyConfiguration_ = std::move(apply); }

    // F5 and the ribbon's run button.
    void Toggle();
    void Start();
    void Stop();
    // The panes and the status bar come back as the start found them; the pages stay on their views.
    void LeaveRunLayout() { SetRunLayout(false); }

    // The compile that the run command makes with the compile box on, once the project is saved: a copy of the
    // program beside it that carries it. Answers how it went, and nothing when there was no project file to build
    // from; it asks nothing.
    std::optional<shell::CompileOutcome> Compile();
    // Tells how the compile ended: its failure and that no program was made, or the offer to start the copy.
    void OfferProgram(const shell::CompileOutcome& outcome);

private:
    void SetScrolling(bool scrollable);
    void SetRunLayout(bool running);

    shell::CMainFrame& frame_;
    std::function<void()> clearProperties_;
    std::function<void(shell::CChildFrame&, bool)> showPage_;
    std::function<void()> stopOpc_, startOpc_;
    std::function<bool()> save_;
    std::function<void()> applyConfiguration_;
    std::array<bool, 4> paneStates_{};  // palette, project tree, watch, properties, as the layout found them
    bool statusBarShown_ = true;
};

}  // namespace tv::workbench
