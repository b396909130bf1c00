// The main frame's four docking panes: the component palette, the project tree, the watch pane and the property
// pane. The panes' own widgets are set into them; until then each pane is empty.
#pragma once

#include <QString>

#include <array>

class QDockWidget;
class QMainWindow;
class QWidget;

namespace tv::shell {

enum class Pane { Palette, ProjectTree, Watch, Properties };

class DockingPanes {
public:
    // Creates the panes in their order, docks them and shows the palette and the property pane.
    bool CreatePanes(QMainWindow& frame);

    QDockWidget* Dock(Pane pane) const { return docks_[static_cast<int>(pane)]; }
    // Puts a pane's own widget in; the dock takes it.
    void SetPaneWidget(Pane pane, QWidget* widget);
    // Shows a hidden pane or hides a visible one; a pane shown comes to the front of its tabs.
    void Toggle(Pane pane);
    // Shows a pane where it is docked; with `toFront` its tab comes to the front, else the tab in front stays.
    void Show(Pane pane, bool toFront);
    bool IsVisible(Pane pane) const;

    static QString Title(Pane pane);

private:
    std::array<QDockWidget*, 4> docks_{};
};

}  // namespace tv::shell
