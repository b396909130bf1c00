// The tree-list's inside: the item table, the cells, the columns, the rows as shown, and the item model through
// which the tree view sees them. Only the control's own files include this.
#pragma once

#include "host/treelist/tree_list.h"
#include "platform/window/clock.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QStyledItemDelegate>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QMouseEvent;

namespace tv {

namespace treelist {
// How an item knows whether it has children.
enum class ChildMode : std::uint8_t { FollowReal, Has, None, Callback };
inline constexpr int kMaxColumns = 32;
inline constexpr std::uint32_t kCellOwnMask = ~0xE2u;  // a cell reports its item's bits 0xE2
}  // namespace treelist

struct TreeListCell {
    QString text;
    bool textCallback = false;
    bool imageCallback = false;
    std::uint32_t state = 0;
    int image = treelist::I_IMAGENONE;
    std::optional<QColor> fore;
    std::optional<QColor> back;
    bool dropHighlight = false;
    bool cursor = false;
};

struct TreeListItem {
    std::int32_t lParam = 0;
    QString text;
    bool textCallback = false;
    bool imageCallback = false;
    bool selectedImageCallback = false;
    std::uint32_t state = 0;
    int image = 0;
    int selectedImage = 0;
    treelist::ChildMode childMode = treelist::ChildMode::FollowReal;
    TreeItem parent = 0;
    std::vector<TreeItem> children;
    int indexInParent = 0;
    int level = 0;
    int row = 0;  // 1-based row, 0 when a collapsed ancestor hides the item
    std::optional<QColor> fore;
    std::optional<QColor> back;
    bool dropHighlight = false;
    bool cursor = false;
    bool insertMark = false;
    // Cells of columns 1 and up, made on first use; slot 0 is unused.
    std::vector<std::unique_ptr<TreeListCell>> cells;
    std::vector<std::byte> extra;
};

struct TreeListColumn {
    QString text;
    int fmt = 0;
    int image = 0;
    bool hasImage = false;
    int requested = 0;
    int width = 0;
    int minimum = 16;
    bool enforced = false;
    int saved = 0;
    int weight = 0;
    int alignment = 0;  // 0 left, 1 centre, 2 right
    bool marked = false;
    treelist::EditMode mode = treelist::EditMode::None;
    std::uint32_t editFlags = 0;
    QStringList choices;
    int imageBase = -1;
};

class TreeListModel final : public QAbstractItemModel {
public:
    explicit TreeListModel(CTreeListCtrl::State& state);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QModelIndex IndexOf(TreeItem item, int column = 0) const;
    static TreeItem ItemOf(const QModelIndex& index) { return static_cast<TreeItem>(index.internalId()); }

    // Hooks around the model's changes, for the control's own code.
    using QAbstractItemModel::beginInsertColumns;
    using QAbstractItemModel::beginInsertRows;
    using QAbstractItemModel::beginMoveRows;
    using QAbstractItemModel::beginRemoveColumns;
    using QAbstractItemModel::beginRemoveRows;
    using QAbstractItemModel::changePersistentIndex;
    using QAbstractItemModel::endInsertColumns;
    using QAbstractItemModel::endInsertRows;
    using QAbstractItemModel::endMoveRows;
    using QAbstractItemModel::endRemoveColumns;
    using QAbstractItemModel::endRemoveRows;
    using QAbstractItemModel::persistentIndexList;
    void ChangedRow(TreeItem item);
    void ChangedCell(TreeItem item, int column);
    void ChangedHeader() { emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); }

private:
    CTreeListCtrl::State& s_;
};

// Paints a cell as the style does, with the text cut our way and the colours of the control.
class TreeListDelegate final : public QStyledItemDelegate {
public:
    explicit TreeListDelegate(CTreeListCtrl& control);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    using QStyledItemDelegate::initStyleOption;

private:
    CTreeListCtrl& control_;
};

struct CTreeListCtrl::State {
    explicit State(CTreeListCtrl& owner);

    CTreeListCtrl& q;
    TreeListModel* model = nullptr;
    TreeListDelegate* delegate = nullptr;

    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;

    // Items.
    std::vector<std::unique_ptr<TreeListItem>> table{1};  // slot 0 is never used
    std::uint32_t capacity = 0;
    int count = 0;
    TreeItem lastAllocated = 0;
    int extraSize = 0;
    std::vector<TreeItem> top;
    bool sorting = false;

    // Rows.
    mutable std::vector<TreeItem> rows;
    mutable bool rowsDirty = true;

    // Metrics and looks.
    int rowHeight = 0;
    bool rowHeightFixed = false;
    int indent = 19;
    int openImageShift = 1;
    std::array<std::optional<QColor>, 16> colors{};
    std::array<QList<QIcon>, 6> images{};
    bool builtInChecks = false;
    bool settingPalette = false;

    // Columns.
    std::vector<TreeListColumn> columns;
    bool settingWidths = false;
    int clientWidth = 0;

    // Selection.
    TreeItem focus = 0;
    int focusColumn = 0;
    int selectedCount = 0;
    TreeItem anchor = 0;
    TreeItem cursorItem = 0;
    int cursorColumn = 0;
    TreeItem dropItem = 0;
    int dropColumn = 0;
    TreeItem lastChecked = 0;
    TreeItem insertMark = 0;

    // Mouse.
    int dragButtons = 0;
    TreeItem dragItem = 0;
    int dragColumn = 0;
    QPoint lastMouse;
    bool deferredClick = false;
    bool pendingClickToEdit = false;
    bool ctrlAtPress = false;
    bool keyHandled = false;  // the owner answered the last key's notice with nonzero

    // Editing.
    QPointer<QWidget> editor;
    QLineEdit* lineEditor = nullptr;
    QComboBox* comboEditor = nullptr;
    TreeItem editItem = 0;
    int editColumn = 0;
    bool textChanged = false;
    bool editByCallback = false;
    bool endingEdit = false;

    // A tip the owner asked to show later.
    Clock::TimerId tipTimer = 0;
    // The tip laid over a clipped text, the item and column it shows, and the timer that hides it once the mouse
    // has left that text.
    QPointer<QLabel> tipWindow;
    TreeItem tipItem = 0;
    int tipColumn = 0;
    Clock::TimerId tipCheck = 0;
    // The last left press, for the double click that two presses make while a tip is shown.
    std::int64_t lastPressTime = 0;
    QPoint lastPressPoint;
    bool hadPress = false;
    bool pressPromoted = false;  // the last press was taken as a double click

    // Incremental search.
    QString search;
    std::int64_t searchTick = -100000;

    // The item table.
    TreeListItem* Item(TreeItem item) const {
        return item != 0 && item < table.size() && table[item] != nullptr ? table[item].get() : nullptr;
    }
    bool Valid(TreeItem item) const { return Item(item) != nullptr; }
    std::vector<TreeItem>& ChildrenOf(TreeItem parent) {
        return parent == 0 || parent == treelist::TVI_ROOT ? top : Item(parent)->children;
    }
    const std::vector<TreeItem>& ChildrenOf(TreeItem parent) const {
        return parent == 0 || parent == treelist::TVI_ROOT ? top : Item(parent)->children;
    }
    void Renumber(std::vector<TreeItem>& siblings, std::size_t from);
    bool Grow();
    TreeItem Allocate();
    TreeListCell* Cell(TreeItem item, int column, bool create);

    // Texts and children asked from the owner when they come by callback.
    QString LabelOf(TreeItem item);
    QString CellText(TreeItem item, int column);
    bool HasChildren(TreeItem item) const;

    // Rows.
    void Rebuild() const;
    const std::vector<TreeItem>& Rows() const {
        if (rowsDirty) Rebuild();
        return rows;
    }
    void RowsChanged() { rowsDirty = true; }
    int RowOf(TreeItem item) const;  // 0-based, -1 when hidden
    int FullRows() const;
    int PageRows() const;
    int TopRow() const;
    void SetTopRow(int row);

    // Selection and expansion.
    bool Select(TreeItem item, int column, std::uint32_t flags);
    void ToggleSelection(TreeItem item, std::uint32_t cause);
    void SetSelected(TreeItem item, bool on);
    void SyncSelection();
    bool ExpandOne(TreeItem item, int action, bool partial);
    bool ExpandAction(TreeItem item, std::uint32_t action);
    void SyncExpansion(TreeItem item);
    void ToggleCheck(TreeItem item, QPoint point);
    TreeListNotice NoticeOf(TreeItem item, int column) const;

    // Items.
    bool DeleteOne(TreeItem item);
    void Unlink(TreeItem item);

    // Columns.
    void ShareDelta(int delta);
    void ApplyWidths();
    void ApplyWidth(int column);
    void ResizeColumn(int column, int width);
    int ContentWidth(int column);
    void NoticeColumn(int column);
    int ColumnLeft(int column) const;

    // Metrics.
    void UpdateRowHeight();
    void UpdatePalette();
    QColor DefaultColor(treelist::ColorSlot slot) const;

    // Editing.
    QWidget* OpenEditor(TreeItem item, std::uint32_t request);
    void EndEdit(int how);  // 0 cancel, 1 store, 2 store and go on
    bool AutoEdit(TreeItem item, int column, std::uint32_t trigger, QPoint point);
    bool AskOwnerToEdit(TreeItem item, int column, std::uint32_t trigger, QPoint point);
    void StoreChoice(TreeItem item, int column, const QString& text, int selection);
    bool ReadOnly(TreeItem item, int column) const;
    bool EditorEvent(QEvent* event);

    // Keys and the mouse.
    void MoveFocusByKey(int key, Qt::KeyboardModifiers modifiers);
    void SelectRange(TreeItem from, TreeItem to, std::uint32_t cause);
    void TypeCharacter(const QString& text);
    void Search(QChar character);
    void Press(QMouseEvent* event, bool doubleClick);
    TreeListNotice MouseNotice(TreeItem item, int column, QPoint point) const;
    bool ShowTip(QPoint point);
    void ShowTipText(TreeItem item, int column, const QString& text, QPoint at, bool bold);
    void HideTip();
    bool TipShown() const;
    // The mouse is at `point` of the viewport: a tip that it has left is hidden.
    void FollowTip(QPoint point);
    // Whether a left press at `point` is taken as a double click: one close in time and place to the left press
    // before it, while a tip is shown.
    bool PromotePress(QPoint point);
};

}  // namespace tv
