// Reading rows and columns out of the matrix text, and writing it back from a table of cells.
#include "components/texts/JovMatrix/matrix_text.h"

#include "platform/files/numbers.h"

#include <algorithm>

namespace jov::texts {

// Converts between the tab-and-newline matrix text and a table of string fields. MatrixRows makes
// the table that the measuring and converting functions take, and MatrixText goes the other way.
// Fields stay strings until MatrixRow or MatrixColumn turns them into floats through
// tv::LeadingNumber. Reading drops empty fields, so writing must put something in every cell for
// values to keep their columns.
std::vector<QStringList> MatrixRows(const QString& text) {
    std::vector<QStringList> rows;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList fields = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        if (!fields.isEmpty()) rows.push_back(std::move(fields));
    }
    return rows;
}

int MatrixColumns(const std::vector<QStringList>& rows) {
    return rows.empty() ? 0 : static_cast<int>(rows.front().size());
}

int WidestRow(const std::vector<QStringList>& rows) {
    qsizetype widest = 0;
    for (const QStringList& row : rows)
        widest = std::max(widest, row.size());
    return static_cast<int>(widest);
}

// An index outside the rows gives nullopt rather than an empty vector, so a caller can tell a
// missing row from a converted one.
std::optional<std::vector<float>> MatrixRow(const std::vector<QStringList>& rows, int r) {
    if (r < 0 || static_cast<std::size_t>(r) >= rows.size()) return std::nullopt;
    std::vector<float> values;
    for (const QString& field : rows[static_cast<std::size_t>(r)])
        values.push_back(static_cast<float>(tv::LeadingNumber(field)));
    return values;
}

std::optional<std::vector<float>> MatrixColumn(const std::vector<QStringList>& rows, int c) {
    if (c < 0) return std::nullopt;
    std::vector<float> values;
    for (const QStringList& row : rows) {
        // One short row fails the whole column: for "1\t2\n3", column 0 gives {1, 3} and column 1
        // gives nullopt. With no rows at all the loop never runs, and the result is an empty
        // vector, not nullopt.
        if (row.size() <= c) return std::nullopt;
        values.push_back(static_cast<float>(tv::LeadingNumber(row[c])));
    }
    return values;
}

QString MatrixText(const std::vector<QStringList>& cells, int rows, int columns) {
    QString text;
    for (int r = 0; r < rows; ++r) {
        const QStringList* row =
            static_cast<std::size_t>(r) < cells.size() ? &cells[static_cast<std::size_t>(r)] : nullptr;
        for (int c = 0; c < columns; ++c) {
            // Trimming comes before the separator replacement, so a cell holding only tabs or
            // spaces becomes empty and is written as "0". With cells {{"1"}} and size 2 x 2 the
            // text is "1\t0\n0\t0\n".
            QString cell = row != nullptr && c < row->size() ? (*row)[c].trimmed() : QString();
            // A separator typed into a cell would split it into two.
            for (QChar& ch : cell)
                if (ch == u'\t' || ch == u'\n' || ch == u'\r') ch = u' ';
            text += cell.isEmpty() ? QStringLiteral("0") : cell;
            text += c + 1 < columns ? QLatin1Char('\t') : QLatin1Char('\n');
        }
    }
    return text;
}

}  // namespace jov::texts
