// The file-exists dialog and the current-values dialog.
#include "components/report/JovReport/report_dialogs.h"

#include "components/array/common/flex_grid.h"
#include "platform/window/questions.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace jov::report {

namespace {

// The row under a dialog's content: its default button "OK" at the right, which accepts the dialog.
void AddOkRow(QDialog& dialog, QVBoxLayout& layout) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    row->addWidget(ok);
    layout.addLayout(row);
}

ExistingReport RunExistingReportDialog(const QString& path) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Создание файла отчета"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QLabel(
        QStringLiteral("Файл отчета с именем %1 уже существует.\nВыберите ваши действия:").arg(path), &dialog);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* group = new QButtonGroup(&dialog);
    const QString choices[] = {QStringLiteral("Заменить файл отчета"),
                               QStringLiteral("Оставить существующий файл отчета"),
                               QStringLiteral("Оставить существующий файл отчета и создать новый")};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(choices[i], &dialog);
        radio->setChecked(i == 0);
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    AddOkRow(dialog, *layout);
    if (dialog.exec() != QDialog::Accepted) return ExistingReport::Keep;
    return static_cast<ExistingReport>(group->checkedId());
}

void RunCurrentValuesDialog(const std::vector<NamedValue>& values) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Текущие значения"));
    auto* layout = new QVBoxLayout(&dialog);
    array::CMSFlexGrid grid;
    grid.SetCols(2);
    grid.SetRows(values.empty() ? 0 : int(values.size()) + 1);
    QWidget* view = grid.Create(&dialog);
    view->setObjectName(QStringLiteral("grid"));
    view->setMinimumSize(200, 280);
    for (int col = 0; col < 2; ++col) {
        grid.SetColAlignment(col, Qt::AlignLeft | Qt::AlignVCenter);
        grid.SetColWidth(col, int(grid.ColWidth(col) * 1.2));
    }
    if (!values.empty()) {
        grid.SetTextMatrix(0, 0, QStringLiteral("Переменная"));
        grid.SetTextMatrix(0, 1, QStringLiteral("Значение"));
        for (int i = 0; i < int(values.size()); ++i) {
            grid.SetTextMatrix(i + 1, 0, values[i].name);
            grid.SetTextMatrix(i + 1, 1, values[i].value);
        }
    }
    // One line an entry, the names whole, and the values over the rest of the grid: the shared grid would stretch
    // a short store's rows over its height and cut long names at the width it was given.
    if (auto* table = qobject_cast<QTableView*>(view)) {
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        for (int row = 0; row < grid.Rows(); ++row)
            table->setRowHeight(row, table->verticalHeader()->defaultSectionSize());
        const int least = table->columnWidth(0);
        table->resizeColumnToContents(0);
        table->setColumnWidth(0, std::max(least, table->columnWidth(0)));
        table->horizontalHeader()->setStretchLastSection(true);
    }
    layout->addWidget(view, 1);
    AddOkRow(dialog, *layout);
    dialog.exec();
}

}  // namespace

ExistingReport AskExistingReport(tv::WindowHandle owner, const QString& path) {
    // Unattended, the box is not shown and its safe answer keeps the file.
    ExistingReport choice = ExistingReport::Keep;
    const tv::Answer answer =
        tv::Questions::Current().ShowBox(owner, QStringLiteral("Создание файла отчета"), tv::Buttons::OkCancel, [&] {
            choice = RunExistingReportDialog(path);
            return tv::Answer::Ok;
        });
    return answer == tv::Answer::Ok ? choice : ExistingReport::Keep;
}

void ShowCurrentValues(tv::WindowHandle owner, const std::vector<NamedValue>& values) {
    tv::Questions::Current().ShowBox(owner, QStringLiteral("Текущие значения"), tv::Buttons::Ok, [&] {
        RunCurrentValuesDialog(values);
        return tv::Answer::Ok;
    });
}

}  // namespace jov::report
