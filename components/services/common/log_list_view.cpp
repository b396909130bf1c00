// The report-style list of a journal, as a table view: a tree view lays all its rows out again at each insertion,
// which a journal taking thousands of rows a second cannot afford.
#include "components/services/common/log_list_view.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPalette>
#include <QTableView>

namespace jov::services {
namespace {

// The list, with the note that a scroll to its end is on its way.
class LogListView final : public QTableView {
public:
    using QTableView::QTableView;
    bool scrollPending = false;
};

void ApplyWidths(QTableView& view, const LogTable& table) {
    for (int i = 0; i < static_cast<int>(table.Columns().size()); ++i)
        view.setColumnWidth(i, table.Columns()[i].width);
}

}  // namespace

QWidget* CreateLogListView(LogTable& table, QWidget* parent) {
    auto* view = new LogListView(parent);
    view->setShowGrid(true);
    view->setWordWrap(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->horizontalHeader()->setStretchLastSection(false);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->horizontalHeader()->setHighlightSections(false);
    // The run screen lends its windows the page's colour, which the header would show beyond its last column.
    QPalette header = view->horizontalHeader()->palette();
    header.setColor(QPalette::Window, header.color(QPalette::Button));
    view->horizontalHeader()->setPalette(header);
    view->setModel(&table);
    ApplyWidths(*view, table);
    QObject::connect(&table, &QAbstractItemModel::modelReset, view, [view, &table] { ApplyWidths(*view, table); });
    QObject::connect(&table, &QAbstractItemModel::headerDataChanged, view,
                     [view, &table] { ApplyWidths(*view, table); });
    QObject::connect(
        view->horizontalHeader(), &QHeaderView::sectionResized, view, [&table](int column, int, int width) {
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

// Scrolling lays the rows out, so the rows of one burst are scrolled to once, when the event loop comes round.
void ScrollLogToEnd(QWidget* view) {
    auto* list = dynamic_cast<LogListView*>(view);
    if (list == nullptr || list->scrollPending) return;
    list->scrollPending = true;
    QMetaObject::invokeMethod(
        list,
        [list] {
            list->scrollPending = false;
            list->scrollToBottom();
        },
        Qt::QueuedConnection);
}

}  // namespace jov::services
