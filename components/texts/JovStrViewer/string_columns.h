// The columns of the string table: one for each sender, named after the label that comes with its array, reading
// the sender's array in place whenever a row is shown, so that a table of any length costs only its visible rows.
#pragma once

#include "platform/automation/array.h"

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <cstdint>

namespace jov::texts {

class StringColumns final : public QAbstractTableModel {
public:
    static constexpr int kMaxColumns = 100;
    static constexpr int kDefaultWidth = 100;

    // The array of the column named `label`: a new column when no column has that name and there is room, else
    // nothing. Answers whether a column took it.
    bool Put(const QString& label, const tv::ArrayView& array, std::int32_t count);
    void Clear();

    int Columns() const { return used_; }
    int Rows() const { return rows_; }
    const QString& Name(int column) const { return columns_[static_cast<std::size_t>(column)].name; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : used_; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Column {
        tv::ArrayView array;
        std::int32_t count = 0;
        QString name;
    };
    std::array<Column, kMaxColumns> columns_;
    int used_ = 0;
    int rows_ = 0;
};

}  // namespace jov::texts
