// A tree whose rows carry several columns under a header: items in a handle table, cells per column, fixed and
// weighted column widths, single or multiple selection with a focus cell, check boxes, in-place editors and tips
// for clipped texts. It draws, scrolls and keeps its header as Qt's tree view does; the rest is its own.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QStringList>
#include <QTreeView>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QLabel;

namespace tv {

// An item of the tree-list: a small positive number, 0 for none.
using TreeItem = std::uint32_t;

namespace treelist {

// Pseudo-handles for insertion and for the whole tree.
inline constexpr TreeItem TVI_ROOT = 0xFFFF0000;
inline constexpr TreeItem TVI_FIRST = 0xFFFF0001;
inline constexpr TreeItem TVI_LAST = 0xFFFF0002;
inline constexpr TreeItem TVI_SORT = 0xFFFF0003;
inline constexpr TreeItem TLCI_BEHINDPARENT = 0xFFFF0005;
inline constexpr TreeItem TLCI_AHEADOFPARENT = 0xFFFF0006;
inline constexpr TreeItem TLCI_SORTEDBYCALLBACK = 0xFFFF0007;
// After the first n children, n from 0 to 0xFFFFF.
constexpr TreeItem TLCI_ATPOSITION(std::uint32_t n) {
    return 0xFFE00000u + (n & 0xFFFFFu);
}

// Styles of the control.
inline constexpr std::uint32_t TVS_HASBUTTONS = 0x1;
inline constexpr std::uint32_t TVS_HASLINES = 0x2;
inline constexpr std::uint32_t TVS_LINESATROOT = 0x4;
inline constexpr std::uint32_t TVS_EDITLABELS = 0x8;
inline constexpr std::uint32_t TVS_DISABLEDRAGDROP = 0x10;
inline constexpr std::uint32_t TVS_SHOWSELALWAYS = 0x20;
inline constexpr std::uint32_t TVS_NOTOOLTIPS = 0x80;
inline constexpr std::uint32_t TVS_CHECKBOXES = 0x100;
inline constexpr std::uint32_t TVS_TRACKSELECT = 0x200;
inline constexpr std::uint32_t TVS_SINGLEEXPAND = 0x400;
inline constexpr std::uint32_t TVS_INFOTIP = 0x800;
inline constexpr std::uint32_t TVS_FULLROWSELECT = 0x1000;
inline constexpr std::uint32_t TVS_NOSCROLL = 0x2000;
inline constexpr std::uint32_t TVS_NONEVENHEIGHT = 0x4000;

// Extended styles of the control.
inline constexpr std::uint32_t TLCS_MULTIPICK = 0x2;
inline constexpr std::uint32_t TLCS_NOHORZBAR = 0x20;
inline constexpr std::uint32_t TLCS_VERTBARALWAYS = 0x400;
inline constexpr std::uint32_t TLCS_COLUMNNOTICES = 0x800;
inline constexpr std::uint32_t TLCS_MOVABLECOLUMNS = 0x1000;
inline constexpr std::uint32_t TLCS_ONECHECK = 0x2000;
inline constexpr std::uint32_t TLCS_ARROWSLEAVEEDITOR = 0x4000;
inline constexpr std::uint32_t TLCS_CHECKFROMZERO = 0x8000;
inline constexpr std::uint32_t TLCS_CELLLINES = 0x10000;
inline constexpr std::uint32_t TLCS_STRIPEDROWS = 0x20000;
inline constexpr std::uint32_t TLCS_CELLCURSOR = 0x40000;
inline constexpr std::uint32_t TLCS_WHOLEROWMARK = 0x80000;
inline constexpr std::uint32_t TLCS_TIPSFROMPARENT = 0x100000;
inline constexpr std::uint32_t TLCS_OPENIMAGE = 0x200000;
inline constexpr std::uint32_t TLCS_NOTYPESEARCH = 0x400000;
inline constexpr std::uint32_t TLCS_LOCKEDWIDTHS = 0x800000;
inline constexpr std::uint32_t TLCS_HIDEHEADER = 0x1000000;
inline constexpr std::uint32_t TLCS_GREYWHENDISABLED = 0x2000000;
inline constexpr std::uint32_t TLCS_LINESININDENT = 0x4000000;
inline constexpr std::uint32_t TLCS_RESIZENEXTCOLUMN = 0x8000000;
inline constexpr std::uint32_t TLCS_SIMPLEHOMEEND = 0x10000000;
inline constexpr std::uint32_t TLCS_SHAREDIMAGELISTS = 0x20000000;
inline constexpr std::uint32_t TLCS_CLICKTOEDIT = 0x40000000;
inline constexpr std::uint32_t TLCS_CLICKKEEPSCURSOR = 0x80000000;

// Item state bits; bits 8-11 are the overlay, bits 12-15 the state image (the check box).
inline constexpr std::uint32_t TVIS_FOCUSED = 0x1;
inline constexpr std::uint32_t TVIS_SELECTED = 0x2;
inline constexpr std::uint32_t TVIS_CUT = 0x4;
inline constexpr std::uint32_t TVIS_DROPHILITED = 0x8;
inline constexpr std::uint32_t TVIS_BOLD = 0x10;
inline constexpr std::uint32_t TVIS_EXPANDED = 0x20;
inline constexpr std::uint32_t TVIS_EXPANDEDONCE = 0x40;
inline constexpr std::uint32_t TVIS_EXPANDPARTIAL = 0x80;
inline constexpr std::uint32_t TVIS_STATEIMAGEMASK = 0xF000;
constexpr std::uint32_t StateImage(std::uint32_t index) {
    return (index & 0xF) << 12;
}

// Which fields of a TreeItemData are valid.
inline constexpr std::uint32_t TVIF_TEXT = 0x1;
inline constexpr std::uint32_t TVIF_IMAGE = 0x2;
inline constexpr std::uint32_t TVIF_PARAM = 0x4;
inline constexpr std::uint32_t TVIF_STATE = 0x8;
inline constexpr std::uint32_t TVIF_HANDLE = 0x10;
inline constexpr std::uint32_t TVIF_SELECTEDIMAGE = 0x20;
inline constexpr std::uint32_t TVIF_CHILDREN = 0x40;
inline constexpr std::uint32_t TLCIF_COLUMN = 0x8000;
inline constexpr int I_IMAGECALLBACK = -1;
inline constexpr int I_IMAGENONE = -2;
inline constexpr int I_CHILDRENCALLBACK = -1;

// Expansion actions and the control's own expansion bits.
inline constexpr std::uint32_t TVE_COLLAPSE = 0x1;
inline constexpr std::uint32_t TVE_EXPAND = 0x2;
inline constexpr std::uint32_t TVE_TOGGLE = 0x3;
inline constexpr std::uint32_t TVE_EXPANDPARTIAL = 0x4000;
inline constexpr std::uint32_t TVE_COLLAPSERESET = 0x8000;
inline constexpr std::uint32_t TLCE_WHOLEBRANCH = 0x10000000;
inline constexpr std::uint32_t TLCE_ONPARENT = 0x20000000;
inline constexpr std::uint32_t TLCE_KEEPPARTIAL = 0x40000000;
inline constexpr std::uint32_t TLCE_UPWARDS = 0x80000000;

// Codes of GetNextItem.
enum class Next : int {
    Root = 0,
    NextSibling = 1,
    Previous = 2,
    Parent = 3,
    Child = 4,
    FirstVisible = 5,
    NextVisible = 6,
    PreviousVisible = 7,
    DropHilite = 8,
    Caret = 9,
    LastVisible = 10,
    NextSelected = 11,
    DropColumn = 12,
    CaretColumn = 13,
    CursorItem = 15,
    CursorColumn = 16,
    NextSelectedInBranch = 17,
    LastChild = 18,
    NextInTree = 19,
};

// Hit-test flags; a cell hit carries its column in bits 24-31.
inline constexpr std::uint32_t TVHT_NOWHERE = 0x1;
inline constexpr std::uint32_t TVHT_ONITEMICON = 0x2;
inline constexpr std::uint32_t TVHT_ONITEMLABEL = 0x4;
inline constexpr std::uint32_t TVHT_ONITEMINDENT = 0x8;
inline constexpr std::uint32_t TVHT_ONITEMBUTTON = 0x10;
inline constexpr std::uint32_t TVHT_ONITEMRIGHT = 0x20;
inline constexpr std::uint32_t TVHT_ONITEMSTATEICON = 0x40;
inline constexpr std::uint32_t TVHT_ABOVE = 0x100;
inline constexpr std::uint32_t TVHT_BELOW = 0x200;
inline constexpr std::uint32_t TVHT_TORIGHT = 0x400;
inline constexpr std::uint32_t TVHT_TOLEFT = 0x800;
inline constexpr std::uint32_t TVHT_ONCOLUMN = 0x100000;
inline constexpr std::uint32_t TVHT_ONCOLUMNICON = 0x200000;
inline constexpr std::uint32_t TVHT_ONCOLUMNLABEL = 0x400000;
inline constexpr std::uint32_t TVHT_PASTCOLUMNS = 0x800000;

// Selection causes and flags.
inline constexpr std::uint32_t TVC_UNKNOWN = 0;
inline constexpr std::uint32_t TVC_BYMOUSE = 1;
inline constexpr std::uint32_t TVC_BYKEYBOARD = 2;

// Column descriptor fields.
inline constexpr std::uint32_t TLCCM_FORMAT = 0x1;
inline constexpr std::uint32_t TLCCM_CX = 0x2;
inline constexpr std::uint32_t TLCCM_TEXT = 0x4;
inline constexpr std::uint32_t TLCCM_WEIGHT = 0x8;
inline constexpr std::uint32_t TLCCM_IMAGE = 0x10;
inline constexpr std::uint32_t TLCCM_MINCX = 0x20;
inline constexpr std::uint32_t TLCCM_KEEPWIDTH = 0x40000000;
inline constexpr std::uint32_t TLCCM_MARK = 0x80000000;
inline constexpr int HDF_LEFT = 0;
inline constexpr int HDF_RIGHT = 1;
inline constexpr int HDF_CENTER = 2;
inline constexpr int TLCCF_MARKED = 0x10000000;
inline constexpr int TLCCF_KEEPWIDTH = 0x20000000;
// A width for WriteColumn: the saved width when there is one, else the width in use.
inline constexpr int kRestoreWidth = 0x44332211;
// The minimum that InsertColumn leaves at its default.
inline constexpr int kDefaultMinimum = 0x8000;

// Column edit modes and flags.
enum class EditMode : int { None, EditBox, Combo, DropDownList, Step, StepOrEdit, Check, CheckOrEdit };
inline constexpr std::uint32_t TLCEF_ENTERGOESDOWN = 0x01;
inline constexpr std::uint32_t TLCEF_DOUBLECLICK = 0x02;
inline constexpr std::uint32_t TLCEF_ALIGN = 0x04;
inline constexpr std::uint32_t TLCEF_NOTYPING = 0x10;
inline constexpr std::uint32_t TLCEF_READONLYBIT = 0x20;
inline constexpr std::uint32_t TLCEF_IMAGECLICK = 0x40;
inline constexpr std::uint32_t TLCEF_OPENLIST = 0x80;

// Editor requests: column in bits 0-7, caret request, editor kind, alignment.
inline constexpr std::uint32_t TLCED_CARETPIXEL = 1u << 26;
inline constexpr std::uint32_t TLCED_CARETINDEX = 2u << 26;
inline constexpr std::uint32_t TLCED_RANGE = 3u << 26;
inline constexpr std::uint32_t TLCED_COMBO = 1u << 29;
inline constexpr std::uint32_t TLCED_LISTONLY = 2u << 29;
inline constexpr std::uint32_t TLCED_ALIGN = 1u << 31;
// An EditLabel request that asks the parent first, for the column in bits 0-7.
inline constexpr std::uint32_t TLCED_ASKPARENT = 0xF5A5A500;

// Triggers of an editor.
inline constexpr std::uint32_t kTriggerEnter = 0x0D;
inline constexpr std::uint32_t kTriggerDoubleClick = 0x10000;
inline constexpr std::uint32_t kTriggerClick = 0x10002;
inline constexpr std::uint32_t kTriggerCharacter = 0x1000000;

// Colour slots.
enum class ColorSlot : int {
    Background = 0,
    OddRows = 1,
    EvenRows = 2,
    GridLines = 3,
    Text = 4,
    Buttons = 5,
    ButtonBorder = 6,
    DropText = 7,
    RowMark = 8,
    RowMarkEven = 9,
    InsertMark = 10,
    ButtonInside = 11,
    MarkedColumn = 12,
    MarkedColumnOdd = 13,
    MarkedColumnEven = 14,
    Disabled = 15,
};

// Image lists by kind.
enum class ImageKind : int { Normal = 0, State = 2, ColumnChecks = 3, Cells = 4, Header = 5 };

}  // namespace treelist

// What an item or a cell carries; `mask` tells which fields count.
struct TreeItemData {
    std::uint32_t mask = 0;
    TreeItem item = 0;
    std::uint32_t state = 0;
    std::uint32_t stateMask = 0;
    QString text;
    bool textCallback = false;  // the text is asked from the owner when shown
    int image = 0;
    int selectedImage = 0;
    int children = 0;  // with TLCIF_COLUMN: the column
    std::int32_t lParam = 0;
    // On reads: how many characters the caller takes (0 writes nothing), as the text buffer's size.
    int textMax = 0x7FFFFFFF;
};

struct TreeInsert {
    TreeItem parent = treelist::TVI_ROOT;
    TreeItem insertAfter = treelist::TVI_LAST;
    TreeItemData item;
    // For TLCI_SORTEDBYCALLBACK: compare(sibling, sibling text, new text, sibling lParam, new lParam).
    std::function<int(TreeItem, const QString&, const QString&, std::int32_t, std::int32_t)> compare;
};

// The column descriptor.
struct TreeListColumnDesc {
    std::uint32_t mask = 0;
    int fmt = 0;
    int cx = 0;
    QString text;
    int image = 0;
    int minimum = 0;
};

// Search criteria.
struct TreeListSearch {
    static constexpr std::uint32_t kText = 0x1;
    static constexpr std::uint32_t kParam = 0x4;
    static constexpr std::uint32_t kState = 0x8;
    static constexpr std::uint32_t kFromChild = 0x2000000;
    static constexpr std::uint32_t kFromNext = 0x4000000;
    static constexpr std::uint32_t kIgnoreCase = 0x8000000;
    std::uint32_t flags = 0;
    int column = 0;
    std::uint32_t state = 0;
    std::uint32_t stateMask = 0;
    std::int32_t lParam = 0;
    QString text;
};

// What a notification tells the owner and, where it asks, the owner's answer in `result`.
struct TreeListNotice {
    std::uint32_t action = 0;
    TreeItem oldItem = 0;
    int oldColumn = 0;
    std::uint32_t oldState = 0;
    std::int32_t oldParam = 0;
    TreeItem item = 0;
    int column = 0;
    std::uint32_t state = 0;
    std::int32_t lParam = 0;
    QString text;
    QPoint point;
    std::uint32_t mask = 0;
    std::uint32_t key = 0;  // a key code, or the trigger of an editor
    // For an editor that the owner opens: its choices and the drop-down width.
    QStringList choices;
    int dropWidth = 0;
    // Answer: nonzero cancels a CHANGING or BEGIN notice, describes an editor, or shows a tip.
    std::int64_t result = 0;
};

class CTreeListCtrl : public QTreeView {
    Q_OBJECT
public:
    explicit CTreeListCtrl(QWidget* parent = nullptr, std::uint32_t style = 0);
    ~CTreeListCtrl() override;

    // Styles.
    std::uint32_t Style() const;
    void SetStyle(std::uint32_t style);
    // mask 0 means every bit; answers the new extended style.
    std::uint32_t SetExtendedStyle(std::uint32_t mask, std::uint32_t bits);
    std::uint32_t ExtendedStyle() const;

    // Items.
    TreeItem InsertItem(const TreeInsert& insert);
    TreeItem InsertItem(const QString& text, TreeItem parent = treelist::TVI_ROOT,
                        TreeItem insertAfter = treelist::TVI_LAST);
    // TVI_ROOT or 0 deletes everything.
    bool DeleteItem(TreeItem item);
    bool DeleteChildren(TreeItem item);
    bool DeleteAllItems() { return DeleteItem(treelist::TVI_ROOT); }
    bool GetItem(TreeItemData& data);
    bool SetItem(const TreeItemData& data);
    // The text of a cell (column 0: the label); a cell never written gives an empty text, a bad item a null one.
    QString GetItemText(TreeItem item, int column = 0);
    bool SetItemText(TreeItem item, const QString& text, int column = 0);
    std::int32_t GetItemData(TreeItem item) const;
    bool SetItemData(TreeItem item, std::int32_t lParam);
    std::uint32_t GetItemState(TreeItem item, std::uint32_t mask) const;
    bool SetItemState(TreeItem item, std::uint32_t state, std::uint32_t mask, int column = 0);
    int GetCount() const;
    TreeItem GetNextItem(TreeItem item, treelist::Next code) const;
    TreeItem GetRootItem() const { return GetNextItem(0, treelist::Next::Root); }
    TreeItem GetChildItem(TreeItem item) const { return GetNextItem(item, treelist::Next::Child); }
    TreeItem GetNextSiblingItem(TreeItem item) const { return GetNextItem(item, treelist::Next::NextSibling); }
    TreeItem GetParentItem(TreeItem item) const { return GetNextItem(item, treelist::Next::Parent); }
    TreeItem GetSelectedItem() const { return GetNextItem(0, treelist::Next::Caret); }
    bool ItemHasChildren(TreeItem item) const;
    TreeItem SearchItem(TreeItem start, const TreeListSearch& search);
    // Moves the item before a sibling, or to the end of its siblings for 0.
    bool MoveItem(TreeItem item, TreeItem before);
    // Own colours of an item (column 0) or a cell; column 255 sets every column. Answers the previous own colour.
    std::optional<QColor> SetItemForeColor(TreeItem item, int column, std::optional<QColor> color);
    std::optional<QColor> SetItemBackColor(TreeItem item, int column, std::optional<QColor> color);
    std::optional<QColor> ItemForeColor(TreeItem item, int column) const;
    std::optional<QColor> ItemBackColor(TreeItem item, int column) const;
    // Bytes kept with each item; the size can be set only while the control holds no item. Answers the size set,
    // 0 when items exist, -1 above the limit.
    int SetExtraSize(int size);
    int ExtraSize() const;
    std::span<std::byte> ExtraData(TreeItem item);

    // Sorting the children of an item (TVI_ROOT: the top level).
    bool SortChildren(TreeItem parent, bool recursive = false);
    bool SortChildrenCB(TreeItem parent, const std::function<int(std::int32_t, std::int32_t)>& compare,
                        bool recursive = false);
    bool SortBranch(TreeItem parent, const std::function<int(TreeItem, TreeItem, std::int32_t, std::int32_t)>& compare,
                    bool recursive = false);

    // Rows.
    int ItemToRow(TreeItem item) const;
    TreeItem RowToItem(int row) const;
    int CountRows() const;
    int RowsPerPage() const;      // counting a partial row
    int GetVisibleCount() const;  // full rows
    // Answers 1 when the item had a row already, 0 when ancestors were expanded, -1 for a bad item.
    int EnsureVisible(TreeItem item, int column = -1);
    bool SelectSetFirstVisible(TreeItem item);
    // -1 bad item, 0 in no row, 1 out of view, 2 on the partial last row, 3 column partly in view, 4 in view.
    int QueryItemShown(TreeItem item, int column = 0) const;
    bool GetItemRect(TreeItem item, QRect& rect, bool textOnly, int column = -1) const;
    TreeItem HitTest(const QPoint& point, std::uint32_t* flags = nullptr, int* column = nullptr) const;

    // Metrics and looks.
    int SetItemHeight(int height);  // -1 automatic; answers the previous height
    int GetItemHeight() const;
    int SetIndent(int indent);  // answers the previous indent
    int GetIndent() const;
    QColor SetColor(treelist::ColorSlot slot, std::optional<QColor> color);  // nullopt: back to the default
    QColor Color(treelist::ColorSlot slot) const;
    // Image lists by kind; the state list may be the built-in check boxes.
    void SetImageList(treelist::ImageKind kind, QList<QIcon> images);
    QList<QIcon> ImageList(treelist::ImageKind kind) const;
    void SetBuiltInCheckBoxes(bool on);
    int OpenImageShift(std::optional<int> set = std::nullopt);

    // Columns.
    int AddColumn(int position, const TreeListColumnDesc& column);
    // The wrapper's form: a negative width is a weight, a format below 0 sets none.
    int InsertColumn(int position, const QString& text, int format = -1, int width = -1,
                     int minimum = treelist::kDefaultMinimum);
    bool RemoveColumn(int column);
    int ColumnCount() const;
    bool ReadColumn(int column, TreeListColumnDesc& desc) const;
    bool WriteColumn(int column, const TreeListColumnDesc& desc);
    int ColumnWidth(int column) const;
    // The width that shows every row's text of the column whole, as a double click on its divider sets it.
    int ColumnContentWidth(int column) const;
    bool SetColumnWidth(int column, int width);
    bool SetColumnSequence(std::span<const int> order);
    std::vector<int> ColumnSequence() const;

    // Selection, expansion and marks.
    bool SelectItem(TreeItem item);
    bool SelectDropTarget(TreeItem item);
    bool PickCell(TreeItem item, int column);
    bool MarkDropCell(TreeItem item, int column);
    // -1 keeps the current value, an item of 0 clears the cursor.
    bool PlaceCursor(TreeItem item, int column);
    bool SelectBranch(TreeItem first, bool recursive, bool select);
    bool Expand(TreeItem item, std::uint32_t action);
    TreeItem SetInsertMark(TreeItem item, bool after);
    // The incremental search text while it is fresh, else empty.
    QString SearchString() const;

    // A picture of the label (column 0, with its image) or the cell text for dragging; null for a bad item or
    // column.
    QPixmap CreateDragImage(TreeItem item, int column = 0);

    // Editing.
    bool SetColumnEditMode(int column, treelist::EditMode mode, std::uint32_t flags = 0,
                           const QStringList& choices = {});
    bool SetColumnIconBase(int column, int base);
    // Answers the editor, or null when none opened.
    QWidget* EditLabel(TreeItem item, std::uint32_t request = 0);
    bool EndEditLabelNow(bool cancel);
    QWidget* GetEditControl() const;
    // The window of the tips that show clipped texts in full; null until the first tip showed.
    QLabel* GetToolTips() const;

signals:
    void itemClicked(tv::TreeListNotice& notice);
    void itemDoubleClicked(tv::TreeListNotice& notice);
    void itemRightClicked(tv::TreeListNotice& notice);
    void itemRightDoubleClicked(tv::TreeListNotice& notice);
    void leftClickUp(tv::TreeListNotice& notice);
    void rightClickUp(tv::TreeListNotice& notice);
    void returnPressed();
    // After a key was handled; a nonzero result keeps its character from searching or editing.
    void keyDown(tv::TreeListNotice& notice);
    // The Delete key: the focus item (0 when none), told after the key has been handled.
    void deleteRequested(tv::TreeItem focus);
    void selectionChanging(tv::TreeListNotice& notice);
    void selectionChanged(tv::TreeListNotice& notice);
    void singleExpand(tv::TreeListNotice& notice);
    void itemExpanding(tv::TreeListNotice& notice);
    void itemExpanded(tv::TreeListNotice& notice);
    void beginDrag(tv::TreeListNotice& notice);
    void itemDeleted(tv::TreeListNotice& notice);
    // A text (`mask` TVIF_TEXT), image or child count given by callback is needed: the owner fills `text`,
    // `state` (the image) or `result` (the child count).
    void getDispInfo(tv::TreeListNotice& notice);
    void setDispInfo(tv::TreeListNotice& notice);
    void beginLabelEdit(tv::TreeListNotice& notice);
    void endLabelEdit(tv::TreeListNotice& notice);
    void openEditor(tv::TreeListNotice& notice);
    void checkToggled(tv::TreeListNotice& notice);
    void stateStepped(tv::TreeListNotice& notice);
    void needTipText(tv::TreeListNotice& notice);
    // A column's width or place changed under TLCS_COLUMNNOTICES: column, position, left edge, width.
    void columnAltered(int column, int position, int left, int width);
    void focusGained();
    void focusLost();
    void headerClicked(int column);
    void headerDoubleClicked(int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyboardSearch(const QString& search) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;

public:
    // The control's inside, known only to its own files.
    struct State;

private:
    std::unique_ptr<State> d_;
};

}  // namespace tv
