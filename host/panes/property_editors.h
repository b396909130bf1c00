// The in-place editors of the property grid, chosen by the kind that the grid stored on each value cell: numbers
// with validation, texts, spin boxes, choice lists, colours with a swatch and file names with a browse button.
#pragma once

#include "platform/window/handle.h"

#include <QStyledItemDelegate>
#include <QWidget>

class QLineEdit;
class QLabel;

namespace tv {

// Data of a value cell.
enum PropertyGridRole {
    kDescriptorRole = Qt::UserRole + 20,  // index of the descriptor in the set's list
    kEditorRole,                          // PropertyEditor
    kChoicesRole,                         // QStringList of a choice list
    kMinimumRole,                         // spin boxes and integers: the range
    kMaximumRole,
    kColorRole,     // colours: 0x00BBGGRR
    kOriginalRole,  // the value as read, so that changed values can be shown in bold
    kEditRole,      // when the user last edited the cell, counted up from 1; absent when not since it was read
};

// Secret edits a password kept in its protected form: the cell shows only that one is set, and its editor starts
// empty and hides what is typed; leaving it untouched changes nothing.
enum class PropertyEditor { None, Boolean, Color, File, Choice, Text, Integer, Unsigned, Real, Spin, Secret };

// 0x00BBGGRR and back.
QColor ColorOfRef(std::uint32_t ref);
QString ColorText(std::uint32_t ref);

// A colour cell being edited: the swatch, its text and the button that asks for another colour.
class ColorEditor final : public QWidget {
    Q_OBJECT
public:
    ColorEditor(WindowHandle owner, QWidget* parent);
    void SetColor(std::uint32_t ref);
    std::uint32_t Color() const { return ref_; }
    // Asks the user for a colour, as the button does.
    void Choose();
    // True while the colour question is open.
    bool Asking() const { return asking_; }

signals:
    void chosen();

private:
    WindowHandle owner_;
    std::uint32_t ref_ = 0;
    bool asking_ = false;
    QLabel* swatch_ = nullptr;
    QLabel* text_ = nullptr;
};

// A file cell being edited: the name and a button that opens the file choice.
class FileEditor final : public QWidget {
    Q_OBJECT
public:
    FileEditor(WindowHandle owner, QWidget* parent);
    void SetText(const QString& text);
    QString Text() const;
    void Browse();
    // True while the file question is open.
    bool Asking() const { return asking_; }

signals:
    void chosen();

private:
    WindowHandle owner_;
    bool asking_ = false;
    QLineEdit* edit_ = nullptr;
};

class PropertyDelegate final : public QStyledItemDelegate {
public:
    PropertyDelegate(WindowHandle owner, QObject* parent) : QStyledItemDelegate(parent), owner_(owner) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    WindowHandle owner_;
};

}  // namespace tv
