// The project tree: the component instances of the open project under the palette's groups and types, so that the
// engineer finds a component by its caption and jumps to it.
#pragma once

#include "host/panes/pane_tree.h"
#include "host/project/common.h"

#include <QHash>

namespace tv {

class ProjectTreePane : public PaneTree {
    Q_OBJECT
public:
    explicit ProjectTreePane(CCommon& model, QWidget* parent = nullptr);

    // Rebuilds the tree from the whole catalogue (never from a filtered palette) and the records with a window.
    void FillTree();
    // Removes one instance's item, with its type and group when they empty; the filter cannot bring it back.
    void RemoveComponentItem(int componentIndex);
    // The instance item of a record, in the full tree; null when none.
    QStandardItem* ItemOfComponent(int componentIndex) const;
    // An empty tree, as a closing project leaves it before its components go one by one.
    void Clear();

signals:
    // The pane forgot the shown component and asks the frame to show this one's properties.
    void showPropertiesRequested(int componentIndex);
    // An instance was chosen and selected: the frame brings its page to the front, switches the page to the view
    // that holds the instance and locates it there.
    void locateRequested(int componentIndex, bool operatorView);

private:
    void OnCurrentChanged(const QModelIndex& visible);

    CCommon& model_;
    QHash<int, QStandardItem*> items_;  // the instance items by record index
};

}  // namespace tv
