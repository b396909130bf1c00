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
    for (int i = 0; i < int(store.size()); ++i) {
        index_.insert(store[i].name, i);
        longestName_ = std::max(longestName_, store[i].name.size());
    }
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
    // The close marker that follows an open one is searched for again only once the walk has passed the one found
    // last, and a name longer than the store's longest is not looked up, so that a text of many "&" that are no
    // placeholders is read once.
    qsizetype close = -1;
    for (qsizetype p = source.indexOf(form_.open); p >= 0;) {
        const qsizetype nameStart = p + form_.open.size();
        if (close < nameStart) close = source.indexOf(form_.close, nameStart);
        if (close < 0) break;
        const auto found = close - nameStart > longestName_
                               ? index_.cend()
                               : index_.constFind(source.sliced(nameStart, close - nameStart).toString());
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

namespace {

// The text of a first-of-each fill as a list of runs: the first holds what precedes the first marker character (the
// open marker's first, "&"), every other starts at one. A placeholder is a run of the open marker, the name and "/",
// followed by a run that starts with the open marker, since the close marker is "/" and the open one. Filling it
// replaces the two markers by the value's runs; only the run before it, the value's last, which takes the rest of
// the second run, and the run before a short one that grows into an open marker can change what they are.
class FirstFill {
public:
    FirstFill(const std::vector<NamedValue>& store, const PlaceholderForm& form) : store_(store), open_(form.open) {
        for (const NamedValue& entry : store) {
            if (entry.name.contains(open_.front())) {
                entryIds_.push_back(-1);  // never found: see Holds
                continue;
            }
            auto id = ids_.constFind(entry.name);
            if (id == ids_.cend()) id = ids_.insert(entry.name, int(ids_.size()));
            entryIds_.push_back(*id);
            longestName_ = std::max(longestName_, entry.name.size());
        }
        candidates_.resize(ids_.size());
    }

    // The walk holds when the close marker is "/" and the open one, and the open one holds its first character only
    // there: then every placeholder of a name without that character is one run followed by another. A name that
    // holds it ("B&C" of the text "A&B&C") is left out when the open marker is an escaped "&": in well-formed XML
    // every "&" begins a reference, so the name can stand in a placeholder only where each of its "&" does. A name
    // with such a reference ("B&amp;C") is filled entry by entry.
    static bool Holds(const std::vector<NamedValue>& store, const PlaceholderForm& form) {
        if (form.open.isEmpty() || form.close != u'/' + form.open || form.open.count(form.open.front()) != 1)
            return false;
        return std::none_of(store.begin(), store.end(), [&](const NamedValue& entry) {
            return entry.name.contains(form.open.front()) && (form.open.size() == 1 || HoldsReference(entry.name));
        });
    }

    QString Fill(const QString& text) {
        head_ = Add(text, -1, 0, -1);
        for (int r = 0; r < int(runs_.size()); ++r)
            Evaluate(r);
        for (std::size_t k = 0; k < store_.size(); ++k)
            FillFirst(entryIds_[k], store_[k].value);
        QString out;
        for (int r = head_; r >= 0; r = runs_[std::size_t(r)].next)
            out += runs_[std::size_t(r)].text;
        return out;
    }

private:
    struct Run {
        QString text;
        int prev = -1, next = -1;
        // Where the run stands: its place among the runs of the template (parent -1) or of the value that replaced
        // the placeholder `parent`, and how deep it lies in values put into values.
        int parent = -1, index = 0, depth = 0;
        int name = -1;  // the name of the placeholder the run starts, or -1
        bool alive = true;
    };

    // Cuts a text into runs and links them after `after` (-1: as the first); returns the first new run. The template's
    // first run is what precedes its first marker character, maybe nothing; a value's part starts at one.
    int Add(QStringView text, int parent, int depth, int after) {
        const QChar mark = open_.front();
        const int first = int(runs_.size());
        int index = 0;
        qsizetype at = 0;
        qsizetype end = text.indexOf(mark, parent < 0 ? 0 : 1);
        for (;;) {
            if (end < 0) end = text.size();
            Run run;
            run.text = text.sliced(at, end - at).toString();
            run.parent = parent;
            run.index = ++index;
            run.depth = depth;
            run.prev = after;
            if (after >= 0) runs_[std::size_t(after)].next = int(runs_.size());
            after = int(runs_.size());
            runs_.push_back(std::move(run));
            if (end == text.size()) return first;
            at = end;
            end = text.indexOf(mark, at + 1);
        }
    }

    void Evaluate(int r) {
        Run& run = runs_[std::size_t(r)];
        run.name = -1;
        const qsizetype length = run.text.size() - open_.size() - 1;
        if (length < 0 || length > longestName_ || !run.text.endsWith(u'/') || !run.text.startsWith(open_)) return;
        if (run.next < 0 || !runs_[std::size_t(run.next)].text.startsWith(open_)) return;
        const auto found = ids_.constFind(run.text.sliced(open_.size(), length));
        if (found == ids_.cend()) return;
        run.name = *found;
        candidates_[std::size_t(*found)].push_back(r);
    }

    // Whether run a stands before run b in the text: their places compared where their values meet.
    bool Before(int a, int b) const {
        while (runs_[std::size_t(a)].depth > runs_[std::size_t(b)].depth)
            a = runs_[std::size_t(a)].parent;
        while (runs_[std::size_t(b)].depth > runs_[std::size_t(a)].depth)
            b = runs_[std::size_t(b)].parent;
        while (runs_[std::size_t(a)].parent != runs_[std::size_t(b)].parent) {
            a = runs_[std::size_t(a)].parent;
            b = runs_[std::size_t(b)].parent;
        }
        return runs_[std::size_t(a)].index < runs_[std::size_t(b)].index;
    }

    // Whether some "&" of the name begins a reference: "&", a name or "#" and a number, and ";".
    static bool HoldsReference(const QString& name) {
        for (qsizetype at = name.indexOf(u'&'); at >= 0; at = name.indexOf(u'&', at + 1)) {
            qsizetype end = at + 1;
            if (end < name.size() && name[end] == u'#') ++end;
            const qsizetype first = end;
            while (end < name.size() && (name[end].isLetterOrNumber() || name[end] == u'_' || name[end] == u'-' ||
                                         name[end] == u'.' || name[end] == u':'))
                ++end;
            if (end > first && end < name.size() && name[end] == u';') return true;
        }
        return false;
    }

    void FillFirst(int id, const QString& value) {
        if (id < 0) return;
        // The first placeholder of the name that still stands; the others stay for a later entry of that name.
        std::vector<int>& found = candidates_[std::size_t(id)];
        int s = -1;
        std::size_t kept = 0;
        for (int r : found) {
            if (!runs_[std::size_t(r)].alive || runs_[std::size_t(r)].name != id) continue;
            found[kept++] = r;
            if (s < 0 || Before(r, s)) s = r;
        }
        found.resize(kept);
        if (s < 0) return;
        const int closing = runs_[std::size_t(s)].next, before = runs_[std::size_t(s)].prev;
        const int after = runs_[std::size_t(closing)].next;
        const QString rest = runs_[std::size_t(closing)].text.mid(open_.size());
        // A run shorter than the open marker may grow into one, and so make the run before it a placeholder: a bare
        // "&" followed by the value "amp;".
        const int start = runs_[std::size_t(before)].text.size() < open_.size() && runs_[std::size_t(before)].prev >= 0
                              ? runs_[std::size_t(before)].prev
                              : before;
        runs_[std::size_t(s)].alive = false;
        runs_[std::size_t(closing)].alive = false;
        const qsizetype mark = value.indexOf(open_.front());
        runs_[std::size_t(before)].text += QStringView(value).first(mark < 0 ? value.size() : mark);
        int last = before;
        if (mark >= 0) {
            const int depth = runs_[std::size_t(s)].depth + 1;
            Add(QStringView(value).sliced(mark), s, depth, before);
            last = int(runs_.size()) - 1;
        }
        runs_[std::size_t(last)].text += rest;
        runs_[std::size_t(last)].next = after;
        if (after >= 0) runs_[std::size_t(after)].prev = last;
        for (int r = start; r >= 0; r = runs_[std::size_t(r)].next) {
            Evaluate(r);
            if (r == last) break;
        }
    }

    const std::vector<NamedValue>& store_;
    const QString open_;
    QHash<QString, int> ids_;
    std::vector<int> entryIds_;
    qsizetype longestName_ = 0;
    std::vector<std::vector<int>> candidates_;  // the runs found to start each name's placeholder, in no order
    std::vector<Run> runs_;
    int head_ = -1;
};

}  // namespace

void FillFirstOfEach(QString& text, const std::vector<NamedValue>& store, const PlaceholderForm& form) {
    if (store.empty() || !text.contains(form.open)) return;
    if (!FirstFill::Holds(store, form)) {
        for (const NamedValue& entry : store)
            FillFirst(text, Placeholder(entry.name, form), entry.value);
        return;
    }
    text = FirstFill(store, form).Fill(text);
}

void ReplaceLeftovers(QString& text, const PlaceholderForm& form, const QString& replacement) {
    // The text before `from` is settled: each search looks only between it and the close marker found, and the
    // result is built as it goes, so that the time grows with the text.
    const QStringView view(text);
    QString out;
    qsizetype copied = 0, from = 0;
    for (qsizetype end = view.indexOf(form.close, from); end >= 0; end = view.indexOf(form.close, from)) {
        // The close marker of the escaped form holds an open marker of its own; the one sought lies before it.
        const QStringView between = view.sliced(from, end - from);
        const qsizetype found = between.lastIndexOf(form.open);
        bool placeholder = found >= 0;
        for (const QString& barrier : form.barriers)
            placeholder = placeholder && !between.sliced(found).contains(barrier);
        if (!placeholder) {
            from = end + form.close.size();
            continue;
        }
        const qsizetype start = from + found;
        out += view.sliced(copied, start - copied);
        out += replacement;
        copied = from = end + form.close.size();
    }
    if (copied == 0) return;
    out += view.sliced(copied);
    text = std::move(out);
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
