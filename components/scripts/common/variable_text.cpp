// The variable list's text.
#include "components/scripts/common/variable_text.h"

#include "components/scripts/common/scenario_steps.h"

#include <QHash>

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
    if (!list.isEmpty() && !list.endsWith(u'\n')) list += u'\n';
    list += name + u'\t' + value + u'\n';
}

void MergeVariables(QString& list, const std::vector<std::pair<QString, QString>>& variables) {
    // The list's lines; a line's value is the text after its first tab, and the first line of a name is its line.
    struct Line {
        QString head;  // up to and including the tab, or the whole line without one
        QString value;
        bool tab = false;
    };
    std::vector<Line> lines;
    QHash<QString, std::size_t> lineOf;
    const bool open = !list.isEmpty() && !list.endsWith(u'\n');
    for (QStringView line : QStringView(list).split(u'\n')) {
        const qsizetype tab = line.indexOf(u'\t');
        Line l;
        l.tab = tab >= 0;
        l.head = (l.tab ? line.left(tab + 1) : line).toString();
        if (l.tab) {
            l.value = line.mid(tab + 1).toString();
            if (!lineOf.contains(l.head.chopped(1))) lineOf.insert(l.head.chopped(1), lines.size());
        }
        lines.push_back(std::move(l));
    }
    lines.pop_back();  // the piece after the last line feed, or the open last line, added back below
    const QString last = list.mid(list.lastIndexOf(u'\n') + 1);
    if (open) {
        const qsizetype tab = last.indexOf(u'\t');
        Line l{tab >= 0 ? last.left(tab + 1) : last, tab >= 0 ? last.mid(tab + 1) : QString(), tab >= 0};
        if (l.tab && !lineOf.contains(l.head.chopped(1))) lineOf.insert(l.head.chopped(1), lines.size());
        lines.push_back(std::move(l));
    }
    for (const auto& [rawName, rawValue] : variables) {
        const QString name = Blanked(rawName), value = Blanked(rawValue);
        if (const auto found = lineOf.constFind(name); found != lineOf.cend()) {
            lines[*found].value = value;
            continue;
        }
        lineOf.insert(name, lines.size());
        lines.push_back({name + u'\t', value, true});
    }
    QString merged;
    for (const Line& l : lines)
        merged += l.head + l.value + u'\n';
    // A list that ended without its line feed keeps it so when nothing was appended.
    if (open && lines.size() == static_cast<std::size_t>(list.count(u'\n')) + 1) merged.chop(1);
    list = merged;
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
