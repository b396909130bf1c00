// The order of the tree-list's items: walking them, finding, moving an item among its siblings, and sorting.
#include "host/treelist/tree_list_state.h"

#include <algorithm>

namespace tv {

using namespace treelist;

// ---- Walking ---------------------------------------------------------------------------------------------------

namespace {

// The next item in tree order, depth first; within `stop`'s branch when given.
TreeItem NextInTree(const CTreeListCtrl::State& s, TreeItem item, TreeItem stop = 0) {
    // The record is read without a check, so callers pass a valid item. Children come first
    // whether or not the item is expanded, so this walk also reaches items that have no row.
    const TreeListItem* record = s.Item(item);
    if (!record->children.empty()) return record->children.front();
    // With no child left, the walk climbs until some ancestor has a following sibling. If 5 is
    // `stop` and has the children 6 and 7, the step from 7 climbs to 5, the loop ends and the
    // result is 0. A childless `stop` ends it at once.
    while (item != 0 && item != stop) {
        record = s.Item(item);
        const std::vector<TreeItem>& siblings = s.ChildrenOf(record->parent);
        if (static_cast<std::size_t>(record->indexInParent) + 1 < siblings.size())
            return siblings[record->indexInParent + 1] == stop ? 0 : siblings[record->indexInParent + 1];
        item = record->parent;
    }
    return 0;
}

}  // namespace

// Returns 0 when there is no such item. The column codes return a column number cast to TreeItem,
// so for them 0 means column 0 and not "none".
TreeItem CTreeListCtrl::GetNextItem(TreeItem item, Next code) const {
    const State& s = *d_;
    // Steps through the parent's list by indexInParent, so that number must match the item's real
    // position. Whatever reorders a list has to renumber it before the next call.
    const auto sibling = [&](int step) -> TreeItem {
        const TreeListItem* record = s.Item(item);
        if (record == nullptr) return 0;
        const std::vector<TreeItem>& siblings = s.ChildrenOf(record->parent);
        const int at = record->indexInParent + step;
        return at >= 0 && at < static_cast<int>(siblings.size()) ? siblings[at] : 0;
    };
    switch (code) {
        case Next::Root:
            return s.top.empty() ? 0 : s.top.front();
        case Next::NextSibling:
            return sibling(1);
        case Next::Previous:
            return sibling(-1);
        case Next::Parent:
            return s.Valid(item) ? s.Item(item)->parent : 0;
        case Next::Child:
            // TVI_ROOT and 0 both stand for the top level here, whose items live in `top` and not
            // in a record's children.
            if (item == TVI_ROOT || item == 0) return s.top.empty() ? 0 : s.top.front();
            return s.Valid(item) && !s.Item(item)->children.empty() ? s.Item(item)->children.front() : 0;
        case Next::LastChild:
            if (item == TVI_ROOT || item == 0) return s.top.empty() ? 0 : s.top.back();
            return s.Valid(item) && !s.Item(item)->children.empty() ? s.Item(item)->children.back() : 0;
        case Next::FirstVisible:
            return RowToItem(s.TopRow());
        case Next::NextVisible:
        case Next::PreviousVisible: {
            const int row = s.RowOf(item);
            if (row < 0) return 0;
            const int other = row + (code == Next::NextVisible ? 1 : -1);
            const int top = s.TopRow();
            // The upper bound is inclusive, which admits one row after the full ones. With top row
            // 10 and five full rows, rows 10 to 15 are accepted and row 16 gives 0.
            if (other < top || other > top + s.FullRows()) return 0;
            return RowToItem(other);
        }
        case Next::DropHilite:
            return s.dropItem;
        case Next::Caret:
            return s.focus;
        case Next::LastVisible:
            return s.Rows().empty() ? 0 : s.Rows().back();
        case Next::NextSelected:
        case Next::NextSelectedInBranch: {
            // Only the branch search has a stop. It is the item passed in, so the walk covers that
            // item's descendants and never its siblings.
            const TreeItem stop = code == Next::NextSelectedInBranch && item != TVI_ROOT ? item : 0;
            TreeItem at;
            if (item == TVI_ROOT || item == 0) {
                if (s.top.empty()) return 0;
                at = s.top.front();
                // NextInTree never returns the item it starts from, so a search from the root has
                // to test the first top-level item itself. A search from a real item begins after
                // it.
                if (s.Item(at)->state & TVIS_SELECTED) return at;
            } else {
                if (!s.Valid(item)) return 0;
                at = item;
            }
            while ((at = NextInTree(s, at, stop)) != 0)
                if (s.Item(at)->state & TVIS_SELECTED) return at;
            return 0;
        }
        case Next::DropColumn:
            return static_cast<TreeItem>(s.dropColumn);
        case Next::CaretColumn:
            return static_cast<TreeItem>(s.focusColumn);
        case Next::CursorItem:
            // Without a cursor of its own the list reports the focus, and the cursor column below
            // falls back on the same test, so item and column belong together.
            return s.cursorItem != 0 ? s.cursorItem : s.focus;
        case Next::CursorColumn:
            return static_cast<TreeItem>(s.cursorItem != 0 ? s.cursorColumn : s.focusColumn);
        case Next::NextInTree:
            if (item == TVI_ROOT || item == 0) return s.top.empty() ? 0 : s.top.front();
            return s.Valid(item) ? NextInTree(s, item) : 0;
    }
    return 0;
}

// Searches one level only: the scan follows next siblings and doesn't descend. The flags just
// choose where it begins, and kFromChild wins if kFromNext is set as well.
TreeItem CTreeListCtrl::SearchItem(TreeItem start, const TreeListSearch& search) {
    State& s = *d_;
    TreeItem at = start;
    if (search.flags & TreeListSearch::kFromChild) {
        at = GetNextItem(start, Next::Child);
    } else if (search.flags & TreeListSearch::kFromNext) {
        at = GetNextItem(start, Next::NextSibling);
    } else if (start == TVI_ROOT || start == 0) {
        at = GetRootItem();
    }
    const Qt::CaseSensitivity cs =
        (search.flags & TreeListSearch::kIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (; s.Valid(at); at = GetNextItem(at, Next::NextSibling)) {
        const TreeListItem* record = s.Item(at);
        if ((search.flags & TreeListSearch::kParam) && record->lParam != search.lParam) continue;
        // The XOR leaves the bits that differ and the mask keeps those that matter. State 6
        // against a wanted 2 with mask 2 gives 4 & 2 = 0, a match.
        if ((search.flags & TreeListSearch::kState) && ((record->state ^ search.state) & search.stateMask)) continue;
        if (search.flags & TreeListSearch::kText) {
            const QString text = search.column == 0 ? s.LabelOf(at) : s.CellText(at, search.column);
            // The item is checked again once its text has been fetched, because both the result
            // and the step to the next sibling need it to exist still.
            if (!s.Valid(at)) return 0;
            // The whole text must match, not a prefix; comparing the lengths first rejects most
            // others cheaply.
            if (text.size() != search.text.size() || text.compare(search.text, cs) != 0) continue;
        }
        return at;
    }
    return 0;
}

// Moves an item among its own siblings, to just before `before`, or to the end when that is 0. An
// item already in place counts as success.
bool CTreeListCtrl::MoveItem(TreeItem item, TreeItem before) {
    State& s = *d_;
    // A compare callback can call in here while SortLevel is ordering a copy of the list; moving
    // an item then would be lost when that copy is written back.
    if (s.sorting || !s.Valid(item)) return false;
    TreeListItem* record = s.Item(item);
    if (before != 0 && (!s.Valid(before) || s.Item(before)->parent != record->parent)) return false;
    std::vector<TreeItem>& siblings = s.ChildrenOf(record->parent);
    const int from = record->indexInParent;
    // `to` is counted with the item still in the list, which is how beginMoveRows expects its
    // destination.
    int to = before == 0 ? static_cast<int>(siblings.size()) : s.Item(before)->indexInParent;
    // Before itself or before its next sibling is where the item already stands, and beginMoveRows
    // rejects both as moves.
    if (to == from || to == from + 1) return true;
    const QModelIndex parent = s.model->IndexOf(record->parent);
    if (!s.model->beginMoveRows(parent, from, from, parent, to)) return true;
    siblings.erase(siblings.begin() + from);
    // Taking the item out shifts the later ones down. Moving B before E in A B C D E has from 1
    // and to 4; after the erase `to` becomes 3 and the result is A C D B E.
    if (to > from) --to;
    siblings.insert(siblings.begin() + to, item);
    // Items before the lower of the two positions keep their index, so numbering starts there.
    s.Renumber(siblings, static_cast<std::size_t>(std::min(from, to)));
    s.model->endMoveRows();
    s.RowsChanged();
    return true;
}

// ---- Sorting ---------------------------------------------------------------------------------------------------

namespace {

using Less = std::function<int(TreeItem, TreeItem)>;

// Sorts the children of `parent`; a single child passes the sort on to its own children.
bool SortLevel(CTreeListCtrl::State& s, TreeItem parent, const Less& compare, bool recursive) {
    if (parent != 0 && parent != TVI_ROOT && !s.Valid(parent)) return false;
    std::vector<TreeItem>& children = s.ChildrenOf(parent);
    if (children.empty()) return true;
    // This happens without `recursive` too: if A holds only B, and B holds C and D, sorting A
    // orders C and D.
    if (children.size() == 1) return SortLevel(s, children.front(), compare, recursive);
    if (recursive)
        for (TreeItem child : std::vector<TreeItem>(children))
            if (s.Valid(child) && !s.Item(child)->children.empty()) SortLevel(s, child, compare, true);
    // The callback runs while `children` still has its old order, and the copy lets an unchanged
    // result be noticed. std::sort needs a consistent ordering and promises no order among items
    // that compare equal.
    std::vector<TreeItem> order = children;
    s.sorting = true;
    std::sort(order.begin(), order.end(), [&](TreeItem a, TreeItem b) { return compare(a, b) < 0; });
    s.sorting = false;
    // An order that didn't change leaves the view alone, with no layout signals.
    if (order == children) return true;
    // The view keeps its expansion and selection through the new order.
    const QModelIndex parentIndex = s.model->IndexOf(parent == TVI_ROOT ? 0 : parent);
    emit s.model->layoutAboutToBeChanged({QPersistentModelIndex(parentIndex)});
    // The list is taken after layoutAboutToBeChanged, since views and selection models store
    // persistent indexes in answer to that signal.
    const QModelIndexList persistent = s.model->persistentIndexList();
    children = order;
    s.Renumber(children, 0);
    // Each old index is mapped by its item and not by its row, so expansion and selection follow
    // the item to its new place. This has to come after the renumbering and before layoutChanged.
    for (const QModelIndex& old : persistent) {
        const TreeItem item = TreeListModel::ItemOf(old);
        if (s.Valid(item)) s.model->changePersistentIndex(old, s.model->IndexOf(item, old.column()));
    }
    emit s.model->layoutChanged({QPersistentModelIndex(parentIndex)});
    s.RowsChanged();
    return true;
}

}  // namespace

bool CTreeListCtrl::SortChildren(TreeItem parent, bool recursive) {
    State& s = *d_;
    const bool done = SortLevel(
        s, parent,
        [&s](TreeItem a, TreeItem b) { return QString::compare(s.LabelOf(a), s.LabelOf(b), Qt::CaseInsensitive); },
        recursive);
    // Sorting may carry the focus out of view, so with TVS_SHOWSELALWAYS it is scrolled back.
    if (done && (s.style & TVS_SHOWSELALWAYS) && s.focus != 0) EnsureVisible(s.focus, s.focusColumn);
    return done;
}

// The callback sees the two lParam values and not the items. A negative result puts the first one
// ahead, zero or a positive one doesn't.
bool CTreeListCtrl::SortChildrenCB(TreeItem parent, const std::function<int(std::int32_t, std::int32_t)>& compare,
                                   bool recursive) {
    State& s = *d_;
    const bool done = SortLevel(
        s, parent, [&](TreeItem a, TreeItem b) { return compare(s.Item(a)->lParam, s.Item(b)->lParam); }, recursive);
    if (done && (s.style & TVS_SHOWSELALWAYS) && s.focus != 0) EnsureVisible(s.focus, s.focusColumn);
    return done;
}

bool CTreeListCtrl::SortBranch(TreeItem parent,
                               const std::function<int(TreeItem, TreeItem, std::int32_t, std::int32_t)>& compare,
                               bool recursive) {
    State& s = *d_;
    const bool done = SortLevel(
        s, parent, [&](TreeItem a, TreeItem b) { return compare(a, b, s.Item(a)->lParam, s.Item(b)->lParam); },
        recursive);
    if (done && (s.style & TVS_SHOWSELALWAYS) && s.focus != 0) EnsureVisible(s.focus, s.focusColumn);
    return done;
}

}  // namespace tv
