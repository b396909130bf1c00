// The property pane: the properties of the first selected component, of a selected group element, or of the
// active page, in the property grid; every edit is written into all selected components of the shown type. It also
// aligns operator windows for the ribbon's alignment commands.
#pragma once

#include "host/panes/property_grid.h"
#include "host/project/common.h"
#include "host/project/property_set.h"

#include <QLabel>
#include <QWidget>

#include <optional>
#include <vector>

class QToolButton;

namespace tv {

// The ribbon's alignment commands.
enum class AlignCommand {
    Left = 32857,
    Top = 32858,
    CenterHorizontally = 32859,
    CenterVertically = 32860,
    Right = 32861,
    Bottom = 32862,
    SameWidth = 32863,
    SameHeight = 32864,
    DistributeHorizontally = 32865,
    DistributeVertically = 32866,
};

class PropertyPane : public QWidget {
    Q_OBJECT
public:
    // `owner` is the window that message boxes of failed writes are shown on.
    explicit PropertyPane(CCommon& model, WindowHandle owner = 0, QWidget* parent = nullptr);

    ComponentPropertySet& Set() { return set_; }
    PropertyGrid& Grid() { return *grid_; }
    void SetChoices(PropertyChoices choices) { choices_ = std::move(choices); }
    // The active page frame: its page index (-1 when there is none) and whether it shows its run view. When another
    // page becomes active, or the frame shows its other view, with nothing selected the grid shows that page;
    // otherwise it shows nothing until the selection is filled in again. So an edit never carries one page's values
    // into another, and no value stays on show that the switch of views has changed.
    void SetActivePage(int page, bool operatorView);
    // The record whose properties the grid shows, or -1.
    int ShownComponent() const;

public slots:
    // Fills the grid with the first selected component's properties (or a group element's).
    void ShowProperties();
    // Fills the grid with the active page's properties.
    void ShowPageProperties();
    // Forgets the shown component; the grid keeps its items until the next fill.
    void ClearProperties();
    // After an edit (command 0) or for an alignment command: writes the grid into the selected components of the
    // shown type, or into the page or the group element.
    void OnPropertyEdited(int command = 0);
    // Reads the shown component's values again and shows them; while a cell is being edited, once the edit ends.
    void ReloadProperties();
    void ExpandAll();

signals:
    // The page's record took the grid's values; the frame hands name and colours to its views and redraws them.
    void pageApplied(int page);
    // A group element took its name and colour; the active frame is to be repainted.
    void groupBoxApplied(int index);
    // A component received the grid's values; its watch row is to be refreshed.
    void componentApplied(int index);

private:
    enum class Mode { Component, Page };
    void FillGrid(Mode mode);
    // Forgets the shown component and empties the grid.
    void ShowNothing();
    // How the shown component took the value of the last edited cell.
    struct EditTaken {
        QString before;       // what it held before the edit, as text
        QString given;        // the value written, as the set converted it
        bool failed = false;  // the value could not be converted, or the component answered its write with a failure
    };
    // Writes every shown value into the component; answers the descriptors whose write failed.
    std::vector<int> ApplyGridToComponent(WindowHandle window);
    // The values that the instance of record `index` holds of the listed properties, as text.
    QStringList HeldValues(int index, WindowHandle window);
    // Reads the shown component's values again and shows them. When the last edited cell (`edited`, typed as
    // `typed`) was refused, or was kept in another form than written, the help line says what the component kept;
    // of a masked property it never shows a text.
    void ShowHeldValues(int edited, const QString& typed, const std::optional<EditTaken>& taken);
    void ApplyGroupBox(int index);
    void ApplyPageProperties(int page);
    void Align(AlignCommand command);
    void ShowDescription(const QModelIndex& index);

    CCommon& model_;
    ComponentPropertySet set_;
    PropertyChoices choices_;
    PropertyGrid* grid_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* description_ = nullptr;
    QToolButton* alphabetic_ = nullptr;
    int activePage_ = -1;
    bool operatorView_ = false;
    bool showsPage_ = false;
    bool reloadAfterEdit_ = false;  // a reload was asked for while a cell was being edited
    std::vector<std::pair<WindowHandle, int>> alignTargets_;
};

}  // namespace tv
