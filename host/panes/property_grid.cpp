// Building the grid's items from the descriptors, by type name and, for texts, by property name.
#include "host/panes/property_grid.h"

#include "host/panes/property_editors.h"
#include "platform/files/serial_devices.h"

#include <fcntl.h>
#include <unistd.h>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>

#include <functional>

namespace tv {

namespace {

constexpr DispId kLastOwnId = 100;  // ids up to this one are the component's own, shown under their own heading

// When the first selected component has one of these ProgIDs, Rebuild halves the sampling
// frequency before it fills a frequency range list. The match is exact and case-sensitive, suffix
// included.
const QStringList kHalvedFrequency = {QStringLiteral("JOV.Corr.1"), QStringLiteral("JOV.SpectrMultiUz.1"),
                                      QStringLiteral("JOV.VSpectr.1")};

// The starting text is kept a second time under kOriginalRole, which is what DiffersFromRead later
// compares with. A boolean cell is not editable because its check box changes it without an
// editor. The cell belongs to the caller until it is appended to a row.
QStandardItem* ValueCell(const QString& text, PropertyEditor editor) {
    auto* item = new QStandardItem(text);
    item->setData(static_cast<int>(editor), kEditorRole);
    item->setData(text, kOriginalRole);
    item->setEditable(editor != PropertyEditor::None && editor != PropertyEditor::Boolean);
    return item;
}

// The minimum is 0 or the value itself, whichever is lower: 30 gives a range from 0 to maximum,
// -50 one from -50 to maximum.
QStandardItem* SpinCell(std::int64_t value, int maximum) {
    QStandardItem* item = ValueCell(QString::number(value), PropertyEditor::Spin);
    // A value below the range stays what it is when its editor opens.
    item->setData(static_cast<int>(std::min<std::int64_t>(0, value)), kMinimumRole);
    item->setData(maximum, kMaximumRole);
    return item;
}

// Expects a name already in lower case and matches any part of it, so "borderwidth" counts as
// geometry too.
bool IsGeometryName(const QString& lower) {
    return lower.contains(u"width") || lower.contains(u"left") || lower.contains(u"top") || lower.contains(u"height");
}

// The options of a description "label: one; two;": the label stays as the description.
QStringList SplitOptions(QString& description) {
    // The options must be read before the next step, which cuts them off the caller's string.
    QStringList options = ComponentPropertySet::ChoicesOf(description);
    description = description.left(description.indexOf(u':'));
    return options;
}

}  // namespace

// Tries the numbers 1 to 99 by really opening each device, so the answer holds only for the moment
// of the call. Rebuild asks again for each port property that it lists.
QStringList OpenableSerialPorts() {
    QStringList ports;
    for (int n = 1; n <= 99; ++n) {
        const QByteArray device = QFile::encodeName(tv::SerialDevicePath(n));
        // O_NONBLOCK keeps the call from waiting for a carrier, O_NOCTTY keeps the port from
        // becoming the controlling terminal of the process, and O_CLOEXEC keeps a child process
        // from inheriting it.
        const int fd = ::open(device.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        // A device that is absent, or that this user may not open, is simply left out of the list.
        if (fd < 0) continue;
        ::close(fd);
        // The name keeps the device's own number, so gaps remain: if only 1 and 3 open, the list
        // is COM1, COM3.
        ports << QStringLiteral("COM%1").arg(n);
    }
    return ports;
}

PropertyGrid::PropertyGrid(WindowHandle owner, QWidget* parent) : QTreeView(parent) {
    setObjectName(QStringLiteral("PropertyGrid"));
    setModel(&model_);
    // The view does not take ownership of a delegate, so the grid is also made its parent.
    setItemDelegate(new PropertyDelegate(owner, this));
    // CurrentChanged opens the editor as soon as the user moves to an editable cell, without a
    // double click.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed);
    setAlternatingRowColors(false);
    // The view measures one row and uses its height for all, so a row that needs more height would
    // be cut.
    setUniformRowHeights(true);
    setHeaderHidden(true);
    setIndentation(14);
    setRootIsDecorated(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    choices_.openablePorts = OpenableSerialPorts;
    connect(&model_, &QStandardItemModel::itemChanged, this, &PropertyGrid::OnItemChanged);
}

// A heading never gets a kDescriptorRole. That absence is how drawRow, WidestName, OnItemChanged
// and the spanning in Rebuild tell headings from properties. The item has no owner until the
// caller appends it.
QStandardItem* PropertyGrid::AddCategory(const QString& title) {
    auto* item = new QStandardItem(title);
    QFont bold = font();
    bold.setBold(true);
    item->setFont(bold);
    item->setEditable(false);
    item->setSelectable(false);
    return item;
}

// Name and value cells both carry the descriptor's index, and values_ remembers the value cell
// under it. The pointer stays good until the model is cleared, even when sorting moves the rows.
void PropertyGrid::AddItem(QStandardItem* parent, int descriptor, const QString& name, const QString& description,
                           QStandardItem* value) {
    auto* label = new QStandardItem(name);
    label->setEditable(false);
    label->setToolTip(description);
    value->setToolTip(description);
    value->setData(descriptor, kDescriptorRole);
    label->setData(descriptor, kDescriptorRole);
    parent->appendRow({label, value});
    values_[descriptor] = value;
}

// Only the address of the set is kept, and Refresh, SetAlphabetic and ShowValues use it later. The
// set must therefore live until the next Build or as long as the grid is used.
void PropertyGrid::Build(ComponentPropertySet& set, const QString& displayName, const QString& firstProgId,
                         bool schemeInstance, const PropertyChoices& choices) {
    set_ = &set;
    scheme_ = schemeInstance;
    displayName_ = displayName;
    firstProgId_ = firstProgId;
    choices_ = choices;
    // PropertyChoices leaves this function empty by default, and calling an empty std::function
    // throws.
    if (!choices_.openablePorts) choices_.openablePorts = OpenableSerialPorts;
    Rebuild();
}

// Makes one pass over the descriptors, choosing for each a cell by type name and a parent by id
// and geometry, then attaches the categories and sets spans and widths. Cells are tied to
// descriptors by list index, so the list must keep its order until the next run. New cells take
// the present values as their originals, so bold marks and EditOrder start afresh; ShowValues
// keeps them.
void PropertyGrid::Rebuild() {
    // While this is set, OnItemChanged ignores changes, so filling cells does not count as editing
    // by the user.
    building_ = true;
    model_.clear();
    model_.setColumnCount(2);
    // The clear above deleted the items that these pointers referred to.
    values_.clear();
    auto& list = set_->Properties();
    QStandardItem* common =
        AddCategory(displayName_.isEmpty() ? kCommonGroup : kCommonGroup + QStringLiteral(" (") + displayName_ + u')');
    QStandardItem* own = AddCategory(kOwnGroup);
    QStandardItem* flat = model_.invisibleRootItem();

    QStandardItem* subgroup = nullptr;  // the geometry subgroup opened by the previous descriptor
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        PropertyDescriptor& d = list[i];
        // In alphabetic mode everything hangs directly from the root; otherwise id 100 goes to the
        // component's own group and 101 to the common one.
        QStandardItem* group = alphabetic_ ? flat : d.dispId <= kLastOwnId ? own : common;
        const QString lower = d.name.toLower();
        QStandardItem* previousSubgroup = subgroup;
        // A subgroup lasts for one further descriptor only. A width at index 4 takes in a height
        // at index 5; with another descriptor between them, the height finds no subgroup and gets
        // no cell.
        subgroup = nullptr;
        QString name = d.name;
        QStandardItem* value = nullptr;
        QStandardItem* parent = group;

        if (d.typeName == u"VARIANT_BOOL") {
            value = ValueCell(d.boolValue ? QStringLiteral("Да") : QStringLiteral("Нет"), PropertyEditor::Boolean);
            value->setCheckable(true);
            value->setCheckState(d.boolValue ? Qt::Checked : Qt::Unchecked);
            // For a checkable cell DiffersFromRead compares check states, not texts, so the
            // original that ValueCell stored as text is replaced by the state's number.
            value->setData(int(value->checkState()), kOriginalRole);
        } else if (d.typeName == u"OLE_COLOR") {
            const auto ref = static_cast<std::uint32_t>(d.longValue);
            value = ValueCell(ColorText(ref), PropertyEditor::Color);
            // The number is kept beside the text because Value returns the colour from this role
            // and never parses the text.
            value->setData(ref, kColorRole);
            value->setData(ColorOfRef(ref), Qt::DecorationRole);
        } else if (d.typeName == u"LPCOLESTR") {
            if (ComponentPropertySet::IsUneditableText(d.name)) continue;
            QStringList options;
            bool list = true;
            // This test comes before those on the name, so a masked text whose name contains
            // "file" still gets the Secret editor.
            if (d.masked) {
                value = ValueCell(d.textValue, PropertyEditor::Secret);
                list = false;
            } else if (lower.contains(u"file")) {
                value = ValueCell(d.textValue, PropertyEditor::File);
                list = false;
            } else if (lower.contains(u"inputport")) {
                options = choices_.serverInputs() + choices_.openablePorts();
            } else if (lower.contains(u"outputport")) {
                options = QStringList{QStringLiteral("Нет")} + choices_.openablePorts();
            } else if (lower.contains(u"freqrange")) {
                double f = choices_.samplingFrequency();
                // For a listed ProgID, a sampling frequency of 50000 becomes 25000, and the
                // options are 25000.000, 2500.000, 250.000, 25.000 and 2.500.
                if (kHalvedFrequency.contains(firstProgId_)) f /= 2;
                for (double divisor : {1.0, 10.0, 100.0, 1000.0, 10000.0})
                    options << QString::asprintf("%.3f", f / divisor);
            } else if (lower.contains(u"pagenametogo")) {
                options = choices_.pageNames();
            } else if (!d.description.contains(u':') || !d.description.contains(u';')) {
                value = ValueCell(d.textValue, PropertyEditor::Text);
                list = false;
            } else {
                options = SplitOptions(d.description);
            }
            if (list) {
                // A property with a choice list is shown under its lower-case name; the descriptor
                // keeps its own spelling.
                name = lower;
                value = ValueCell(d.textValue, PropertyEditor::Choice);
                value->setData(options, kChoicesRole);
            }
        } else if (d.typeName == u"short" || d.typeName == u"long" || d.typeName == u"int" ||
                   d.typeName == u"LONGLONG") {
            value = ValueCell(ComponentPropertySet::ValueText(d), PropertyEditor::Integer);
        } else if (d.typeName == u"UINT" || d.typeName == u"ULONGLONG") {
            value = ValueCell(ComponentPropertySet::ValueText(d), PropertyEditor::Unsigned);
        } else if (d.typeName == u"float" || d.typeName == u"double") {
            value = ValueCell(ComponentPropertySet::ValueText(d), PropertyEditor::Real);
        } else if (d.typeName == u"WORD") {
            value = SpinCell(d.wordValue, 1000);
        } else if (d.typeName == u"DWORD" && d.componentIndex != -1) {
            // A scheme block's place is signed: blocks lie left of and below the origin as well.
            const std::int64_t shown = scheme_ ? std::int64_t{d.longValue} : std::int64_t{d.dwordValue};
            const QString previous = i > 0 ? list[i - 1].name.toLower() : QString();
            const bool operatorView = !scheme_;
            if (!IsGeometryName(lower)) {
                value = SpinCell(shown, 100);
            } else if (lower.contains(u"width")) {
                // A scheme instance shows no size. Skipping the width here also leaves no subgroup
                // open, so the height after it gets no cell either.
                if (!operatorView) continue;
                subgroup = AddCategory(QStringLiteral("Линейные размеры"));
                // The subgroup is appended before its members; they are added to it below, and a
                // height or top that follows directly joins through previousSubgroup.
                group->appendRow({subgroup, ValueCell({}, PropertyEditor::None)});
                parent = subgroup;
                value = SpinCell(shown, 2000);
            } else if (lower.contains(u"height") && previous.contains(u"width") && previousSubgroup != nullptr) {
                parent = previousSubgroup;
                value = SpinCell(shown, 2000);
            } else if (lower.contains(u"left")) {
                subgroup = AddCategory(operatorView ? QStringLiteral("Координата ЛВ угла")
                                                    : QStringLiteral("Координата ЛН угла"));
                group->appendRow({subgroup, ValueCell({}, PropertyEditor::None)});
                parent = subgroup;
                value = SpinCell(shown, 2000);
            } else if (lower.contains(u"top") && previous.contains(u"left") && previousSubgroup != nullptr) {
                parent = previousSubgroup;
                value = SpinCell(shown, 2000);
            }
        }
        // Reached without a cell by type names not handled above, by a DWORD whose componentIndex
        // is -1, and by a height or top that does not directly follow its width or left.
        if (value == nullptr) continue;
        AddItem(parent, i, name, d.description, value);
    }

    if (alphabetic_) {
        // In this mode the two categories were never filled or given to the model, so they are
        // freed here.
        delete common;
        delete own;
        // Sorting is recursive, so the members inside a geometry subgroup are ordered by name as
        // well.
        model_.sort(0);
    } else {
        for (QStandardItem* category : {common, own}) {
            // A category without properties is not shown, and as the model never took it over it
            // must be deleted here.
            if (category->rowCount() == 0) {
                delete category;
                continue;
            }
            model_.appendRow({category, ValueCell({}, PropertyEditor::None)});
        }
    }
    // Headings span both columns: the categories and the geometry subgroups within them.
    for (int row = 0; row < model_.rowCount(); ++row) {
        // In alphabetic mode the geometry subgroups are themselves top rows and are caught by the
        // first test; by category they are children, which the inner loop finds.
        QStandardItem* top = model_.item(row);
        if (!top->data(kDescriptorRole).isValid()) setFirstColumnSpanned(row, QModelIndex(), true);
        for (int child = 0; child < top->rowCount(); ++child)
            if (top->child(child)->hasChildren()) setFirstColumnSpanned(child, top->index(), true);
    }
    expandAll();
    header()->setSectionResizeMode(0, QHeaderView::Interactive);
    header()->setStretchLastSection(true);
    // Must be measured after the items exist and before NameWidth, which reads the result.
    namesWidth_ = WidestName();
    setColumnWidth(0, NameWidth());
    building_ = false;
}

// Each level adds one indentation of 14 pixels: with the root decorated, a name at the top starts
// after 14, one in a category after 28 and one in a geometry subgroup there after 42. The text's
// width in its own font and the margin are added.
int PropertyGrid::WidestName() const {
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 4;
    int widest = 0;
    // A std::function rather than a plain lambda, because the walk calls itself for the children.
    const std::function<void(const QStandardItem*, int)> walk = [&](const QStandardItem* parent, int depth) {
        for (int row = 0; row < parent->rowCount(); ++row) {
            const QStandardItem* item = parent->child(row, 0);
            if (item == nullptr) continue;
            // Headings span both columns; only the names of properties share the row with a value.
            if (item->data(kDescriptorRole).isValid())
                widest = qMax(widest, indentation() * depth +
                                          QFontMetrics(item->font()).horizontalAdvance(item->text()) + margin);
            walk(item, depth + 1);
        }
    };
    walk(model_.invisibleRootItem(), rootIsDecorated() ? 1 : 0);
    return widest;
}

void PropertyGrid::SetAlphabetic(bool alphabetic) {
    alphabetic_ = alphabetic;
    // Before the first Build there is nothing to show, and the choice is only remembered.
    if (set_ != nullptr) Rebuild();
}

QStandardItem* PropertyGrid::ValueItem(int descriptor) const {
    auto found = values_.find(descriptor);
    return found == values_.end() ? nullptr : found->second;
}

// The check state and the colour number are returned typed; every other cell gives its text,
// leaving the conversion to the receiver.
std::optional<Variant> PropertyGrid::Value(int descriptor) const {
    const QStandardItem* item = ValueItem(descriptor);
    if (item == nullptr) return std::nullopt;
    switch (static_cast<PropertyEditor>(item->data(kEditorRole).toInt())) {
        case PropertyEditor::Boolean:
            return Variant(item->checkState() == Qt::Checked);
        case PropertyEditor::Color:
            return Variant(static_cast<std::int32_t>(item->data(kColorRole).toUInt()));
        default:
            return Variant(item->text());
    }
}

namespace {

// Compares as strings, so a number typed in another form, 1.0 for 1.00, counts as changed. Going
// back to the original text counts as unchanged again.
bool DiffersFromRead(const QStandardItem& item) {
    const QVariant now = item.isCheckable() ? QVariant(int(item.checkState())) : QVariant(item.text());
    return now.toString() != item.data(kOriginalRole).toString();
}

}  // namespace

int PropertyGrid::EditOrder(int descriptor) const {
    const QStandardItem* item = ValueItem(descriptor);
    return item == nullptr ? 0 : item->data(kEditRole).toInt();
}

// Writes only what is displayed and the spin minimum. kOriginalRole and kEditRole stay as they
// are, so a cell keeps its place in EditOrder and its bold is judged against the value first read.
void PropertyGrid::ShowValues() {
    if (set_ == nullptr) return;
    const auto& list = set_->Properties();
    building_ = true;
    for (const auto& [descriptor, cell] : values_) {
        // The list may have become shorter since the cells were made; cells beyond its end keep
        // what they show.
        if (descriptor >= static_cast<int>(list.size())) continue;
        const PropertyDescriptor& d = list[descriptor];
        switch (static_cast<PropertyEditor>(cell->data(kEditorRole).toInt())) {
            case PropertyEditor::Boolean:
                cell->setCheckState(d.boolValue ? Qt::Checked : Qt::Unchecked);
                cell->setText(d.boolValue ? QStringLiteral("Да") : QStringLiteral("Нет"));
                break;
            case PropertyEditor::Color: {
                const auto ref = static_cast<std::uint32_t>(d.longValue);
                cell->setData(ref, kColorRole);
                cell->setData(ColorOfRef(ref), Qt::DecorationRole);
                cell->setText(ColorText(ref));
                break;
            }
            case PropertyEditor::File:
            case PropertyEditor::Choice:
            case PropertyEditor::Text:
            case PropertyEditor::Secret:
                cell->setText(d.textValue);
                break;
            case PropertyEditor::Spin: {
                // A scheme block's geometry is the host's signed value.
                const std::int64_t value = d.varType == VarType::UI4 && scheme_ ? std::int64_t{d.longValue}
                                           : d.varType == VarType::UI4          ? std::int64_t{d.dwordValue}
                                                                                : std::int64_t{d.wordValue};
                cell->setText(QString::number(value));
                // The lower limit follows the new value, as in SpinCell, so a value that has
                // become -50 still fits its editor.
                cell->setData(static_cast<int>(std::min<std::int64_t>(0, value)), kMinimumRole);
                break;
            }
            case PropertyEditor::Integer:
            case PropertyEditor::Unsigned:
            case PropertyEditor::Real:
                cell->setText(ComponentPropertySet::ValueText(d));
                break;
            case PropertyEditor::None:
                break;
        }
        QFont font = cell->font();
        font.setBold(DiffersFromRead(*cell));
        cell->setFont(font);
    }
    building_ = false;
}

// Runs for any item change in the model, and lets through only value cells of properties changed
// outside the grid's own updates.
void PropertyGrid::OnItemChanged(QStandardItem* item) {
    if (building_ || !item->data(kDescriptorRole).isValid() || item->column() != 1) return;
    // The text, font and data set below each raise itemChanged again; without this guard the
    // method would call itself and count one edit several times.
    building_ = true;
    if (item->isCheckable())
        item->setText(item->checkState() == Qt::Checked ? QStringLiteral("Да") : QStringLiteral("Нет"));
    // Values that differ from what was read are shown in bold.
    QFont font = item->font();
    font.setBold(DiffersFromRead(*item));
    item->setFont(font);
    // The counter is not reset by Rebuild, so a later edit always carries a higher number than an
    // earlier one.
    item->setData(++edits_, kEditRole);
    // Cleared before the signal, so that a change which a receiver makes to a cell is noticed as
    // well.
    building_ = false;
    emit edited();
}

void PropertyGrid::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    // The header is hidden, so the split is never the user's: it follows the pane.
    setColumnWidth(0, NameWidth());
}

void PropertyGrid::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Category rows get a band of their own, property rows a thin rule between name and value.
    const bool category = !index.data(kDescriptorRole).isValid();
    // Painted before the base class draws the row, so that the heading's text lies on top of the
    // band.
    if (category) painter->fillRect(option.rect, palette().color(QPalette::AlternateBase).darker(104));
    QTreeView::drawRow(painter, option, index);
    painter->save();
    painter->setPen(palette().color(QPalette::Midlight));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    if (!category) {
        // The last pixel of the name column, so the rule moves with the split that NameWidth sets.
        const int x = columnViewportPosition(1) - 1;
        painter->drawLine(QPoint(x, option.rect.top()), QPoint(x, option.rect.bottom()));
    }
    painter->restore();
}

void PropertyGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTreeView::closeEditor(editor, hint);
    // The base class may already have opened the next cell's editor, as the Tab key asks through
    // the hint. Editing then goes on, and the signal waits until an editor closes with no other
    // following.
    if (!IsEditing()) emit editEnded();
}

}  // namespace tv
