// The workbench's project files: Open, Save and Save As over the window's pages, closing the project before another
// replaces it, and the title and status line that follow the project.
#include "host/panes/project_tree_pane.h"
#include "host/panes/property_pane.h"
#include "host/project/common.h"
#include "host/workbench/workbench.h"

#include "platform/automation/registry.h"

#include <QLineEdit>

namespace tv::workbench {

void Workbench::BindFiles() {
    shell::FileCommands::Frame files;
    files.owner = frame_.FrameWindow().Handle();
    files.dataFolder = frame_.Outside().Folders().appData;
    files.closeProject = [this] { frame_.CloseProject(true); };
    files.autosave = [this](bool on) { frame_.SetAutosave(on); };
    files.composePath = [this](const QString& folder, const QString& name) {
        return frame_.Outside().Path().ComposePath(folder, name, {});
    };
    files.load.ignored = ignored_;
    files.load.compiled = frame_.Compiled().isCompiled;
    files.load.progress = &progress_;
    files.updateTitle = [this](const QString& path) { frame_.UpdateTitle(path); };
    files.projectNamed = [this](const QString& path) { frame_.AddRecentFile(path); };
    files.showStatus = [this](const QString& text) { frame_.ShowMessage(text); };
    files.writeLog = [this](const QString& text) {
        frame_.Outside().WriteLog(logrecord::kFailure, logrecord::kFailureFlags, text);
    };
    files.saveSettings = [this] {
        SaveSettings settings;
        settings.compile.asDialog = frame_.AsDialog();
        settings.compile.asFullWindowMax = frame_.AsFullWindow();
        settings.compile.saveConfigOnClose = frame_.SaveConfigOnClose();
        // A box left half typed (empty, or 0) keeps the size that a project has by default.
        if (QLineEdit* edit = frame_.DialogWidthEdit(); edit != nullptr && edit->hasAcceptableInput())
            settings.compile.cx = edit->text().toInt();
        if (QLineEdit* edit = frame_.DialogHeightEdit(); edit != nullptr && edit->hasAcceptableInput())
            settings.compile.cy = edit->text().toInt();
        settings.checkConfiguration = frame_.CheckConfiguration();
        // A compiled program's snapshot keeps the identity of the project it carries.
        settings.compiled = frame_.Compiled().isCompiled;
        if (settings.compiled) settings.compile.projectGuid = QUuid(frame_.Compiled().projectGuid);
        settings.progress = &progress_;
        settings.fillConfiguration = [this](CXmlDoc& doc, XmlNode element) {
            configuration_.SaveToXml(doc, element, model_);
        };
        return settings;
    };
    files.applyLoaded = [this](const ProjectContent& content) { ApplyLoaded(content); };
    files.load.loadConfiguration = [this](XmlNode element) { configuration_.LoadFromXml(element, model_); };
    files_ = std::make_unique<shell::FileCommands>(model_, pages_, std::move(files));
    files_->Bind(frame_.Commands());
    // The close prompt's Yes saves as the Save command does.
    frame_.SetSaveHandler([this] { return files_->OnFileSave(); });
    run_.SetSave([this] { return files_->OnFileSave(); });
    frame_.SetSchemeCounter([this] { return SchemeCounts(); });

    shell::ProjectHooks hooks;
    hooks.openProject = [this](const QString& path, QString* failure) { return files_->OpenProject(path, failure); };
    hooks.saveProjectTo = [this](const QString& path) { return files_->SaveProjectTo(path); };
    hooks.projectClosed = [this] {
        // The configuration stays, but its bindings pointed into the closed project's table.
        configuration_.Unbind();
        properties_->ClearProperties();
        ComponentsChanged();
    };
    hooks.leaveRunLayout = [this] { run_.LeaveRunLayout(); };
    hooks.showProperties = [this](bool component) {
        if (component) {
            properties_->ShowProperties();
        } else {
            properties_->ShowPageProperties();
        }
    };
    hooks.fillTree = [this] { tree_->FillTree(); };
    hooks.pasteAt = [this](int x, int y) { PasteObjects(x, y, true); };
    frame_.SetProjectHooks(std::move(hooks));
}

void Workbench::ReadCatalogueFiles() {
    // The catalogue and the ignore file live in the program's system folder.
    QString folder = frame_.Outside().Folders().scada;
    if (folder.isEmpty()) folder = ProgramRoot() + QStringLiteral("/scada/");
    const WindowHandle owner = frame_.FrameWindow().Handle();
    ignored_ = ReadIgnoreFile(folder, owner);
    if (!model_.catalogue.entries.empty()) return;
    auto notice = [this](const QString& text) {
        frame_.Outside().WriteLog(logrecord::kWarning, logrecord::kFailureFlags, text);
    };
    if (std::optional<Catalogue> catalogue = tv::LoadCatalogue(folder, owner, notice))
        model_.catalogue = std::move(*catalogue);
}

std::pair<int, int> Workbench::SchemeCounts() const {
    // What the link scheme draws: a block for each live scheme instance, a line for each link with a live end.
    int components = 0;
    for (int i = 0; i < model_.ComponentCount(); ++i) {
        const CompRecord& r = model_.Component(i);
        if (r.HasLiveWindow() && !r.isOperatorView) ++components;
    }
    int links = 0;
    for (int j = 0; j < model_.LinkCount(); ++j) {
        const ConnLinkRecord& link = model_.Link(j);
        if (link.firstWindow != 0 || link.secondWindow != 0) ++links;
    }
    return {components, links};
}

}  // namespace tv::workbench
