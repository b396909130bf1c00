// Editing in place: an edit box or a combo box laid over a label or a cell, the columns' own editors (text, choice,
// step, check) and the owner's say on whether and how to edit.
#include "host/treelist/tree_list_state.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace tv {

using namespace treelist;

namespace {

// keyPressEvent builds this same value by hand when Ctrl is held with Enter, so the two must be
// changed together.
constexpr std::uint32_t kCtrlEnter = kTriggerEnter | 0x20000u;
// Press passes this number as a literal for a click on a cell's image. It lies above 0xFFFF so
// that AutoEdit does not take it for a typed character.
constexpr std::uint32_t kImageClick = 0x10001u;
constexpr int kTextLimit = 2048;

}  // namespace

// Sets how AutoEdit treats a column. A bad column number changes nothing and gives false;
// EditMode::None also drops the flags and the choices, so nothing of an earlier mode lingers.
bool CTreeListCtrl::SetColumnEditMode(int column, EditMode mode, std::uint32_t flags, const QStringList& choices) {
    State& s = *d_;
    if (column < 0 || column >= ColumnCount()) return false;
    // Relies on the numeric order of EditMode: the modes after StepOrEdit, which toggle a state
    // image in AutoEdit, are refused for column 0.
    if (column == 0 && static_cast<int>(mode) > static_cast<int>(EditMode::StepOrEdit)) return false;
    TreeListColumn& c = s.columns[column];
    c.mode = mode;
    c.editFlags = mode == EditMode::None ? 0 : flags & 0xFF;
    c.choices = mode == EditMode::None ? QStringList() : choices.mid(0, 1024);
    // A new mode switches the choice images off again, so SetColumnIconBase has to be called after
    // this method; a base set before it is lost.
    c.imageBase = -1;
    return true;
}

// Needs a column that already has an edit mode. A negative base means that storing or stepping a
// choice leaves the cell's image alone.
bool CTreeListCtrl::SetColumnIconBase(int column, int base) {
    State& s = *d_;
    if (column < 0 || column >= ColumnCount() || s.columns[column].mode == EditMode::None) return false;
    s.columns[column].imageBase = base;
    return true;
}

// Goes by editItem and not by the widget alone, because EndEdit only hides the editor and leaves
// it in place until the next OpenEditor.
QWidget* CTreeListCtrl::GetEditControl() const {
    return d_->editItem != 0 ? d_->editor.data() : nullptr;
}

// The low byte of the request is the column, the rest are options. The style is tested here
// because OpenEditor itself does not test it.
QWidget* CTreeListCtrl::EditLabel(TreeItem item, std::uint32_t request) {
    State& s = *d_;
    if (!(s.style & TVS_EDITLABELS)) return nullptr;
    // The upper 24 bits must match exactly; with a further option bit set the request goes
    // straight to OpenEditor and the owner is not asked for a choice of editor.
    if ((request & 0xFFFFFF00u) == TLCED_ASKPARENT) {
        const int column = static_cast<int>(request & 0xFF);
        return s.AskOwnerToEdit(item, column, kTriggerEnter, {}) ? s.editor.data() : nullptr;
    }
    return s.OpenEditor(item, request);
}

// The result tells whether an edit was open, not whether its text was stored; the owner can still
// turn the text down in EndEdit.
bool CTreeListCtrl::EndEditLabelNow(bool cancel) {
    State& s = *d_;
    if (s.editItem == 0) return false;
    s.EndEdit(cancel ? 0 : 1);
    return true;
}

bool CTreeListCtrl::State::ReadOnly(TreeItem item, int column) const {
    if (column >= static_cast<int>(columns.size()) || !(columns[column].editFlags & TLCEF_READONLYBIT)) return false;
    // Bit 0x8000 is the top bit of the four state image bits, the same one AutoEdit sees as 0x8
    // after shifting by 12. It counts as read-only just in columns that carry TLCEF_READONLYBIT.
    return (NoticeOf(item, column).state & 0x8000) != 0;
}

// Request layout: bits 0-7 column, 8-25 caret value, 26-27 caret kind, 29-30 editor kind, plus
// TLCED_ALIGN. The caller gets null when the item is gone or the owner refuses; a combo box comes
// back with an empty list for the caller to fill.
QWidget* CTreeListCtrl::State::OpenEditor(TreeItem item, std::uint32_t request) {
    const int column = static_cast<int>(request & 0xFF);
    // The maximum with 1 lets a tree without columns still edit its label as column 0.
    if (!Valid(item) || column >= std::max<int>(1, static_cast<int>(columns.size()))) return nullptr;
    if (item != focus || ((exStyle & TLCS_CELLCURSOR) && column != focusColumn))
        Select(item, (exStyle & TLCS_CELLCURSOR) ? column : 0, TVC_UNKNOWN | 0x8000);
    // The handle is tested again after Select, before it is used for geometry and text.
    if (!Valid(item)) return nullptr;
    q.EnsureVisible(item, column);
    // The widget of the last edit is still here, hidden. Its filter goes first so that it can
    // report nothing more, and deleteLater is used because this call may come from one of its own
    // events.
    if (editor) {
        editor->removeEventFilter(&q);
        editor->deleteLater();
        editor = nullptr;
    }
    // Both pointers are cleared so that at most one is set afterwards; EndEdit and EditorEvent
    // tell the kind of editor by which one that is.
    lineEditor = nullptr;
    comboEditor = nullptr;
    const int kind = static_cast<int>((request >> 29) & 3);
    const bool align = (request & TLCED_ALIGN) != 0;
    QWidget* made;
    if (kind == 0) {
        lineEditor = new QLineEdit(q.viewport());
        lineEditor->setMaxLength(kTextLimit);
        lineEditor->setFrame(true);
        const int alignment = column < static_cast<int>(columns.size()) ? columns[column].alignment : 0;
        if (align && alignment == 1) lineEditor->setAlignment(Qt::AlignCenter);
        if (align && alignment == 2) lineEditor->setAlignment(Qt::AlignRight);
        // textEdited does not fire for setText, so filling in the old text below does not count as
        // a change by the user.
        QObject::connect(lineEditor, &QLineEdit::textEdited, &q, [this] { textChanged = true; });
        made = lineEditor;
    } else {
        comboEditor = new QComboBox(q.viewport());
        comboEditor->setEditable(kind == 1);
        if (comboEditor->lineEdit() != nullptr) {
            comboEditor->lineEdit()->setMaxLength(kTextLimit);
            comboEditor->lineEdit()->installEventFilter(&q);
            QObject::connect(comboEditor->lineEdit(), &QLineEdit::textEdited, &q, [this] { textChanged = true; });
        }
        // Unlike textEdited, this signal also fires when code changes the index. That is why
        // AutoEdit and AskOwnerToEdit block signals while they fill the list.
        QObject::connect(comboEditor, &QComboBox::currentIndexChanged, &q, [this] { textChanged = true; });
        made = comboEditor;
    }
    made->setObjectName(QStringLiteral("treeListEditor"));
    editor = made;
    // The text and the place: the label or the cell's text, a little wider than the text.
    QRect rect;
    q.GetItemRect(item, rect, true, column);
    // Remembered for EndEdit: a text that the owner supplies by callback is handed back through
    // setDispInfo and not stored in the tree.
    editByCallback = column == 0 ? Item(item)->textCallback
                                 : Cell(item, column, false) != nullptr && Cell(item, column, false)->textCallback;
    const QString text = CellText(item, column);
    QFont font = q.font();
    if (NoticeOf(item, column).state & TVIS_BOLD) font.setBold(true);
    made->setFont(font);
    const QFontMetrics metrics(font);
    // A line edit over a text of 10 characters and 70 pixels gets 70 + 10 = 80, which is above the
    // minimum of 48, plus one pixel a character: 90. An empty cell starts from the column width
    // instead.
    int width = (text.isEmpty() && column > 0 ? q.ColumnWidth(column) : metrics.horizontalAdvance(text)) + 10;
    width = std::max(width, kind == 0 ? 48 : 60) + static_cast<int>(text.size());
    if (kind != 0) width += q.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // An aligned editor fills the cell rather than fitting the text; for the label that is from
    // the start of the text to the right edge of the cell.
    if (align) {
        QRect cell;
        q.GetItemRect(item, cell, false, column);
        width = (column == 0 ? cell.right() - rect.left() : rect.width()) - 2;
    }
    const int height = kind == 0 ? metrics.height() + 6 : made->sizeHint().height();
    made->setGeometry(rect.left() + 2, kind == 0 ? rect.top() + 1 : rect.top(), std::max(8, width),
                      std::min(height, std::max(height, rect.height())));
    TreeListNotice notice = NoticeOf(item, column);
    notice.text = text;
    notice.mask = 0x801D;
    // The owner may refuse by a non-zero result. It is read as soon as the signal returns, so the
    // handler has to run directly and not through a queued connection.
    emit q.beginLabelEdit(notice);
    if (notice.result != 0 || !Valid(item)) {
        // EndEdit works on editItem and editColumn, so they are set just for the refusal; it then
        // hides the widget and, if the item still exists, reports a cancelled edit.
        editItem = item;
        editColumn = column;
        EndEdit(0);
        return nullptr;
    }
    HideTip();
    made->installEventFilter(&q);
    if (lineEditor != nullptr) {
        lineEditor->setText(text);
        const std::uint32_t caret = (request >> 26) & 3;
        const int value = static_cast<int>((request >> 8) & 0x3FFFF);
        // Kind 1 places the caret by pixel, 2 by character index, 3 selects a range, and the
        // default selects the whole text, so that the first typed character replaces it.
        switch (caret) {
            case 1: {
                // Finds the last prefix that fits left of the pixel. With characters 8 pixels wide
                // and a value of 30, x is 26; prefixes of 0, 8, 16 and 24 fit, 32 does not, so the
                // caret lands after the third character.
                const int x = value > 4 ? value - 4 : value;
                int best = 0;
                for (int i = 0; i <= text.size(); ++i)
                    if (metrics.horizontalAdvance(text.left(i)) <= x) best = i;
                lineEditor->setCursorPosition(best);
                break;
            }
            case 2:
                lineEditor->setCursorPosition(std::min<int>(value, static_cast<int>(text.size())));
                break;
            case 3:
                // The value holds two 9-bit numbers, the start in the low one and the end in the
                // high one. 0xA03 gives start 3 and end 5, a selection of two characters.
                lineEditor->setSelection(value & 0x1FF, ((value >> 9) & 0x1FF) - (value & 0x1FF));
                break;
            default:
                lineEditor->selectAll();
                break;
        }
    } else {
        comboEditor->clear();
        if (comboEditor->isEditable()) comboEditor->setEditText(text);
    }
    made->show();
    made->setFocus(Qt::OtherFocusReason);
    // Set after the widget has been filled and focused. Until then EditorEvent sees no edit and
    // ignores the events, and textChanged is cleared last so that signals from the filling do not
    // count.
    editItem = item;
    editColumn = column;
    textChanged = false;
    return made;
}

// how: 0 cancel, 1 store, 2 store and go on.
void CTreeListCtrl::State::EndEdit(int how) {
    // Hiding the editor takes its focus away, which can lead back here through EditorEvent. This
    // flag and clearing editItem first keep one edit from ending twice.
    if (endingEdit) return;
    const TreeItem item = editItem;
    const int column = editColumn;
    editItem = 0;
    editColumn = 0;
    QWidget* const widget = editor.data();
    // Has to be read before hide(), which moves the focus. The control takes the focus back only
    // from its own editor, so an edit ended by a click in another widget does not pull it back.
    const bool hadFocus =
        widget != nullptr && (widget->hasFocus() || widget->isAncestorOf(QApplication::focusWidget()));
    endingEdit = true;
    if (widget != nullptr) widget->hide();
    endingEdit = false;
    if (hadFocus) q.setFocus(Qt::OtherFocusReason);
    // When the item has vanished during the edit, the editor just closes: no signal goes out and
    // nothing is stored.
    if (!Valid(item) || column >= std::max<int>(1, static_cast<int>(columns.size()))) return;
    TreeListNotice notice = NoticeOf(item, column);
    if (how == 0) {
        notice.mask = 0x100801C;
        emit q.endLabelEdit(notice);
        return;
    }
    // The widget is hidden but not deleted, so its text can still be read here.
    const QString text = lineEditor != nullptr    ? lineEditor->text()
                         : comboEditor != nullptr ? comboEditor->currentText()
                                                  : QString();
    const int selection = comboEditor != nullptr ? comboEditor->currentIndex() : -1;
    notice.text = text;
    // Two added bits tell the owner whether the user changed the text and whether Enter ended the
    // edit.
    notice.mask = 0x801D | (textChanged ? 0x20000000u : 0) | (how == 2 ? 0x10000000u : 0);
    emit q.endLabelEdit(notice);
    // A non-zero result rejects the text; this also keeps Enter from going on to the next row.
    if (notice.result != 0 || !Valid(item)) return;
    if (editByCallback) {
        TreeListNotice set = NoticeOf(item, column);
        set.text = text;
        set.mask = 0x801D;
        emit q.setDispInfo(set);
        return;
    }
    const TreeListColumn* col = column < static_cast<int>(columns.size()) ? &columns[column] : nullptr;
    const bool goOn = how == 2 && col != nullptr && (col->editFlags & TLCEF_ENTERGOESDOWN) &&
                      col->mode != EditMode::None && col->mode != EditMode::Step;
    const bool unchanged = !textChanged && text == CellText(item, column);
    // Enter passing through an unchanged cell writes nothing. In the other cases the text is
    // written even when it is the same, and the image of the choice is set along with it.
    if (!(goOn && unchanged)) {
        q.SetItemText(item, text, column);
        if (col != nullptr && col->mode != EditMode::None && col->imageBase >= 0)
            StoreChoice(item, column, text, selection);
    }
    if (goOn && Valid(item)) {
        const int row = RowOf(item);
        // On the last row there is nothing below, so the focus stays where it is.
        if (row >= 0 && row + 1 < static_cast<int>(Rows().size())) {
            Select(rows[row + 1], (exStyle & TLCS_CELLCURSOR) ? column : 0, TVC_BYKEYBOARD | 0x8000);
            q.EnsureVisible(focus, focusColumn);
        }
    }
}

// A stored choice also sets the cell's image: image base + its index (base - 1 when not among the choices).
void CTreeListCtrl::State::StoreChoice(TreeItem item, int column, const QString& text, int selection) {
    const TreeListColumn& col = columns[column];
    int index = -1;
    // The list index is preferred while it still matches the text, because it keeps equal choices
    // apart. With choices red, blue, red, base 10 and the third one picked, the image is 12; a
    // search by text would give 10.
    if ((col.mode == EditMode::Combo || col.mode == EditMode::DropDownList) && selection >= 0 &&
        comboEditor != nullptr && comboEditor->itemText(selection) == text) {
        index = selection;
    } else {
        index = static_cast<int>(col.choices.indexOf(text));
    }
    TreeItemData data;
    data.mask = TVIF_IMAGE | TLCIF_COLUMN;
    data.item = item;
    // With TLCIF_COLUMN in the mask, the children field carries the column number.
    data.children = column;
    data.image = col.imageBase + index;
    q.SetItem(data);
}

// Runs the editor the column was set up with. True means that a value was stepped or toggled, or
// that an editor is open; on false TypeCharacter goes on to search.
bool CTreeListCtrl::State::AutoEdit(TreeItem item, int column, std::uint32_t trigger, QPoint point) {
    if (editItem != 0 || !(style & TVS_EDITLABELS) || !Valid(item)) return false;
    if (column >= static_cast<int>(columns.size())) return false;
    const TreeListColumn& col = columns[column];
    if (col.mode == EditMode::None || ReadOnly(item, column)) return false;
    const bool typed = trigger < 0x10000 && trigger != kTriggerEnter;
    const int mode = static_cast<int>(col.mode);
    // Modes 1, 2, 5 and 7 are the ones TypeCharacter lists by name as open to typing; the two
    // lists must agree. A space is refused here and so ends up in the search.
    if (typed &&
        (!(mode == 1 || mode == 2 || mode == 5 || mode == 7) || (col.editFlags & TLCEF_NOTYPING) || trigger <= 0x20))
        return false;
    // From 4 on, the even modes act on each trigger that gets this far. The odd ones act on
    // Ctrl+Enter or an image click, and otherwise open an edit box further down.
    if (mode >= 4 && (mode % 2 == 0 || trigger == kCtrlEnter || trigger == kImageClick)) {
        TreeListNotice notice = NoticeOf(item, column);
        notice.point = trigger == kImageClick ? point : QPoint();
        notice.action = trigger;
        int index = -1;
        if (mode <= 5) {
            // The choice after the current text; the first after the last or an unknown text.
            const QString current = CellText(item, column);
            const int at = static_cast<int>(col.choices.indexOf(current));
            index = col.choices.isEmpty() ? -1 : (at < 0 || at + 1 >= col.choices.size() ? 0 : at + 1);
            if (index >= 0) q.SetItemText(item, col.choices[index], column);
        } else {
            const std::uint32_t state = NoticeOf(item, column).state;
            // The state image sits in bits 12-15. Where the top bit serves as the read-only mark
            // it is kept apart, so that the toggle works on the lower three.
            std::uint32_t image = (state >> 12) & 0xF;
            const bool keep15 = (col.editFlags & TLCEF_READONLYBIT) != 0;
            const std::uint32_t bit15 = keep15 ? image & 0x8 : 0;
            if (keep15) image &= 0x7;
            // The pair is 0 and 1 under TLCS_CHECKFROMZERO, else 1 and 2, where anything but 2
            // becomes 2. Either way index comes out as 0 or 1: going from 1 to 2 gives index 1,
            // and with an image base of 20 the cell shows image 21.
            if (exStyle & TLCS_CHECKFROMZERO)
                image ^= 1;
            else
                image = image == 2 ? 1 : 2;
            index = static_cast<int>(image) - ((exStyle & TLCS_CHECKFROMZERO) ? 0 : 1);
            q.SetItemState(item, StateImage(image | bit15), TVIS_STATEIMAGEMASK, column);
        }
        if (col.imageBase >= 0 && index >= 0) {
            TreeItemData data;
            data.mask = TVIF_IMAGE | TLCIF_COLUMN;
            data.item = item;
            data.children = column;
            data.image = col.imageBase + index;
            q.SetItem(data);
        }
        // Read again after the change, so that the owner is told the new state and text.
        notice.state = NoticeOf(item, column).state;
        notice.text = CellText(item, column);
        notice.mask = 0x801D;
        if (mode <= 5)
            emit q.stateStepped(notice);
        else
            emit q.checkToggled(notice);
        return true;
    }
    if (mode == 5 || mode == 7 || mode == 1) {
        std::uint32_t request = static_cast<std::uint32_t>(column) | ((col.editFlags & TLCEF_ALIGN) ? TLCED_ALIGN : 0);
        if (trigger == kTriggerClick && !(exStyle & TLCS_CLICKKEEPSCURSOR)) {
            QRect rect;
            q.GetItemRect(item, rect, true, column);
            // A click at x 130 on a text that starts at 100 sends 30. A click left of the text is
            // raised to 0, since a negative number would spill into the other bits of the request.
            request |= TLCED_CARETPIXEL | (static_cast<std::uint32_t>(std::max(0, point.x() - rect.left())) << 8);
        }
        QWidget* opened = OpenEditor(item, request);
        // OpenEditor clears textChanged, so it is set afterwards: an edit begun by typing counts
        // as changed from the start.
        if (opened != nullptr) textChanged = typed;
        return opened != nullptr;
    }
    // Modes 2 and 3: a combo box with the column's choices.
    const std::uint32_t request = static_cast<std::uint32_t>(column) | (mode == 2 ? TLCED_COMBO : TLCED_LISTONLY) |
                                  ((col.editFlags & TLCEF_ALIGN) ? TLCED_ALIGN : 0);
    const QString current = CellText(item, column);
    if (OpenEditor(item, request) == nullptr || comboEditor == nullptr) return false;
    comboEditor->blockSignals(true);
    for (const QString& choice : col.choices)
        comboEditor->addItem(choice.left(255));
    // A text outside the list leaves an editable box without a selection, while a list-only box,
    // which cannot show such a text, falls back to the first choice.
    const int at = comboEditor->findText(current);
    if (at >= 0)
        comboEditor->setCurrentIndex(at);
    else if (mode == 3 && comboEditor->count() > 0)
        comboEditor->setCurrentIndex(0);
    else
        comboEditor->setCurrentIndex(-1);
    // Adding items and setting the index overwrite the edit line, so the cell's text is put back
    // last.
    if (comboEditor->isEditable()) comboEditor->setEditText(current);
    comboEditor->blockSignals(false);
    textChanged = typed;
    if (col.editFlags & TLCEF_OPENLIST) comboEditor->showPopup();
    return true;
}

// Used for columns without a mode of their own and for EditLabel with TLCED_ASKPARENT. The owner
// answers openEditor through the notice: zero means no edit, otherwise bits of the result choose
// the editor.
bool CTreeListCtrl::State::AskOwnerToEdit(TreeItem item, int column, std::uint32_t trigger, QPoint point) {
    if (!(style & TVS_EDITLABELS) || !Valid(item) || editItem != 0) return false;
    const std::uint32_t character = trigger & 0xFFFF;
    // Of the character triggers, control characters are dropped before the owner hears of them;
    // Enter is the exception.
    if (trigger < 0x10000 || (trigger & kTriggerCharacter)) {
        if (character < 0x20 && character != kTriggerEnter) return false;
    }
    TreeListNotice notice = NoticeOf(item, column);
    notice.text = CellText(item, column);
    notice.key = trigger;
    notice.point = point;
    notice.mask = 0x801C;
    emit q.openEditor(notice);
    if (notice.result == 0 || !Valid(item)) return false;
    const auto answer = static_cast<std::uint32_t>(notice.result);
    std::uint32_t request = static_cast<std::uint32_t>(column);
    // A result of 1 opens a plain edit box, 0x20000001 an editable combo box and 0x60000001 a
    // list-only one. 0x80000000 adds alignment, and 0x10000000 drops the list open at once.
    if (answer & 0x80000000u) request |= TLCED_ALIGN;
    if (answer & 0x20000000u) request |= (answer & 0x40000000u) ? TLCED_LISTONLY : TLCED_COMBO;
    if (trigger == kTriggerClick && !(exStyle & TLCS_CLICKKEEPSCURSOR)) {
        QRect rect;
        q.GetItemRect(item, rect, true, column);
        request |= TLCED_CARETPIXEL | (static_cast<std::uint32_t>(std::max(0, point.x() - rect.left())) << 8);
    }
    if (OpenEditor(item, request) == nullptr) return false;
    if (comboEditor != nullptr) {
        comboEditor->blockSignals(true);
        for (const QString& choice : notice.choices.mid(0, 1024))
            comboEditor->addItem(choice.left(1023));
        if (trigger == kTriggerDoubleClick || trigger == kTriggerClick || trigger == kTriggerEnter)
            comboEditor->setCurrentIndex(comboEditor->findText(notice.text));
        if (comboEditor->isEditable()) comboEditor->setEditText(notice.text);
        comboEditor->blockSignals(false);
        if (notice.dropWidth > 0) comboEditor->view()->setMinimumWidth(notice.dropWidth);
        if (answer & 0x10000000u) comboEditor->showPopup();
    }
    textChanged = (trigger & kTriggerCharacter) != 0;
    return true;
}

// Enter stores and goes on, Esc cancels, leaving the editor stores; under TLCS_ARROWSLEAVEEDITOR the arrows
// leave at the editor's edges and move the focus.
bool CTreeListCtrl::State::EditorEvent(QEvent* event) {
    // Returning true swallows the event. Events from an editor that is already closed but not yet
    // deleted are let through untouched.
    if (editItem == 0) return false;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                EndEdit(2);
                return true;
            case Qt::Key_Escape:
                EndEdit(0);
                return true;
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Up:
            case Qt::Key_Down: {
                // Down opens a closed combo list.
                if (key->key() == Qt::Key_Down && comboEditor != nullptr && !comboEditor->view()->isVisible()) {
                    comboEditor->showPopup();
                    return true;
                }
                // Arrows with Shift stay in the editor, where they select text.
                if (!(exStyle & TLCS_ARROWSLEAVEEDITOR) || (key->modifiers() & Qt::ShiftModifier)) return false;
                QLineEdit* line = lineEditor != nullptr    ? lineEditor
                                  : comboEditor != nullptr ? comboEditor->lineEdit()
                                                           : nullptr;
                // Left leaves at position 0 with nothing selected, Right leaves at the end of the
                // text. Up and Down leave a line edit but not a combo box, which uses them to walk
                // its list.
                bool leave = false;
                if (key->key() == Qt::Key_Left)
                    leave = line != nullptr && line->cursorPosition() == 0 && !line->hasSelectedText();
                else if (key->key() == Qt::Key_Right)
                    leave = line != nullptr && line->cursorPosition() == line->text().size();
                else
                    leave = lineEditor != nullptr;
                if (!leave) return false;
                const int code = key->key();
                EndEdit(1);
                // The edit is stored first, then the arrow is played to the control as a new
                // event. It carries no modifiers, because with Ctrl MoveFocusByKey would scroll
                // the view and leave the focus in place.
                QKeyEvent again(QEvent::KeyPress, code, Qt::NoModifier);
                QApplication::sendEvent(&q, &again);
                return true;
            }
            default:
                return false;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        const auto* focusEvent = static_cast<QFocusEvent*>(event);
        // A popup such as the combo box's own list takes the focus for a while without ending the
        // edit.
        if (focusEvent->reason() == Qt::PopupFocusReason) return false;
        QWidget* now = QApplication::focusWidget();
        // The focus may also move between the editor and its own child widgets; only when it goes
        // elsewhere is the text stored.
        if (editor && (now == editor.data() || editor->isAncestorOf(now))) return false;
        EndEdit(1);
    }
    return false;
}

}  // namespace tv
