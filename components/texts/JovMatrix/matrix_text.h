// The matrix text: rows separated by line feeds, values within a row by tabs, empty lines and empty fields skipped.
// Reading rows and columns out of it, and writing it back from a table of cells.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace jov::texts {

// The non-empty lines, each as its non-empty fields.
std::vector<QStringList> MatrixRows(const QString& text);
// The number of non-empty fields of the first row; 0 without rows.
int MatrixColumns(const std::vector<QStringList>& rows);
// The longest row's number of fields; 0 without rows.
int WidestRow(const std::vector<QStringList>& rows);

// Row `r` converted; nothing when `r` lies outside the rows.
std::optional<std::vector<float>> MatrixRow(const std::vector<QStringList>& rows, int r);
// Field `c` of every row converted; nothing when some row holds no field `c`.
std::optional<std::vector<float>> MatrixColumn(const std::vector<QStringList>& rows, int c);

// The text of `rows` x `columns` cells; a missing or empty cell is written as "0", so every row keeps its values in
// their columns.
QString MatrixText(const std::vector<QStringList>& cells, int rows, int columns);

}  // namespace jov::texts
