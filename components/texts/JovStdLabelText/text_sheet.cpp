// The static text's settings sheet with its multi-line editor.
#include "components/texts/JovStdLabelText/text_sheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace jov::texts {
namespace {

// Runs a modal editor whose result is a snapshot of the text, not the dialog's accept or reject
// code. OK and Apply both copy the editor's contents into applied_, and OK then closes the sheet.
// EditStaticText waits for the sheet to close and returns the last snapshot, if there is one.
class TextSheet final : public QDialog {
public:
    TextSheet(const QString& text, bool transparent, QWidget* parent) : QDialog(parent) {
        setWindowTitle(QStringLiteral("Текст - настройка параметров"));
        auto* layout = new QVBoxLayout(this);
        auto* tabs = new QTabWidget(this);
        auto* page = new QWidget(tabs);
        tabs->addTab(page, QStringLiteral("Настройка"));
        auto* pageLayout = new QVBoxLayout(page);
        // Plain text: what is typed is what the component shows. Enter makes a new line here; Esc still cancels.
        edit_ = new QPlainTextEdit(text, page);
        edit_->setObjectName(QStringLiteral("text"));
        QFont font(QStringLiteral("Curier New"));
        font.setStyleHint(QFont::Monospace);
        font.setPixelSize(16);
        edit_->setFont(font);
        // Tab moves on to the next control instead of entering a tab character, so the keyboard
        // can leave the editor.
        edit_->setTabChangesFocus(true);
        pageLayout->addWidget(edit_, 1);
        auto* row = new QHBoxLayout;
        auto* check = new QCheckBox(QStringLiteral("Прозрачность"), page);
        check->setChecked(transparent);
        // The box only displays the state given by the caller; being disabled, it can't be toggled
        // and has no result to read back.
        check->setEnabled(false);
        row->addWidget(check);
        row->addStretch(1);
        for (const char* name : {"Цвет...", "Шрифт..."}) {
            auto* button = new QPushButton(QString::fromUtf8(name), page);
            button->setEnabled(false);
            // Keeps these buttons from becoming the dialog's default, which Enter would press.
            button->setAutoDefault(false);
            row->addWidget(button);
        }
        pageLayout->addLayout(row);
        layout->addWidget(tabs, 1);

        auto* buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
        buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
        buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
        buttons->button(QDialogButtonBox::Apply)->setText(QStringLiteral("Применить"));
        // The snapshot is taken before accept() closes the dialog, because the caller reads only
        // applied_.
        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            Apply();
            accept();
        });
        // Cancel and Esc close the sheet without clearing applied_, so a text applied earlier
        // still counts.
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        // Apply stores the text and leaves the sheet open. The component itself changes only after
        // the sheet has closed.
        connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, [this] { Apply(); });
        layout->addWidget(buttons);
        resize(360, 300);
        edit_->setFocus();
    }

    const std::optional<QString>& Applied() const { return applied_; }

private:
    // Each call replaces the previous snapshot, so typing after the last Apply is lost unless OK
    // follows.
    void Apply() { applied_ = edit_->toPlainText(); }

    // Owned by its parent page through Qt, so it needs no delete.
    QPlainTextEdit* edit_ = nullptr;
    // Empty until the first OK or Apply. A confirmed empty text is a value of its own, distinct
    // from nothing confirmed.
    std::optional<QString> applied_;
};

}  // namespace

std::optional<QString> EditStaticText(const QString& text, bool transparent) {
    TextSheet sheet(text, transparent, QApplication::activeWindow());
    // The result of exec() is not needed. Type "A", press Apply, type "B", press Cancel: the
    // return value is "A". OK returns the text even when it was not edited.
    sheet.exec();
    return sheet.Applied();
}

}  // namespace jov::texts
