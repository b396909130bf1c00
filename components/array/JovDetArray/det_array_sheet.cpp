// The settings sheet of the deterministic array and its table and formula dialogs.
#include "components/array/JovDetArray/det_array_sheet.h"

#include "components/array/common/flex_grid.h"
#include "platform/files/numbers.h"
#include "platform/files/paths.h"
#include "platform/window/questions.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace jov::array {
namespace {

// Holds for both count boxes and for the counts the sheet returns. The component applies a limit
// of its own to the same values, so the two have to be kept in step.
constexpr int kMaxCount = 500000;
constexpr int kRowHeight = 20;  // pixels

// An edit of one number, read and written in the C locale.
QLineEdit* NumberEdit(float value, QWidget* parent) {
    // Seven significant digits hide the noise of widening a float to double: 0.1f appears as 0.1,
    // where nine digits would show 0.100000001.
    auto* edit = new QLineEdit(QString::number(value, 'g', 7), parent);
    auto* validator = new QDoubleValidator(edit);
    // Without this the validator would follow the system's locale and could expect a decimal
    // comma, while the text above is written with a point.
    validator->setLocale(QLocale::c());
    edit->setValidator(validator);
    return edit;
}

QSpinBox* CountEdit(int value, QWidget* parent) {
    auto* edit = new QSpinBox(parent);
    // The range has to be set before the value, because a QSpinBox holds a value to its current
    // range, which ends at 99 by default.
    edit->setRange(0, kMaxCount);
    edit->setValue(std::clamp(value, 0, kMaxCount));
    return edit;
}

// Only Cancel is connected here. Each dialog connects OK itself, since the table has to collect
// its cells before it accepts.
QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// The rows of the table in a grid: "№", "X", "Y", one line per element.
class TableDialog final : public QDialog {
public:
    // Works on its own copy of the rows, which the caller fetches through Rows and Count after the
    // dialog was accepted.
    TableDialog(std::vector<TableRow> rows, int count, QWidget* parent) : QDialog(parent), rows_(std::move(rows)) {
        setWindowTitle(QStringLiteral("Массив"));
        count_ = std::clamp(count, 0, kMaxCount);
        // Fill indexes rows_ up to count_, so the rows must be padded before the grid is filled
        // for the first time.
        Pad();
        auto* layout = new QVBoxLayout(this);
        auto* countRow = new QHBoxLayout;
        countRow->addWidget(new QLabel(QStringLiteral("Количество элементов:"), this));
        countEdit_ = CountEdit(count_, this);
        countEdit_->setObjectName(QStringLiteral("count"));
        countRow->addWidget(countEdit_, 1);
        layout->addLayout(countRow);
        grid_.SetCols(3);
        QWidget* view = grid_.Create(this);
        // Rows keep their height and scroll, however many there are; Y takes the width that is left.
        grid_.View()->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        grid_.View()->verticalHeader()->setDefaultSectionSize(kRowHeight);
        for (int r = 0; r < grid_.Rows(); ++r)
            grid_.View()->setRowHeight(r, kRowHeight);  // rows made before; later ones take the default
        grid_.View()->horizontalHeader()->setStretchLastSection(true);
        layout->addWidget(view, 1);
        Fill();
        QDialogButtonBox* buttons = OkCancel(this);
        // Text still being typed lives in the cell editor and not in the grid, so the edit is
        // ended before the cells are read. Closing comes last.
        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            grid_.EndCellEdit();
            TakeGrid();
            accept();
        });
        layout->addWidget(buttons);
        // A new count keeps what was typed, adds rows of (0, 0) as needed and shows them.
        connect(countEdit_, &QSpinBox::valueChanged, this, [this](int n) {
            grid_.EndCellEdit();
            // Must run while count_ still has the old value, because it reads that many lines and
            // the grid has no others yet. Going from 3 to 5, three lines are taken, two rows are
            // added and five are shown.
            TakeGrid();
            count_ = n;
            Pad();
            Fill();
        });
        resize(340, 420);
    }

    // May be longer than Count, because lowering the count does not drop rows. Callers have to
    // take the first Count rows as the table.
    const std::vector<TableRow>& Rows() const { return rows_; }
    int Count() const { return count_; }

private:
    // Grows but never shrinks, so going from 5 to 2 and back to 5 brings the last three rows back
    // with their values.
    void Pad() {
        if (rows_.size() < static_cast<std::size_t>(count_)) rows_.resize(static_cast<std::size_t>(count_));
    }
    void Fill() {
        grid_.SetRows(count_ + 1);
        // Half a column, or what the largest row number needs.
        const QTableView* view = grid_.View();
        // Measured in pixels with 10 to spare, then turned into twips, 1440 to the inch. At 96 dpi
        // a pixel is 15 twips, so the minimum of 480 is 32 pixels and gives way once the number is
        // wider than 22.
        const int numberWidth = view->fontMetrics().horizontalAdvance(QString::number(count_)) + 10;
        grid_.SetColWidth(0, std::max(480, numberWidth * CMSFlexGrid::TwipsPerPixel(view->logicalDpiX())));
        grid_.SetColWidth(1, 1800);
        grid_.SetColWidth(2, 1800);
        for (int c = 0; c < 3; ++c)
            grid_.SetColAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
        grid_.SetTextMatrix(0, 0, QStringLiteral("№"));
        grid_.SetTextMatrix(0, 1, QStringLiteral("X"));
        grid_.SetTextMatrix(0, 2, QStringLiteral("Y"));
        for (int r = 0; r < count_; ++r) {
            const TableRow& row = rows_[static_cast<std::size_t>(r)];
            grid_.SetTextMatrix(r + 1, 0, QString::number(r + 1));
            // The cells hold text only, and TakeGrid reads the numbers back from it. A row
            // therefore ends up with the value its cell shows.
            grid_.SetTextMatrix(r + 1, 1, tv::FormatFixed(row.x));
            grid_.SetTextMatrix(r + 1, 2, tv::FormatFixed(row.y));
        }
    }
    // Needs count_ rows in rows_ and count_ + 1 lines in the grid, which Pad and Fill have
    // provided. It overwrites the first count_ rows and leaves those beyond as they are.
    void TakeGrid() {
        for (int r = 0; r < count_; ++r)
            rows_[static_cast<std::size_t>(r)] = {static_cast<float>(tv::LeadingNumber(grid_.GetTextMatrix(r + 1, 1))),
                                                  static_cast<float>(tv::LeadingNumber(grid_.GetTextMatrix(r + 1, 2)))};
    }

    std::vector<TableRow> rows_;
    // The number of rows shown and returned, kept apart from the length of rows_, which may be
    // greater.
    int count_ = 0;
    QSpinBox* countEdit_ = nullptr;
    CMSFlexGrid grid_;
};

// The formula: count, start and finish, and the dependency with its coefficients.
class FormulaDialog final : public QDialog {
public:
    // kNone equals what QButtonGroup::checkedId returns when no button is checked. The others
    // serve as button ids, grid lines and array indexes, so they must run from 0 without gaps and
    // kExponent must stay last.
    enum Dependency { kNone = -1, kConstant, kLinear, kQuadratic, kExponent };

    FormulaDialog(const Formula& f, FormType form, QWidget* parent) : QDialog(parent), formula_(f) {
        setWindowTitle(QStringLiteral("Формула"));
        auto* layout = new QVBoxLayout(this);
        auto* range = new QFormLayout;
        count_ = CountEdit(f.quantity, this);
        start_ = NumberEdit(f.start, this);
        finish_ = NumberEdit(f.finish, this);
        start_->setObjectName(QStringLiteral("start"));
        finish_->setObjectName(QStringLiteral("finish"));
        range->addRow(QStringLiteral("Количество элементов"), count_);
        range->addRow(QStringLiteral("Начало расчета"), start_);
        range->addRow(QStringLiteral("Конец расчета"), finish_);
        layout->addLayout(range);

        auto* group = new QGroupBox(QStringLiteral("Зависимость"), this);
        auto* grid = new QGridLayout(group);
        choice_ = new QButtonGroup(this);
        // The constant and the line are the polynomial with its higher coefficients at 0.
        const struct {
            const char* name;
            std::vector<std::pair<const char*, float>> coefficients;
        } rows[] = {
            {"Константа", {{"а", f.c}}},
            {"Линейная", {{"k", f.b}, {"b", f.c}}},
            {"Квадратичная", {{"a", f.a}, {"b", f.b}, {"c", f.c}}},
            {"Экспонента", {{"k", f.k}}},
        };
        // One number ties everything together: d selects the entry above, becomes the button's id
        // and the grid line, and indexes coefficients_. Reordering the entries without the enum
        // would attach edits to the wrong dependency.
        for (int d = kConstant; d <= kExponent; ++d) {
            auto* radio = new QRadioButton(QString::fromUtf8(rows[d].name), group);
            choice_->addButton(radio, d);
            grid->addWidget(radio, d, 0);
            int column = 1;
            for (const auto& [name, value] : rows[d].coefficients) {
                auto* label = new QLabel(QString::fromUtf8(name) + QStringLiteral(" ="), group);
                label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                QLineEdit* edit = NumberEdit(value, group);
                edit->setObjectName(QStringLiteral("%1.%2").arg(d).arg(QString::fromUtf8(name)));
                edit->setMaximumWidth(80);
                grid->addWidget(label, d, column++);
                grid->addWidget(edit, d, column++);
                coefficients_[d].push_back(edit);
            }
        }
        // A polynomial opens as quadratic even when a is 0, since the constant and the line are
        // not forms of their own. The octave ranges are formulas without a dependency and leave
        // all four buttons unchecked.
        const Dependency initial = form == FormType::Exponent    ? kExponent
                                   : form == FormType::Polynomia ? kQuadratic
                                   : IsFormula(form)             ? kNone
                                                                 : kQuadratic;
        if (initial != kNone) choice_->button(initial)->setChecked(true);
        // A change of choice raises this signal twice, for the button going off and for the one
        // coming on. The handler ignores the arguments and asks the group for its present state.
        connect(choice_, &QButtonGroup::idToggled, this, [this](int, bool) { EnableCoefficients(); });
        // Called directly because the initial check came before the connection, and with an octave
        // range no button is checked at all.
        EnableCoefficients();
        layout->addWidget(group);
        QDialogButtonBox* buttons = OkCancel(this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        layout->addWidget(buttons);
    }

    // The formula as confirmed, and the form its dependency gives; the form stays when none is chosen (the octave
    // ranges have no dependency here).
    Formula Result(FormType& form) const {
        // Starting from the formula as it was given keeps the coefficients that the chosen
        // dependency does not use: an exponent leaves a, b and c alone, and a polynomial leaves k.
        Formula f = formula_;
        f.quantity = count_->value();
        f.start = static_cast<float>(tv::LeadingNumber(start_->text()));
        f.finish = static_cast<float>(tv::LeadingNumber(finish_->text()));
        const auto value = [this](int d, std::size_t i) {
            return static_cast<float>(tv::LeadingNumber(coefficients_[d][i]->text()));
        };
        switch (choice_->checkedId()) {
            case kConstant:
                f.a = 0, f.b = 0, f.c = value(kConstant, 0);
                form = FormType::Polynomia;
                break;
            case kLinear:
                // A line with k = 2 and b = 3 is stored as a = 0, b = 2, c = 3, and opens next
                // time in the quadratic row with these values.
                f.a = 0, f.b = value(kLinear, 0), f.c = value(kLinear, 1);
                form = FormType::Polynomia;
                break;
            case kQuadratic:
                f.a = value(kQuadratic, 0), f.b = value(kQuadratic, 1), f.c = value(kQuadratic, 2);
                form = FormType::Polynomia;
                break;
            case kExponent:
                f.k = value(kExponent, 0);
                form = FormType::Exponent;
                break;
            // Reached when no button is checked: an octave range keeps its form and coefficients,
            // but takes the new count, start and finish.
            default:
                break;
        }
        return f;
    }

private:
    // With nothing checked the id is -1, which matches no row, so every coefficient is disabled.
    void EnableCoefficients() {
        for (int d = kConstant; d <= kExponent; ++d)
            for (QLineEdit* edit : coefficients_[d])
                edit->setEnabled(choice_->checkedId() == d);
    }

    Formula formula_;
    QSpinBox* count_ = nullptr;
    QLineEdit* start_ = nullptr;
    QLineEdit* finish_ = nullptr;
    QButtonGroup* choice_ = nullptr;
    // One list per dependency, in the order of its coefficients. The pointers do not own the
    // edits; their Qt parents delete them.
    std::vector<QLineEdit*> coefficients_[kExponent + 1];
};

// The sheet with its one page.
class SettingsSheet final : public QDialog {
public:
    // The values are button ids and also index the names and the "..." buttons, so the order of
    // all three must agree.
    enum Source { kTable, kFile, kFormula };

    SettingsSheet(const DetArraySettings& settings, tv::WindowHandle owner, QWidget* parent)
        : QDialog(parent), s_(settings), owner_(owner) {
        setWindowTitle(QStringLiteral("Детерминированный массив"));
        // Remembers which formula is meant while the table or the file is selected, so switching
        // the source back and forth in the open sheet does not lose an octave range. Without a
        // formula to start from it is the polynomial.
        formulaForm_ = IsFormula(s_.form) ? s_.form : FormType::Polynomia;
        auto* layout = new QVBoxLayout(this);
        auto* tabs = new QTabWidget(this);
        auto* page = new QWidget(tabs);
        tabs->addTab(page, QStringLiteral("Настройка"));
        auto* pageLayout = new QVBoxLayout(page);
        auto* group = new QGroupBox(QStringLiteral("Детерминированный массив"), page);
        auto* grid = new QGridLayout(group);
        grid->setColumnStretch(1, 1);
        source_ = new QButtonGroup(this);
        const char* names[] = {"из таблицы:", "из файла:", "из формулы"};
        for (int i = kTable; i <= kFormula; ++i) {
            auto* radio = new QRadioButton(QString::fromUtf8(names[i]), group);
            source_->addButton(radio, i);
            auto* more = new QPushButton(QStringLiteral("..."), group);
            more->setObjectName(QStringLiteral("more%1").arg(i));
            more->setFixedWidth(32);
            // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could
            // then open one of these dialogs instead of confirming the sheet.
            more->setAutoDefault(false);
            buttons_[i] = more;
            grid->addWidget(radio, i * 2, 0);
            grid->addWidget(more, i * 2, 2);
        }
        path_ = new QLabel(group);
        path_->setObjectName(QStringLiteral("path"));
        path_->setMinimumWidth(260);
        path_->setFrameShape(QFrame::StyledPanel);
        path_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(path_, 3, 0, 1, 3);
        ShowPath();
        pageLayout->addWidget(group);
        pageLayout->addStretch(1);
        layout->addWidget(tabs);

        // Any form other than Table and File counts as a formula; which one it is stays in
        // formulaForm_.
        const Source source = s_.form == FormType::Table ? kTable : s_.form == FormType::File ? kFile : kFormula;
        source_->button(source)->setChecked(true);
        connect(source_, &QButtonGroup::idToggled, this, [this](int, bool) { EnableButtons(); });
        EnableButtons();
        connect(buttons_[kTable], &QPushButton::clicked, this, &SettingsSheet::EditTable);
        connect(buttons_[kFile], &QPushButton::clicked, this, &SettingsSheet::ChooseFile);
        connect(buttons_[kFormula], &QPushButton::clicked, this, &SettingsSheet::EditFormula);

        QDialogButtonBox* ok = OkCancel(this);
        connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
        layout->addWidget(ok);
    }

    // The form is put together here from the checked source, as s_.form keeps its first value
    // while the sheet is open. With the formula selected, the remembered formulaForm_ is returned.
    DetArraySettings Result() const {
        DetArraySettings s = s_;
        const int source = source_->checkedId();
        s.form = source == kTable ? FormType::Table : source == kFile ? FormType::File : formulaForm_;
        // A count whose dialog was never opened comes straight from the caller, so the limits are
        // applied here as well.
        s.tableSize = std::clamp(s.tableSize, 0, kMaxCount);
        s.formula.quantity = std::clamp(s.formula.quantity, 0, kMaxCount);
        return s;
    }

private:
    // Only the "..." button of the selected source can be pressed, so a source has to be chosen
    // before it can be edited.
    void EnableButtons() {
        for (int i = kTable; i <= kFormula; ++i)
            buttons_[i]->setEnabled(source_->checkedId() == i);
    }
    void ShowPath() {
        // The placeholder exists on the label only. The file name stays empty, and with an empty
        // name the component starts no read.
        path_->setText(s_.fileName.isEmpty() ? QStringLiteral("(файл не выбран)") : s_.fileName);
        path_->setToolTip(s_.fileName);
    }
    void EditTable() {
        // The dialog gets a copy, so cancelling leaves the sheet's rows alone. Accepted rows may
        // outnumber the size, and the component cuts them when it takes the settings over.
        TableDialog dialog(s_.rows, s_.tableSize, this);
        if (dialog.exec() != QDialog::Accepted) return;
        s_.rows = dialog.Rows();
        s_.tableSize = dialog.Count();
    }
    // A cancelled choice keeps the path.
    void ChooseFile() {
        const QString current = tv::MakeFullPath(s_.fileName);
        // Opens in the folder of the present file with its name filled in, or in the current
        // folder when there is none. The filter chosen here is not kept; the component picks its
        // reader from the file name.
        const tv::FileQuestion question{
            QStringLiteral("Открыть"), current.isEmpty() ? tv::CurrentFolder() : QFileInfo(current).path(),
            QFileInfo(current).fileName(),
            QStringLiteral("Файл массива (*.dtu);;Файл массива (*.dtn);;Файл массива (*.ana);;Файл записи (*.wav)")};
        if (const auto chosen = tv::Questions::Current().OpenFile(owner_, question)) {
            s_.fileName = *chosen;
            ShowPath();
        }
    }
    void EditFormula() {
        FormulaDialog dialog(s_.formula, formulaForm_, this);
        if (dialog.exec() != QDialog::Accepted) return;
        // The form is passed by reference, so confirming can turn, say, Exponent into Polynomia.
        // It takes effect only if the formula is the selected source when the sheet is confirmed.
        s_.formula = dialog.Result(formulaForm_);
    }

    // The working copy that the three dialogs change. Their changes reach the caller through
    // Result, so cancelling the sheet discards even those already confirmed in a dialog.
    DetArraySettings s_;
    tv::WindowHandle owner_;
    FormType formulaForm_;
    QButtonGroup* source_ = nullptr;
    QPushButton* buttons_[3] = {};
    QLabel* path_ = nullptr;
};

}  // namespace

// Blocks until the sheet is closed and returns nothing when it is cancelled. The owner handle
// serves the file question, while the sheet itself takes the active Qt window as its parent.
std::optional<DetArraySettings> EditDetArraySettings(const DetArraySettings& settings, tv::WindowHandle owner) {
    SettingsSheet sheet(settings, owner, QApplication::activeWindow());
    if (sheet.exec() != QDialog::Accepted) return std::nullopt;
    return sheet.Result();
}

}  // namespace jov::array
