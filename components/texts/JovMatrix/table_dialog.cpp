// The matrix dialog: the grid of cells, the size fields, saving and loading, and the copy that OK hands back.
#include "components/texts/JovMatrix/table_dialog.h"

#include "components/array/common/flex_grid.h"
#include "components/texts/JovMatrix/matrix_text.h"
#include "components/texts/common/text_file.h"
#include "platform/files/text_files.h"
#include "platform/window/questions.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace jov::texts {
namespace {

constexpr int kMaxSize = 9999;
constexpr int kRowHeight = 20;    // pixels
constexpr int kCellWidth = 1200;  // twips
const QString kFilter = QStringLiteral("Файл результатов (*.txt);;Все файлы (*.*)");

class TableDialog final : public QDialog {
public:
    TableDialog(const QString& text, tv::WindowHandle owner, QWidget* parent) : QDialog(parent), owner_(owner) {
        setWindowTitle(QStringLiteral("Настройка"));
        auto* layout = new QVBoxLayout(this);
        // The grid's own first size, given before the view is made so that it knows every column's width.
        grid_.SetCols(2);
        grid_.SetRows(2);
        QWidget* view = grid_.Create(this);
        view->setObjectName(QStringLiteral("grid"));
        // Rows keep their height and scroll, however many there are.
        grid_.View()->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        grid_.View()->verticalHeader()->setDefaultSectionSize(kRowHeight);
        layout->addWidget(view, 1);
        firstWidth_ = grid_.ColWidth(0);

        auto* row = new QHBoxLayout;
        auto* save = Button(QStringLiteral("Сохранить..."), row);
        auto* load = Button(QStringLiteral("Загрузить..."), row);
        row->addSpacing(8);
        row->addWidget(new QLabel(QStringLiteral("Размер"), this));
        columnsEdit_ = SizeEdit(QStringLiteral("columns"), row);
        row->addWidget(new QLabel(QStringLiteral("на"), this));
        rowsEdit_ = SizeEdit(QStringLiteral("rows"), row);
        row->addStretch(1);
        auto* ok = Button(QStringLiteral("OK"), row);
        auto* cancel = Button(QStringLiteral("Cancel"), row);
        ok->setDefault(true);
        layout->addLayout(row);
        setTabOrder(view, save);
        setTabOrder(save, load);
        setTabOrder(load, columnsEdit_);
        setTabOrder(columnsEdit_, rowsEdit_);
        setTabOrder(rowsEdit_, ok);
        setTabOrder(ok, cancel);

        connect(save, &QPushButton::clicked, this, &TableDialog::Save);
        connect(load, &QPushButton::clicked, this, &TableDialog::Load);
        connect(ok, &QPushButton::clicked, this, [this] {
            TakeGrid();
            accept();
        });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        for (QSpinBox* edit : {columnsEdit_, rowsEdit_})
            connect(edit, &QSpinBox::valueChanged, this, [this] { Resize(); });

        Show(text);
        shownText_ = Text();
        resize(640, 440);
    }

    // Cells typed over count as well as a new size or a load.
    bool Changed() const { return changed_ || Text() != shownText_; }
    QString Text() const { return MatrixText(cells_, rows_, columns_); }

private:
    QPushButton* Button(const QString& text, QHBoxLayout* row) {
        auto* button = new QPushButton(text, this);
        button->setAutoDefault(false);
        row->addWidget(button);
        return button;
    }
    QSpinBox* SizeEdit(const QString& name, QHBoxLayout* row) {
        auto* edit = new QSpinBox(this);
        edit->setObjectName(name);
        edit->setRange(1, kMaxSize);
        edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
        edit->setMinimumWidth(48);
        row->addWidget(edit);
        return edit;
    }

    // A new text: its cells and its size. A ragged text is shown as wide as its widest row, so no value is hidden.
    void Show(const QString& text) {
        cells_ = MatrixRows(text);
        rows_ = static_cast<int>(cells_.size());
        columns_ = rows_ > 0 ? WidestRow(cells_) : 0;
        ShowSize();
        Fill();
    }
    void ShowSize() {
        const QSignalBlocker blockColumns(columnsEdit_), blockRows(rowsEdit_);
        columnsEdit_->setValue(std::max(columns_, 1));
        rowsEdit_->setValue(std::max(rows_, 1));
    }

    // The grid shows the cells within the size; cells outside it stay in the copy, so growing the size again brings
    // them back until the dialog closes.
    void Fill() {
        if (rows_ == 0 || columns_ == 0) {
            grid_.SetRows(1);
            grid_.SetCols(1);
            return;
        }
        grid_.SetCols(columns_ + 1);
        grid_.SetRows(rows_ + 1);
        for (int c = 0; c <= columns_; ++c)
            grid_.SetColAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
        grid_.SetColWidth(0, firstWidth_ / 2);
        for (int c = 1; c <= columns_; ++c)
            grid_.SetColWidth(c, kCellWidth);
        for (int c = 0; c < columns_; ++c)
            grid_.SetTextMatrix(0, c + 1, QString::number(c));
        for (int r = 0; r < rows_; ++r) {
            grid_.SetTextMatrix(r + 1, 0, QString::number(r));
            for (int c = 0; c < columns_; ++c)
                grid_.SetTextMatrix(r + 1, c + 1, Cell(r, c));
        }
    }
    QString Cell(int r, int c) const {
        if (static_cast<std::size_t>(r) >= cells_.size()) return QStringLiteral("0");
        const QStringList& row = cells_[static_cast<std::size_t>(r)];
        return c < row.size() && !row[c].isEmpty() ? row[c] : QStringLiteral("0");
    }

    // The grid's cells, an open edit included, into the copy.
    void TakeGrid() {
        grid_.EndCellEdit();
        if (cells_.size() < static_cast<std::size_t>(rows_)) cells_.resize(static_cast<std::size_t>(rows_));
        for (int r = 0; r < rows_; ++r) {
            QStringList& row = cells_[static_cast<std::size_t>(r)];
            while (row.size() < columns_)
                row.append(QStringLiteral("0"));
            for (int c = 0; c < columns_; ++c)
                row[c] = grid_.GetTextMatrix(r + 1, c + 1);
        }
    }

    void Resize() {
        TakeGrid();
        columns_ = columnsEdit_->value();
        rows_ = rowsEdit_->value();
        changed_ = true;
        Fill();
    }

    void Save() {
        TakeGrid();
        const tv::FileQuestion question{
            QStringLiteral("Сохранить"), {}, QStringLiteral("Файл сохранения.txt"), kFilter, QStringLiteral("txt")};
        const auto path = tv::Questions::Current().SaveFile(owner_, question);
        if (!path) return;
        if (WriteTextFileUtf8(*path, Text()) == 0)
            tv::Questions::Current().Message(owner_, QStringLiteral("Не удалось записать файл\n%1").arg(*path),
                                             QStringLiteral("Матрица"), tv::Buttons::Ok, tv::Icon::Error);
    }

    // A file that cannot be read leaves the table as it is.
    void Load() {
        const tv::FileQuestion question{QStringLiteral("Загрузить"), {}, {}, kFilter, QStringLiteral("txt")};
        const auto path = tv::Questions::Current().OpenFile(owner_, question);
        if (!path) return;
        const auto text = tv::ReadTextFileUtf8(*path);
        if (!text) {
            tv::Questions::Current().Message(owner_, QStringLiteral("Не удалось прочитать файл\n%1").arg(*path),
                                             QStringLiteral("Матрица"), tv::Buttons::Ok, tv::Icon::Error);
            return;
        }
        grid_.EndCellEdit();
        Show(*text);
        changed_ = true;
    }

    tv::WindowHandle owner_;
    jov::array::CMSFlexGrid grid_;
    QSpinBox* columnsEdit_ = nullptr;
    QSpinBox* rowsEdit_ = nullptr;
    std::vector<QStringList> cells_;
    int rows_ = 0;
    int columns_ = 0;
    int firstWidth_ = 0;
    QString shownText_;  // the text as the dialog first showed it
    bool changed_ = false;
};

}  // namespace

std::optional<QString> EditMatrix(const QString& text, tv::WindowHandle owner) {
    TableDialog dialog(text, owner, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted || !dialog.Changed()) return std::nullopt;
    return dialog.Text();
}

}  // namespace jov::texts
