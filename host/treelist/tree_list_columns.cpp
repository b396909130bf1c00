// The tree-list's columns: fixed and weighted widths, the share of a width change among the weighted columns,
// hiding and locking, the display order and the column descriptor.
#include "host/treelist/tree_list_state.h"

#include <QCursor>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

namespace tv {

using namespace treelist;

namespace {

int Alignment(int fmt) {
    switch (fmt & 3) {
        case HDF_RIGHT:
            return 2;
        case HDF_CENTER:
            return 1;
        default:
            return 0;
    }
}

}  // namespace

int CTreeListCtrl::ColumnCount() const {
    return static_cast<int>(d_->columns.size());
}

// Hands `delta` pixels to the weighted columns by their weights, so that growing and shrinking by the same amount
// at the same width gives the same widths back.
void CTreeListCtrl::State::ShareDelta(int delta) {
    std::vector<int> weighted;
    int sum = 0;
    for (int c = 0; c < static_cast<int>(columns.size()); ++c)
        if (columns[c].weight > 0) {
            weighted.push_back(c);
            sum += columns[c].weight;
        }
    if (weighted.empty() || delta == 0) return;
    if (weighted.size() == 1) {
        columns[weighted.front()].requested += delta;
    } else {
        const int x = delta <= 0 ? clientWidth - delta : clientWidth;
        const int r = ((x % sum) + sum) % sum;
        std::size_t k = 0;
        int running = 0, s = 0;
        for (std::size_t i = 0; i < weighted.size(); ++i) {
            running += columns[weighted[i]].weight;
            if (running > r) {
                k = i;
                s = running - r;
                break;
            }
        }
        const int q = delta / sum;
        const int m = delta % sum;
        TreeListColumn& start = columns[weighted[k]];
        const int fromM = (m * s) / sum;
        start.requested += q * s + fromM;
        int carry = (m * s) % sum;
        int toGive = m - fromM;
        const bool startDone = start.weight <= s;
        std::vector<std::size_t> order;
        for (std::size_t i = 1; i < weighted.size(); ++i)
            order.push_back((k + i) % weighted.size());
        if (!startDone) order.push_back(k);
        if (startDone) s = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            TreeListColumn& column = columns[weighted[order[i]]];
            if (i + 1 == order.size()) {
                const int weight = order[i] == k ? column.weight - s : column.weight;
                column.requested += weight * q + toGive;
            } else {
                const int part = carry + m * column.weight;
                column.requested += q * column.weight + part / sum;
                toGive -= part / sum;
                carry = part % sum;
            }
        }
    }
    for (int c : weighted) {
        TreeListColumn& column = columns[c];
        const int width = column.enforced ? std::max(column.requested, column.minimum) : std::max(0, column.requested);
        if (width != column.width) {
            column.width = width;
            ApplyWidth(c);
            NoticeColumn(c);
        }
    }
}

void CTreeListCtrl::State::ApplyWidth(int column) {
    settingWidths = true;
    q.header()->resizeSection(column, columns[column].width);
    settingWidths = false;
}

void CTreeListCtrl::State::ApplyWidths() {
    settingWidths = true;
    QHeaderView* header = q.header();
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        const TreeListColumn& column = columns[c];
        header->resizeSection(c, column.width);
        const bool locked = (exStyle & TLCS_LOCKEDWIDTHS) || column.saved != 0;
        header->setSectionResizeMode(c, locked ? QHeaderView::Fixed : QHeaderView::Interactive);
    }
    header->setStretchLastSection(columns.empty());
    settingWidths = false;
}

void CTreeListCtrl::State::NoticeColumn(int column) {
    if (!(exStyle & TLCS_COLUMNNOTICES) || column < 0 || column >= static_cast<int>(columns.size())) return;
    emit q.columnAltered(column, q.header()->visualIndex(column), ColumnLeft(column), columns[column].width);
}

int CTreeListCtrl::State::ColumnLeft(int column) const {
    return q.header()->sectionPosition(column);
}

// A width set by the user or by a double click on a divider.
void CTreeListCtrl::State::ResizeColumn(int index, int width) {
    TreeListColumn& column = columns[index];
    if (column.enforced && width < column.minimum) {
        width = column.minimum;
        if (width == column.requested && width == column.width) {
            ApplyWidth(index);
            return;
        }
    }
    if (exStyle & TLCS_RESIZENEXTCOLUMN) {
        if (index == 0) width = std::max(width, 1);
        QHeaderView* header = q.header();
        int next = -1;
        for (int visual = header->visualIndex(index) + 1; visual < header->count(); ++visual) {
            const int candidate = header->logicalIndex(visual);
            if (columns[candidate].saved == 0) {
                next = candidate;
                break;
            }
        }
        if (next < 0) {
            ApplyWidth(index);
            return;
        }
        TreeListColumn& neighbour = columns[next];
        int other = neighbour.width - (width - column.width);
        if (other < 0) {
            width += other;
            other = 0;
        }
        if (neighbour.enforced && other < neighbour.minimum) {
            width -= neighbour.minimum - other;
            other = neighbour.minimum;
        }
        if (other != neighbour.width) {
            neighbour.width = neighbour.requested = other;
            ApplyWidth(next);
            NoticeColumn(next);
        }
    }
    const bool changed = column.width != width;
    column.requested = column.width = width;
    ApplyWidth(index);
    if (changed) NoticeColumn(index);
    q.viewport()->update();
}

int CTreeListCtrl::State::ContentWidth(int column) {
    int widest = 0;
    const QFontMetrics metrics = q.fontMetrics();
    const bool hasImages = !images[static_cast<int>(ImageKind::Normal)].isEmpty();
    for (TreeItem item : Rows()) {
        const TreeListItem* record = Item(item);
        if (column == 0) {
            int width = record->level * indent + 8 + metrics.horizontalAdvance(LabelOf(item));
            if (hasImages && record->image >= 0) width += q.iconSize().width();
            if (q.rootIsDecorated()) width += indent;
            if (builtInChecks || !images[static_cast<int>(ImageKind::State)].isEmpty()) width += 16;
            if (exStyle & TLCS_CELLLINES) width += 1;
            widest = std::max(widest, width);
        } else {
            widest = std::max(widest, metrics.horizontalAdvance(CellText(item, column)) + 8);
        }
    }
    return widest;
}

int CTreeListCtrl::AddColumn(int position, const TreeListColumnDesc& desc) {
    State& s = *d_;
    if (s.columns.size() >= static_cast<std::size_t>(kMaxColumns)) return -1;
    s.clientWidth = viewport()->width();
    TreeListColumn column;
    if (desc.mask & TLCCM_TEXT) column.text = desc.text;
    if (desc.mask & TLCCM_FORMAT) {
        column.fmt = desc.fmt;
        column.alignment = Alignment(desc.fmt);
    }
    if (desc.mask & TLCCM_IMAGE) {
        column.image = desc.image;
        column.hasImage = true;
    }
    if (desc.mask & TLCCM_MINCX) {
        column.minimum = desc.minimum >= 0 ? desc.minimum : -desc.minimum;
        column.enforced = desc.minimum >= 0;
    }
    int weightedSum = 0, fixedSum = 0, weights = 0;
    for (const TreeListColumn& c : s.columns) {
        if (c.weight > 0) {
            weightedSum += c.requested;
            weights += c.weight;
        } else {
            fixedSum += c.requested;
        }
    }
    int take = 0;
    if (desc.mask & TLCCM_CX) {
        column.requested = desc.cx;
    } else {
        column.weight = std::clamp((desc.mask & TLCCM_WEIGHT) ? desc.cx : 1, 1, 255);
        if (weights == 0) {
            column.requested = std::max(0, s.clientWidth - fixedSum);
        } else {
            take = weightedSum * column.weight / (weights + column.weight);
            column.requested = take;
        }
    }
    column.width = column.enforced ? std::max(column.requested, column.minimum) : std::max(0, column.requested);
    if ((desc.mask & TLCCM_MARK) && (desc.fmt & TLCCF_MARKED)) column.marked = true;
    if ((desc.mask & TLCCM_KEEPWIDTH) && (desc.fmt & TLCCF_KEEPWIDTH))
        column.saved = column.width > 0 ? column.width : 100;
    const int index = std::clamp(position, 0, static_cast<int>(s.columns.size()));
    const bool first = s.columns.empty();
    if (!first) s.model->beginInsertColumns(QModelIndex(), index, index);
    s.columns.insert(s.columns.begin() + index, column);
    for (const auto& record : s.table) {
        if (record && record->cells.size() > static_cast<std::size_t>(index))
            record->cells.insert(record->cells.begin() + index, nullptr);
        else if (record && !record->cells.empty())
            record->cells.resize(s.columns.size());
    }
    if (s.focusColumn >= index && index > 0 && !first) ++s.focusColumn;
    if (!first) s.model->endInsertColumns();
    s.model->ChangedHeader();
    header()->setVisible(!(s.exStyle & TLCS_HIDEHEADER));
    if (take > 0) {
        // The new weighted column's share comes from the others.
        const int weight = s.columns[index].weight;
        s.columns[index].weight = 0;
        s.ShareDelta(-take);
        s.columns[index].weight = weight;
    }
    s.ApplyWidths();
    s.UpdateRowHeight();
    s.NoticeColumn(index);
    return index;
}

int CTreeListCtrl::InsertColumn(int position, const QString& text, int format, int width, int minimum) {
    TreeListColumnDesc desc;
    if (!text.isNull()) {
        desc.mask |= TLCCM_TEXT;
        desc.text = text;
    }
    if (format >= 0) {
        desc.mask |= TLCCM_FORMAT | TLCCM_MARK;
        desc.fmt = format;
    }
    if (minimum != kDefaultMinimum) {
        desc.mask |= TLCCM_MINCX;
        desc.minimum = minimum;
    }
    if (width >= 0) {
        desc.mask |= TLCCM_CX;
        desc.cx = width;
    } else {
        desc.mask |= TLCCM_WEIGHT;
        desc.cx = -width;
    }
    return AddColumn(position, desc);
}

bool CTreeListCtrl::RemoveColumn(int index) {
    State& s = *d_;
    if (index < 0 || index >= ColumnCount()) return false;
    if (index > 0) {
        if (s.editItem != 0 && s.editColumn == index) EndEditLabelNow(true);
        if (s.focusColumn == index && s.focus != 0) {
            s.focusColumn = 0;
            s.SyncSelection();
        }
        if (s.cursorColumn == index) s.cursorColumn = 0;
        if (s.dropColumn == index) MarkDropCell(0, 0);
    }
    const TreeListColumn removed = s.columns[index];
    const bool last = s.columns.size() == 1;
    if (!last) s.model->beginRemoveColumns(QModelIndex(), index, index);
    s.columns.erase(s.columns.begin() + index);
    for (const auto& record : s.table)
        if (record && record->cells.size() > static_cast<std::size_t>(index))
            record->cells.erase(record->cells.begin() + index);
    if (s.focusColumn > index) --s.focusColumn;
    if (s.cursorColumn > index) --s.cursorColumn;
    if (s.dropColumn > index) --s.dropColumn;
    if (s.editColumn > index) --s.editColumn;
    if (!last) s.model->endRemoveColumns();
    s.model->ChangedHeader();
    if (last) header()->setVisible(false);
    if (removed.weight > 0 && removed.requested != 0) s.ShareDelta(removed.requested);
    s.ApplyWidths();
    s.UpdateRowHeight();
    return true;
}

bool CTreeListCtrl::ReadColumn(int index, TreeListColumnDesc& desc) const {
    const State& s = *d_;
    if (index < 0 || index >= ColumnCount()) return false;
    const TreeListColumn& column = s.columns[index];
    if (desc.mask & TLCCM_FORMAT) desc.fmt = column.fmt;
    if (desc.mask & TLCCM_IMAGE) desc.image = column.image;
    if (desc.mask & TLCCM_CX) desc.cx = column.width;
    if (desc.mask & TLCCM_TEXT) desc.text = column.text;
    if (desc.mask & TLCCM_MINCX) desc.minimum = column.enforced ? column.minimum : -column.minimum;
    return true;
}

bool CTreeListCtrl::WriteColumn(int index, const TreeListColumnDesc& desc) {
    State& s = *d_;
    if (index < 0 || index >= ColumnCount()) return false;
    TreeListColumn& column = s.columns[index];
    if (desc.mask & TLCCM_KEEPWIDTH) {
        if (desc.fmt & TLCCF_KEEPWIDTH) {
            if (column.saved == 0) column.saved = column.width > 0 ? column.width : 100;
        } else {
            column.saved = 0;
        }
    }
    if (desc.mask & TLCCM_TEXT) column.text = desc.text;
    if (desc.mask & TLCCM_IMAGE) {
        column.image = desc.image;
        column.hasImage = true;
    }
    if (desc.mask & TLCCM_FORMAT) {
        column.fmt = desc.fmt;
        column.alignment = Alignment(desc.fmt);
    }
    if (desc.mask & TLCCM_MARK) column.marked = (desc.fmt & TLCCF_MARKED) != 0;
    if (desc.mask & TLCCM_MINCX) {
        column.minimum = desc.minimum >= 0 ? desc.minimum : -desc.minimum;
        column.enforced = desc.minimum >= 0;
    }
    s.model->ChangedHeader();
    if (desc.mask & TLCCM_CX) {
        int width = desc.cx;
        if (width == kRestoreWidth) width = column.saved > 0 ? column.saved : column.width;
        const bool changed = width != column.width;
        column.requested = column.width = std::max(0, width);
        if (changed) s.NoticeColumn(index);
    }
    s.ApplyWidths();
    viewport()->update();
    return true;
}

int CTreeListCtrl::ColumnWidth(int index) const {
    if (index < 0 || index >= ColumnCount()) return 0;
    return d_->columns[index].width;
}

int CTreeListCtrl::ColumnContentWidth(int index) const {
    if (index < 0 || index >= ColumnCount()) return 0;
    return d_->ContentWidth(index);
}

bool CTreeListCtrl::SetColumnWidth(int index, int width) {
    if (index < 0 || index >= ColumnCount() || width < 0) return false;
    TreeListColumnDesc desc;
    desc.mask = TLCCM_CX;
    desc.cx = width;
    return WriteColumn(index, desc);
}

bool CTreeListCtrl::SetColumnSequence(std::span<const int> order) {
    State& s = *d_;
    const int n = ColumnCount();
    std::vector<int> wanted(order.begin(), order.end());
    if (wanted.empty()) {
        for (int c = 0; c < n; ++c)
            wanted.push_back(c);
    }
    if (static_cast<int>(wanted.size()) != n || n == 0 || wanted.front() != 0) return false;
    std::vector<int> sorted = wanted;
    std::sort(sorted.begin(), sorted.end());
    for (int c = 0; c < n; ++c)
        if (sorted[c] != c) return false;
    if (wanted == ColumnSequence()) return true;
    s.settingWidths = true;
    for (int position = 0; position < n; ++position)
        header()->moveSection(header()->visualIndex(wanted[position]), position);
    s.settingWidths = false;
    viewport()->update();
    for (int c = 0; c < n; ++c)
        s.NoticeColumn(c);
    return true;
}

std::vector<int> CTreeListCtrl::ColumnSequence() const {
    std::vector<int> order;
    for (int position = 0; position < ColumnCount(); ++position)
        order.push_back(header()->logicalIndex(position));
    return order;
}

// A change of the control's width goes to the weighted columns.
bool CTreeListCtrl::eventFilter(QObject* watched, QEvent* event) {
    State& s = *d_;
    if (watched == viewport() && event->type() == QEvent::Resize) {
        const int width = viewport()->width();
        const int delta = width - s.clientWidth;
        s.clientWidth = width;
        if (delta != 0) s.ShareDelta(delta);
    }
    // The mouse may leave the rows for the tip that lies over them; the tip goes only when it left the text.
    if (watched == viewport() && event->type() == QEvent::Leave) s.FollowTip(viewport()->mapFromGlobal(QCursor::pos()));
    if (s.editor && watched == s.editor.data()) return s.EditorEvent(event);
    return QTreeView::eventFilter(watched, event);
}

}  // namespace tv
