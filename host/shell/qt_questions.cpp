// Maps the questions' buttons, icons and colours onto Qt's dialogs.
#include "host/shell/qt_questions.h"

#include "host/shell/glyph_icon.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTreeView>

namespace tv::shell {
namespace {

// Each question builds a modal Qt dialog on the stack, waits in its event loop and turns the
// outcome into the program's own types, with nullopt or 0 when the user backs out. The
// WindowHandle arguments are ignored: the parent window comes from Owner(), which prefers the
// widget named by the innermost OwnerScope, then the active modal window, then the main window.
// The scoped owner is one static pointer shared by every QtQuestions object, so scopes must end in
// the reverse order of their start. Being a QPointer, it turns null when its widget is destroyed,
// and Owner() then falls through to the next choice.
QPointer<QWidget>& ScopedOwner() {
    static QPointer<QWidget> owner;
    return owner;
}

// The set chosen here also decides which results AnswerOf can receive, so a new Buttons value
// needs its case here and any new button its case there.
QMessageBox::StandardButtons ButtonsOf(Buttons buttons) {
    switch (buttons) {
        case Buttons::Ok:
            return QMessageBox::Ok;
        case Buttons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case Buttons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case Buttons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case Buttons::RetryCancel:
            return QMessageBox::Retry | QMessageBox::Cancel;
        case Buttons::AbortRetryIgnore:
            return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    // Reached only by a value outside the listed cases; the box then still has a button to close
    // it.
    return QMessageBox::Ok;
}

QMessageBox::Icon IconOf(Icon icon) {
    switch (icon) {
        case Icon::None:
            return QMessageBox::NoIcon;
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Error:
            return QMessageBox::Critical;
        case Icon::Question:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

Answer AnswerOf(int button, Buttons buttons) {
    switch (button) {
        case QMessageBox::Ok:
            return Answer::Ok;
        case QMessageBox::Cancel:
            return Answer::Cancel;
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Retry:
            return Answer::Retry;
        case QMessageBox::Abort:
            return Answer::Abort;
        case QMessageBox::Ignore:
            return Answer::Ignore;
        // A result that is none of the buttons above is answered by the question's own set of
        // buttons, not by one fixed answer.
        default:
            return SafeAnswer(buttons);
    }
}

// Where a file dialog starts: a name within the folder, or a full path of its own.
QString StartOf(const FileQuestion& question) {
    // With no name given, "D:/work" becomes "D:/work/", while a folder that is really an existing
    // file stays as it is and is preselected.
    if (question.fileName.isEmpty()) {
        // A folder path without its closing slash is taken for a file to select when the folder is not there yet,
        // and its last name then stands in the dialog's name box.
        if (question.folder.isEmpty() || question.folder.endsWith(u'/') || QFileInfo(question.folder).isFile())
            return question.folder;
        return question.folder + u'/';
    }
    // A full path wins over the folder; otherwise "D:/work" and "a.txt" give "D:/work/a.txt".
    if (question.folder.isEmpty() || QDir::isAbsolutePath(question.fileName)) return question.fileName;
    return question.folder + u'/' + question.fileName;
}

// Qt's own file dialog opens so small, with columns so narrow, that the names, sizes and dates of a folder are cut:
// it opens large enough to show them, within the screen, and its columns take what they show.
void OpenLarge(QFileDialog& dialog) {
    QSize size = dialog.sizeHint().expandedTo(QSize(900, 560));
    // The screen limit comes last so that it wins over the wished size: with 800 by 600 available,
    // 900 by 560 becomes 800 by 560.
    if (const QScreen* screen = dialog.screen()) size = size.boundedTo(screen->availableSize());
    dialog.resize(size);
    // The view is looked up by the object name Qt gives it inside the dialog; if it is not found,
    // only the dialog's size changes.
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        // The first column is to take the spare width, so the last one must give up its stretching
        // and can then fit its contents like the others.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

}  // namespace

// The owner in force is saved before it is replaced, which lets scopes nest; a null owner suspends
// the outer scope until this one ends.
QtQuestions::OwnerScope::OwnerScope(QWidget* owner) : previous_(ScopedOwner()) {
    ScopedOwner() = owner;
}

QtQuestions::OwnerScope::~OwnerScope() {
    ScopedOwner() = previous_;
}

QWidget* QtQuestions::Owner() const {
    if (ScopedOwner() != nullptr) return ScopedOwner();
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return mainWindow_;
}

Answer QtQuestions::Message(WindowHandle, const QString& text, const QString& caption, Buttons buttons, Icon icon) {
    QMessageBox box(IconOf(icon), caption, text, ButtonsOf(buttons), Owner());
    // Escape and closing the window count as No, since this set has no Cancel button.
    if (buttons == Buttons::YesNo) box.setEscapeButton(QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    return AnswerOf(box.exec(), buttons);
}

std::optional<QString> QtQuestions::OpenFile(WindowHandle, const FileQuestion& question) {
    QFileDialog dialog(Owner(), question.title, StartOf(question), question.filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    OpenLarge(dialog);
    // Cancelling and an empty selection look the same to the caller: both give nullopt.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString path = dialog.selectedFiles().constFirst();
    if (path.isEmpty()) return std::nullopt;
    return path;
}

std::optional<QString> QtQuestions::SaveFile(WindowHandle, const FileQuestion& question) {
    QFileDialog dialog(Owner(), question.title, StartOf(question), question.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The suffix is added to a name typed without one, so it has to be set before the dialog runs.
    dialog.setDefaultSuffix(question.defaultSuffix);
    OpenLarge(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<std::uint32_t> QtQuestions::ChooseColor(WindowHandle, std::uint32_t initial) {
    // The colour is a COLORREF with red in the lowest byte: 0xF0FBFF gives red 0xFF, green 0xFB
    // and blue 0xF0. The top byte is dropped here and is zero in the result.
    const QColor start(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF);
    const QColor chosen = QColorDialog::getColor(start, Owner());
    // Qt reports a cancelled colour dialog as an invalid colour.
    if (!chosen.isValid()) return std::nullopt;
    return static_cast<std::uint32_t>(chosen.red()) | (static_cast<std::uint32_t>(chosen.green()) << 8) |
           (static_cast<std::uint32_t>(chosen.blue()) << 16);
}

namespace {

// Fills the menu in list order and calls itself for submenus, so the depth follows the nesting of
// the items.
void AddItems(QMenu& menu, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        if (item.IsSeparator()) {
            menu.addSeparator();
            continue;
        }
        const QIcon icon = item.glyph.isEmpty() ? QIcon() : GlyphIcon(item.glyph, QColor(QRgb(item.tile)));
        // A negative id marks a submenu even when its list is empty; it is then shown greyed
        // instead of becoming a command that could be chosen.
        if (!item.submenu.empty() || item.id < 0) {
            QMenu* sub = menu.addMenu(icon, item.text);
            AddItems(*sub, item.submenu);
            sub->setEnabled(item.enabled && !item.submenu.empty());
            continue;
        }
        QAction* action = menu.addAction(icon, item.text);
        // PopupMenu reads the id back from here once the menu has closed.
        action->setData(item.id);
        action->setEnabled(item.enabled);
        // Qt ignores setChecked on an action that is not checkable, so this comes first; unchecked
        // items stay plain.
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
    }
}

}  // namespace

std::optional<QString> QtQuestions::InputText(WindowHandle, const QString& prompt, const QString& title,
                                              const QString& initial) {
    // The flag tells an empty text confirmed with OK from a cancelled dialog, as the text is empty
    // in both cases.
    bool accepted = false;
    const QString text = QInputDialog::getText(Owner(), title, prompt, QLineEdit::Normal, initial, &accepted);
    if (!accepted) return std::nullopt;
    return text;
}

std::optional<QString> QtQuestions::ChooseFolder(WindowHandle, const QString& title, const QString& start) {
    QFileDialog dialog(Owner(), title, start);
    dialog.setFileMode(QFileDialog::Directory);
    // Qt honours this option only in the Directory file mode set just before.
    dialog.setOption(QFileDialog::ShowDirsOnly);
    OpenLarge(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString folder = dialog.selectedFiles().constFirst();
    if (folder.isEmpty()) return std::nullopt;
    return folder;
}

int QtQuestions::PopupMenu(WindowHandle, const std::vector<MenuItem>& items, int x, int y) {
    QMenu menu(Owner());
    menu.setObjectName(QStringLiteral("popupMenu"));
    AddItems(menu, items);
    // The position is in screen coordinates. The actions belong to the local menu, so the id is
    // read before it goes out of scope.
    QAction* chosen = menu.exec(QPoint(x, y));
    // 0 means that nothing was chosen, so a command with id 0 could not be told from a dismissed
    // menu.
    return chosen != nullptr ? chosen->data().toInt() : 0;
}

}  // namespace tv::shell
