// The grid's editors and the delegate that makes them.
#include "host/panes/property_editors.h"

#include "platform/window/questions.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QToolButton>

namespace tv {

// Supplies the in-place editors of a property grid and moves values between them and the model's
// item roles. The cell's kEditorRole picks the widget in createEditor; setEditorData loads it, and
// setModelData writes the result back as text, with a raw value and a decoration added for a
// colour. The colour and file editors ask through Questions, hold an asking flag that eventFilter
// reads, and emit chosen after an answer, which makes the delegate commit and close them. Secret
// values are neither loaded into their editor nor painted as they are.
QColor ColorOfRef(std::uint32_t ref) {
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

// Red is the lowest byte and the top byte is ignored: 0x00FF8000 gives "0; 128; 255".
QString ColorText(std::uint32_t ref) {
    const QColor c = ColorOfRef(ref);
    return QStringLiteral("%1; %2; %3").arg(c.red()).arg(c.green()).arg(c.blue());
}

namespace {

QPixmap Swatch(std::uint32_t ref, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(ColorOfRef(ref));
    return pixmap;
}

QToolButton* BrowseButton(QWidget* parent, const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setText(QStringLiteral("…"));
    button->setToolTip(tip);
    button->setAutoRaise(false);
    // A click on the button does not move the keyboard focus out of the field beside it.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A real number in the C locale that takes a decimal comma for the point.
class DecimalValidator final : public QDoubleValidator {
public:
    using QDoubleValidator::QDoubleValidator;
    State validate(QString& input, int& position) const override {
        // The input is a reference, so the replacement shows in the line itself: "1,5" becomes
        // "1.5". One character replaces one, so the cursor position still fits.
        input.replace(u',', u'.');
        return QDoubleValidator::validate(input, position);
    }
};

}  // namespace

ColorEditor::ColorEditor(WindowHandle owner, QWidget* parent) : QWidget(parent), owner_(owner) {
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 0, 0, 0);
    layout->setSpacing(5);
    swatch_ = new QLabel(this);
    swatch_->setFrameShape(QFrame::Box);
    swatch_->setFixedSize(22, 14);
    // Stretches the 12 by 12 pixmap that SetColor supplies over the wider label.
    swatch_->setScaledContents(true);
    text_ = new QLabel(this);
    auto* more = BrowseButton(this, QStringLiteral("Другие цвета..."));
    layout->addWidget(swatch_);
    layout->addWidget(text_, 1);
    layout->addWidget(more);
    connect(more, &QToolButton::clicked, this, &ColorEditor::Choose);
}

void ColorEditor::SetColor(std::uint32_t ref) {
    ref_ = ref;
    swatch_->setPixmap(Swatch(ref, 12));
    text_->setText(ColorText(ref));
}

void ColorEditor::Choose() {
    // The dialog takes the focus while it is open; the grid's delegate keeps this editor open meanwhile, and the
    // guard covers an editor that went all the same.
    const QPointer<ColorEditor> self(this);
    // Set before the question opens, because the focus leaves during that call and eventFilter
    // reads the flag at that moment.
    asking_ = true;
    const std::optional<std::uint32_t> answer = Questions::Current().ChooseColor(owner_, ref_);
    // Once the editor is gone no member may be touched, not even the flag.
    if (self == nullptr) return;
    asking_ = false;
    if (!answer) return;
    // The colour has to be in place before chosen goes out, since the commit it starts reads
    // Color() at once.
    SetColor(*answer);
    emit chosen();
}

FileEditor::FileEditor(WindowHandle owner, QWidget* parent) : QWidget(parent), owner_(owner) {
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    edit_ = new QLineEdit(this);
    edit_->setFrame(false);
    auto* browse = BrowseButton(this, QStringLiteral("Выбрать файл"));
    layout->addWidget(edit_, 1);
    layout->addWidget(browse);
    setFocusProxy(edit_);
    connect(browse, &QToolButton::clicked, this, &FileEditor::Browse);
}

void FileEditor::SetText(const QString& text) {
    edit_->setText(text);
}

QString FileEditor::Text() const {
    return edit_->text();
}

void FileEditor::Browse() {
    FileQuestion question;
    // The question starts from the text in the line, including text typed but not yet committed.
    question.fileName = edit_->text();
    question.filter = QStringLiteral("All Files (*)");
    const QPointer<FileEditor> self(this);
    asking_ = true;
    const std::optional<QString> path = Questions::Current().OpenFile(owner_, question);
    if (self == nullptr) return;
    asking_ = false;
    // A cancelled question leaves the text as it was and the editor open, with nothing committed.
    if (!path) return;
    edit_->setText(*path);
    emit chosen();
}

// A kind that no case names yields null, and the view then opens no editor for the cell.
QWidget* PropertyDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    const auto kind = static_cast<PropertyEditor>(index.data(kEditorRole).toInt());
    auto commit = [this](QWidget* editor) {
        // createEditor is const while the signals are not, hence the cast. The commit comes first,
        // because closeEditor makes the view let go of the editor and its value.
        auto* self = const_cast<PropertyDelegate*>(this);
        emit self->commitData(editor);
        emit self->closeEditor(editor);
    };
    switch (kind) {
        case PropertyEditor::Color: {
            auto* editor = new ColorEditor(owner_, parent);
            // With the editor as the context object, the connection ends when the editor is
            // destroyed.
            connect(editor, &ColorEditor::chosen, editor, [commit, editor] { commit(editor); });
            return editor;
        }
        case PropertyEditor::File: {
            auto* editor = new FileEditor(owner_, parent);
            connect(editor, &FileEditor::chosen, editor, [commit, editor] { commit(editor); });
            return editor;
        }
        case PropertyEditor::Choice: {
            auto* editor = new QComboBox(parent);
            // The choices are only suggestions: a stored value outside the list can still be
            // shown, and typed text is committed as it stands.
            editor->setEditable(true);
            editor->addItems(index.data(kChoicesRole).toStringList());
            return editor;
        }
        case PropertyEditor::Spin: {
            auto* editor = new QSpinBox(parent);
            editor->setFrame(false);
            // The range is set before setEditorData loads the value, so setValue clamps to it:
            // with a range of 0 to 100, a stored "250" opens as 100 and is committed as "100".
            editor->setRange(index.data(kMinimumRole).toInt(), index.data(kMaximumRole).toInt());
            return editor;
        }
        case PropertyEditor::Integer:
        case PropertyEditor::Unsigned:
        case PropertyEditor::Real: {
            auto* editor = new QLineEdit(parent);
            editor->setFrame(false);
            if (kind == PropertyEditor::Real) {
                // Numbers are typed and shown in the C locale, as the project file keeps them; a decimal comma,
                // as Russian keyboards give it, becomes the point.
                auto* validator = new DecimalValidator(editor);
                validator->setLocale(QLocale::c());
                // Allows an exponent, so "1,5e-3" is accepted as "1.5e-3".
                validator->setNotation(QDoubleValidator::ScientificNotation);
                editor->setValidator(validator);
            } else {
                // The patterns limit the characters, not the value: an empty line matches both,
                // and a lone "-" matches the signed one.
                const QString pattern =
                    kind == PropertyEditor::Integer ? QStringLiteral("-?[0-9]{0,19}") : QStringLiteral("[0-9]{0,20}");
                editor->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), editor));
            }
            return editor;
        }
        case PropertyEditor::Text: {
            auto* editor = new QLineEdit(parent);
            editor->setFrame(false);
            return editor;
        }
        case PropertyEditor::Secret: {
            auto* editor = new QLineEdit(parent);
            editor->setFrame(false);
            editor->setEchoMode(QLineEdit::Password);
            editor->setObjectName(QStringLiteral("secret"));
            return editor;
        }
        default:
            return nullptr;
    }
    Q_UNUSED(option);
}

void PropertyDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (static_cast<PropertyEditor>(index.data(kEditorRole).toInt()) == PropertyEditor::Secret) return;
    const QString text = index.data(Qt::EditRole).toString();
    // The widget's class decides here rather than the kind, as several kinds share QLineEdit. A
    // colour is read from its raw role, not parsed from the text.
    if (auto* colour = qobject_cast<ColorEditor*>(editor))
        colour->SetColor(index.data(kColorRole).toUInt());
    else if (auto* file = qobject_cast<FileEditor*>(editor))
        file->SetText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(editor))
        combo->setCurrentText(text);
    else if (auto* spin = qobject_cast<QSpinBox*>(editor))
        spin->setValue(text.toInt());
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(text);
}

void PropertyDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* colour = qobject_cast<ColorEditor*>(editor)) {
        // The raw value goes first and the text last, so that whoever reacts to the new text finds
        // the matching colour already stored.
        model->setData(index, colour->Color(), kColorRole);
        model->setData(index, ColorOfRef(colour->Color()), Qt::DecorationRole);
        model->setData(index, ColorText(colour->Color()), Qt::EditRole);
    } else if (auto* file = qobject_cast<FileEditor*>(editor)) {
        model->setData(index, file->Text(), Qt::EditRole);
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, combo->currentText(), Qt::EditRole);
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        model->setData(index, QString::number(spin->value()), Qt::EditRole);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // A password goes to the component as typed, which keeps it in its protected form.
        const bool secret = static_cast<PropertyEditor>(index.data(kEditorRole).toInt()) == PropertyEditor::Secret;
        // The secret line opens empty, so an untouched one must not be written, or opening the
        // cell would erase the stored value. Typing something and deleting it counts as modified
        // and does write an empty text.
        if (!secret || line->isModified()) model->setData(index, line->text(), Qt::EditRole);
    }
}

void PropertyDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // The mask has eight characters whatever the value's length, and an empty value stays visibly
    // empty. Only the painted option changes, not the model's data.
    if (static_cast<PropertyEditor>(index.data(kEditorRole).toInt()) == PropertyEditor::Secret &&
        !option->text.isEmpty())
        option->text = QStringLiteral("********");
}

bool PropertyDelegate::eventFilter(QObject* object, QEvent* event) {
    // A colour or file question takes the focus from its editor for as long as it is open; the editor stays, so
    // that the answer has a cell to go to.
    if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide) {
        // Returning false passes the event on to the editor but skips the base class, which would
        // commit and close it.
        if (auto* colour = qobject_cast<ColorEditor*>(object); colour != nullptr && colour->Asking()) return false;
        if (auto* file = qobject_cast<FileEditor*>(object); file != nullptr && file->Asking()) return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void PropertyDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const {
    // The editor covers the whole cell; the base class would place it over the text part only,
    // beside a colour's decoration.
    editor->setGeometry(option.rect);
}

QSize PropertyDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Leaves room for an editor in the row: with a font height of 16 and a base height of 18 the
    // row gets 24, while a base height of 30 stays 30.
    size.setHeight(qMax(size.height(), option.fontMetrics.height() + 8));
    return size;
}

}  // namespace tv
