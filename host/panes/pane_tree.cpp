// The filter, the drag gesture and the layout of the pane trees.
#include "host/panes/pane_tree.h"

#include "host/panes/component_icons.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace tv {

namespace {

// Case ignored, and "ё" taken as "е": names are written with either, and users type either.
QString Folded(const QString& text) {
    return text.toLower().replace(u'ё', u'е');
}

}  // namespace

void PaneTreeFilter::SetFilter(const QString& lowerText) {
    filter_ = Folded(lowerText);
    invalidateFilter();
}

bool PaneTreeFilter::filterAcceptsRow(int row, const QModelIndex& parent) const {
    // Only childless items match by their text; the recursive filtering keeps the ancestors of every match, and
    // follows rows that come and go.
    if (filter_.isEmpty()) return true;
    const QModelIndex source = sourceModel()->index(row, 0, parent);
    return sourceModel()->rowCount(source) == 0 && Folded(source.data().toString()).contains(filter_);
}

PaneTreeView::PaneTreeView(QWidget* parent) : QTreeView(parent) {
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setAnimated(true);
    setIconSize(QSize(24, 24));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(true);
    setMouseTracking(true);
}

void PaneTreeView::SetDragging(bool dragging) {
    dragging_ = dragging;
    if (objectName() == QLatin1String("Library")) setCursor(dragging ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PaneTreeView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressPos_ = event->position().toPoint();
        pressed_ = indexAt(pressPos_);
    }
    QTreeView::mousePressEvent(event);
}

void PaneTreeView::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) && pressed_.isValid() && !dragging_ &&
        (event->position().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        const QModelIndex index = pressed_;
        pressed_ = QPersistentModelIndex();
        emit dragBegun(index);
    }
    if (dragging_) emit dragMoved(event->globalPosition().toPoint());
    QTreeView::mouseMoveEvent(event);
}

void PaneTreeView::mouseReleaseEvent(QMouseEvent* event) {
    pressed_ = QPersistentModelIndex();
    if (event->button() == Qt::LeftButton && dragging_) {
        const bool overTree = rect().contains(event->position().toPoint());
        emit dragReleased(event->globalPosition().toPoint(), overTree);
    }
    QTreeView::mouseReleaseEvent(event);
}

PaneTree::PaneTree(QWidget* parent) : QWidget(parent) {
    filterEdit_ = new QLineEdit(this);
    filterEdit_->setClearButtonEnabled(true);
    filterEdit_->setPlaceholderText(QStringLiteral("Поиск"));
    view_ = new PaneTreeView(this);
    filter_.setRecursiveFilteringEnabled(true);
    filter_.setSourceModel(&model_);
    view_->setModel(&filter_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(filterEdit_);
    layout->addWidget(view_, 1);
    setFocusProxy(view_);

    // Each keystroke starts the pause again; the filter follows once typing rests.
    connect(filterEdit_, &QLineEdit::textChanged, this, [this] {
        Clock::Stop(filterTimer_);
        filterTimer_ = Clock::Start(kFilterPauseMs, false, [this] {
            filterTimer_ = 0;
            FilterNow();
        });
    });
}

PaneTree::~PaneTree() {
    Clock::Stop(filterTimer_);
}

QStandardItem* PaneTree::Root() const {
    return model_.rowCount() > 0 ? model_.item(0) : nullptr;
}

QStandardItem* PaneTree::MakeRoot() {
    model_.clear();
    auto* root = new QStandardItem(ProgramIcon(), QStringLiteral("Компоненты TALVANE"));
    QFont bold = root->font();
    bold.setBold(true);
    root->setFont(bold);
    root->setData(static_cast<int>(PaneItemKind::Root), kItemKindRole);
    model_.appendRow(root);
    return root;
}

void PaneTree::FilterNow() {
    Clock::Stop(filterTimer_);
    filterTimer_ = 0;
    filter_.SetFilter(filterEdit_->text().toLower());
    // A filter pass shows its result at once; only the user's own clicks animate.
    view_->setAnimated(false);
    if (filter_.Filter().isEmpty()) {
        // The whole tree again, with only its groups in sight.
        view_->collapseAll();
        view_->expand(filter_.index(0, 0));
    } else {
        view_->expandAll();
    }
    view_->setAnimated(true);
}

}  // namespace tv
