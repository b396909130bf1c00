// The bearing component's sheet: the zone page and the pairs page, each over a grid of text cells.
#include "components/detectors/JovPeling/peling_sheet.h"

#include "components/array/common/flex_grid.h"
#include "platform/files/numbers.h"
#include "platform/window/questions.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace jov::detectors {
namespace {

using namespace Qt::StringLiterals;

using jov::array::CMSFlexGrid;

constexpr int kZoneRows = 2 + seismo::kZoneSensors;  // heading, zone, sensors
constexpr int kZoneCols = 6;
constexpr int kInitialWidth = 960;  // twips, as a new grid has them
const QColor kShaded(128, 128, 128);
const QString kEnabled = QStringLiteral("+ ");
const QString kDisabled = QStringLiteral("- ");

QString Tenths(float value) {
    return tv::FormatFixed(value, 1);
}

// The width in twips that a cell needs to show `text` whole.
int TextTwips(const CMSFlexGrid& grid, const QString& text) {
    const QTableView* view = grid.View();
    return (view->fontMetrics().horizontalAdvance(text) + 12) * CMSFlexGrid::TwipsPerPixel(view->logicalDpiX());
}

// The height in pixels that a row needs to show its text whole.
int RowHeight(const CMSFlexGrid& grid) {
    return grid.View()->fontMetrics().height() + 8;
}

// Calls `act` for each key released over a widget.
class KeyReleases final : public QObject {
public:
    KeyReleases(QWidget* watched, std::function<void(QKeyEvent&)> act) : QObject(watched), act_(std::move(act)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease) act_(*static_cast<QKeyEvent*>(event));
        return false;
    }

private:
    std::function<void(QKeyEvent&)> act_;
};

// The zone's corners and the sixteen sensors' places and switches.
class ZonePage final : public QWidget {
public:
    ZonePage(const seismo::ZoneLayout& zone, QWidget* parent) : QWidget(parent), zone_(zone) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(5, 5, 5, 5);
        grid_.SetRows(kZoneRows);
        grid_.SetCols(kZoneCols);
        QWidget* view = grid_.Create(this);
        view->setObjectName(QStringLiteral("zoneTable"));
        layout->addWidget(view);
        // The proportions of a new grid's columns, widened where this screen's face needs more; the numbers share
        // what the page has left.
        grid_.SetColWidth(0, std::max(kInitialWidth * 2, TextTwips(grid_, u"              Датчик 16:"_s)));
        for (int c = 1; c <= 4; ++c)
            grid_.SetColWidth(c, std::max(static_cast<int>(kInitialWidth / 1.6), TextTwips(grid_, u"-0000.0"_s)));
        grid_.SetColWidth(5, std::max(kInitialWidth / 3, TextTwips(grid_, u"+\\-"_s)));
        for (int c = 1; c <= 4; ++c)
            grid_.View()->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
        grid_.View()->setMinimumHeight(kZoneRows * RowHeight(grid_));
        const char* headings[] = {"X1", "Y1", "X2", "Y2", "+\\-"};
        for (int c = 1; c < kZoneCols; ++c)
            grid_.SetTextMatrix(0, c, QString::fromUtf8(headings[c - 1]));
        grid_.SetTextMatrix(1, 0, QStringLiteral("Координаты зоны:"));
        const float corners[] = {zone.x1, zone.y1, zone.x2, zone.y2};
        for (int c = 1; c <= 4; ++c)
            grid_.SetTextMatrix(1, c, Tenths(corners[c - 1]));
        for (int s = 0; s < seismo::kZoneSensors; ++s) {
            const seismo::SensorPlace& p = zone.sensors[static_cast<std::size_t>(s)];
            const int row = s + 2;
            grid_.SetTextMatrix(row, 0, QStringLiteral("              Датчик %1:").arg(s + 1));
            grid_.SetTextMatrix(row, 1, Tenths(p.x));
            grid_.SetTextMatrix(row, 2, Tenths(p.y));
            grid_.SetTextMatrix(row, 5, p.enabled == 1 ? kEnabled : kDisabled);
        }
        for (int r = 1; r < kZoneRows; ++r)
            for (int c = 1; c < kZoneCols; ++c)
                if (Shaded(r, c)) grid_.SetCellBackColor(r, c, kShaded);

        grid_.onDoubleClick = [this](int row, int col) { DoubleClick(row, col); };
        grid_.onEdited = [this](int, int) { modified = true; };
        // Delete leaves the rows alone: Apply reads them by position.
        new KeyReleases(grid_.View(), [this](QKeyEvent& key) {
            if (key.key() != Qt::Key_Delete) TypeInto(key.text());
        });
    }

    // Commits an open edit and reads the cells back; the count stays as the component has it.
    seismo::ZoneLayout Read() {
        grid_.EndCellEdit();
        seismo::ZoneLayout zone = zone_;
        zone.x1 = static_cast<float>(tv::LeadingNumber(grid_.GetTextMatrix(1, 1)));
        zone.y1 = static_cast<float>(tv::LeadingNumber(grid_.GetTextMatrix(1, 2)));
        zone.x2 = static_cast<float>(tv::LeadingNumber(grid_.GetTextMatrix(1, 3)));
        zone.y2 = static_cast<float>(tv::LeadingNumber(grid_.GetTextMatrix(1, 4)));
        for (int s = 0; s < seismo::kZoneSensors; ++s) {
            seismo::SensorPlace& p = zone.sensors[static_cast<std::size_t>(s)];
            p.x = static_cast<float>(tv::LeadingNumber(grid_.GetTextMatrix(s + 2, 1)));
            p.y = static_cast<float>(tv::LeadingNumber(grid_.GetTextMatrix(s + 2, 2)));
            p.enabled = grid_.GetTextMatrix(s + 2, 5) == kDisabled ? 0 : 1;
        }
        return zone;
    }

    bool modified = false;

private:
    static bool Shaded(int row, int col) { return (row == 1 && col == 5) || (row >= 2 && (col == 3 || col == 4)); }

    void DoubleClick(int row, int col) {
        if (row < 1 || row >= kZoneRows) return;
        if (Shaded(row, col)) return;
        modified = true;
        if (col == 5) {
            grid_.EndCellEdit();
            grid_.SetTextMatrix(row, 5, grid_.GetTextMatrix(row, 5) == kDisabled ? kEnabled : kDisabled);
            return;
        }
        grid_.BeginCellEdit(row, col);
    }

    // A key typed over the grid opens the current cell's editor with what it typed, the caret after it.
    void TypeInto(const QString& typed) {
        if (typed.size() != 1 || !typed.front().isPrint()) return;
        const int row = grid_.Row(), col = grid_.Col();
        if (row < 1 || row >= kZoneRows || col < 1 || col >= kZoneCols || Shaded(row, col)) return;
        modified = true;
        grid_.BeginCellEdit(row, col);
        if (auto* edit = qobject_cast<QLineEdit*>(grid_.OpenEditor())) {
            edit->setText(typed);
            edit->setCursorPosition(1);
        }
    }

    seismo::ZoneLayout zone_;
    CMSFlexGrid grid_;
};

// The pairs, named by the menu of the component's enabled sensors, and the four settings kept with them.
class PairsPage final : public QWidget {
public:
    PairsPage(const PelingSettings& s, const seismo::ZoneLayout& component, tv::WindowHandle owner, QWidget* parent)
        : QWidget(parent), record_(s.pairs), component_(component), owner_(owner) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(5, 5, 5, 5);
        auto* fields = new QGridLayout;
        auto* add = new QPushButton(QStringLiteral("Добавить пару"), this);
        auto* remove = new QPushButton(QStringLiteral("Удалить"), this);
        add->setObjectName(QStringLiteral("addPair"));
        remove->setObjectName(QStringLiteral("removePair"));
        for (QPushButton* b : {add, remove})
            b->setAutoDefault(false);
        averaging_ = IntegerEdit(QStringLiteral("averaging"), s.averaging);
        correlatorAveraging_ = IntegerEdit(QStringLiteral("correlatorAveraging"), s.correlatorAveraging);
        frequency_ = NumberEdit(QStringLiteral("frequency"), s.correlatorFrequency);
        speed_ = NumberEdit(QStringLiteral("speed"), s.waveSpeed);
        fields->addWidget(add, 0, 0);
        fields->addWidget(remove, 1, 0);
        fields->addWidget(new QLabel(QStringLiteral("Время расчета (сек)"), this), 0, 1);
        fields->addWidget(averaging_, 0, 2);
        fields->addWidget(new QLabel(QStringLiteral("Время усреднения (из корр.)"), this), 1, 1);
        fields->addWidget(correlatorAveraging_, 1, 2);
        fields->addWidget(new QLabel(QStringLiteral("Частота сигнала"), this), 0, 3);
        fields->addWidget(frequency_, 0, 4);
        fields->addWidget(new QLabel(QStringLiteral("Vзв"), this), 1, 3);
        auto* speedRow = new QHBoxLayout;
        speedRow->addWidget(speed_);
        speedRow->addWidget(new QLabel(QStringLiteral("(м\\с)"), this));
        fields->addLayout(speedRow, 1, 4);
        layout->addLayout(fields);

        grid_.SetCols(3);
        QWidget* view = grid_.Create(this);
        view->setObjectName(QStringLiteral("pairTable"));
        // Rows keep their height however many pairs there are.
        grid_.View()->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        layout->addWidget(view, 1);
        for (int c = 0; c < 3; ++c)
            grid_.SetTextMatrix(0, c, record_.headers[static_cast<std::size_t>(c)]);
        grid_.View()->verticalHeader()->setDefaultSectionSize(RowHeight(grid_));
        grid_.View()->setRowHeight(0, RowHeight(grid_));
        if (record_.widths[0] < 1) {
            // Twice a new grid's column, or what a pair's name needs on this screen.
            grid_.SetColWidth(0, std::max(kInitialWidth * 2, TextTwips(grid_, u"Взаимная пара №100:"_s)));
            grid_.SetColWidth(1, std::max(kInitialWidth, TextTwips(grid_, u"Датчик 16"_s)));
            grid_.SetColWidth(2, std::max(kInitialWidth, TextTwips(grid_, u"Датчик 16"_s)));
        } else {
            for (int c = 0; c < 3; ++c)
                grid_.SetColWidth(c, record_.widths[static_cast<std::size_t>(c)]);
        }
        // The sensor columns share the width that is left.
        for (int c = 1; c <= 2; ++c)
            grid_.View()->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
        const std::vector<std::vector<QString>> rows = seismo::SplitPairTable(record_.text);
        grid_.SetRows(1 + static_cast<int>(rows.size()));
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < std::min<std::size_t>(rows[r].size(), 3); ++c)
                grid_.SetTextMatrix(static_cast<int>(r) + 1, static_cast<int>(c), rows[r][c]);

        connect(add, &QPushButton::clicked, this, [this] { AddPair(); });
        connect(remove, &QPushButton::clicked, this, [this] { RemovePair(); });
        grid_.onDoubleClick = [this](int, int) { grid_.EndCellEdit(); };
        grid_.onRightRelease = [this](int, int, QPoint screen) { ChooseSensor(screen); };
        new KeyReleases(grid_.View(), [this](QKeyEvent& key) {
            if (key.key() == Qt::Key_Delete) RemovePair();
        });
        for (QLineEdit* edit : {averaging_, correlatorAveraging_, frequency_, speed_})
            connect(edit, &QLineEdit::textEdited, this, [this] { modified = true; });
        // The user's widths are stored at Apply: a drag of the name column marks the page (the sensor columns share
        // what is left and are not dragged).
        connect(grid_.View()->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col) {
            if (col == 0) modified = true;
        });
    }

    // False, with the range message shown, when the frequency lies outside what the correlator takes.
    bool Check() {
        const float f = static_cast<float>(tv::LeadingNumber(frequency_->text()));
        if (f >= 1 && f <= 50000) return true;
        tv::Questions::Current().Message(owner_, QStringLiteral("Введите число от 1 до 50000."), QString(),
                                         tv::Buttons::Ok, tv::Icon::Warning);
        frequency_->setFocus();
        frequency_->selectAll();
        return false;
    }

    void Read(PelingSettings& s) {
        grid_.EndCellEdit();
        // The widths as the table shows them, dragged or shared out, in twips.
        const int twips = CMSFlexGrid::TwipsPerPixel(grid_.View()->logicalDpiX());
        for (int c = 0; c < 3; ++c)
            record_.widths[static_cast<std::size_t>(c)] = grid_.View()->columnWidth(c) * twips;
        QString text;
        for (int r = 1; r < grid_.Rows(); ++r) {
            for (int c = 0; c < 3; ++c)
                text += grid_.GetTextMatrix(r, c) + u'\t';
            text += u'\n';
        }
        record_.text = text;
        s.pairs = record_;
        s.averaging = tv::LeadingInteger(averaging_->text());
        s.correlatorAveraging = tv::LeadingInteger(correlatorAveraging_->text());
        s.correlatorFrequency = static_cast<float>(tv::LeadingNumber(frequency_->text()));
        s.waveSpeed = static_cast<float>(tv::LeadingNumber(speed_->text()));
    }

    bool modified = false;
    bool opened = false;  // shown at least once: its fields are checked from then on

protected:
    void showEvent(QShowEvent* event) override {
        opened = true;
        QWidget::showEvent(event);
    }

private:
    QLineEdit* IntegerEdit(const QString& name, std::int32_t value) {
        auto* edit = new QLineEdit(QString::number(value), this);
        edit->setObjectName(name);
        edit->setValidator(new QIntValidator(edit));
        return edit;
    }
    QLineEdit* NumberEdit(const QString& name, float value) {
        auto* edit = new QLineEdit(QString::number(value, 'g', 7), this);
        edit->setObjectName(name);
        auto* validator = new QDoubleValidator(edit);
        validator->setLocale(QLocale::c());
        edit->setValidator(validator);
        return edit;
    }

    void AddPair() {
        grid_.EndCellEdit();
        const int row = grid_.Rows();
        grid_.SetRows(row + 1);
        grid_.SetTextMatrix(row, 0, QStringLiteral("Взаимная пара №%1:").arg(row));
        modified = true;
    }

    // Only the current pair goes, the first one too.
    void RemovePair() {
        grid_.EndCellEdit();
        const int rows = grid_.Rows();
        const int current = grid_.Row();
        if (rows < 2 || current < 1 || current >= rows) return;
        for (int r = current; r + 1 < rows; ++r)
            for (int c = 0; c < 3; ++c)
                grid_.SetTextMatrix(r, c, grid_.GetTextMatrix(r + 1, c));
        grid_.SetRows(rows - 1);
        grid_.SetCurrent(std::min(current, rows - 2), grid_.Col());
        modified = true;
    }

    // Opening the menu marks the page, whatever is chosen.
    void ChooseSensor(QPoint screen) {
        modified = true;
        std::vector<tv::MenuItem> items;
        for (int s = 0; s < seismo::kZoneSensors; ++s)
            if (component_.sensors[static_cast<std::size_t>(s)].enabled == 1)
                items.push_back({.id = kFirstSensorCommand + s, .text = QStringLiteral("Датчик %1").arg(s + 1)});
        if (items.empty()) return;
        const int chosen = tv::Questions::Current().PopupMenu(owner_, items, screen.x(), screen.y());
        const auto item = std::find_if(items.begin(), items.end(), [chosen](const auto& i) { return i.id == chosen; });
        const int row = grid_.Row(), col = grid_.Col();
        if (item == items.end() || row < 1 || row >= grid_.Rows() || col < 1 || col >= grid_.Cols()) return;
        grid_.SetTextMatrix(row, col, item->text);
    }

    static constexpr int kFirstSensorCommand = 1000;
    PairTableRecord record_;
    const seismo::ZoneLayout& component_;  // the component's, which outlives its modal sheet
    tv::WindowHandle owner_;
    QLineEdit* averaging_ = nullptr;
    QLineEdit* correlatorAveraging_ = nullptr;
    QLineEdit* frequency_ = nullptr;
    QLineEdit* speed_ = nullptr;
    CMSFlexGrid grid_;
};

class PelingSheet final : public QDialog {
public:
    PelingSheet(const PelingSettings& s, const seismo::ZoneLayout& component, tv::WindowHandle owner,
                const std::function<void(const PelingApply&)>& apply, QWidget* parent)
        : QDialog(parent), settings_(s), apply_(apply) {
        setWindowTitle(QStringLiteral("Пелингатор"));
        auto* layout = new QVBoxLayout(this);
        tabs_ = new QTabWidget(this);
        zone_ = new ZonePage(s.zone, tabs_);
        pairs_ = new PairsPage(s, component, owner, tabs_);
        tabs_->addTab(zone_, QStringLiteral("Настройка параметров"));
        tabs_->addTab(pairs_, QStringLiteral("Корреляционные пары:"));
        layout->addWidget(tabs_, 1);
        auto* buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
        buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
        buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
        buttons->button(QDialogButtonBox::Apply)->setText(QStringLiteral("Применить"));
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            if (Apply()) accept();
        });
        connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, [this] { Apply(); });
        layout->addWidget(buttons);
        resize(600, 600);
    }

private:
    bool Apply() {
        // As for any page, the range is checked only on a page that was opened or changed: a stored frequency out
        // of range does not keep an edit of the zone alone from going through.
        if ((pairs_->opened || pairs_->modified) && !pairs_->Check()) {
            tabs_->setCurrentWidget(pairs_);
            return false;
        }
        // Apply commits what each page shows, changed or not; only the changed ones go to the component.
        settings_.zone = zone_->Read();
        pairs_->Read(settings_);
        const PelingApply changed{settings_, zone_->modified, pairs_->modified};
        zone_->modified = pairs_->modified = false;
        if ((changed.zone || changed.pairs) && apply_) apply_(changed);
        return true;
    }

    PelingSettings settings_;
    std::function<void(const PelingApply&)> apply_;
    QTabWidget* tabs_ = nullptr;
    ZonePage* zone_ = nullptr;
    PairsPage* pairs_ = nullptr;
};

}  // namespace

void EditPelingSettings(const PelingSettings& settings, const seismo::ZoneLayout& component, tv::WindowHandle owner,
                        const std::function<void(const PelingApply&)>& apply) {
    PelingSheet sheet(settings, component, owner, apply, QApplication::activeWindow());
    sheet.exec();
}

}  // namespace jov::detectors
