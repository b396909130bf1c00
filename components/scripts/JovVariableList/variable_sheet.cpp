// The variable list's settings sheet.
#include "components/scripts/JovVariableList/variable_sheet.h"

#include "components/array/common/flex_grid.h"
#include "components/scripts/common/variable_text.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/text_files.h"
#include "platform/window/questions.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace jov::scripts {
namespace {

// Shows the variables in a three-column grid inside a modal dialog and returns the edited text.
// The list text is parsed into rows_, rows_ fills the grid, and from then on the grid holds the
// current state; Apply reads it back into text. Loading a file goes the same way round: the grid
// is copied to rows_, the file's rows are added and the grid is filled anew. Row 0 of the grid is
// the header, so variables start at row 1. EditVariableList owns the dialog and decides whether
// the caller gets a result.
const QString kFilter = QStringLiteral("Файл результатов (*.txt);;Все файлы (*)");
const QString kInvalidArgument = QStringLiteral("Недопустимый аргумент.");

// Keeps a reference to the caller's width array, which must outlive the page. rows_ is a staging
// copy for filling the grid and does not follow later edits in the cells.
class VariablePage final : public QWidget {
public:
    VariablePage(tv::WindowHandle owner, const QString& list, std::array<std::int32_t, 3>& widths,
                 const std::function<void(const QString&)>& failure, QWidget* parent)
        : QWidget(parent), owner_(owner), widths_(widths), failure_(failure) {
        auto* layout = new QVBoxLayout(this);
        grid_.SetCols(3);
        QWidget* view = grid_.Create(this);
        view->setObjectName(QStringLiteral("variables"));
        // One line a variable at the grid's row height: a short list would otherwise stretch its rows, the header
        // of an empty one over the whole page.
        table_ = qobject_cast<QTableView*>(view);
        if (table_ != nullptr) table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        layout->addWidget(view, 1);
        auto* buttons = new QHBoxLayout;
        auto* add = new QPushButton(QStringLiteral("Добавить строку"), this);
        auto* save = new QPushButton(QStringLiteral("Сохранить..."), this);
        auto* load = new QPushButton(QStringLiteral("Загрузить..."), this);
        buttons->addWidget(add);
        buttons->addStretch(1);
        buttons->addWidget(save);
        buttons->addWidget(load);
        layout->addLayout(buttons);
        connect(add, &QPushButton::clicked, this, [this] {
            // The header takes row 0, so the index of the new last row is also its number: a
            // header and two variables make 3 rows, the fourth is added and labelled 3.
            grid_.SetRows(grid_.Rows() + 1);
            grid_.SetTextMatrix(grid_.Rows() - 1, 0, QString::number(grid_.Rows() - 1));
        });
        connect(save, &QPushButton::clicked, this, [this] { Save(); });
        connect(load, &QPushButton::clicked, this, [this] { Load(); });
        // Read must come first, because FillGrid shows whatever rows_ holds.
        Read(list);
        FillGrid();
    }

    // Rows whose name and value are both filled, in order.
    QString Apply() {
        // Ends an open cell edit before the cells are read, so that the text being typed is part
        // of the result.
        grid_.EndCellEdit();
        std::vector<QString> names, values;
        for (int r = 1; r < grid_.Rows(); ++r) {
            names.push_back(grid_.GetTextMatrix(r, 1));
            values.push_back(grid_.GetTextMatrix(r, 2));
        }
        text_ = VariableListOf(names, values);
        return text_;
    }

private:
    void Read(const QString& text) {
        // Adds to the rows already present and does not clear them; Load relies on this to join
        // the file to the grid. After the message for malformed text the callers go on to fill the
        // grid with the rows at hand.
        AppendVariableRows(rows_, text);
        if (rows_.malformed)
            tv::Questions::Current().Message(owner_, kInvalidArgument, QString(), tv::Buttons::Ok, tv::Icon::Error);
    }

    void FillGrid() {
        grid_.SetRows(static_cast<int>(rows_.names.size()) + 1);
        // Only when all three widths are 0 are they derived from the grid: default columns of 960
        // give 320, 1920 and 1920. The assignment goes through the reference into the caller's
        // array, so the widths last beyond the sheet, and the next fill uses them as they are.
        if (std::ranges::all_of(widths_, [](std::int32_t w) { return w == 0; }))
            widths_ = {grid_.ColWidth(0) / 3, grid_.ColWidth(1) * 2, grid_.ColWidth(2) * 2};
        for (int c = 0; c < 3; ++c)
            grid_.SetColWidth(c, widths_[static_cast<std::size_t>(c)]);
        // Set again at every fill, because the number of rows may have changed; with the Fixed
        // mode the view does not adjust the heights by itself.
        if (table_ != nullptr)
            for (int r = 0; r < grid_.Rows(); ++r)
                table_->setRowHeight(r, table_->verticalHeader()->defaultSectionSize());
        grid_.SetTextMatrix(0, 0, QStringLiteral("№"));
        grid_.SetTextMatrix(0, 1, QStringLiteral("Имя переменной"));
        grid_.SetTextMatrix(0, 2, QStringLiteral("Значение"));
        for (std::size_t k = 0; k < rows_.names.size(); ++k) {
            const int row = static_cast<int>(k) + 1;
            grid_.SetTextMatrix(row, 0, QString::number(row));
            grid_.SetTextMatrix(row, 1, rows_.names[k]);
            grid_.SetTextMatrix(row, 2, rows_.values[k]);
        }
    }

    void Save() {
        const auto path = tv::Questions::Current().SaveFile(owner_, {.title = {},
                                                                     .folder = {},
                                                                     .fileName = QStringLiteral("Файл сохранения.txt"),
                                                                     .filter = kFilter,
                                                                     .defaultSuffix = QStringLiteral("txt")});
        // No path means that the user cancelled the question, so nothing is written and no failure
        // is reported.
        if (!path) return;
        const QString file = tv::NativePath(*path);
        // The folder is ensured before the write, and its failure gets a reason of its own; the
        // return ends the save there.
        if (!tv::EnsureFileFolder(file)) return failure_(tv::FileNotWrittenText(file, QStringLiteral("нет папки")));
        // Apply supplies the grid's present content, so the file gets edits that have not been
        // confirmed with OK. The file stays written even if the sheet is then cancelled.
        if (QString error; !tv::WriteTextFile(file, Apply(), tv::TextEncoding::Utf8WithBom, tv::LineEnds::CrLf, &error))
            failure_(tv::FileNotWrittenText(file, error));
    }

    // The file's variables join the grid's present rows, edits made since the page opened included.
    void Load() {
        const auto path = tv::Questions::Current().OpenFile(
            owner_,
            {.title = {}, .folder = {}, .fileName = {}, .filter = kFilter, .defaultSuffix = QStringLiteral("txt")});
        if (!path) return;
        grid_.EndCellEdit();
        // Clears the malformed mark together with the rows; otherwise one bad file would bring the
        // message again at the next load.
        rows_ = {};
        // Copies rows with an empty name or value too, so half-typed lines survive a load,
        // although Apply leaves them out.
        for (int r = 1; r < grid_.Rows(); ++r) {
            rows_.names.push_back(grid_.GetTextMatrix(r, 1));
            rows_.values.push_back(grid_.GetTextMatrix(r, 2));
        }
        Read(tv::ReadTextFileLines(tv::NativePath(*path), -1));
        FillGrid();
    }

    tv::WindowHandle owner_;
    std::array<std::int32_t, 3>& widths_;
    std::function<void(const QString&)> failure_;
    array::CMSFlexGrid grid_;
    QTableView* table_ = nullptr;
    VariableRows rows_;
    QString text_;
};

}  // namespace

std::optional<QString> EditVariableList(tv::WindowHandle owner, const QString& list,
                                        std::array<std::int32_t, 3>& widths,
                                        const std::function<void(const QString&)>& failure) {
    // The dialog lives on the stack and owns the page, tabs and buttons as Qt children, so they go
    // with it when the function returns.
    QDialog sheet(QApplication::activeWindow());
    sheet.setWindowTitle(QStringLiteral("Список переменных"));
    sheet.resize(520, 400);
    auto* layout = new QVBoxLayout(&sheet);
    auto* tabs = new QTabWidget(&sheet);
    auto* page = new VariablePage(owner, list, widths, failure, tabs);
    tabs->addTab(page, QStringLiteral("Настройки"));
    layout->addWidget(tabs, 1);
    auto* buttons = new QDialogButtonBox(&sheet);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    QPushButton* apply = buttons->addButton(QStringLiteral("Применить"), QDialogButtonBox::ApplyRole);
    layout->addWidget(buttons);
    QString applied = list;
    // The handlers capture local variables by reference, which holds because exec returns before
    // those variables end.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &sheet, [&] {
        // The grid is read before the dialog closes; `applied` is what the function hands back
        // after exec.
        applied = page->Apply();
        sheet.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &sheet, &QDialog::reject);
    QObject::connect(apply, &QPushButton::clicked, &sheet, [&] { applied = page->Apply(); });
    // Any close other than acceptance gives nullopt, even after the apply button was pressed, so
    // the caller keeps its old list.
    if (sheet.exec() != QDialog::Accepted) return std::nullopt;
    return applied;
}

}  // namespace jov::scripts
