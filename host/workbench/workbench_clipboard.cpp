// The workbench's clipboard, merge and configuration commands: copy, cut and paste of components, merging another
// project file into the open one, and the project configuration's dialog, file element and application at start.
#include "host/file/project_merge.h"
#include "host/file/project_messages.h"
#include "host/panes/configuration_dialog.h"
#include "host/panes/project_tree_pane.h"
#include "host/panes/property_pane.h"
#include "host/shell/child_frame.h"
#include "host/workbench/page_views.h"
#include "host/workbench/workbench.h"
#include "platform/automation/registry.h"

namespace tv::workbench {

// Moves components and whole projects in and out of the open model through files, and brings the
// frame and panes in line afterwards. BindClipboard has to run first: it sets the clipboard's file
// and creates the dialog that ApplyLoaded and ShowConfiguration use. Copy and merge hand back
// ProjectMessages, which DeliverLog filters into the program's log. A merge runs from
// OnMergeProjects through MergeProject to ApplyLoaded, which ordinary project loading also calls.
// The selection is kept twice in the model, as a list of indexes and as a flag on each component.
QString Workbench::ScadaFolder() const {
    const QString folder = frame_.Outside().Folders().scada;
    return folder.isEmpty() ? ProgramRoot() + QStringLiteral("/scada/") : folder;
}

// The options hold a pointer to progress_ and a callback on this workbench, so they must not
// outlive it.
LoadOptions Workbench::MakeLoadOptions() {
    LoadOptions options;
    options.ignored = ignored_;
    options.progress = &progress_;
    options.loadConfiguration = [this](XmlNode element) { configuration_.LoadFromXml(element, model_); };
    return options;
}

void Workbench::DeliverLog(const ProjectMessages& messages) {
    for (const ProjectMessage& m : messages)
        if (m.kind == ProjectMessage::Kind::Log)
            frame_.Outside().WriteLog(logrecord::kFailure, logrecord::kFailureFlags, m.text);
}

// The clipboard's path is fixed here. The file name is appended without a separator, so a
// configured folder must end in a slash; with none configured, a program root of /opt/tv gives
// /opt/tv/scada/copy.xml.
void Workbench::BindClipboard() {
    clipboard_ = ComponentClipboard(ScadaFolder() + QStringLiteral("copy.xml"));
    configurationDialog_ = new CConfigurationDlg(model_, configuration_, &frame_);
    // The dialog exists hidden from the start, so ApplyLoaded can refresh it before it has ever
    // been shown.
    configurationDialog_->hide();

    shell::CommandTable& commands = frame_.Commands();
    commands.OnCommand(shell::kCopy, [this] { OnEditCopy(); });
    commands.OnCommand(shell::kCut, [this] { OnEditCut(); });
    commands.OnCommand(shell::kPaste, [this] {
        // The old selection goes even when the running project then refuses the paste.
        model_.ClearSelection();
        if (!model_.running) PasteObjects(0, 0, false);
    });
    commands.OnCommand(shell::kSelectAll, [this] { SelectAll(); });
    commands.OnCommand(shell::kMergeProjects, [this] { OnMergeProjects(); });
    commands.OnCommand(shell::kProjectConfiguration, [this] { ShowConfiguration(); });
    commands.OnUpdate(shell::kCut,
                      [this](QAction& a) { a.setEnabled(!model_.running && !model_.selectedComponents.empty()); });
    commands.OnUpdate(shell::kPaste,
                      [this](QAction& a) { a.setEnabled(frame_.Pages().PageCount() > 0 && clipboard_.HasContent()); });
    commands.OnUpdate(shell::kSelectAll,
                      [this](QAction& a) { a.setEnabled(!model_.running && frame_.Pages().ActivePage() != nullptr); });
    commands.OnUpdate(shell::kMergeProjects, [this](QAction& a) {
        const QString& path = model_.projectPath;
        // The test is case-sensitive and looks anywhere in the path. A project without a path
        // cannot be merged into.
        a.setEnabled((path.contains(u".tpx") || path.contains(u".tmp")) && !model_.running);
    });
    run_.SetApplyConfiguration([this] { configuration_.ApplyAll(model_); });
}

// Copying is allowed while the project runs. The failure line is added after the clipboard's own
// messages, and the final update lets Paste follow the clipboard's new content.
void Workbench::OnEditCopy() {
    ProjectMessages messages;
    if (!clipboard_.Copy(model_, messages))
        messages.push_back(
            {ProjectMessage::Kind::Log, QStringLiteral("Невозможно записать файл %1").arg(clipboard_.Path())});
    DeliverLog(messages);
    frame_.Commands().UpdateAll();
}

void Workbench::SelectAll() {
    shell::CChildFrame* page = frame_.Pages().ActivePage();
    if (model_.running || page == nullptr) return;
    const bool onRun = page->ViewName() == QLatin1String("operate");
    DesignPageView* design = DesignOf(*page);
    RunPageView* run = RunOf(*page);
    if (design == nullptr || run == nullptr) return;
    // The cast gives both branches the type CBasic, so view refers to the page's own object. The
    // parent test below compares addresses, which a copy would never match.
    const CBasic& view = onRun ? static_cast<const CBasic&>(run->View()) : design->View();
    model_.ClearSelection();
    for (int i = 0; i < model_.ComponentCount(); ++i) {
        const Control* control = model_.GetWindow(i);
        // Components without a window or on another page are passed over, but the index keeps
        // counting: with components 0 and 2 on this view and 1 elsewhere, the selection becomes 0,
        // 2.
        if (control == nullptr || control->Parent() != &view) continue;
        model_.selectedComponents.push_back(i);
        model_.Component(i).selected = true;
    }
    if (onRun) {
        run->Redraw();
    } else {
        design->Redraw();
    }
    ShowSelection();
    frame_.Commands().UpdateAll();
}

// Repeats the conditions that enable the command, so it also holds when called without an update
// before it. The copy comes before the deletion, and each kind of view deletes in its own way.
void Workbench::OnEditCut() {
    if (model_.running || model_.selectedComponents.empty()) return;
    ProjectMessages messages;
    const bool copied = clipboard_.Copy(model_, messages);
    DeliverLog(messages);
    // What could not be copied is not deleted either.
    if (!copied) return;
    shell::CChildFrame* page = frame_.Pages().ActivePage();
    if (page == nullptr) return;
    if (page->ViewName() == QLatin1String("operate")) {
        if (RunPageView* run = RunOf(*page)) DeleteOnRunView(*run);
    } else if (DesignPageView* design = DesignOf(*page)) {
        design->DeleteSelection();
    }
    frame_.Commands().UpdateAll();
}

// Serves both the Paste command, which passes no point, and the menus' paste at a point. A
// negative result from PasteOn ends the method with the panes and the selection display left as
// they were.
void Workbench::PasteObjects(int x, int y, bool atPoint) {
    shell::CChildFrame* page = frame_.Pages().ActivePage();
    ProjectPageFrame* frame = page != nullptr ? WindowPages::Of(*page) : nullptr;
    ProjectMessages messages;
    ComponentClipboard::Paste paste{.x = x, .y = y, .atPoint = atPoint, .ignored = ignored_, .progress = &progress_};
    const int first = clipboard_.PasteOn(model_, frame, paste, messages);
    DeliverLog(messages);
    if (first < 0) return;
    // The property pane is emptied before the changed components are announced; ShowSelection
    // comes last, when the new list is in place.
    properties_->ClearProperties();
    ComponentsChanged();
    if (RunPageView* run = RunOf(*page)) run->Redraw();
    ShowSelection();
}

void Workbench::OnMergeProjects() {
    const std::optional<QString> chosen = Questions::Current().OpenFile(
        frame_.FrameWindow().Handle(), {.title = QStringLiteral("Открытие файла"),
                                        .folder = frame_.Outside().Folders().appData + QStringLiteral("Projects"),
                                        .fileName = {},
                                        .filter = QStringLiteral("Файл проекта TALVANE 3.0 (*.tpx);;All files(*.*)")});
    // A cancelled merge leaves the project without a path, so that the next save asks where to. A confirmed one
    // keeps the open project's path and marks it modified: a save then writes the merged whole where the project
    // came from, never over the file merged in, and leaving asks before the merge is lost.
    if (!chosen || chosen->isEmpty()) {
        model_.projectPath.clear();
        return;
    }
    // Autosave rests during the merge, so it cannot write a half-merged model. MergeProject
    // returns here after a failed load too, so autosave comes back in that case as well.
    frame_.SetAutosave(false);
    MergeProject(*chosen);
    frame_.SetAutosave(true);
}

// The call inside needs its tv:: prefix, because the plain name would find this member. Messages
// are logged before the outcome is tested, so a failed merge still leaves its reasons in the log.
void Workbench::MergeProject(const QString& path) {
    const LoadOutcome outcome =
        tv::MergeProject(model_, pages_, path, ScadaFolder() + QStringLiteral("compare.tmp"), MakeLoadOptions());
    DeliverLog(outcome.messages);
    if (!outcome.loaded) return;
    ApplyLoaded(outcome.content);
    // Set after ApplyLoaded, so that none of the loading steps can take the mark back.
    model_.SetModified(true);
}

void Workbench::ApplyLoaded(const ProjectContent& content) {
    // A file's compile parameters count only until a loaded project has asked for a dialog program; the dialog
    // size is shown as the file gives it.
    if (!frame_.AsDialog()) {
        // A missing asDialog counts as false, while the other two settings fall back to what the
        // frame has now.
        frame_.SetCompileSettings(content.asDialog.value_or(false),
                                  content.asFullWindowMax.value_or(frame_.AsFullWindow()),
                                  content.saveConfigOnClose.value_or(frame_.SaveConfigOnClose()));
        if (QLineEdit* edit = frame_.DialogWidthEdit(); edit != nullptr && content.cx)
            edit->setText(QString::number(*content.cx));
        if (QLineEdit* edit = frame_.DialogHeightEdit(); edit != nullptr && content.cy)
            edit->setText(QString::number(*content.cy));
    }
    // Outside the block above, so this setting is taken from the file for a dialog program too; a
    // file without it changes nothing.
    if (content.checkConfiguration) frame_.SetCheckConfiguration(*content.checkConfiguration);
    // The loaded pages show their design views with nothing selected, and the panes list what came.
    model_.ClearSelection();
    properties_->ClearProperties();
    ComponentsChanged();
    configurationDialog_->Refresh();
    frame_.OnProjectLoaded();
}

void Workbench::ShowConfiguration() {
    if (model_.running) return;
    // The tree's model is handed over at each opening, before the dialog becomes visible.
    configurationDialog_->SetProjectTree(&tree_->Model());
    configurationDialog_->show();
    // Showing a window that is already open does not bring it forward, so it is also raised and
    // activated.
    configurationDialog_->raise();
    configurationDialog_->activateWindow();
}

}  // namespace tv::workbench
