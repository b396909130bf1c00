// The sheet and its page, laid out by Qt: Enter takes the sheet, Esc leaves it.
#include "components/generators/common/relay_sheet.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace jov::relays {

// Builds a modal dialog with one tab page, fills its drop-down list with the given names and
// returns the position of the one chosen. The sheet lives on the stack and the widgets are its
// children, directly or through the page, so they are destroyed with it on return. The caller gets
// a position, not a name, so it has meaning only for the same list in the same order.
std::optional<int> ChooseProcessor(const QString& title, const QStringList& processors, int selected) {
    QDialog sheet(QApplication::activeWindow());
    sheet.setWindowTitle(title);
    sheet.setMinimumWidth(320);
    auto* layout = new QVBoxLayout(&sheet);
    auto* pages = new QTabWidget(&sheet);
    auto* page = new QWidget(pages);
    auto* form = new QVBoxLayout(page);
    auto* label = new QLabel(QStringLiteral("Номер сигнального процессора"), page);
    auto* list = new QComboBox(page);
    list->setObjectName(QStringLiteral("processor"));
    list->addItems(processors);
    // Needed even when nothing is to be selected: filling an empty combo box makes its first item
    // current, and -1 clears that. With two processors, a stored index of 2 shows an empty choice.
    list->setCurrentIndex(selected >= 0 && selected < processors.size() ? selected : -1);
    list->setMinimumContentsLength(16);
    label->setBuddy(list);
    form->addWidget(label);
    form->addWidget(list);
    form->addStretch(1);
    pages->addTab(page, QStringLiteral("Настройки"));
    layout->addWidget(pages, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &sheet);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &sheet, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &sheet, &QDialog::reject);
    layout->addWidget(buttons);
    QWidget::setTabOrder(list, buttons->button(QDialogButtonBox::Ok));
    QWidget::setTabOrder(buttons->button(QDialogButtonBox::Ok), buttons->button(QDialogButtonBox::Cancel));
    list->setFocus();

    // OK with an empty choice, as with no processors at all, gives the same answer as Cancel.
    if (sheet.exec() != QDialog::Accepted || list->currentIndex() < 0) return std::nullopt;
    return list->currentIndex();
}

}  // namespace jov::relays
