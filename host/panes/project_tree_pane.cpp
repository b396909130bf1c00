// Building the project tree and following the engineer's choice of an instance.
#include "host/panes/project_tree_pane.h"

#include "host/panes/component_icons.h"

#include <QItemSelectionModel>

namespace tv {

// Lists the project's component records in a tree of group, type and instance, and turns a change
// of the current item into a selection in the shared model. FillTree joins records to palette
// entries by progId and fills items_, the map from record index to item that lookups and removals
// use. The items belong to the tree's model, so items_ has to change together with it: a rebuild
// empties both, and a removal takes the map entry before the row.
ProjectTreePane::ProjectTreePane(CCommon& model, QWidget* parent) : PaneTree(parent), model_(model) {
    setObjectName(QStringLiteral("ProjectTreePane"));
    View().setObjectName(QStringLiteral("Library"));
    FilterEdit().setPlaceholderText(QStringLiteral("Поиск в проекте"));
    // The base constructor's setModel has already made this selection model; giving the view
    // another model later would replace it and leave this connection on the old one.
    connect(View().selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { OnCurrentChanged(current); });
}

void ProjectTreePane::FillTree() {
    QStandardItem* root = MakeRoot();
    root->setText(QStringLiteral("Проект"));
    // MakeRoot cleared the model and deleted the old items, so the pointers kept here no longer
    // point to anything.
    items_.clear();
    const Catalogue& catalogue = model_.catalogue;

    // Every record with a window is listed once per instance, so a component with both views appears twice.
    QHash<QString, std::vector<int>> byProgId;
    for (int i = 0; i < model_.ComponentCount(); ++i)
        if (model_.HasWindow(i)) byProgId[model_.Component(i).progId].push_back(i);

    for (const CatalogueGroup& group : catalogue.groups) {
        const QColor colour = GroupTileColor(group.name, group.number);
        auto* groupItem = new QStandardItem(GroupIcon(group.name, colour), group.name);
        groupItem->setData(static_cast<int>(PaneItemKind::Group), kItemKindRole);
        for (const PaletteEntry& entry : catalogue.palette) {
            if (entry.group != group.number) continue;
            const auto instances = byProgId.constFind(entry.progId);
            // A type without instances gets no item, and neither does a record whose progId no
            // palette entry names.
            if (instances == byProgId.constEnd()) continue;
            auto* type = new QStandardItem(ComponentIcon(entry.glyph, colour), entry.name);
            type->setData(static_cast<int>(PaneItemKind::Type), kItemKindRole);
            type->setData(entry.index, kPaletteIndexRole);
            QList<QStandardItem*> rows;
            rows.reserve(static_cast<qsizetype>(instances->size()));
            for (int index : *instances) {
                const CompRecord& record = model_.Component(index);
                auto* instance = new QStandardItem(record.caption);
                instance->setData(static_cast<int>(PaneItemKind::Instance), kItemKindRole);
                instance->setData(index, kComponentIndexRole);
                instance->setToolTip(record.isOperatorView ? QStringLiteral("Экземпляр панели оператора")
                                                           : QStringLiteral("Экземпляр схемы"));
                rows.append(instance);
                items_.insert(index, instance);
            }
            type->appendRows(rows);
            // Sorts by caption; items_ holds pointers rather than rows, so the new order does not
            // disturb it.
            type->sortChildren(0);
            groupItem->appendRow(type);
            // A ProgID the palette lists twice is listed once.
            byProgId.remove(entry.progId);
        }
        if (groupItem->rowCount() == 0)
            delete groupItem;
        else
            root->appendRow(groupItem);
    }
    FilterNow();
}

void ProjectTreePane::Clear() {
    MakeRoot()->setText(QStringLiteral("Проект"));
    items_.clear();
    FilterNow();
}

QStandardItem* ProjectTreePane::ItemOfComponent(int componentIndex) const {
    return items_.value(componentIndex, nullptr);
}

void ProjectTreePane::RemoveComponentItem(int componentIndex) {
    QStandardItem* item = items_.take(componentIndex);
    if (item == nullptr) return;
    QStandardItem* type = item->parent();
    QStandardItem* group = type->parent();
    // removeRow deletes the item, so both ancestors are read beforehand. With one instance in the
    // only type of a group, the instance, type and group rows go in turn and the root stays.
    type->removeRow(item->row());
    if (type->rowCount() == 0) group->removeRow(type->row());
    if (group->rowCount() == 0) Root()->removeRow(group->row());
}

void ProjectTreePane::OnCurrentChanged(const QModelIndex& visible) {
    const QModelIndex source = Source(visible);
    const QStandardItem* item = Model().itemFromIndex(source);
    // Filters out the invalid index of a lost current item, for which itemFromIndex gives null, as
    // well as the root, groups and types.
    if (item == nullptr || item->hasChildren() || item->data(kItemKindRole) != int(PaneItemKind::Instance)) return;
    const int index = item->data(kComponentIndexRole).toInt();
    if (!model_.IsComponentIndex(index)) return;
    emit showPropertiesRequested(index);

    model_.ClearSelection();
    // The selection is written before locateRequested goes out, so its receivers find the
    // component already marked as selected.
    model_.selectedComponents.push_back(index);
    model_.Component(index).selected = true;
    emit locateRequested(index, model_.Component(index).isOperatorView);
    emit showPropertiesRequested(model_.selectedComponents.front());
}

}  // namespace tv
