// The tree-list's logic without a screen: items and handles, cells, columns and their widths, selection and its
// notices, expansion, keys, editing and sorting.
#include "host/treelist/tree_list.h"

#include "platform/window/clock.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace tv {
namespace {

using namespace treelist;

// Tests build their own controls through Make, so items, columns and styles never carry over from
// one test to the next. What they do share is the QApplication and the manual clock that SetUp
// provides.
class TreeList : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt allows a single QApplication in a process, so the first test to run makes it and
        // later ones find it. It keeps references to argc and argv, which is why these are static:
        // locals would be gone once SetUp returned. It is never deleted and lives as long as the
        // process.
        if (QApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "tree-list-test";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        // With the clock on manual, time passes for the control only when a test calls
        // Clock::Advance. The search timeout, the tip delay and the double-click limit can then be
        // checked to the millisecond without waiting.
        Clock::SetManual(true);
    }
    // The clock mode is global to the process, so it is put back for whatever test runs next.
    void TearDown() override { Clock::SetManual(false); }

    // A control of the given client width with the watch pane's styles.
    std::unique_ptr<CTreeListCtrl> Make(int width = 300, int height = 200,
                                        std::uint32_t style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                                              TVS_FULLROWSELECT) {
        auto tree = std::make_unique<CTreeListCtrl>(nullptr, style);
        // Without a frame and scroll bars the viewport is as wide as the widget itself. The column
        // tests count on this: Make(300) has to leave exactly 300 pixels to share out.
        tree->setFrameShape(QFrame::NoFrame);
        tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        tree->resize(width, height);
        // Qt holds back the resize event of a hidden widget until it is shown. Showing the tree
        // and running the pending events gives it its final size before a test inserts columns or
        // measures rectangles.
        tree->show();
        QApplication::processEvents();
        return tree;
    }

    // Follows the sibling links from the first child until the handle 0, so the result is the
    // tree's own order, whether or not the items are visible. TVI_ROOT as the parent lists the top
    // level, and a parent without children gives an empty list.
    static std::vector<QString> Labels(CTreeListCtrl& tree, TreeItem parent) {
        std::vector<QString> labels;
        for (TreeItem at = tree.GetChildItem(parent); at != 0; at = tree.GetNextSiblingItem(at))
            labels.push_back(tree.GetItemText(at));
        return labels;
    }
};

TEST_F(TreeList, HandlesGrowTheTableAndComeBackOnlyAfterTheAllocatorWraps) {
    auto tree = Make();
    std::vector<TreeItem> items;
    // One item more than the first 64 slots hold, so the last insert has to enlarge the table.
    // Handles count from 1, so the item at index i has the handle i + 1.
    for (int i = 0; i < 65; ++i)
        items.push_back(tree->InsertItem(QString::number(i)));
    EXPECT_EQ(items.front(), 1u);
    EXPECT_EQ(items.back(), 65u);
    // Handles stay valid across the growth from 64 to 160 slots.
    EXPECT_EQ(tree->GetItemText(items[10]), QStringLiteral("10"));
    // Index 3 is handle 4, the slot that the wrap at the end has to find. Asking about a deleted
    // handle is allowed: it answers a state of 0 and a null text.
    ASSERT_TRUE(tree->DeleteItem(items[3]));
    EXPECT_EQ(tree->GetItemState(items[3], 0xFFFFFFFF), 0u);
    EXPECT_TRUE(tree->GetItemText(items[3]).isNull());
    // The next handle comes after the last one given out, not into the freed slot.
    EXPECT_EQ(tree->InsertItem(QStringLiteral("new")), 66u);
    // These 94 inserts take the handles 67 to 160, which leaves 159 items in 160 slots. The next
    // insert finds nothing after 160, starts again from the front and takes slot 4, so the table
    // is full without growing again.
    for (int i = 66; i < 160; ++i)
        tree->InsertItem(QStringLiteral("x"));
    // The table is full up to 160 less the one freed slot: the wrap finds slot 4.
    EXPECT_EQ(tree->InsertItem(QStringLiteral("wrapped")), 4u);
    EXPECT_EQ(tree->GetCount(), 160);
}

TEST_F(TreeList, InsertPositionsPlaceItemsAmongTheirSiblings) {
    auto tree = Make();
    const TreeItem parent = tree->InsertItem(QStringLiteral("parent"));
    const TreeItem b = tree->InsertItem(QStringLiteral("b"), parent);
    tree->InsertItem(QStringLiteral("d"), parent);
    tree->InsertItem(QStringLiteral("a"), parent, TVI_FIRST);
    // An item's handle as the position means directly behind that item. The children are a, b, d
    // at this point, so c lands between b and d.
    tree->InsertItem(QStringLiteral("c"), parent, b);
    tree->InsertItem(QStringLiteral("e"), parent, 9999);  // not a child: appended
    // Positions count from zero: 1 puts "ab" between "a" and "b". The 500 on the next line is past
    // the end and means the last place, not a failure.
    tree->InsertItem(QStringLiteral("ab"), parent, TLCI_ATPOSITION(1));
    tree->InsertItem(QStringLiteral("zz"), parent, TLCI_ATPOSITION(500));
    EXPECT_EQ(Labels(*tree, parent), (std::vector<QString>{"a", "ab", "b", "c", "d", "e", "zz"}));
    // Beside the parent, at the parent's level.
    tree->InsertItem(QStringLiteral("after"), parent, TLCI_BEHINDPARENT);
    // With these two positions the second argument names the item to stand beside, not the one to
    // go under. The new items therefore show up in the root's list and leave the parent's children
    // alone.
    tree->InsertItem(QStringLiteral("before"), parent, TLCI_AHEADOFPARENT);
    EXPECT_EQ(Labels(*tree, TVI_ROOT), (std::vector<QString>{"before", "parent", "after"}));
    // A bad parent is refused.
    EXPECT_EQ(tree->InsertItem(QStringLiteral("orphan"), 777), 0u);
}

TEST_F(TreeList, SortedInsertsAndSortsOrderByTextIgnoringCase) {
    auto tree = Make();
    // The texts come in out of order on purpose: TVI_SORT has to find the place for each one as it
    // is inserted, with no sorting call afterwards.
    for (const char* text : {"delta", "Alpha", "charlie", "Bravo"})
        tree->InsertItem(QString::fromLatin1(text), TVI_ROOT, TVI_SORT);
    EXPECT_EQ(Labels(*tree, TVI_ROOT), (std::vector<QString>{"Alpha", "Bravo", "charlie", "delta"}));
    // A new item goes before the first sibling found equal to it.
    auto equal = Make();
    // This list is the one that depends on case being ignored. By character code "B" (66) would
    // stand before "a" (97), whereas the four words above come out in the same order either way.
    for (const char* text : {"a", "b", "c", "B"})
        equal->InsertItem(QString::fromLatin1(text), TVI_ROOT, TVI_SORT);
    EXPECT_EQ(Labels(*equal, TVI_ROOT), (std::vector<QString>{"a", "B", "b", "c"}));

    auto other = Make();
    std::vector<TreeItem> items;
    for (int value : {3, 1, 2}) {
        TreeInsert insert;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM;
        insert.item.text = QString::number(value);
        // The compare function is handed the lParam values of two items, not their handles or
        // texts. Storing the number here is what lets b - a put 3 first and 1 last.
        insert.item.lParam = value;
        items.push_back(other->InsertItem(insert));
    }
    ASSERT_TRUE(other->SortChildrenCB(TVI_ROOT, [](std::int32_t a, std::int32_t b) { return b - a; }));
    EXPECT_EQ(Labels(*other, TVI_ROOT), (std::vector<QString>{"3", "2", "1"}));
    // While the compare function runs, the tree's structure cannot change.
    TreeItem inserted = 1;
    other->SortChildrenCB(TVI_ROOT, [&](std::int32_t a, std::int32_t b) {
        // The variable held 1 before the sort, so the 0 found afterwards shows both that this call
        // was reached and that it was refused. The sort itself still completes and leaves 1, 2, 3.
        inserted = other->InsertItem(QStringLiteral("intruder"));
        return a - b;
    });
    EXPECT_EQ(inserted, 0u);
    EXPECT_EQ(Labels(*other, TVI_ROOT), (std::vector<QString>{"1", "2", "3"}));
}

TEST_F(TreeList, CellsAreMadeOnFirstUseAndTextReadsAreBounded) {
    auto tree = Make();
    tree->InsertColumn(0, QStringLiteral("Tree"));
    tree->InsertColumn(1, QStringLiteral("Value"));
    const TreeItem item = tree->InsertItem(QStringLiteral("label"));
    // A cell never written reads as an empty text and no image.
    TreeItemData cell;
    // With TLCIF_COLUMN in the mask, the children field is read as the column number and not as a
    // child count. The 1 set below therefore means the "Value" column.
    cell.mask = TVIF_TEXT | TVIF_IMAGE | TLCIF_COLUMN;
    cell.item = item;
    cell.children = 1;
    ASSERT_TRUE(tree->GetItem(cell));
    EXPECT_TRUE(cell.text.isEmpty());
    // Empty and null are different answers. An existing cell that was never written reads as empty
    // but not null, while a column past the count or a deleted item reads as null.
    EXPECT_FALSE(cell.text.isNull());
    EXPECT_EQ(cell.image, I_IMAGENONE);
    EXPECT_TRUE(tree->SetItemText(item, QStringLiteral("1.5"), 1));
    EXPECT_EQ(tree->GetItemText(item, 1), QStringLiteral("1.5"));
    EXPECT_EQ(tree->GetItemText(item, 0), QStringLiteral("label"));
    // A column at or past the count fails.
    EXPECT_FALSE(tree->SetItemText(item, QStringLiteral("x"), 2));
    EXPECT_TRUE(tree->GetItemText(item, 2).isNull());

    TreeItemData label;
    label.mask = TVIF_TEXT;
    label.item = item;
    // The limit counts the terminating character as well. A limit of 0 copies nothing and leaves
    // the caller's text as it was, and the 3 further down has room for two characters, so "label"
    // comes back as "la".
    label.textMax = 0;
    label.text = QStringLiteral("untouched");
    ASSERT_TRUE(tree->GetItem(label));
    EXPECT_EQ(label.text, QStringLiteral("untouched"));
    label.textMax = 3;
    ASSERT_TRUE(tree->GetItem(label));
    EXPECT_EQ(label.text, QStringLiteral("la"));
}

TEST_F(TreeList, ExtraDataHasItsSizeFixedBeforeTheFirstItem) {
    auto tree = Make();
    // Three answers have to be told apart: -1 for a size too large, the size itself when it is
    // accepted, and 0 when items already exist. In the last case the earlier size, 20 here, stays
    // in force.
    EXPECT_EQ(tree->SetExtraSize(0x1000001), -1);
    EXPECT_EQ(tree->SetExtraSize(20), 20);
    const TreeItem item = tree->InsertItem(QStringLiteral("a"));
    EXPECT_EQ(tree->SetExtraSize(8), 0);
    EXPECT_EQ(tree->ExtraSize(), 20);
    ASSERT_EQ(tree->ExtraData(item).size(), 20u);
    // Byte 19 is the last of the 20, so a new item's extra data starts out as zero up to its end.
    EXPECT_EQ(tree->ExtraData(item)[19], std::byte{0});

    // Without a call to SetExtraSize an item carries no extra data, and asking for it gives an
    // empty range.
    auto plain = Make();
    EXPECT_TRUE(plain->ExtraData(plain->InsertItem(QStringLiteral("a"))).empty());
}

TEST_F(TreeList, DeletingTheFocusTellsTheSelectionChangeBeforeTheDeletion) {
    auto tree = Make();
    const TreeItem parent = tree->InsertItem(QStringLiteral("p"));
    const TreeItem child = tree->InsertItem(QStringLiteral("c"), parent);
    ASSERT_TRUE(tree->SelectItem(child));
    std::vector<std::string> heard;
    // The notices are written down as text with their handles, so one comparison checks both their
    // order and their content. The parent is handle 1 and the child is handle 2.
    QObject::connect(tree.get(), &CTreeListCtrl::selectionChanged, [&](TreeListNotice& n) {
        heard.push_back("changed " + std::to_string(n.oldItem) + "->" + std::to_string(n.item));
    });
    QObject::connect(tree.get(), &CTreeListCtrl::itemDeleted,
                     [&](TreeListNotice& n) { heard.push_back("deleted " + std::to_string(n.oldItem)); });
    // On an item without children this returns false and sends no notice. Anything it sent would
    // appear at the front of the list compared below.
    EXPECT_FALSE(tree->DeleteChildren(child));  // nothing to delete
    // The focus is on the child, and its whole branch is going, so the selection changes from 2 to
    // 0 and not to the parent. That notice comes while both items still exist; then the child is
    // told before its parent.
    ASSERT_TRUE(tree->DeleteItem(parent));
    EXPECT_EQ(heard, (std::vector<std::string>{"changed 2->0", "deleted 2", "deleted 1"}));
    EXPECT_EQ(tree->GetSelectedItem(), 0u);
    EXPECT_FALSE(tree->DeleteItem(0));  // an empty control has nothing to delete
}

TEST_F(TreeList, AnOwnerThatDeletesFromItsNoticeIsTolerated) {
    auto tree = Make();
    const TreeItem a = tree->InsertItem(QStringLiteral("a"));
    const TreeItem b = tree->InsertItem(QStringLiteral("b"));
    // The nested DeleteItem runs while the outer one is still at work, so the control cannot rely
    // on a link to b that it read before sending the notice. The nested call sends a notice of its
    // own, and the test for a keeps the handler from deleting again.
    QObject::connect(tree.get(), &CTreeListCtrl::itemDeleted, [&](TreeListNotice& n) {
        if (n.oldItem == a) tree->DeleteItem(b);
    });
    EXPECT_TRUE(tree->DeleteItem(a));
    EXPECT_EQ(tree->GetCount(), 0);
}

TEST_F(TreeList, WeightedColumnsShareTheFreeWidth) {
    auto tree = Make(300);
    ASSERT_EQ(tree->viewport()->width(), 300);
    // Columns inserted without a width are weighted. Each new one makes the earlier ones give up
    // space: 300, then 150 and 150, then 100 each.
    for (int i = 0; i < 3; ++i)
        tree->InsertColumn(i, QString::number(i));
    // The first takes all, the second half, the third a third; together the client width.
    EXPECT_EQ(tree->ColumnWidth(0) + tree->ColumnWidth(1) + tree->ColumnWidth(2), 300);
    EXPECT_EQ(tree->ColumnWidth(0), 100);
    EXPECT_EQ(tree->ColumnWidth(2), 100);

    // Weights 1 and 3 growing by 10: split 2 and 8 or 3 and 7 by the width; shrinking returns the widths.
    for (int width : {300, 301}) {
        auto two = Make(width);
        // A negative width is read as a weight, so -1 and -3 stand for the shares 1 and 3. Of 10
        // new pixels they are due 2.5 and 7.5, which no whole number meets, so the rounding may
        // fall either way but nothing may be lost.
        two->InsertColumn(0, QStringLiteral("a"), -1, -1);
        two->InsertColumn(1, QStringLiteral("b"), -1, -3);
        const int a = two->ColumnWidth(0), b = two->ColumnWidth(1);
        two->resize(width + 10, 200);
        QApplication::processEvents();
        const int da = two->ColumnWidth(0) - a, db = two->ColumnWidth(1) - b;
        EXPECT_EQ(da + db, 10) << width;
        EXPECT_TRUE((da == 2 && db == 8) || (da == 3 && db == 7)) << width << ": " << da << " " << db;
        two->resize(width, 200);
        QApplication::processEvents();
        // Coming back to the old size has to give exactly the old widths. If the rounding added
        // up, the columns would drift a little with each change of the window's size.
        EXPECT_EQ(two->ColumnWidth(0), a);
        EXPECT_EQ(two->ColumnWidth(1), b);
    }
}

TEST_F(TreeList, ColumnsKeepTheirLimitsAndDescriptors) {
    auto tree = Make(300);
    // A width of zero or more is a fixed one in pixels. It may be larger than the control: 500 in
    // a client width of 300 is kept as asked.
    EXPECT_EQ(tree->InsertColumn(0, QStringLiteral("fixed"), 0, 500, 0), 0);
    TreeListColumnDesc desc;
    desc.mask = TLCCM_CX | TLCCM_TEXT | TLCCM_MINCX;
    ASSERT_TRUE(tree->ReadColumn(0, desc));
    EXPECT_EQ(desc.cx, 500);
    EXPECT_EQ(desc.text, QStringLiteral("fixed"));
    EXPECT_EQ(desc.minimum, 0);  // enforced 0
    tree->InsertColumn(1, QStringLiteral("weighted"));
    // The mask selects what ReadColumn fills in, so it is narrowed here to the minimum alone.
    desc.mask = TLCCM_MINCX;
    tree->ReadColumn(1, desc);
    EXPECT_EQ(desc.minimum, -16);  // the default, not enforced
    // Together with the two columns above, these bring the count to 32, which is the limit. One
    // more is answered with -1 and leaves the count as it was.
    for (int i = 2; i < 32; ++i)
        ASSERT_EQ(tree->InsertColumn(i, QString::number(i), 0, 20), i);
    EXPECT_EQ(tree->InsertColumn(32, QStringLiteral("33rd"), 0, 20), -1);
    EXPECT_EQ(tree->ColumnCount(), 32);

    // Hiding keeps the width for later.
    TreeListColumnDesc keep;
    keep.mask = TLCCM_KEEPWIDTH;
    // The flag must be set before the width goes to 0, since it is what makes the column remember
    // the 20 pixels it had.
    keep.fmt = TLCCF_KEEPWIDTH;
    ASSERT_TRUE(tree->WriteColumn(2, keep));
    tree->SetColumnWidth(2, 0);
    EXPECT_EQ(tree->ColumnWidth(2), 0);
    TreeListColumnDesc restore;
    restore.mask = TLCCM_CX;
    // This value is not a width in pixels but a request for the remembered one, so the column
    // returns to 20.
    restore.cx = kRestoreWidth;
    tree->WriteColumn(2, restore);
    EXPECT_EQ(tree->ColumnWidth(2), 20);
}

TEST_F(TreeList, ColumnOrderKeepsColumnZeroFirstAndRemovingTheFocusColumnFallsBackToZero) {
    auto tree = Make(300);
    for (int i = 0; i < 3; ++i)
        tree->InsertColumn(i, QString::number(i), 0, 80);
    // The sequence lists column numbers in the order they are displayed: here column 2 stands
    // second and column 1 last. Cell calls go on using the column numbers.
    const std::vector<int> swapped{0, 2, 1};
    EXPECT_TRUE(tree->SetColumnSequence(swapped));
    EXPECT_EQ(tree->ColumnSequence(), swapped);
    // A refused sequence leaves the earlier one in place. Column 0 has to stay in front, and each
    // column has to appear exactly once.
    const std::vector<int> zeroNotFirst{1, 0, 2};
    EXPECT_FALSE(tree->SetColumnSequence(zeroNotFirst));
    const std::vector<int> notPermutation{0, 1, 1};
    EXPECT_FALSE(tree->SetColumnSequence(notPermutation));
    EXPECT_EQ(tree->ColumnSequence(), swapped);

    // The first argument is a mask, yet a 0 there still turns the given style on. The cell cursor
    // is what lets the focus rest on a column other than 0.
    tree->SetExtendedStyle(0, TLCS_CELLCURSOR);
    const TreeItem item = tree->InsertItem(QStringLiteral("a"));
    ASSERT_TRUE(tree->PickCell(item, 2));
    EXPECT_EQ(tree->GetNextItem(0, Next::CaretColumn), 2u);
    // The column that has the focus goes away, so the caret column must not keep pointing at it.
    // Only the column falls back to 0; the focused item stays the same.
    ASSERT_TRUE(tree->RemoveColumn(2));
    EXPECT_EQ(tree->GetNextItem(0, Next::CaretColumn), 0u);
    EXPECT_EQ(tree->GetSelectedItem(), item);
}

TEST_F(TreeList, SelectionAsksFirstAndTellsAfter) {
    auto tree = Make();
    const TreeItem a = tree->InsertItem(QStringLiteral("a"));
    const TreeItem b = tree->InsertItem(QStringLiteral("b"));
    int changing = 0, changed = 0;
    bool refuse = false;
    // The owner answers through the notice itself: a result other than 0 refuses the change. The
    // control has to read it back after the signal returns, so the handler takes the notice by
    // reference.
    QObject::connect(tree.get(), &CTreeListCtrl::selectionChanging, [&](TreeListNotice& n) {
        ++changing;
        if (refuse) n.result = 1;
    });
    QObject::connect(tree.get(), &CTreeListCtrl::selectionChanged, [&](TreeListNotice&) { ++changed; });
    EXPECT_TRUE(tree->SelectItem(a));
    EXPECT_EQ(changing, 1);
    EXPECT_TRUE(tree->SelectItem(a));  // the focus again: nothing is sent
    EXPECT_EQ(changing, 1);
    refuse = true;
    // After a refusal nothing may have moved: the focus and the selected state stay with a, and
    // selectionChanged is not sent. The count of 1 comes from the first selection.
    EXPECT_FALSE(tree->SelectItem(b));
    EXPECT_EQ(tree->GetSelectedItem(), a);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(tree->GetItemState(a, TVIS_SELECTED), TVIS_SELECTED);
    EXPECT_EQ(tree->GetItemState(b, TVIS_SELECTED), 0u);
}

TEST_F(TreeList, CollapsingMovesTheFocusUpAndRowsFollowExpansion) {
    auto tree = Make();
    const TreeItem parent = tree->InsertItem(QStringLiteral("p"));
    const TreeItem child = tree->InsertItem(QStringLiteral("c"), parent);
    const TreeItem grandchild = tree->InsertItem(QStringLiteral("g"), child);
    EXPECT_EQ(tree->CountRows(), 1);
    // An item under a closed branch exists but has no row, which is told by -1, and GetItemRect
    // fails for it. Code that goes from an item to its row has to allow for this.
    EXPECT_EQ(tree->ItemToRow(grandchild), -1);
    QRect rect;
    EXPECT_FALSE(tree->GetItemRect(grandchild, rect, false));
    // Making it visible expands its ancestors.
    EXPECT_EQ(tree->EnsureVisible(grandchild), 0);
    EXPECT_EQ(tree->CountRows(), 3);
    EXPECT_EQ(tree->ItemToRow(grandchild), 2);
    EXPECT_EQ(tree->RowToItem(1), child);
    // This state records that the branch was opened at some time, so an indirect opening through
    // EnsureVisible has to set it too.
    EXPECT_EQ(tree->GetItemState(parent, TVIS_EXPANDEDONCE), TVIS_EXPANDEDONCE);
    ASSERT_TRUE(tree->SelectItem(grandchild));
    ASSERT_TRUE(tree->Expand(parent, TVE_COLLAPSE));
    // The focus cannot stay on an item without a row. It climbs from the grandchild past the
    // child, which is hidden as well, to the branch that was closed.
    EXPECT_EQ(tree->GetSelectedItem(), parent);
    EXPECT_EQ(tree->CountRows(), 1);

    // An owner may refuse an expansion.
    QObject::connect(tree.get(), &CTreeListCtrl::itemExpanding, [](TreeListNotice& n) { n.result = 1; });
    // The branch is closed at this point, so a refused expansion must leave its expanded state at
    // 0. The handler was connected only now so that the openings above went through.
    EXPECT_FALSE(tree->Expand(parent, TVE_EXPAND));
    EXPECT_EQ(tree->GetItemState(parent, TVIS_EXPANDED), 0u);
}

TEST_F(TreeList, CollapseResetDeletesTheChildrenAndKeepsTheItem) {
    auto tree = Make(300, 200, TVS_HASBUTTONS | TVS_CHECKBOXES);
    const TreeItem parent = tree->InsertItem(QStringLiteral("p"));
    tree->InsertItem(QStringLiteral("c1"), parent);
    tree->InsertItem(QStringLiteral("c2"), parent);
    tree->Expand(parent, TVE_EXPAND);
    tree->SelectItem(parent);
    // State image 2 is the ticked box and 1 the empty one. Ticking the parent first shows that
    // resetting the branch leaves the item's own state alone.
    tree->SetItemState(parent, StateImage(2), TVIS_STATEIMAGEMASK);
    // The reset goes together with the collapse in one call. It deletes the children and clears
    // the record of having been opened, so the branch counts as never opened, while its focus and
    // check mark remain.
    ASSERT_TRUE(tree->Expand(parent, TVE_COLLAPSE | TVE_COLLAPSERESET));
    EXPECT_EQ(tree->GetChildItem(parent), 0u);
    EXPECT_EQ(tree->GetItemState(parent, TVIS_EXPANDEDONCE), 0u);
    EXPECT_EQ(tree->GetSelectedItem(), parent);
    EXPECT_EQ(tree->GetItemState(parent, TVIS_STATEIMAGEMASK), StateImage(2));
}

TEST_F(TreeList, OneCheckUnchecksThePreviousItemInTheSameNotice) {
    auto tree = Make(300, 200, TVS_CHECKBOXES);
    tree->SetExtendedStyle(TLCS_ONECHECK, TLCS_ONECHECK);
    const TreeItem a = tree->InsertItem(QStringLiteral("a"));
    const TreeItem b = tree->InsertItem(QStringLiteral("b"));
    EXPECT_EQ(tree->GetItemState(a, TVIS_STATEIMAGEMASK), StateImage(1));  // unchecked by default
    std::vector<std::pair<TreeItem, TreeItem>> toggles;
    // The notice names the item that lost its check in oldItem and the one that gained it in item.
    // An owner can then update both from a single notice.
    QObject::connect(tree.get(), &CTreeListCtrl::checkToggled,
                     [&](TreeListNotice& n) { toggles.emplace_back(n.oldItem, n.item); });
    tree->SelectItem(a);
    QTest::keyClick(tree.get(), Qt::Key_Space);
    tree->SelectItem(b);
    QTest::keyClick(tree.get(), Qt::Key_Space);
    // The first check finds nothing to clear, so its old item is 0. Checking b then clears a
    // within the same notice; two separate notices would make three entries here.
    EXPECT_EQ(toggles, (std::vector<std::pair<TreeItem, TreeItem>>{{0, a}, {a, b}}));
    EXPECT_EQ(tree->GetItemState(a, TVIS_STATEIMAGEMASK), StateImage(1));
    EXPECT_EQ(tree->GetItemState(b, TVIS_STATEIMAGEMASK), StateImage(2));
    QTest::keyClick(tree.get(), Qt::Key_Space);  // checking it again changes nothing
    EXPECT_EQ(toggles.size(), 2u);
}

TEST_F(TreeList, ArrowKeysWalkRowsAndCellsAndLeftRightFold) {
    auto tree = Make();
    tree->InsertColumn(0, QStringLiteral("Tree"));
    tree->InsertColumn(1, QStringLiteral("Value"));
    const TreeItem parent = tree->InsertItem(QStringLiteral("p"));
    const TreeItem child = tree->InsertItem(QStringLiteral("c"), parent);
    const TreeItem next = tree->InsertItem(QStringLiteral("n"));
    tree->SelectItem(parent);
    tree->setFocus();
    QTest::keyClick(tree.get(), Qt::Key_Right);  // expands
    EXPECT_EQ(tree->GetItemState(parent, TVIS_EXPANDED), TVIS_EXPANDED);
    QTest::keyClick(tree.get(), Qt::Key_Right);  // to the first child
    EXPECT_EQ(tree->GetSelectedItem(), child);
    QTest::keyClick(tree.get(), Qt::Key_Left);  // to the parent
    EXPECT_EQ(tree->GetSelectedItem(), parent);
    // End goes to the last visible row, whatever its level. Up then moves by rows and not by
    // siblings: the branch is open, so the row above "n" is the child and not "p".
    QTest::keyClick(tree.get(), Qt::Key_End);
    EXPECT_EQ(tree->GetSelectedItem(), next);
    QTest::keyClick(tree.get(), Qt::Key_Up);
    EXPECT_EQ(tree->GetSelectedItem(), child);
    // Backspace climbs to the parent, as Left does on an item without an open branch.
    QTest::keyClick(tree.get(), Qt::Key_Backspace);
    EXPECT_EQ(tree->GetSelectedItem(), parent);

    // With a cell cursor, left and right move between columns.
    tree->SetExtendedStyle(TLCS_CELLCURSOR, TLCS_CELLCURSOR);
    // The branch is still open and its item has the focus, so without the cell cursor this key
    // would step down to the child. With it, the item stays and the column goes from 0 to 1.
    QTest::keyClick(tree.get(), Qt::Key_Right);
    EXPECT_EQ(tree->GetNextItem(0, Next::CaretColumn), 1u);
    EXPECT_EQ(tree->GetSelectedItem(), parent);
    QTest::keyClick(tree.get(), Qt::Key_Right);  // no further column
    EXPECT_EQ(tree->GetNextItem(0, Next::CaretColumn), 1u);
}

TEST_F(TreeList, DeleteKeyAsksTheOwnerWithTheFocusItemEvenWithoutOne) {
    auto tree = Make();
    tree->InsertItem(QStringLiteral("a"));
    std::vector<TreeItem> asked;
    // The key only asks: whether anything is deleted is left to the owner. With nothing selected
    // the request still comes, with the item 0, so a handler has to expect it.
    QObject::connect(tree.get(), &CTreeListCtrl::deleteRequested, [&](TreeItem item) { asked.push_back(item); });
    QTest::keyClick(tree.get(), Qt::Key_Delete);
    // Running the pending events lets the request arrive before the check even if it was queued.
    QApplication::processEvents();
    ASSERT_EQ(asked, std::vector<TreeItem>{0});
}

TEST_F(TreeList, TypingSearchesRowsByTheirStartAndASingleLetterCycles) {
    auto tree = Make();
    const TreeItem apple = tree->InsertItem(QStringLiteral("apple"));
    const TreeItem abacus = tree->InsertItem(QStringLiteral("Abacus"));
    const TreeItem banana = tree->InsertItem(QStringLiteral("banana"));
    const TreeItem avocado = tree->InsertItem(QStringLiteral("avocado"));
    tree->SelectItem(banana);
    // Only "Abacus" starts with both letters and it stands above the focus, so the search has to
    // go past the end and on from the top. The typed letters are kept in upper case, which makes
    // the match ignore case.
    QTest::keyClicks(tree.get(), QStringLiteral("ab"));
    EXPECT_EQ(tree->GetSelectedItem(), abacus);
    EXPECT_EQ(tree->SearchString(), QStringLiteral("AB"));
    // The pause ends the search and forgets the letters. Otherwise the next "A" would be added to
    // "AB" and match no row.
    Clock::Advance(1100);
    EXPECT_TRUE(tree->SearchString().isEmpty());
    std::vector<TreeItem> cycle;
    // No time passes between these keys, yet "AAA" is not looked for as a text: the same letter
    // again moves on to the next match. From "Abacus" this gives "avocado", then from the top
    // "apple", then "Abacus" again.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(tree.get(), Qt::Key_A);
        cycle.push_back(tree->GetSelectedItem());
    }
    EXPECT_EQ(cycle, (std::vector<TreeItem>{avocado, apple, abacus}));
}

TEST_F(TreeList, WheelScrollsTwoRowsANotchAndMoreWithModifiers) {
    struct Case {
        Qt::KeyboardModifiers modifiers;
        int rows;
    };
    for (const Case& c : {Case{Qt::NoModifier, 2}, Case{Qt::ShiftModifier, 6}, Case{Qt::ControlModifier, 18}}) {
        // A new tree for each case, so each one starts from row 30. Sixty rows leave enough below
        // that for even the longest jump, 18 rows, not to be cut short by the end of the list.
        auto tree = Make(300, 100);
        for (int i = 0; i < 60; ++i)
            tree->InsertItem(QString::number(i));
        tree->SelectSetFirstVisible(tree->RowToItem(30));
        QApplication::processEvents();
        ASSERT_EQ(tree->GetNextItem(0, Next::FirstVisible), tree->RowToItem(30));
        // Qt reports one notch of a common wheel as 120, and a negative value scrolls down. The
        // top row should go from 30 to 32, to 36 with Shift and to 48 with Ctrl.
        QWheelEvent wheel(QPointF(10, 10), tree->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, c.modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tree->viewport(), &wheel);
        QApplication::processEvents();
        EXPECT_EQ(tree->ItemToRow(tree->GetNextItem(0, Next::FirstVisible)), 30 + c.rows) << c.rows;
    }
}

TEST_F(TreeList, ItemHeightIsEvenAndBounded) {
    auto tree = Make();
    struct Case {
        int asked, got;
    };
    // An odd height is rounded down, 7 to 6, and the result is kept between 1 and 256. The 0
    // becomes 1, which is the lower bound and not an even number.
    for (const Case& c : {Case{7, 6}, Case{0, 1}, Case{300, 256}, Case{20, 20}}) {
        tree->SetItemHeight(c.asked);
        EXPECT_EQ(tree->GetItemHeight(), c.got) << c.asked;
    }
    // A height of -1 goes back to the automatic one, which follows the font and leaves at least
    // two pixels beyond it.
    tree->SetItemHeight(-1);
    const int automatic = tree->GetItemHeight();
    EXPECT_GE(automatic, tree->fontMetrics().height() + 2);
    // With this extended style the rounding to even heights is off, so the same 7 that gave 6
    // above is now kept.
    tree->SetExtendedStyle(TLCS_ARROWSLEAVEEDITOR, TLCS_ARROWSLEAVEEDITOR);
    tree->SetItemHeight(7);
    EXPECT_EQ(tree->GetItemHeight(), 7);
}

TEST_F(TreeList, HitTestTellsButtonsIndentLabelsAndCells) {
    auto tree = Make(300, 200);
    tree->InsertColumn(0, QStringLiteral("Tree"), 0, 150);
    tree->InsertColumn(1, QStringLiteral("Value"), 0, 150);
    const TreeItem parent = tree->InsertItem(QStringLiteral("parent"));
    tree->InsertItem(QStringLiteral("child"), parent);
    QApplication::processEvents();
    QRect text;
    ASSERT_TRUE(tree->GetItemRect(parent, text, true, 0));
    const int middle = text.center().y();
    std::uint32_t flags = 0;
    int column = -1;
    // The other points are measured from this label rectangle, so the test does not depend on the
    // font or the row height of the machine it runs on.
    EXPECT_EQ(tree->HitTest(QPoint(text.left() + 2, middle), &flags, &column), parent);
    EXPECT_EQ(flags, TVHT_ONITEMLABEL);
    // The button's slot is one indent wide and ends where the label starts. The button itself sits
    // at the middle of that slot.
    const int slot = text.left() - tree->GetIndent();
    const int centre = tree->GetIndent() / 2;
    tree->HitTest(QPoint(slot + centre, middle), &flags);
    EXPECT_EQ(flags, TVHT_ONITEMBUTTON);
    // Seven pixels to the left of the centre is already off the button, though still in its slot,
    // and counts as indent. A click there must not open or close the branch.
    tree->HitTest(QPoint(slot + centre - 7, middle), &flags);
    EXPECT_EQ(flags, TVHT_ONITEMINDENT);
    // Column 0 covers the pixels 0 to 149, so 147 is still inside it but to the right of the short
    // label.
    tree->HitTest(QPoint(149 - 2, middle), &flags);
    EXPECT_EQ(flags, TVHT_ONITEMRIGHT);
    EXPECT_EQ(tree->HitTest(QPoint(160, middle), &flags, &column), parent);
    EXPECT_EQ(column, 1);
    // The top byte of the flags carries the column, here 1. For column 0 that byte is 0, which is
    // why the checks above can compare the flags with a single constant.
    EXPECT_EQ(flags & 0xFF000000u, 1u << 24);
    EXPECT_NE(flags & TVHT_ONCOLUMNLABEL, 0u);  // an empty cell counts as text
    // The two rows end far above this point, which is still inside the viewport, so it is nowhere.
    // One step further, at y equal to the height, is the first pixel outside and counts as below.
    tree->HitTest(QPoint(10, tree->viewport()->height() - 2), &flags);
    EXPECT_EQ(flags, TVHT_NOWHERE);
    tree->HitTest(QPoint(10, tree->viewport()->height()), &flags);
    EXPECT_EQ(flags, TVHT_BELOW);
    tree->HitTest(QPoint(-1, 10), &flags);
    EXPECT_EQ(flags, TVHT_TOLEFT);
    tree->HitTest(QPoint(10, -1), &flags);
    EXPECT_EQ(flags, TVHT_ABOVE);
}

TEST_F(TreeList, EditorsStoreOnEnterGoDownAndCancelOnEscape) {
    auto tree = Make(300, 200, TVS_HASBUTTONS | TVS_EDITLABELS);
    tree->SetExtendedStyle(0, TLCS_CELLCURSOR);
    tree->InsertColumn(0, QStringLiteral("Tree"));
    tree->InsertColumn(1, QStringLiteral("Value"));
    tree->SetColumnEditMode(1, EditMode::EditBox, TLCEF_ENTERGOESDOWN);
    const TreeItem a = tree->InsertItem(QStringLiteral("a"));
    const TreeItem b = tree->InsertItem(QStringLiteral("b"));
    tree->SetItemText(a, QStringLiteral("old"), 1);
    std::vector<QString> ended;
    QObject::connect(tree.get(), &CTreeListCtrl::endLabelEdit, [&](TreeListNotice& n) {
        // A cancelled edit still ends with this notice and is marked by this bit in the mask. An
        // owner has to look at the bit before it takes the text as a new value.
        ended.push_back((n.mask & 0x1000000) ? QStringLiteral("cancel") : n.text);
    });
    tree->PickCell(a, 1);
    tree->setFocus();
    // Typing a letter opens the editor with the letter in place of the selected text.
    QTest::keyClick(tree.get(), Qt::Key_X);
    auto* edit = qobject_cast<QLineEdit*>(tree->GetEditControl());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("x"));
    // One Return does three things here: it stores the text, closes the editor and moves the focus
    // to the next row in the same column. The last comes from the flag TLCEF_ENTERGOESDOWN given
    // to the column.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(tree->GetItemText(a, 1), QStringLiteral("x"));
    EXPECT_EQ(tree->GetSelectedItem(), b);
    EXPECT_EQ(tree->GetNextItem(0, Next::CaretColumn), 1u);
    EXPECT_EQ(tree->GetEditControl(), nullptr);

    // With no editor open, Return opens one on the focused cell, which is now that of b.
    QTest::keyClick(tree.get(), Qt::Key_Return);
    edit = qobject_cast<QLineEdit*>(tree->GetEditControl());
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("lost"));
    QTest::keyClick(edit, Qt::Key_Escape);
    // Escape drops the typed text, so the cell of b reads as empty, just as if it had never been
    // edited.
    EXPECT_TRUE(tree->GetItemText(b, 1).isEmpty());
    EXPECT_EQ(ended, (std::vector<QString>{"x", "cancel"}));
}

TEST_F(TreeList, EditingNeedsTheStyleAndTheOwnerMayRefuse) {
    auto plain = Make();
    const TreeItem item = plain->InsertItem(QStringLiteral("a"));
    // Without TVS_EDITLABELS no editor opens and the caller gets a null pointer, so the result has
    // to be checked.
    EXPECT_EQ(plain->EditLabel(item), nullptr);

    auto tree = Make(300, 200, TVS_EDITLABELS);
    const TreeItem other = tree->InsertItem(QStringLiteral("a"));
    bool cancelled = false;
    // Refusing at the start does not end the exchange quietly: endLabelEdit follows with the
    // cancel bit set. An owner that prepares something on the first notice can therefore release
    // it on the second.
    QObject::connect(tree.get(), &CTreeListCtrl::beginLabelEdit, [](TreeListNotice& n) { n.result = 1; });
    QObject::connect(tree.get(), &CTreeListCtrl::endLabelEdit,
                     [&](TreeListNotice& n) { cancelled = (n.mask & 0x1000000) != 0; });
    EXPECT_EQ(tree->EditLabel(other), nullptr);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(tree->GetEditControl(), nullptr);
    EXPECT_EQ(tree->GetItemText(other), QStringLiteral("a"));
}

TEST_F(TreeList, StepColumnsCycleTheirChoicesAndSetTheImage) {
    auto tree = Make(300, 200, TVS_EDITLABELS);
    tree->SetExtendedStyle(0, TLCS_CELLCURSOR);
    tree->InsertColumn(0, QStringLiteral("Tree"));
    tree->InsertColumn(1, QStringLiteral("Mode"));
    tree->SetColumnEditMode(1, EditMode::Step, 0,
                            {QStringLiteral("off"), QStringLiteral("on"), QStringLiteral("auto")});
    tree->SetColumnIconBase(1, 10);
    const TreeItem item = tree->InsertItem(QStringLiteral("a"));
    // The cell starts on the last of the three choices, so the step has to wrap round to the first
    // one, "off".
    tree->SetItemText(item, QStringLiteral("auto"), 1);
    int stepped = 0;
    QObject::connect(tree.get(), &CTreeListCtrl::stateStepped, [&](TreeListNotice&) { ++stepped; });
    tree->PickCell(item, 1);
    tree->setFocus();
    QTest::keyClick(tree.get(), Qt::Key_Return);
    EXPECT_EQ(tree->GetItemText(item, 1), QStringLiteral("off"));
    TreeItemData cell;
    cell.mask = TVIF_IMAGE | TLCIF_COLUMN;
    cell.item = item;
    cell.children = 1;
    tree->GetItem(cell);
    // The image is the column's icon base plus the index of the choice: 10 + 0 for "off".
    EXPECT_EQ(cell.image, 10);
    EXPECT_EQ(stepped, 1);
}

TEST_F(TreeList, InsertMarkIsOnePlaceholderThatMoves) {
    auto tree = Make();
    const TreeItem a = tree->InsertItem(QStringLiteral("a"));
    const TreeItem b = tree->InsertItem(QStringLiteral("b"));
    // The mark is an item like the others, with a handle and a place among the siblings, and
    // GetCount includes it. While it stands, code that walks the tree will meet it.
    const TreeItem first = tree->SetInsertMark(a, true);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(tree->GetNextSiblingItem(a), first);
    const TreeItem second = tree->SetInsertMark(b, false);
    // Behind a and before b are the same gap, so the place alone would not show a leftover mark.
    // The count does: two items and one mark make 3.
    EXPECT_EQ(tree->GetCount(), 3);
    EXPECT_EQ(tree->GetNextSiblingItem(a), second);
    EXPECT_EQ(tree->GetNextSiblingItem(second), b);
    // The item 0 takes the mark away and the count returns to 2.
    EXPECT_EQ(tree->SetInsertMark(0, false), 0u);
    EXPECT_EQ(tree->GetCount(), 2);
}

TEST_F(TreeList, SearchAndMoveWorkAmongSiblings) {
    auto tree = Make();
    tree->InsertColumn(0, QStringLiteral("Tree"));
    tree->InsertColumn(1, QStringLiteral("Value"));
    const TreeItem a = tree->InsertItem(QStringLiteral("Alpha"));
    const TreeItem b = tree->InsertItem(QStringLiteral("beta"));
    const TreeItem c = tree->InsertItem(QStringLiteral("gamma"));
    tree->SetItemText(c, QStringLiteral("42"), 1);
    TreeListSearch search;
    search.flags = TreeListSearch::kText | TreeListSearch::kIgnoreCase;
    search.text = QStringLiteral("BETA");
    EXPECT_EQ(tree->SearchItem(a, search), b);
    search.flags = TreeListSearch::kText;
    // Without the flag for ignoring case "BETA" does not match "beta", and a search without a
    // match answers 0.
    EXPECT_EQ(tree->SearchItem(a, search), 0u);
    search.column = 1;
    search.text = QStringLiteral("42");
    // Starting from TVI_ROOT searches the top level from its beginning, and the column in the
    // search decides which cell's text is compared.
    EXPECT_EQ(tree->SearchItem(TVI_ROOT, search), c);

    // The item goes in front of the target, so c ends up before a. The target 0 used next means
    // the end of the list.
    EXPECT_TRUE(tree->MoveItem(c, a));
    EXPECT_EQ(Labels(*tree, TVI_ROOT), (std::vector<QString>{"gamma", "Alpha", "beta"}));
    EXPECT_TRUE(tree->MoveItem(c, 0));
    EXPECT_EQ(Labels(*tree, TVI_ROOT), (std::vector<QString>{"Alpha", "beta", "gamma"}));
    const TreeItem child = tree->InsertItem(QStringLiteral("child"), a);
    // Moving works only within one parent. The child belongs to a and c to the top level, so the
    // call fails and the tree keeps its order.
    EXPECT_FALSE(tree->MoveItem(c, child));  // not a sibling
}

TEST_F(TreeList, OwnColoursAreKeptPerCellAndAnsweredBack) {
    auto tree = Make();
    tree->InsertColumn(0, QStringLiteral("Tree"));
    tree->InsertColumn(1, QStringLiteral("Value"));
    tree->InsertColumn(2, QStringLiteral("Type"));
    const TreeItem item = tree->InsertItem(QStringLiteral("a"));
    // The setter answers the colour that was there before: none the first time, then red when blue
    // replaces it. A caller can keep that answer to put the old colour back.
    EXPECT_FALSE(tree->SetItemBackColor(item, 2, QColor(Qt::red)).has_value());
    EXPECT_EQ(tree->SetItemBackColor(item, 2, QColor(Qt::blue)), QColor(Qt::red));
    // Column 255 stands for the whole row, so the colour is then found in column 0 and in column 1
    // alike. Text and background colours are kept apart: column 1 still has no background of its
    // own.
    tree->SetItemForeColor(item, 255, QColor(Qt::green));
    EXPECT_EQ(tree->ItemForeColor(item, 0), QColor(Qt::green));
    EXPECT_EQ(tree->ItemForeColor(item, 1), QColor(Qt::green));
    EXPECT_EQ(tree->ItemBackColor(item, 1), std::nullopt);
    // An unknown item is answered as having no colour, in the same way as a cell that was never
    // coloured.
    EXPECT_FALSE(tree->ItemBackColor(999, 0).has_value());
}

TEST_F(TreeList, CheckColumnsToggleTheirCellAndReadOnlyCellsStay) {
    auto tree = Make(300, 200, TVS_EDITLABELS);
    tree->SetExtendedStyle(0, TLCS_CELLCURSOR);
    tree->InsertColumn(0, QStringLiteral("Tree"));
    tree->InsertColumn(1, QStringLiteral("On"));
    // TLCEF_READONLYBIT makes the column respect the lock bit in a cell's state, so a single cell
    // can be locked while the others stay editable.
    tree->SetColumnEditMode(1, EditMode::Check, TLCEF_READONLYBIT);
    const TreeItem free = tree->InsertItem(QStringLiteral("free"));
    const TreeItem locked = tree->InsertItem(QStringLiteral("locked"));
    tree->SetItemState(free, StateImage(1), TVIS_STATEIMAGEMASK, 1);
    // The 9 here is the empty box, 1, together with the lock, 8. After the key it has to read 9
    // again: neither the box nor the lock may change.
    tree->SetItemState(locked, StateImage(1 | 8), TVIS_STATEIMAGEMASK, 1);  // bit 15: read-only
    int toggled = 0;
    QObject::connect(tree.get(), &CTreeListCtrl::checkToggled, [&](TreeListNotice&) { ++toggled; });
    // Reads the state of column 1 and not that of the item itself. The state mask limits the
    // answer to the image bits, so it can be compared with StateImage directly.
    const auto cellState = [&](TreeItem item) {
        TreeItemData cell;
        cell.mask = TVIF_STATE | TLCIF_COLUMN;
        cell.item = item;
        cell.children = 1;
        cell.stateMask = TVIS_STATEIMAGEMASK;
        tree->GetItem(cell);
        return cell.state;
    };
    tree->setFocus();
    tree->PickCell(free, 1);
    QTest::keyClick(tree.get(), Qt::Key_Return);
    EXPECT_EQ(cellState(free), StateImage(2));
    tree->PickCell(locked, 1);
    QTest::keyClick(tree.get(), Qt::Key_Return);
    EXPECT_EQ(cellState(locked), StateImage(1 | 8));
    // The single notice belongs to the free cell; a locked one does not tell the owner of a check
    // that did not happen.
    EXPECT_EQ(toggled, 1);
}

TEST_F(TreeList, MultiplePickExtendsWithShiftAndTogglesWithCtrl) {
    auto tree = Make();
    tree->SetExtendedStyle(TLCS_MULTIPICK, TLCS_MULTIPICK);
    std::vector<TreeItem> items;
    for (int i = 0; i < 5; ++i)
        items.push_back(tree->InsertItem(QString::number(i)));
    // Collects the selected items in tree order. The search starts at TVI_ROOT, goes on from the
    // item found last and ends at 0.
    const auto selected = [&] {
        std::vector<TreeItem> found;
        for (TreeItem at = tree->GetNextItem(TVI_ROOT, Next::NextSelected); at != 0;
             at = tree->GetNextItem(at, Next::NextSelected))
            found.push_back(at);
        return found;
    };
    // This selection sets the anchor at item 1. Two Shift+Down steps stretch the range to item 3,
    // and the Shift+Up after them takes item 3 out again while the anchor stays.
    tree->SelectItem(items[1]);
    tree->setFocus();
    QTest::keyClick(tree.get(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(tree.get(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::vector<TreeItem>{items[1], items[2], items[3]}));
    QTest::keyClick(tree.get(), Qt::Key_Up, Qt::ShiftModifier);  // toward the anchor the range shrinks
    EXPECT_EQ(selected(), (std::vector<TreeItem>{items[1], items[2]}));
    QRect row;
    ASSERT_TRUE(tree->GetItemRect(items[4], row, true, 0));
    // A Ctrl click adds this one item and keeps the range. Item 3, which lies between, stays
    // unselected, and the focus moves to the clicked item.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, row.center());
    EXPECT_EQ(selected(), (std::vector<TreeItem>{items[1], items[2], items[4]}));
    EXPECT_EQ(tree->GetNextItem(0, Next::CursorItem), items[4]);
    // A plain key move selects only the new focus.
    QTest::keyClick(tree.get(), Qt::Key_Home);
    EXPECT_EQ(selected(), std::vector<TreeItem>{items[0]});
}

// Collapsing the branch of the focus moves the focus to the branch; under multiple selection the rest of the
// selection stays as it was, the item that had the focus included.
TEST_F(TreeList, CollapsingTheFocusBranchMovesOnlyTheFocus) {
    for (const bool multi : {false, true}) {
        SCOPED_TRACE(multi ? "multiple" : "single");
        auto tree = Make();
        if (multi) tree->SetExtendedStyle(TLCS_MULTIPICK, TLCS_MULTIPICK);
        const TreeItem branch = tree->InsertItem(QStringLiteral("branch"));
        const TreeItem a = tree->InsertItem(QStringLiteral("a"), branch);
        const TreeItem b = tree->InsertItem(QStringLiteral("b"), branch);
        const TreeItem after = tree->InsertItem(QStringLiteral("after"));
        tree->Expand(branch, TVE_EXPAND);
        tree->SelectItem(after);
        tree->setFocus();
        // The rows are branch, a, b, after. Two steps up from "after" bring the focus to a; under
        // multiple selection the range then covers a, b and "after", otherwise only a is selected.
        QTest::keyClick(tree.get(), Qt::Key_Up, Qt::ShiftModifier);
        QTest::keyClick(tree.get(), Qt::Key_Up, Qt::ShiftModifier);
        ASSERT_EQ(tree->GetNextItem(0, Next::Caret), a);
        tree->Expand(branch, TVE_COLLAPSE);
        EXPECT_EQ(tree->GetNextItem(0, Next::Caret), branch);
        std::vector<TreeItem> selected;
        // NextSelected also finds items under a closed branch, which have no row of their own.
        // That is how a and b still show up after the collapse.
        for (TreeItem at = tree->GetNextItem(TVI_ROOT, Next::NextSelected); at != 0;
             at = tree->GetNextItem(at, Next::NextSelected))
            selected.push_back(at);
        // Under multiple selection the branch joins the selection when it takes the focus, and the
        // three items stay in it. Under single selection the branch replaces a.
        const std::vector<TreeItem> kept =
            multi ? std::vector<TreeItem>{branch, a, b, after} : std::vector<TreeItem>{branch};
        EXPECT_EQ(selected, kept);
    }
}

// Asks the control for a tip at a point of the viewport, with the mouse resting there.
void HoverFor(CTreeListCtrl& tree, QPoint at) {
    // The cursor is really moved there, since the control later looks at where the mouse is to
    // decide whether the tip may stay. Sending the event directly avoids waiting for Qt's own tool
    // tip delay.
    QCursor::setPos(tree.viewport()->mapToGlobal(at));
    QHelpEvent help(QEvent::ToolTip, at, tree.viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree.viewport(), &help);
}

// A tip that was never made and one that is hidden both read as an empty text, so the checks need
// not tell the two apart.
QString TipText(const CTreeListCtrl& tree) {
    const QLabel* tip = tree.GetToolTips();
    return tip != nullptr && tip->isVisible() ? tip->text() : QString();
}

TEST_F(TreeList, TipsShowClippedTextsAndAnOwnersTipAfterItsDelay) {
    auto tree = Make(300, 200);
    tree->InsertColumn(0, QStringLiteral("Tree"), 0, 60);
    tree->InsertColumn(1, QStringLiteral("Value"), 0, 200);
    const TreeItem item = tree->InsertItem(QStringLiteral("a label far too long for its column"));
    tree->SetItemText(item, QStringLiteral("short"), 1);
    QApplication::processEvents();
    // Asks three pixels inside the cell's text, because a tip is offered for the text and not for
    // the empty part of a cell.
    const auto tipAt = [&](int column) {
        QRect text;
        tree->GetItemRect(item, text, true, column);
        HoverFor(*tree, QPoint(text.left() + 3, text.center().y()));
        return TipText(*tree);
    };
    EXPECT_EQ(tipAt(0), QStringLiteral("a label far too long for its column"));
    // The tip lies over the clipped text.
    QRect label;
    tree->GetItemRect(item, label, true, 0);
    EXPECT_EQ(tree->GetToolTips()->pos(), tree->viewport()->mapToGlobal(label.topLeft()));
    EXPECT_EQ(tipAt(1), QString());  // it fits: no tip of its own

    // From here on the owner is asked for the tip text, so even a cell whose text fits can get
    // one.
    tree->SetExtendedStyle(TLCS_TIPSFROMPARENT, TLCS_TIPSFROMPARENT);
    QObject::connect(tree.get(), &CTreeListCtrl::needTipText, [](TreeListNotice& n) {
        n.text = QStringLiteral("from the owner");
        n.mask |= 0x40000000;
        // The owner asks for a delay of 1200 ms, and the control looks every 500 ms. At 1000 it is
        // too early, so the tip appears at 1500.
        n.lParam = 1200;
        n.result = 1;
    });
    EXPECT_EQ(tipAt(1), QString());
    Clock::Advance(1000);
    EXPECT_EQ(TipText(*tree), QString());
    Clock::Advance(500);  // the third tick
    EXPECT_EQ(TipText(*tree), QStringLiteral("from the owner"));

    // Once the mouse has left the text, the next look of the tip hides it.
    QCursor::setPos(tree->viewport()->mapToGlobal(QPoint(150, 180)));
    Clock::Advance(1500);
    EXPECT_EQ(TipText(*tree), QString());
}

// Clicks on a tip are the control's: a click selects the item under it, and two quick ones close together are a
// double click, which here opens the item's branch.
TEST_F(TreeList, TwoQuickClicksOnATipAreADoubleClickOnTheItemUnderIt) {
    auto tree = Make(300, 200);
    tree->InsertColumn(0, QStringLiteral("Tree"), 0, 60);
    const TreeItem first = tree->InsertItem(QStringLiteral("short"));
    const TreeItem item = tree->InsertItem(QStringLiteral("a label far too long for its column"));
    tree->InsertItem(QStringLiteral("child"), item);
    // The focus starts on the other item, so finding it on the second one later proves that the
    // click on the tip reached the tree.
    tree->SelectItem(first);
    QApplication::processEvents();
    std::vector<TreeItem> doubles;
    QObject::connect(tree.get(), &CTreeListCtrl::itemDoubleClicked,
                     [&](TreeListNotice& n) { doubles.push_back(n.item); });
    QRect label;
    tree->GetItemRect(item, label, true, 0);
    // Clicks on the tip: the first, then each after its pause and moved by its offset from the one before; answers
    // the double clicks they made.
    const auto clicks = [&](const std::vector<std::pair<Clock::Ms, QPoint>>& next) {
        doubles.clear();
        HoverFor(*tree, QPoint(label.left() + 3, label.center().y()));
        QLabel* tip = tree->GetToolTips();
        // A list holding only the handle 0 matches none of the expected results, not even the
        // empty ones, so a missing tip cannot pass for two single clicks.
        if (tip == nullptr || !tip->isVisible()) return std::vector<TreeItem>{0};
        // The point is relative to the tip, which lies over the label of the item. A click there
        // therefore belongs to that item.
        QPoint at(3, tip->height() / 2);
        QTest::mouseClick(tip, Qt::LeftButton, {}, at);
        for (const auto& [pause, moved] : next) {
            Clock::Advance(pause);
            at += moved;
            QTest::mouseClick(tip, Qt::LeftButton, {}, at);
        }
        Clock::Advance(800);  // whatever comes next starts afresh
        return doubles;
    };
    // After 300 ms and three pixels away in both directions the second press still counts, so
    // there is exactly one double click.
    EXPECT_EQ(clicks({{300, {3, 3}}}), std::vector<TreeItem>{item});
    EXPECT_EQ(tree->GetNextItem(0, Next::Caret), item);
    EXPECT_TRUE(tree->GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED);
    // A third quick press is measured from the second: one more double click. The two close the branch and open it
    // again.
    EXPECT_EQ(clicks({{300, {3, 3}}, {600, {-3, -2}}}), (std::vector<TreeItem>{item, item}));
    EXPECT_TRUE(tree->GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED);
    // Too slow, or too far apart: two single clicks.
    EXPECT_TRUE(clicks({{700, {0, 0}}}).empty());
    // At 100 ms this pair is quick enough, so the distance alone decides: four pixels across is
    // too far, where three was accepted above.
    EXPECT_TRUE(clicks({{100, {4, 3}}}).empty());
    EXPECT_TRUE(tree->GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED);
    // The tip is a window of its own: it goes with the control.
    ASSERT_FALSE(TipText(*tree).isEmpty());
    tree->hide();
    EXPECT_EQ(TipText(*tree), QString());
}

TEST_F(TreeList, ChoiceColumnsOpenAListOnTheCurrentTextAndStoreThePick) {
    auto tree = Make(300, 200, TVS_EDITLABELS);
    tree->SetExtendedStyle(0, TLCS_CELLCURSOR);
    tree->InsertColumn(0, QStringLiteral("Tree"));
    tree->InsertColumn(1, QStringLiteral("Unit"));
    tree->SetColumnEditMode(1, EditMode::DropDownList, 0,
                            {QStringLiteral("mV"), QStringLiteral("V"), QStringLiteral("kV")});
    tree->SetColumnIconBase(1, 20);
    const TreeItem item = tree->InsertItem(QStringLiteral("a"));
    tree->SetItemText(item, QStringLiteral("V"), 1);
    tree->PickCell(item, 1);
    tree->setFocus();
    QTest::keyClick(tree.get(), Qt::Key_Return);
    // The Return above opened the list because the cell has the focus. The editor starts on the
    // cell's present text, so leaving it unchanged would store "V" again.
    auto* combo = qobject_cast<QComboBox*>(tree->GetEditControl());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), QStringLiteral("V"));
    combo->setCurrentIndex(2);
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(tree->GetItemText(item, 1), QStringLiteral("kV"));
    TreeItemData cell;
    cell.mask = TVIF_IMAGE | TLCIF_COLUMN;
    cell.item = item;
    cell.children = 1;
    tree->GetItem(cell);
    // The image follows the choice: the base 20 plus the index 2 of "kV".
    EXPECT_EQ(cell.image, 22);
}

TEST_F(TreeList, ABranchThatSaysItHasChildrenIsFilledWhenItOpens) {
    auto tree = Make();
    TreeInsert insert;
    insert.item.mask = TVIF_TEXT | TVIF_CHILDREN;
    insert.item.text = QStringLiteral("server");
    // Together with TVIF_CHILDREN in the mask, the 1 is a claim that children exist. The branch
    // then counts as having children and can be opened although it holds none yet.
    insert.item.children = 1;
    const TreeItem branch = tree->InsertItem(insert);
    EXPECT_TRUE(tree->ItemHasChildren(branch));
    EXPECT_EQ(tree->GetChildItem(branch), 0u);
    int fills = 0;
    QObject::connect(tree.get(), &CTreeListCtrl::itemExpanding, [&](TreeListNotice& n) {
        // Only an opening of a still empty branch may fill it. Without the look at the first
        // child, opening it a second time would add both tags again.
        if (n.action != TVE_EXPAND || tree->GetChildItem(n.item) != 0) return;
        ++fills;
        // Unlike during a sort, the tree may be changed from inside this notice. The items
        // inserted here are part of the expansion that follows, so one key press fills the branch
        // and shows its rows.
        tree->InsertItem(QStringLiteral("tag 1"), n.item);
        tree->InsertItem(QStringLiteral("tag 2"), n.item);
    });
    tree->SelectItem(branch);
    tree->setFocus();
    QTest::keyClick(tree.get(), Qt::Key_Right);
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(tree->CountRows(), 3);
    EXPECT_EQ(tree->RowToItem(2), tree->GetNextSiblingItem(tree->GetChildItem(branch)));
    // Closing and opening again keeps the children, so the branch is not filled a second time and
    // the count stays at three rows.
    QTest::keyClick(tree.get(), Qt::Key_Left);
    QTest::keyClick(tree.get(), Qt::Key_Right);
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(tree->CountRows(), 3);
}

}  // namespace
}  // namespace tv
