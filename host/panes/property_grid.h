// The property grid: a two-column tree of categories and properties built from a property set, with an in-place
// editor for each type name. It reports every committed edit; the pane writes the values back.
#pragma once

#include "host/project/property_set.h"

#include <QStandardItemModel>
#include <QTreeView>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>

namespace tv {

// What the grid's choice lists are filled from; the main frame supplies the server and the pages.
struct PropertyChoices {
    // The first channel name of every input device of the measurement server.
    std::function<QStringList()> serverInputs = [] { return QStringList(); };
    // The sampling frequency of the server's channel 0; -101 without a server.
    std::function<double()> samplingFrequency = [] { return -101.0; };
    // "COM1", "COM2", ... for every serial port that can be opened at this moment.
    std::function<QStringList()> openablePorts;
    // The names of the pages that have a frame.
    std::function<QStringList()> pageNames = [] { return QStringList(); };
};

// The COM ports whose devices open for reading and writing now, each closed again at once.
QStringList OpenableSerialPorts();

class PropertyGrid final : public QTreeView {
    Q_OBJECT
public:
    static inline const QString kCommonGroup = QStringLiteral("Общие свойства");
    static inline const QString kOwnGroup = QStringLiteral("Частные свойства");

    PropertyGrid(WindowHandle owner, QWidget* parent = nullptr);

    // Replaces the items by those of the set's descriptors. `displayName` is the catalogue's name of the set's
    // component ("" when it has none); `firstProgId` the ProgID of the first selected component; a scheme instance's
    // geometry is the host's and shows its block's place only.
    void Build(ComponentPropertySet& set, const QString& displayName, const QString& firstProgId, bool schemeInstance,
               const PropertyChoices& choices);
    // Shows the set's descriptors again, as the last Build was given them.
    void Refresh() {
        if (set_ != nullptr) Rebuild();
    }
    // Shows the values that the set's descriptors hold now in the cells made for them, without building the grid
    // again: a value that differs from the one first read stays in bold.
    void ShowValues();
    // A cell's editor is open.
    bool IsEditing() const { return state() == EditingState; }
    // The value cell of a descriptor; null when the descriptor is not shown.
    QStandardItem* ValueItem(int descriptor) const;
    // The value of a descriptor's cell as the property set takes it; null when the descriptor is not shown.
    std::optional<Variant> Value(int descriptor) const;
    // When the user last edited a descriptor's cell, a number that grows with each edit; 0 when the cell was not
    // edited since it was read, or is not shown.
    int EditOrder(int descriptor) const;
    // Lists the properties alphabetically without categories, or by category again.
    void SetAlphabetic(bool alphabetic);
    QStandardItemModel& Model() { return model_; }

signals:
    void edited();
    // A cell's editor has closed, whether its value was taken or not.
    void editEnded();

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void Rebuild();
    QStandardItem* AddCategory(const QString& title);
    void AddItem(QStandardItem* parent, int descriptor, const QString& name, const QString& description,
                 QStandardItem* value);
    void OnItemChanged(QStandardItem* item);
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void resizeEvent(QResizeEvent* event) override;
    // The names take a little under half of the pane, whatever its width; the values the rest.
    // Under half of the pane, widened up to a little over half so that the longest name is not cut.
    int NameWidth() const {
        const int room = viewport()->width();
        return std::max({140, room * 45 / 100, std::min(namesWidth_, room * 55 / 100)});
    }
    // The width that the longest name takes at its depth.
    int WidestName() const;

    QStandardItemModel model_;
    std::map<int, QStandardItem*> values_;
    ComponentPropertySet* set_ = nullptr;
    QString displayName_;
    QString firstProgId_;
    PropertyChoices choices_;
    bool scheme_ = false;
    bool alphabetic_ = false;
    bool building_ = false;
    int namesWidth_ = 0;
    int edits_ = 0;  // the user's edits so far, which order the cells' EditOrder
};

}  // namespace tv
