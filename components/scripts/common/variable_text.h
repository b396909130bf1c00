// The variable list's text: lines of a name, a tab and a value, as the variable list keeps it and the scenario reads
// it, and the names and values that the list forms from what arrives.
#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace jov::scripts {

// Puts a variable into the list: the value of the line of that name is replaced, or a line is appended. Tabs and
// line feeds in the name or the value become blanks, so that no text can forge lines or break the list.
// A line appended after a last line without its line feed starts a line of its own.
void MergeVariable(QString& list, const QString& name, const QString& value);
// The same for many variables at once, as an array brings them, in one pass over the list.
void MergeVariables(QString& list, const std::vector<std::pair<QString, QString>>& variables);

// The name and value texts of a list, for the settings page's grid.
struct VariableRows {
    std::vector<QString> names;
    std::vector<QString> values;
    bool malformed = false;  // a non-empty line without a tab stopped the reading
};
// Appends the lines of `text` to the rows.
void AppendVariableRows(VariableRows& rows, const QString& text);
// The list of the rows whose name and value are both non-empty.
QString VariableListOf(const std::vector<QString>& names, const std::vector<QString>& values);

}  // namespace jov::scripts
