// The report-style list of a journal.
#include "components/services/common/log_list_view.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTreeView>

namespace jov::services {
namespace {

void ApplyWidths(QTreeView& view, const LogTable& table) {
    for (int i = 0; i < static_cast<int>(table.Columns().size()); ++i)
        view.setColumnWidth(i, table.Columns()[i].width);
}

}  // namespace

QWidget* CreateLogListView(LogTable& table, QWidget* parent) {
    auto* view = new QTreeView(parent);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setItemsExpandable(false);
    view->setAllColumnsShowFocus(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setStyleSheet(
        QStringLiteral("QTreeView::item { border-right: 1px solid #d0d0d0; "
                       "border-bottom: 1px solid #d0d0d0; }"));
    view->header()->setStretchLastSection(false);
    view->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->setModel(&table);
    ApplyWidths(*view, table);
    QObject::connect(&table, &QAbstractItemModel::modelReset, view, [view, &table] { ApplyWidths(*view, table); });
    QObject::connect(&table, &QAbstractItemModel::headerDataChanged, view,
                     [view, &table] { ApplyWidths(*view, table); });
    QObject::connect(view->header(), &QHeaderView::sectionResized, view, [&table](int column, int, int width) {
        if (column < static_cast<int>(table.Columns().size()) && table.Columns()[column].width != width)
            table.SetColumnWidth(column, width);
    });
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view, [view, &table] {
        std::vector<int> rows;
        for (const QModelIndex& index : view->selectionModel()->selectedRows())
            rows.push_back(index.row());
        table.SetSelected(std::move(rows));
    });
    return view;
}

void ScrollLogToEnd(QWidget* view) {
    if (auto* tree = qobject_cast<QTreeView*>(view)) tree->scrollToBottom();
}

}  // namespace jov::services
