// The palette: the catalogue's groups and components with their icons, filtered by the text typed above them.
// Dragging a component writes the model's drag state; the page views create the component where it is released.
#pragma once

#include "host/panes/pane_tree.h"
#include "host/project/common.h"

namespace tv {

class PalettePane : public PaneTree {
    Q_OBJECT
public:
    explicit PalettePane(CCommon& model, QWidget* parent = nullptr);

    // Fills the tree from the model's catalogue: the root, every group, then every component under its group.
    void Fill();
    // The type item of a palette entry, in the full tree; null when none.
    QStandardItem* ItemOfEntry(int paletteIndex) const;

signals:
    // A component's drag began; the model's drag state holds the entry.
    void componentDragStarted(int paletteIndex);
    // The mouse moved or was released during a drag, at a point on the screen; the main frame hands it to the page
    // view under it. A release over the palette itself cancels the drag.
    void componentDragMoved(const QPoint& globalPos);
    void componentDropped(const QPoint& globalPos);

private:
    void BeginDrag(const QModelIndex& visible);
    void EndDrag(const QPoint& globalPos, bool overPalette);

    CCommon& model_;
};

}  // namespace tv
