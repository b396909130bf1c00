// The variable list's text.
#include "components/scripts/common/variable_text.h"

#include "components/scripts/common/scenario_steps.h"

namespace jov::scripts {
namespace {

QString Blanked(QString text) {
    text.replace(u'\t', u' ');
    text.replace(u'\n', u' ');
    return text;
}

}  // namespace

void MergeVariable(QString& list, const QString& rawName, const QString& rawValue) {
    const QString name = Blanked(rawName), value = Blanked(rawValue);
    qsizetype line = 0;
    while (line < list.size()) {
        const qsizetype end = list.indexOf(u'\n', line);
        const qsizetype lineEnd = end < 0 ? list.size() : end;
        const qsizetype tab = list.indexOf(u'\t', line);
        if (tab >= 0 && tab < lineEnd && QStringView(list).mid(line, tab - line) == name) {
            list.replace(tab + 1, lineEnd - tab - 1, value);
            return;
        }
        if (end < 0) break;
        line = end + 1;
    }
    list += name + u'\t' + value + u'\n';
}

void AppendVariableRows(VariableRows& rows, const QString& text) {
    const ParsedVariables parsed = ParseVariableList(text);
    for (const Variable& v : parsed.variables) {
        rows.names.push_back(v.name);
        rows.values.push_back(v.value);
    }
    rows.malformed = parsed.malformed;
}

QString VariableListOf(const std::vector<QString>& names, const std::vector<QString>& values) {
    QString list;
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i)
        if (!names[i].isEmpty() && !values[i].isEmpty()) list += names[i] + u'\t' + values[i] + u'\n';
    return list;
}

}  // namespace jov::scripts
