// The panel's widgets and the list's model.
#include "components/database/JOVDataBase/panel.h"

#include "platform/window/clock.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>

namespace jov::database {

namespace {

// Height of the list's rows and also of the pickers, filter and status line, whose second line in
// Layout starts at 22, leaving a gap of 2.
constexpr int kRowHeight = 20;
constexpr int kPickerWidth = 140;

// Red is in the lowest byte, the reverse of Qt's own RGB order: 0xFF8000 gives red 0, green 128,
// blue 255.
QColor FromBgr(uint32_t bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

QFont PanelFont(int pixels, int weight) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    return font;
}

}  // namespace

QDate RaiseDate(QDate to, QDate from) {
    // Field by field: a higher field stops the raise, a lower one takes the other's and the next field is compared.
    if (to.year() > from.year()) return to;
    // The day is cut to the length of the month in the new year, or the date would be invalid:
    // 29.02.2024 raised to 15.01.2025 gives 28.02.2025.
    if (to.month() > from.month())
        return QDate(from.year(), to.month(), std::min(to.day(), QDate(from.year(), to.month(), 1).daysInMonth()));
    // Here the year and month are both those of `from`, and the larger day wins within that month:
    // 31.01.2023 raised to 10.02.2024 gives 29.02.2024.
    const int days = QDate(from.year(), from.month(), 1).daysInMonth();
    return QDate(from.year(), from.month(), std::min(std::max(to.day(), from.day()), days));
}

// A valid parent has no children, as the table is flat. The cleared flag empties the list even
// while the rows are still held, and the content is read live, so a change in the count must be
// followed by Reset.
int RowsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || content_.rowsCleared || !content_.rows) return 0;
    return int(content_.rows->size());
}

// Counts the shown columns, not all the fetched ones.
int RowsModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || content_.columnsCleared || !content_.shown) return 0;
    return int(content_.shown->size());
}

QVariant RowsModel::data(const QModelIndex& index, int role) const {
    // The counts are 0 for cleared or unset content, so passing this test also means that `rows`
    // and `shown` can be dereferenced below.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const Row& row = (*content_.rows)[std::size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            // The list's column is a place in `shown`, which gives the field of the row: with
            // shown = {2, 0}, list column 0 displays field 2.
            return row.value((*content_.shown)[std::size_t(index.column())]);
        case Qt::BackgroundRole:
            // Worked out anew at each request and not stored, so changed keys take effect with a
            // mere Repaint.
            return FromBgr(ListItemColours(RowColour(row, *content_.keys), index.row()).background);
        case Qt::ForegroundRole:
            return FromBgr(ListItemColours(RowColour(row, *content_.keys), index.row()).text);
        default:
            return {};
    }
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= columnCount()) return {};
    return content_.columns->value((*content_.shown)[std::size_t(section)]);
}

// `content` is kept by reference in the model and must outlive the panel. The parts are created
// without positions; the Layout call at the end places them.
DatabasePanel::DatabasePanel(const ListContent& content, Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
    // A child widget does not fill its background by default, and the palette's Window colour
    // would not show.
    setAutoFillBackground(true);
    QPalette look = palette();
    look.setColor(QPalette::Window, QColor(255, 251, 240));
    setPalette(look);
    const QFont font = PanelFont(15, 400);
    // Read once, so that both ends of the range start at the same moment.
    const QDateTime now = tv::Clock::WallNow();
    auto picker = [&](auto* widget, const char* name) {
        widget->setObjectName(QString::fromUtf8(name));
        widget->setFont(font);
        return widget;
    };
    dateFrom_ = picker(new QDateEdit(now.date(), this), "dateFrom");
    dateTo_ = picker(new QDateEdit(now.date(), this), "dateTo");
    timeFrom_ = picker(new QTimeEdit(now.time(), this), "timeFrom");
    timeTo_ = picker(new QTimeEdit(now.time(), this), "timeTo");
    for (QDateEdit* date : {dateFrom_, dateTo_})
        date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    for (QTimeEdit* time : {timeFrom_, timeTo_})
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    search_ = picker(new QPushButton(QStringLiteral("Поиск"), this), "search");
    print_ = picker(new QPushButton(QStringLiteral("Печать"), this), "print");
    excel_ = picker(new QPushButton(QStringLiteral("Excel"), this), "excel");
    for (QPushButton* button : {search_, print_, excel_})
        button->setCursor(Qt::PointingHandCursor);
    filter_ = picker(new QLineEdit(this), "filter");
    filter_->setPlaceholderText(QStringLiteral("Поисковый фильтр ..."));
    status_ = picker(new QLabel(this), "status");
    status_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    list_ = new QTableView(this);
    list_->setObjectName(QStringLiteral("list"));
    model_ = new RowsModel(content, list_);
    list_->setModel(model_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setShowGrid(true);
    list_->setWordWrap(false);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    list_->horizontalHeader()->setFont(PanelFont(16, 800));
    list_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // The actions are called without a test, so each must hold a function: calling an empty
    // std::function throws.
    connect(search_, &QPushButton::clicked, this, [this] { actions_.search(); });
    connect(print_, &QPushButton::clicked, this, [this] { actions_.print(); });
    connect(excel_, &QPushButton::clicked, this, [this] { actions_.excel(); });
    // Enter searches again only when the filter changed since the last Enter.
    connect(filter_, &QLineEdit::returnPressed, this, [this] {
        // The last text starts empty, so Enter in an untouched filter does nothing. The search
        // button does not change it.
        if (filter_->text() == lastEnter_) return;
        lastEnter_ = filter_->text();
        actions_.filterEnter();
    });
    // Connected after setModel, which creates the selection model; another setModel would replace
    // it and lose this connection. The current index can be invalid, for instance after a model
    // reset, and is then not reported.
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (current.isValid()) actions_.selected(current.row());
    });
    Layout(false, true);
}

// Keeps both flags so that resizeEvent can repeat the same layout for a new size.
void DatabasePanel::Layout(bool panelVisible, bool autoUpdate) {
    panelVisible_ = panelVisible;
    autoUpdate_ = autoUpdate;
    for (QWidget* picker : std::initializer_list<QWidget*>{dateFrom_, dateTo_, timeFrom_, timeTo_})
        picker->setVisible(panelVisible && !autoUpdate);
    for (QWidget* part : std::initializer_list<QWidget*>{status_, filter_, search_, print_, excel_})
        part->setVisible(panelVisible);
    const int W = width(), H = height();
    if (!panelVisible) {
        list_->setGeometry(0, 0, W, H);
        return;
    }
    const int w = dateFrom_->sizeHint().width() > 0 ? dateFrom_->sizeHint().width() : kPickerWidth;
    // Left edge of the filter and status line: 0 without the pickers, else just past them. With w
    // = 140 the second picker ends at 282 and x is 284.
    int x = 0;
    if (!autoUpdate) {
        dateFrom_->setGeometry(0, 0, w, kRowHeight);
        dateTo_->setGeometry(w + 2, 0, w, kRowHeight);
        timeFrom_->setGeometry(0, 22, w, kRowHeight);
        timeTo_->setGeometry(w + 2, 22, w, kRowHeight);
        x = 2 * w + 4;
    }
    // The buttons are set from the right edge and take 90 + 60 + 60 = 210, the same 210 that the
    // filter and status line leave free. With W = 1000 and x = 284 the filter is 506 wide and ends
    // where the search button starts.
    print_->setGeometry(W - 120, 0, 60, 44);
    search_->setGeometry(W - 210, 0, 90, 44);
    excel_->setGeometry(W - 60, 0, 60, 44);
    filter_->setGeometry(x, 0, W - x - 210, kRowHeight);
    status_->setGeometry(x, 22, W - x - 210, kRowHeight);
    list_->setGeometry(0, 45, W, H - 45);
}

void DatabasePanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout(panelVisible_, autoUpdate_);
    // A list filled before the panel had its size takes the default widths of that size once.
    if (!sized_ && width() > 0) {
        // Stays set, so later resizes keep the widths the user has dragged.
        sized_ = true;
        ApplyWidths();
    }
}

void DatabasePanel::SetStatus(const QString& text) {
    status_->setText(text);
}
QString DatabasePanel::Status() const {
    return status_->text();
}
void DatabasePanel::SetPrintEnabled(bool on) {
    print_->setEnabled(on);
}
void DatabasePanel::SetExcelEnabled(bool on) {
    excel_->setEnabled(on);
}
QString DatabasePanel::Filter() const {
    return filter_->text();
}

// Not const: the raised date is written back to its picker, so the user sees the range that is
// searched.
std::pair<QString, QString> DatabasePanel::Range() {
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const QString from = QDateTime(dateFrom_->date(), timeFrom_->time()).toString(format);
    dateTo_->setDate(RaiseDate(dateTo_->date(), dateFrom_->date()));
    return {from, QDateTime(dateTo_->date(), timeTo_->time()).toString(format)};
}

// The widths are applied after the reset, since the number of columns comes from the new content.
// The list is hidden meanwhile, so the steps between are not seen.
void DatabasePanel::Refill(const QList<int32_t>& widths, int nameCount) {
    list_->hide();
    model_->Reset();
    widths_ = widths;
    nameCount_ = nameCount;
    ApplyWidths();
    if (model_->rowCount() > 0) list_->scrollToTop();
    list_->setVisible(true);
}

void DatabasePanel::ApplyWidths() {
    const int count = model_->columnCount();
    // With two widths given and five columns, columns 0 and 1 take theirs and columns 2 to 4 the
    // default.
    for (int i = 0; i < count; ++i)
        list_->setColumnWidth(i, i < widths_.size() ? widths_[i] : DefaultColumnWidth(width(), nameCount_));
}

void DatabasePanel::Repaint() {
    // The cells are painted on the viewport, not on the view itself. This only redraws; changed
    // rows or columns need Refill.
    list_->viewport()->update();
}

// In the same order as Refill takes its widths, so the result can be handed back to it.
QList<int32_t> DatabasePanel::ColumnWidths() const {
    QList<int32_t> widths;
    for (int i = 0; i < model_->columnCount(); ++i)
        widths << list_->columnWidth(i);
    return widths;
}

}  // namespace jov::database
