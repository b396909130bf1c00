// The design environment put together: the main frame gets the real page views, the palette, the property pane
// and the project tree in its docks, and the commands that need them (the interface switch, run and stop). It
// routes the palette's drops to the page view under the mouse, keeps the panes in step with the selection, and
// opens and saves the project over the window's pages, with the title and status line following it.
#pragma once

#include "host/file/clipboard.h"
#include "host/pages/page_hooks.h"
#include "host/project/configuration.h"
#include "host/shell/file_commands.h"
#include "host/shell/main_frame.h"
#include "host/shell/status_progress.h"
#include "host/workbench/run_command.h"
#include "host/workbench/window_pages.h"

#include <QImage>
#include <QObject>

#include <span>

class QPrinter;

namespace tv {
class CConfigurationDlg;
class PalettePane;
class PropertyPane;
class ProjectTreePane;
class CWatchView;
}  // namespace tv

namespace tv::scheme {
class SchemeWidget;
}

namespace tv::opc {
class OpcClient;
class COPCTagsTreeListDlg;
}  // namespace tv::opc

namespace tv::workbench {

class DesignPageView;
class RunPageView;

class Workbench final : public QObject {
    Q_OBJECT
public:
    // Joins the frame, after its create step and before its first page.
    explicit Workbench(shell::CMainFrame& frame);
    ~Workbench() override;

    PalettePane& Palette() const { return *palette_; }
    PropertyPane& Properties() const { return *properties_; }
    ProjectTreePane& Tree() const { return *tree_; }
    CWatchView& Watch() const { return *watch_; }
    RunCommand& Run() { return run_; }
    shell::FileCommands& Files() { return *files_; }
    ComponentClipboard& Clipboard() { return clipboard_; }
    ProjectConfiguration& Configuration() { return configuration_; }
    CConfigurationDlg& ConfigurationDialog() const { return *configurationDialog_; }

    static DesignPageView* DesignOf(shell::CChildFrame& page);
    static RunPageView* RunOf(shell::CChildFrame& page);

    // Drops the palette's component on the page view under a screen point; false when none is there.
    bool DropAt(const QPoint& globalPos);
    // The operator-view command on one page: the shown view hands over to the other, which is then shown.
    void SwitchView(shell::CChildFrame& page, bool toRun);
    // The ProgIDs of the ignore file, which loading skips.

    // Fits the active page's scheme into its view.
    void AutoScale();
    // Prints what the active page shows; false when there is nothing to print or the printer refused.
    bool PrintActiveView(QPrinter& printer);
    // The picture that printing puts on the page: the shown view as the screen shows it.
    QImage PictureOfActiveView() const;
    // Moves the keyboard focus to the next (1) or previous (-1) of the page area and the shown panes.
    void FocusNextArea(int step);
    // The menus of a page view after a right click at a point of the view's widget: the component menu of the
    // selection, or the view menu; the chosen command is carried out on that view.
    void ShowMenus(shell::CChildFrame& page, bool designView, QPoint local);
    void RunMenuCommand(shell::CChildFrame& page, bool designView, QPoint local, int command);
    // The alignment commands of the ribbon on the active page's selection.
    void OnAlign(int command);

    // The clipboard commands: copy the selection; copy and delete it; paste at the offset of the paste count or at
    // a point of the active page's current view.
    void OnEditCopy();
    void OnEditCut();
    // Selects every component of the active page's current view.
    void SelectAll();
    void PasteObjects(int x, int y, bool atPoint);
    // "Объединить проекты": another project file added to the open one.
    void OnMergeProjects();
    void MergeProject(const QString& path);
    // "Конфигурация проекта": the dialog with the project tree's components, shown.
    void ShowConfiguration();

    opc::OpcClient& Opc() const { return *opc_; }
    opc::COPCTagsTreeListDlg& OpcTags() const { return *opcTags_; }
    // The tag browser's menu commands: a new OPC input component for an item at the top left of the active page's
    // scheme, or the first selected one turned to the item; true when a component got it.
    bool AddOpcTag(const QString& host, const QString& progId, const QString& itemId);
    bool ChangeOpcTag(const QString& host, const QString& progId, const QString& itemId);

private:
    class Hooks;
    // The page whose design view or run view this is, or null.
    shell::CChildFrame* PageOfView(const CBasic& view) const;
    // Events 114 to 117 and 157 of a component on `view`.
    void OnPageRequest(CBasic& view, DispId id, std::span<Variant> args);
    // The requests of a property manager (sets 125 to 128, reads 141 to 144): target window, dispatch id, value.
    void OnPropertyManager(DispId id, std::span<Variant> args);
    // Both views of the page take the background (or grid) colour and are redrawn; a new background goes to the
    // page's components too.
    void SetPageColour(shell::CChildFrame& page, bool background, ColorRef colour);
    // The property pane applied the page's record: its colours and its name reach the views and the tab.
    void ApplyPageRecord(int pageIndex);
    void JoinDesignView(DesignPageView& view);
    void JoinRunView(shell::CChildFrame& page, RunPageView& view);
    void BindEditing();
    void DeleteOnRunView(RunPageView& view);
    void ShowDropFrame(const QPoint& globalPos, bool dragging);
    // The property pane follows the page whose tab is in front.
    void FollowActivePage();
    void ShowSelection();
    void ComponentsChanged();
    void Locate(int index, bool operatorView);
    void BindFiles();
    void BindClipboard();
    // What the frame takes from a loaded or merged file, and what the panes show after it.
    void ApplyLoaded(const ProjectContent& content);
    LoadOptions MakeLoadOptions();
    void DeliverLog(const ProjectMessages& messages);
    QString ScadaFolder() const;
    void BindViewCommands();
    scheme::SchemeWidget* ActiveScheme() const;
    void ReadCatalogueFiles();
    void BindOpc();
    void ApplyOpcTag(int index, const QString& host, const QString& progId, const QString& itemId);
    std::pair<int, int> SchemeCounts() const;

    shell::CMainFrame& frame_;
    CCommon& model_;
    std::unique_ptr<Hooks> hooks_;
    bool gridReloadPending_ = false;
    PalettePane* palette_ = nullptr;
    PropertyPane* properties_ = nullptr;
    ProjectTreePane* tree_ = nullptr;
    CWatchView* watch_ = nullptr;
    RunCommand run_;
    WindowPages pages_;
    std::unique_ptr<shell::FileCommands> files_;
    ComponentClipboard clipboard_{QString()};
    ProjectConfiguration configuration_;
    CConfigurationDlg* configurationDialog_ = nullptr;
    shell::StatusProgressReport progress_;
    QStringList ignored_;
    std::unique_ptr<opc::OpcClient> opc_;
    opc::COPCTagsTreeListDlg* opcTags_ = nullptr;
};

// What the status line says when a component without a block is dropped on a link scheme.
QString OperatorOnlyText(const PaletteEntry& entry);

}  // namespace tv::workbench
