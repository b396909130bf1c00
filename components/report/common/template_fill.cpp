// Placeholders, their filling and the naming of report files.
#include "components/report/common/template_fill.h"

#include "platform/files/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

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

// The walk of a prepared fill. An occurrence of entry k's placeholder becomes k's value, in which only the
// placeholders of later entries are filled in turn: just what filling entry after entry from the start gives.
PreparedFill::PreparedFill(const std::vector<NamedValue>& store, PlaceholderForm form)
    : store_(store), form_(std::move(form)) {
    // A name holding the close marker cannot be read off the text; such a store is filled entry by entry.
    walkable_ = std::none_of(store.begin(), store.end(), [&](const NamedValue& entry) {
        return entry.name.contains(form_.close) || entry.name.isEmpty();
    });
    if (!walkable_) return;
    for (int i = 0; i < int(store.size()); ++i)
        index_.insert(store[i].name, i);
}

void PreparedFill::Fill(QString& text) const {
    if (!walkable_) {
        for (const NamedValue& entry : store_)
            FillAll(text, Placeholder(entry.name, form_), entry.value);
        return;
    }
    if (text.contains(form_.open)) text = Expand(text, -1);
}

QString PreparedFill::Expand(QStringView source, int after) const {
    QString out;
    qsizetype copied = 0;
    for (qsizetype p = source.indexOf(form_.open); p >= 0;) {
        const qsizetype nameStart = p + form_.open.size();
        const qsizetype close = source.indexOf(form_.close, nameStart);
        if (close < 0) break;
        const auto found = index_.constFind(source.sliced(nameStart, close - nameStart).toString());
        if (found == index_.cend() || *found <= after) {
            p = source.indexOf(form_.open, p + 1);
            continue;
        }
        out += source.sliced(copied, p - copied);
        out += Expand(store_[*found].value, *found);
        copied = close + form_.close.size();
        p = source.indexOf(form_.open, copied);
    }
    if (copied == 0) return source.toString();
    out += source.sliced(copied);
    return out;
}

void FillTemplate(QString& text, const std::vector<NamedValue>& store, const PlaceholderForm& form) {
    PreparedFill(store, form).Fill(text);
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

namespace {

// A control character that XML 1.0 cannot carry, not even as a character reference.
bool IsXmlControl(QChar c) {
    return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
}

}  // namespace

QString EscapeXml(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else if (c == u'"')
            out += QStringLiteral("&quot;");
        else if (c == u'\'')
            out += QStringLiteral("&apos;");
        else if (!IsXmlControl(c))
            out += c;
    }
    return out;
}

QString ReportPathFromName(const QString& folder, const QString& name) {
    if (name.isEmpty() || name.startsWith(u'.')) return {};
    int depth = 0;
    const QStringList steps = QString(name).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    if (steps.isEmpty() || name.endsWith(u'/') || name.endsWith(u'\\')) return {};
    for (const QString& step : steps) {
        if (step == u"..")
            --depth;
        else if (step != u".")
            ++depth;
        if (depth < 0) return {};
    }
    if (depth == 0 || tv::IsAbsolutePath(name)) return {};
    QString base = folder.isEmpty() ? tv::CurrentFolder() : tv::MakeFullPath(folder);
    if (!tv::IsAbsolutePath(base)) base = tv::JoinPath(tv::CurrentFolder(), base);
    return QDir::cleanPath(tv::NativePath(tv::JoinPath(base, name)));
}

QString WithDefaultExtension(const QString& path, const QString& extension) {
    return path.indexOf(u'.', FileNameStart(path)) >= 0 ? path : path + extension;
}

QString MakeUniqueReportName(const QString& path, const QStringList& reserved) {
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype split = dot >= FileNameStart(path) ? dot : path.size();
    const QString stem = path.left(split), tail = path.mid(split);
    for (int n = 2;; ++n) {
        QString candidate = stem + QStringLiteral("(%1)").arg(n) + tail;
        const QFileInfo info(candidate);
        if ((!info.exists() || info.isDir()) && !reserved.contains(candidate)) return candidate;
    }
}

}  // namespace jov::report
