// The design environment put together: the main frame gets the real page views, the palette, the property pane
// and the project tree in its docks, and the commands that need them (the interface switch, run and stop). It
// routes the palette's drops to the page view under the mouse and keeps the panes in step with the selection.
#pragma once

#include "host/pages/page_hooks.h"
#include "host/shell/main_frame.h"
#include "host/workbench/run_command.h"

#include <QObject>

namespace tv {
class PalettePane;
class PropertyPane;
class ProjectTreePane;
}  // namespace tv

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
    RunCommand& Run() { return run_; }

    static DesignPageView* DesignOf(shell::CChildFrame& page);
    static RunPageView* RunOf(shell::CChildFrame& page);

    // Drops the palette's component on the page view under a screen point; false when none is there.
    bool DropAt(const QPoint& globalPos);
    // The operator-view command on one page: the shown view hands over to the other, which is then shown.
    void SwitchView(shell::CChildFrame& page, bool toRun);

private:
    class Hooks;
    void JoinDesignView(DesignPageView& view);
    void ShowSelection();
    void ComponentsChanged();
    void Locate(int index, bool operatorView);

    shell::CMainFrame& frame_;
    CCommon& model_;
    std::unique_ptr<Hooks> hooks_;
    PalettePane* palette_ = nullptr;
    PropertyPane* properties_ = nullptr;
    ProjectTreePane* tree_ = nullptr;
    RunCommand run_;
};

}  // namespace tv::workbench
