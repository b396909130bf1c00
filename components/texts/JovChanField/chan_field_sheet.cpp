// The sheet, its page and the page's editor.
#include "components/texts/JovChanField/chan_field_sheet.h"

#include "platform/window/questions.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace jov::texts {
namespace {

constexpr int kFirstChannel = 1000;
constexpr int kAllChannels = 999;  // below the channels' ids, however many channels there are

// The list text; a right click offers the channels, and the choice goes in at the caret in place of the selection.
class ChannelEditor final : public QPlainTextEdit {
public:
    ChannelEditor(std::function<QStringList()> channels, tv::WindowHandle owner, QWidget* parent)
        : QPlainTextEdit(parent), channels_(std::move(channels)), owner_(owner) {
        setObjectName(QStringLiteral("channelText"));
        // The face stored screens name; where it is missing, the sans-serif family stands in.
        QFont font(QStringLiteral("Curier New"));
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(16);
        setFont(font);
    }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        event->accept();
        const QStringList names = channels_ ? channels_() : QStringList();
        if (names.isEmpty()) return;
        std::vector<tv::MenuItem> items;
        for (qsizetype i = 0; i < names.size(); ++i)
            items.push_back({.id = kFirstChannel + static_cast<int>(i), .text = names[i]});
        items.push_back({.id = kAllChannels, .text = QStringLiteral("Все каналы")});
        const QPoint at = viewport()->mapToGlobal(cursorRect().bottomLeft() + QPoint(0, 10));
        const int chosen = tv::Questions::Current().PopupMenu(owner_, items, at.x(), at.y());
        if (chosen == kAllChannels) {
            insertPlainText(names.join(u';') + u';');
        } else if (chosen >= kFirstChannel && chosen - kFirstChannel < names.size()) {
            insertPlainText(names[chosen - kFirstChannel] + u';');
        }
    }

private:
    std::function<QStringList()> channels_;
    tv::WindowHandle owner_;
};

}  // namespace

std::optional<QString> EditChannelListText(const QString& text, const std::function<QStringList()>& channels,
                                           tv::WindowHandle owner) {
    QDialog sheet(QApplication::activeWindow());
    sheet.setWindowTitle(QStringLiteral("Список каналов"));
    auto* layout = new QVBoxLayout(&sheet);
    auto* pages = new QTabWidget(&sheet);
    auto* page = new QWidget(pages);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(5, 5, 5, 5);
    auto* editor = new ChannelEditor(channels, owner, page);
    editor->setPlainText(text);
    pageLayout->addWidget(editor);
    pages->addTab(page, QStringLiteral("Список каналов"));
    layout->addWidget(pages, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &sheet);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &sheet, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &sheet, &QDialog::reject);
    layout->addWidget(buttons);
    // Enter makes a new line in the list; Ctrl+Enter takes the sheet, Esc leaves it.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)})
        QObject::connect(new QShortcut(keys, &sheet), &QShortcut::activated, &sheet, &QDialog::accept);
    QWidget::setTabOrder(editor, buttons);
    editor->setFocus();
    sheet.resize(420, 340);
    if (sheet.exec() != QDialog::Accepted) return std::nullopt;
    return editor->toPlainText();
}

}  // namespace jov::texts
