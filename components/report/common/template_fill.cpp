// Placeholders, their filling and the naming of report files.
#include "components/report/common/template_fill.h"

#include <QFileInfo>

namespace jov::report {
namespace {

// Where the file name starts: after the last separator of either kind.
qsizetype FileNameStart(const QString& path) {
    return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1;
}

}  // namespace

PlaceholderForm TextForm() {
    return {QStringLiteral("&"), QStringLiteral("/&"), {QStringLiteral("\n")}};
}

PlaceholderForm XmlForm() {
    return {QStringLiteral("&amp;"), QStringLiteral("/&amp;"), {QStringLiteral("<")}};
}

QString Placeholder(const QString& name, const PlaceholderForm& form) {
    return form.open + name + form.close;
}

int FillAll(QString& text, const QString& placeholder, const QString& value) {
    if (placeholder.isEmpty()) return 0;
    int count = 0;
    for (qsizetype at = text.indexOf(placeholder); at >= 0; at = text.indexOf(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
        ++count;
    }
    return count;
}

bool FillFirst(QString& text, const QString& placeholder, const QString& value) {
    const qsizetype at = placeholder.isEmpty() ? -1 : text.indexOf(placeholder);
    if (at < 0) return false;
    text.replace(at, placeholder.size(), value);
    return true;
}

void FillTemplate(QString& text, const std::vector<NamedValue>& store, const PlaceholderForm& form) {
    for (const NamedValue& entry : store)
        FillAll(text, Placeholder(entry.name, form), entry.value);
}

void ReplaceLeftovers(QString& text, const PlaceholderForm& form, const QString& replacement) {
    qsizetype from = 0;
    for (qsizetype end = text.indexOf(form.close, from); end >= 0; end = text.indexOf(form.close, from)) {
        // The close marker of the escaped form holds an open marker of its own; the one sought lies before it.
        const qsizetype start = end == 0 ? -1 : text.lastIndexOf(form.open, end - 1);
        bool placeholder = start >= from && start + form.open.size() <= end;
        for (const QString& barrier : form.barriers) {
            if (!placeholder) break;
            const qsizetype b = text.indexOf(barrier, start);
            placeholder = b < 0 || b >= end;
        }
        if (!placeholder) {
            from = end + form.close.size();
            continue;
        }
        text.replace(start, end + form.close.size() - start, replacement);
        from = start + replacement.size();
    }
}

QString WithDefaultExtension(const QString& path, const QString& extension) {
    return path.indexOf(u'.', FileNameStart(path)) >= 0 ? path : path + extension;
}

QString MakeUniqueReportName(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype split = dot >= FileNameStart(path) ? dot : path.size();
    const QString stem = path.left(split), tail = path.mid(split);
    for (int n = 2;; ++n) {
        const QString candidate = stem + QStringLiteral("(%1)").arg(n) + tail;
        const QFileInfo info(candidate);
        if (!info.exists() || info.isDir()) return candidate;
    }
}

}  // namespace jov::report
