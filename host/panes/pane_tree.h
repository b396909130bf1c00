// The tree of the palette and the project tree: a filter box above a tree of groups and items. The full tree is
// kept in a model; the view shows it through a filter, so that filtering never loses an item.
#pragma once

#include "platform/window/clock.h"

#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>
#include <QWidget>

namespace tv {

// Item data of the pane trees.
enum PaneTreeRole {
    kItemKindRole = Qt::UserRole + 1,  // PaneItemKind
    kPaletteIndexRole,                 // types: the entry's index in the palette list
    kComponentIndexRole,               // instances: the record's index in the component table
};
enum class PaneItemKind { Root, Group, Type, Instance };

// Keeps an item whose text contains the filter (case ignored, "ё" as "е") and an item with children while one of them
// stays.
class PaneTreeFilter final : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void SetFilter(const QString& lowerText);
    const QString& Filter() const { return filter_; }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

private:
    QString filter_;
};

// The tree view of a pane. A view named "Library" starts palette drags: the model's drag state is written by the
// pane, and the release is reported wherever it happens, since the page views finish the drag.
class PaneTreeView final : public QTreeView {
    Q_OBJECT
public:
    explicit PaneTreeView(QWidget* parent = nullptr);
    void SetDragging(bool dragging);

signals:
    void dragBegun(const QModelIndex& index);
    void dragMoved(const QPoint& globalPos);
    void dragReleased(const QPoint& globalPos, bool overTree);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPoint pressPos_;
    QPersistentModelIndex pressed_;
    bool dragging_ = false;
};

class PaneTree : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFilterPauseMs = 500;

    explicit PaneTree(QWidget* parent = nullptr);
    ~PaneTree() override;

    QStandardItemModel& Model() { return model_; }
    PaneTreeView& View() { return *view_; }
    QLineEdit& FilterEdit() { return *filterEdit_; }
    // The visible tree's index of a full tree's item, and back.
    QModelIndex Visible(const QModelIndex& source) const { return filter_.mapFromSource(source); }
    QModelIndex Source(const QModelIndex& visible) const { return filter_.mapToSource(visible); }
    const QString& Filter() const { return filter_.Filter(); }
    bool IsFilterPending() const { return filterTimer_ != 0; }

    // The root item of the tree ("Компоненты TALVANE"); null while the tree is empty.
    QStandardItem* Root() const;
    QStandardItem* MakeRoot();

public slots:
    // Applies the typed filter at once, as the pause in typing does.
    void FilterNow();

private:
    QStandardItemModel model_;
    PaneTreeFilter filter_;
    QLineEdit* filterEdit_ = nullptr;
    PaneTreeView* view_ = nullptr;
    Clock::TimerId filterTimer_ = 0;  // the pause in typing, on the clock; 0 when none is pending
};

}  // namespace tv
