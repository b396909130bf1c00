// Filling the palette from the catalogue and starting the drag of a component.
#include "host/panes/palette_pane.h"

#include "host/panes/component_icons.h"

#include <map>

namespace tv {

// Builds a tree of groups and palette entries in the base class's model, and turns the view's drag
// gesture into the model's shared drag state and signals. Each entry item carries its palette
// index, which links the tree, the drag and ItemOfEntry. A drag runs from BeginDrag, which copies
// the entry into the drag state, through forwarded moves to EndDrag, which cancels it or announces
// a drop. The items are built from the catalogue as it stands when Fill runs.
PalettePane::PalettePane(CCommon& model, QWidget* parent) : PaneTree(parent), model_(model) {
    setObjectName(QStringLiteral("PalettePane"));
    // PaneTreeView::SetDragging compares this name, and changes the cursor only for a view that
    // bears it.
    View().setObjectName(QStringLiteral("Library"));
    FilterEdit().setPlaceholderText(QStringLiteral("Поиск компонента"));
    connect(&View(), &PaneTreeView::dragBegun, this, &PalettePane::BeginDrag);
    connect(&View(), &PaneTreeView::dragMoved, this, &PalettePane::componentDragMoved);
    connect(&View(), &PaneTreeView::dragReleased, this, &PalettePane::EndDrag);
}

void PalettePane::Fill() {
    QStandardItem* root = MakeRoot();
    const Catalogue& catalogue = model_.catalogue;
    std::map<int, QStandardItem*> groups;
    std::map<int, QColor> colours;
    for (const CatalogueGroup& group : catalogue.groups) {
        const QColor colour = GroupTileColor(group.name, group.number);
        auto* item = new QStandardItem(GroupIcon(group.name, colour), group.name);
        item->setData(static_cast<int>(PaneItemKind::Group), kItemKindRole);
        root->appendRow(item);
        groups[group.number] = item;
        colours[group.number] = colour;
    }
    for (const PaletteEntry& entry : catalogue.palette) {
        auto group = groups.find(entry.group);
        // An entry whose group number is not in the catalogue is left out; past this check
        // colours[entry.group] finds a stored colour and inserts no default one.
        if (group == groups.end()) continue;
        auto* item = new QStandardItem(ComponentIcon(entry.glyph, colours[entry.group]), entry.name);
        item->setData(static_cast<int>(PaneItemKind::Type), kItemKindRole);
        item->setData(entry.index, kPaletteIndexRole);
        item->setToolTip(entry.help.isEmpty() ? entry.name : entry.name + u'\n' + entry.help);
        group->second->appendRow(item);
    }
    FilterNow();
}

QStandardItem* PalettePane::ItemOfEntry(int paletteIndex) const {
    QStandardItem* root = Root();
    if (root == nullptr) return nullptr;
    for (int g = 0; g < root->rowCount(); ++g) {
        QStandardItem* group = root->child(g);
        for (int t = 0; t < group->rowCount(); ++t)
            if (group->child(t)->data(kPaletteIndexRole) == paletteIndex) return group->child(t);
    }
    return nullptr;
}

void PalettePane::BeginDrag(const QModelIndex& visible) {
    // The root and the groups carry no entry and start nothing.
    const QVariant index = visible.data(kPaletteIndexRole);
    if (!index.isValid()) return;
    const int paletteIndex = index.toInt();
    // The stored index is used as a position in catalogue.palette, so an index left from a longer
    // catalogue is dropped here.
    if (paletteIndex < 0 || paletteIndex >= static_cast<int>(model_.catalogue.palette.size())) return;
    model_.drag.kind = QString::fromLatin1(PaletteDrag::kComponentKind);
    model_.drag.entry = model_.catalogue.palette[paletteIndex];
    View().setCurrentIndex(visible);
    model_.drag.active = true;
    model_.drag.mouseDown = true;
    // The view emits dragMoved only while this flag is set, so the same mouse move that began the
    // drag already reports its first position.
    View().SetDragging(true);
    emit componentDragStarted(paletteIndex);
}

void PalettePane::EndDrag(const QPoint& globalPos, bool overPalette) {
    View().SetDragging(false);
    model_.drag.mouseDown = false;
    if (overPalette) {
        model_.drag.active = false;
        return;
    }
    // The drag stays active here, so a receiver of the drop still finds the entry in the drag
    // state.
    emit componentDropped(globalPos);
}

}  // namespace tv
