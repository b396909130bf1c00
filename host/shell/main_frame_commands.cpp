// The main frame's command handlers and the updates that enable and check its commands.
#include "host/shell/main_frame.h"

#include "host/project/common.h"
#include "host/shell/child_frame.h"
#include "host/shell/glyph_icon.h"
#include "platform/files/settings.h"

#include <QDockWidget>
#include <QStatusBar>

namespace tv::shell {

void CMainFrame::TogglePane(Pane pane) {
    panes_.Toggle(pane);
}

// Handlers change state and leave enabling and check marks to the updates of BindUpdates, which
// OnTimer runs through UpdateAll on kStatusTimer. The page area must exist before this runs, since
// the kNextPage action is added to it here.
void CMainFrame::BindCommands() {
    // Every command's shortcut works anywhere in the frame, except Tab, which turns pages only while the page area
    // has the focus, so that Tab still moves between fields of the panes.
    for (const auto& [id, action] : commands_.Actions()) {
        // A WidgetWithChildrenShortcut fires only while the focus is in a widget that holds the
        // action or in one of its children. That is why this action goes to the page area; added
        // to the frame, it would take Tab from the panes as well.
        if (id == kNextPage) {
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            pages_->addAction(action);
        } else {
            addAction(action);
        }
    }

    // The run state is tested here as well as in the update, because the action's enabled state is
    // only as fresh as the last refresh.
    commands_.OnCommand(kFileNew, [this] {
        if (!model_.running) pages_->NewPage();
    });
    // Closing goes through closeEvent, which can refuse it, so code after close() must not assume
    // that the program ends.
    commands_.OnCommand(kExit, [this] { close(); });
    commands_.OnCommand(kCloseAllWindows, [this] { OnCloseAllWindows(); });
    commands_.OnCommand(kAppExit, [this] { close(); });
    // Flips the active page between its two views. A view with any name other than "design" goes
    // back to "design".
    commands_.OnCommand(kOperatorInterface, [this] {
        CChildFrame* page = pages_->ActivePage();
        if (page == nullptr) return;
        page->ShowView(page->ViewName() == QLatin1String("design") ? QStringLiteral("operate")
                                                                   : QStringLiteral("design"));
    });
    commands_.OnCommand(kCompileProgram, [this] {
        compile_ = !compile_;
        // The run button shows what the run command will do: build a program, or run the project.
        const CommandInfo& run = *FindCommandInfo(kRunProject);
        commands_.Action(kRunProject)
            ->setIcon(compile_ ? GlyphIcon(QStringLiteral("⚒"), run.tile) : GlyphIcon(run.glyph, run.tile));
    });
    commands_.OnCommand(kSaveConfigOnClose, [this] { saveConfigOnClose_ = !saveConfigOnClose_; });
    // Dialog and full window exclude each other. With full window on, this command gives dialog on
    // and full window off; used once more, it leaves both off.
    commands_.OnCommand(kAsDialog, [this] {
        asDialog_ = !asDialog_;
        if (asFullWindow_) asFullWindow_ = false;
    });
    commands_.OnCommand(kAsFullWindow, [this] {
        asFullWindow_ = !asFullWindow_;
        if (asDialog_) asDialog_ = false;
    });
    // The size boxes keep their texts, read when the project runs as a dialog; saving the current configuration has
    // no work of its own, as it never had.
    for (int id : {kDialogWidth, kDialogHeight, kSaveConfiguration})
        commands_.OnCommand(id, [] {});
    commands_.OnCommand(kCheckConfiguration, [this] { checkConfiguration_ = !checkConfiguration_; });
    commands_.OnCommand(kShowPalette, [this] { TogglePane(Pane::Palette); });
    commands_.OnCommand(kShowProperties, [this] { TogglePane(Pane::Properties); });
    commands_.OnCommand(kShowProjectTree, [this] { TogglePane(Pane::ProjectTree); });
    commands_.OnCommand(kShowWatch, [this] { TogglePane(Pane::Watch); });
    commands_.OnCommand(kShowStatusBar, [this] { statusBar()->setVisible(!statusBar()->isVisible()); });
    // The new value must reach the settings at once: the update of this command reads the flag
    // back from them, so a value held only in the member would be lost at the next refresh.
    commands_.OnCommand(kScrollBarsWhileRunning, [this] {
        scrollLines_ = !scrollLines_;
        Settings settings;
        settings.SetValue(QStringLiteral("bScrollLines"), scrollLines_ ? 1 : 0);
        SettingsWritten(settings.Sync());
    });
    // Stored at once for the same reason as the scroll bar flag, and also handed to the
    // program-wide switch, so that page views need not wait for the next refresh.
    commands_.OnCommand(kGridLinkage, [this] {
        gridLinkage_ = !gridLinkage_;
        Settings settings;
        settings.SetValue(QStringLiteral("bGridLinkage"), gridLinkage_ ? 1 : 0);
        SettingsWritten(settings.Sync());
        SetGridLinkage(gridLinkage_);
    });
    // The full-screen entries have no work of their own.
    commands_.OnCommand(kFullScreenProgram, [] {});
    commands_.OnCommand(kFullScreenPage, [] {});
    commands_.OnCommand(kNextPage, [this] { pages_->ActivateNextPage(); });
    commands_.OnCommand(kHelp, [this] { OnHelp(); });
    commands_.OnCommand(kAbout, [this] { OnHelp(); });
    // Not every id in the look range needs an action; those without one are passed over.
    for (int id = kLookFirst; id <= kLookLast; ++id) {
        if (commands_.Action(id) != nullptr) commands_.OnCommand(id, [this, id] { OnApplicationLook(id); });
    }
}

// These updates run again and again on the status timer, so they should stay cheap and must not
// open dialogs. The two helper lambdas are locals that the updates outlive, which is why they are
// captured by copy.
void CMainFrame::BindUpdates() {
    const auto running = [this] { return model_.running; };
    const auto hasPages = [this] { return pages_->PageCount() > 0; };

    commands_.OnUpdate(kFileNew, [=](QAction& a) { a.setEnabled(!running()); });
    // The test covers the whole path and is case-sensitive: with "/work/plan.tpx" open the command
    // is disabled, with an empty path and no run it is enabled.
    commands_.OnUpdate(kFileOpen, [=, this](QAction& a) {
        const QString& path = model_.projectPath;
        a.setEnabled(!path.contains(QLatin1String(".tpx")) && !path.contains(QLatin1String(".tmp")) && !running());
    });
    for (int id : {kFileSave, kFileSaveAs}) {
        commands_.OnUpdate(id, [=](QAction& a) { a.setEnabled(!running() && hasPages()); });
    }
    for (int id : {kCloseAllWindows, kSaveConfiguration, kOpcTags, kProjectConfiguration}) {
        commands_.OnUpdate(id, [=](QAction& a) { a.setEnabled(!running()); });
    }
    commands_.OnUpdate(kCopy, [this](QAction& a) { a.setEnabled(!model_.selectedComponents.empty()); });
    for (int id : {kDialogWidth, kDialogHeight}) {
        commands_.OnUpdate(id, [this](QAction& a) { a.setEnabled(asDialog_); });
    }
    // The button stays enabled during a run, and its check mark follows the model's run state
    // rather than the click. A frame started for automation never offers it.
    commands_.OnUpdate(kRunProject, [=, this](QAction& a) {
        a.setEnabled(hasPages() && !options_.embedded);
        a.setCheckable(true);
        a.setChecked(running());
    });
    // Without pages the box shows unchecked, yet compile_ keeps its value and shows again once a
    // page exists.
    commands_.OnUpdate(kCompileProgram, [=, this](QAction& a) {
        a.setEnabled(!running() && hasPages());
        a.setChecked(hasPages() && compile_);
    });
    commands_.OnUpdate(kSaveConfigOnClose, [this](QAction& a) { a.setChecked(saveConfigOnClose_); });
    // SetCompileSettings stores both flags as given, so both can be on at once; in that case
    // neither box is checked.
    commands_.OnUpdate(kAsDialog, [this](QAction& a) { a.setChecked(asDialog_ && !asFullWindow_); });
    commands_.OnUpdate(kAsFullWindow, [this](QAction& a) { a.setChecked(asFullWindow_ && !asDialog_); });
    const std::pair<int, Pane> paneCommands[] = {{kShowPalette, Pane::Palette},
                                                 {kShowProperties, Pane::Properties},
                                                 {kShowProjectTree, Pane::ProjectTree},
                                                 {kShowWatch, Pane::Watch}};
    for (const auto& command : paneCommands) {
        // Copied into a local so that the update holds its own value; the table is gone once this
        // function returns.
        const Pane pane = command.second;
        commands_.OnUpdate(command.first, [=, this](QAction& a) {
            // While running the boxes are disabled but keep showing their panes' states.
            a.setEnabled(!running() && panes_.Dock(pane) != nullptr);
            if (!running()) a.setChecked(panes_.IsVisible(pane));
        });
    }
    commands_.OnUpdate(kShowStatusBar, [this](QAction& a) { a.setChecked(statusBar()->isVisible()); });
    // Outside a run the stored setting is the source of the flag, so a change made in the settings
    // elsewhere shows at the next refresh. During a run the member and the check mark keep their
    // last values.
    commands_.OnUpdate(kScrollBarsWhileRunning, [=, this](QAction& a) {
        a.setEnabled(!running());
        if (running()) return;
        scrollLines_ = Settings().Int(QStringLiteral("bScrollLines"), 0) != 0;
        a.setChecked(scrollLines_);
    });
    // Besides the check mark, this carries the stored value to the program-wide switch, so the
    // switch follows the settings without the command being used. It stays unchanged by this
    // update during a run.
    commands_.OnUpdate(kGridLinkage, [=, this](QAction& a) {
        a.setEnabled(!running());
        if (running()) return;
        gridLinkage_ = Settings().Int(QStringLiteral("bGridLinkage"), 0) != 0;
        a.setChecked(gridLinkage_);
        SetGridLinkage(gridLinkage_);
    });
    for (int id : {kFullScreenProgram, kFullScreenPage}) {
        commands_.OnUpdate(id, [](QAction& a) { a.setEnabled(false); });
    }
    commands_.OnUpdate(kCheckConfiguration, [=, this](QAction& a) {
        a.setEnabled(!running());
        a.setChecked(checkConfiguration_);
    });
    // The looks behave as a radio group: the check mark is derived from applicationLook_, so
    // selecting one look clears the mark of the former one at the refresh.
    for (int id = kLookFirst; id <= kLookLast; ++id) {
        commands_.OnUpdate(id, [this, id](QAction& a) { a.setChecked(applicationLook_ == id); });
    }
}

}  // namespace tv::shell
