// Placeholders, their filling and the naming of report files.
#include "components/report/common/template_fill.h"

#include "platform/files/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <queue>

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

QString FilledTooLargeText(const QString& templatePath) {
    return QStringLiteral("Отчет не записан: заполнение шаблона требует больше %1 МиБ: %2")
        .arg(kFilledTextLimit >> 20)
        .arg(templatePath);
}

QString OutOfMemoryText(const QString& templatePath) {
    return QStringLiteral("Отчет не записан: не хватило памяти: %1").arg(templatePath);
}

qsizetype Utf8Size(QStringView text) {
    qsizetype size = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            size += 1;
        else if (c < 0x800)
            size += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            size += 4, ++i;
        else
            size += 3;
    }
    return size;
}

// FillAll with a budget: `size` is the filled text's UTF-8 size, kept up to date; -1 when a fill would take it past
// the limit (the text is then left as it was). The text is read once into a stack of what is still to be read: after
// a fill the value is read next, so that a placeholder formed with the text before it is found as a search from the
// start would find it, since nothing before it holds one.
namespace {

int FillAllWithin(QString& text, const QString& placeholder, const QString& value, qsizetype& size, qsizetype limit) {
    if (placeholder.isEmpty() || !text.contains(placeholder)) return 0;
    struct Source {
        QStringView text;
        qsizetype at;
        bool fresh;  // a value that this call put in
    };
    const qsizetype growth = Utf8Size(value) - Utf8Size(placeholder), length = placeholder.size();
    const QChar end = placeholder.back();
    QString out;
    out.reserve(text.size());
    QByteArray fresh;  // for each character of out: whether it came from a value put in
    fresh.reserve(text.size());
    std::vector<Source> sources{{text, 0, false}};
    int count = 0;
    while (!sources.empty()) {
        Source& source = sources.back();
        if (source.at == source.text.size()) {
            sources.pop_back();
            continue;
        }
        // A placeholder can end only at its last character: the text up to the next one goes over at once.
        const qsizetype found = source.text.indexOf(end, source.at);
        const qsizetype stop = found < 0 ? source.text.size() : found + 1;
        out += source.text.sliced(source.at, stop - source.at);
        fresh.append(stop - source.at, source.fresh ? 1 : 0);
        source.at = stop;
        // A placeholder made wholly of what this call put in is not filled again: each fill then uses up a
        // character that no value of this call brought, so the call ends.
        if (found < 0 || out.size() < length || QStringView(out).last(length) != placeholder ||
            std::all_of(fresh.cend() - length, fresh.cend(), [](char c) { return c != 0; }))
            continue;
        if (size + growth > limit) return -1;
        size += growth;
        out.chop(length);
        fresh.chop(length);
        ++count;
        sources.push_back({value, 0, true});
    }
    text = std::move(out);
    return count;
}

}  // namespace

int FillAll(QString& text, const QString& placeholder, const QString& value, qsizetype limit) {
    qsizetype size = Utf8Size(text);
    if (size > limit) return -1;
    return FillAllWithin(text, placeholder, value, size, limit);
}

bool FillFirst(QString& text, const QString& placeholder, const QString& value) {
    const qsizetype at = placeholder.isEmpty() ? -1 : text.indexOf(placeholder);
    if (at < 0) return false;
    text.replace(at, placeholder.size(), value);
    return true;
}

// The text of a fill as a list of runs: the first holds what precedes the first marker character (the open marker's
// first, "&"), every other starts at one. A placeholder is a run of the open marker, the name and "/", followed by a
// run that starts with the open marker, since the close marker is "/" and the open one. Filling it replaces the two
// markers by the value's runs; only the run before it, the value's last, which takes the rest of the second run, and
// the run before a short one that grows into an open marker can change what they are. Each entry's placeholders are
// found through the runs noted for its name, so that the time grows with the text and the values rather than with
// the text times the store.
class RunFill {
public:
    enum class Which { kFirst, kEvery };

    RunFill(const std::vector<NamedValue>& store, const PlaceholderForm& form, Which which)
        : store_(store), form_(form), which_(which), walkable_(Walkable(form)) {
        for (const NamedValue& entry : store) {
            growth_.push_back(Utf8Size(entry.value) - Utf8Size(Placeholder(entry.name, form)));
            marks_.push_back(entry.value.count(form.open.front()));
            entryIds_.push_back(IdOf(entry.name));
        }
        candidates_.resize(ids_.size());
        entriesOf_.resize(ids_.size());
        queued_.resize(ids_.size());
        for (int k = 0; k < int(store.size()); ++k) {
            if (entryIds_[std::size_t(k)] >= 0)
                entriesOf_[std::size_t(entryIds_[std::size_t(k)])].push_back(k);
            else if (entryIds_[std::size_t(k)] == kFlat)
                flatEntries_.push_back(k);
        }
    }

    bool Fill(QString& text, qsizetype limit) {
        limit_ = limit;
        size_ = Utf8Size(text);
        if (size_ > limit_) return false;
        if (store_.empty() || !text.contains(form_.open)) return true;
        if (!walkable_) return FillFlat(text);
        // Only the entries whose placeholders the text holds take their turns, in store order, so that a store used
        // for many small texts (a workbook's cells) is not walked whole for each.
        due_ = {};
        current_ = -1;
        bool fits = Start(text);
        for (const int k : flatEntries_)
            due_.push(k);
        while (fits && !due_.empty()) {
            const int k = due_.top();
            due_.pop();
            if (k <= current_) continue;  // scheduled twice
            current_ = k;
            const int id = entryIds_[std::size_t(k)];
            if (id == kFlat) {
                QString flat = Text();
                fits = FillFlatEntry(flat, std::size_t(k)) && Start(flat);
                continue;
            }
            queued_[std::size_t(id)] = false;
            fits = which_ == Which::kFirst ? FillFirst(k) : FillEvery(k);
            if (!candidates_[std::size_t(id)].empty()) Schedule(id);
        }
        if (fits) text = Text();
        return fits;
    }

private:
    struct Run {
        // The run is `length` characters from `from` on: of the template or a value as long as it is unchanged (the
        // base), of its own text once changed. The value that takes the rest of a placeholder's second run writes its
        // last part into that run's own text, before the rest, so that a long rest is not copied for each fill.
        const QString* base = nullptr;
        QString own;
        bool owned = false;
        qsizetype from = 0, length = 0;
        int prev = -1, next = -1;
        // Where the run stands: its place among the runs of the template (parent -1) or of the value that replaced
        // the placeholder `parent`, and how deep it lies in values put into values.
        int parent = -1, index = 0, depth = 0;
        int name = -1;  // the name of the placeholder the run starts, or -1
        // The entry whose values put in the run's first `pure` characters (-1: the template); what follows them
        // came from elsewhere.
        int turn = -1;
        qsizetype pure = 0;
        bool alive = true;
    };
    static constexpr int kLeftOut = -1, kFlat = -2;
    // What the fill holds for each run, counted against the limit with the text; the runs are never freed before
    // the fill ends.
    static constexpr qsizetype kRunCost = qsizetype(sizeof(Run));

    // The runs hold when the close marker is "/" and the open one, and the open one holds its first character only
    // there: then every placeholder of a name without that character is one run followed by another.
    static bool Walkable(const PlaceholderForm& form) {
        return !form.open.isEmpty() && form.close == u'/' + form.open && form.open.count(form.open.front()) == 1;
    }

    // A name that holds the marker character is filled on the whole text, at its turn. A document leaves it out in
    // XML, unless one of its "&" begins a reference ("B&amp;C"): in well-formed XML every "&" begins a reference, so
    // a name with a bare one ("B&C") can stand in no placeholder, and the time keeps growing with the document.
    int IdOf(const QString& name) {
        if (name.contains(form_.open.front())) {
            const bool leftOut = which_ == Which::kFirst && form_.open.size() > 1 && !HoldsReference(name);
            return leftOut ? kLeftOut : kFlat;
        }
        auto id = ids_.constFind(name);
        if (id == ids_.cend()) id = ids_.insert(name, int(ids_.size()));
        longestName_ = std::max(longestName_, name.size());
        return *id;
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

    // A form the runs do not hold is filled entry by entry on the whole text.
    bool FillFlat(QString& text) {
        QString filled = text;
        for (std::size_t k = 0; k < store_.size(); ++k)
            if (!FillFlatEntry(filled, k)) return false;
        text = std::move(filled);
        return true;
    }

    bool FillFlatEntry(QString& text, std::size_t k) {
        const QString placeholder = Placeholder(store_[k].name, form_);
        if (which_ == Which::kEvery) return FillAllWithin(text, placeholder, store_[k].value, size_, limit_) >= 0;
        if (text.contains(placeholder)) {
            if (size_ + growth_[k] > limit_) return false;
            size_ += growth_[k];
            report::FillFirst(text, placeholder, store_[k].value);
        }
        return true;
    }

    // Cuts the text into runs; false when they would take it past the limit.
    bool Start(const QString& text) {
        for (const int id : touched_) {
            candidates_[std::size_t(id)].clear();
            queued_[std::size_t(id)] = false;
        }
        touched_.clear();
        runs_.clear();
        walked_ = 0;
        source_ = text;
        runs_.reserve(std::size_t(source_.count(form_.open.front())) + 1);
        head_ = Add(source_, -1, 0, -1, -1);
        for (int r = 0; r < int(runs_.size()); ++r)
            Evaluate(r);
        return size_ + kRunCost * qsizetype(runs_.size()) <= limit_;
    }

    QString Text() const {
        qsizetype length = 0;
        for (int r = head_; r >= 0; r = runs_[std::size_t(r)].next)
            length += View(runs_[std::size_t(r)]).size();
        QString out;
        out.reserve(length);
        for (int r = head_; r >= 0; r = runs_[std::size_t(r)].next)
            out += View(runs_[std::size_t(r)]);
        return out;
    }

    static QStringView View(const Run& run) {
        return QStringView(run.owned ? run.own : *run.base).sliced(run.from, run.length);
    }

    // The run's own text, made from its base when it has none yet.
    static QString& Own(Run& run) {
        if (!run.owned) {
            run.own = View(run).toString();
            run.owned = true;
            run.from = 0;
        }
        return run.own;
    }

    static void Append(Run& run, QStringView text) {
        Own(run) += text;
        run.length += text.size();
    }

    // Notes where the `pure` first characters of a text about to end the run came from.
    static void NoteOrigin(Run& run, int origin, qsizetype pure) {
        if (run.length == 0) {
            run.turn = origin;
            run.pure = pure;
        } else if (run.pure == run.length && run.turn == origin) {
            run.pure += pure;
        }
    }

    // Appends a text of which the first `pure` characters came from `origin`.
    static void Extend(Run& run, QStringView text, int origin, qsizetype pure) {
        NoteOrigin(run, origin, pure);
        Append(run, text);
    }

    // Whether the placeholder that run s starts is made wholly of what entry k's values put in: its run and the
    // open marker of the run after it.
    bool MadeBy(int s, int k) const {
        const Run& run = runs_[std::size_t(s)];
        const Run& closing = runs_[std::size_t(run.next)];
        return run.turn == k && run.pure == run.length && closing.turn == k && closing.pure >= form_.open.size();
    }

    static void Release(Run& run) {
        run.own = QString();
        run.owned = false;
        run.base = nullptr;
        run.from = run.length = 0;
    }

    // Cuts a text into runs and links them after `after` (-1: as the first); returns the first new run. The template's
    // first run is what precedes its first marker character, maybe nothing; a value's part starts at one: the value
    // from `offset` on.
    int Add(const QString& text, int parent, int depth, int after, int turn, qsizetype offset = 0) {
        const QChar mark = form_.open.front();
        const int first = int(runs_.size());
        int index = 0;
        qsizetype at = offset;
        qsizetype end = text.indexOf(mark, parent < 0 ? at : at + 1);
        for (;;) {
            if (end < 0) end = text.size();
            Run run;
            run.base = &text;
            run.from = at;
            run.length = end - at;
            run.parent = parent;
            run.index = ++index;
            run.depth = depth;
            run.turn = turn;
            run.pure = run.length;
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
        const QStringView text = View(run);
        const qsizetype length = text.size() - form_.open.size() - 1;
        if (length < 0 || length > longestName_ || !text.endsWith(u'/') || !text.startsWith(form_.open)) return;
        if (run.next < 0 || !View(runs_[std::size_t(run.next)]).startsWith(form_.open)) return;
        const auto found = ids_.constFind(text.sliced(form_.open.size(), length).toString());
        if (found == ids_.cend()) return;
        run.name = *found;
        std::vector<int>& noted = candidates_[std::size_t(*found)];
        if (noted.empty()) touched_.push_back(*found);
        noted.push_back(r);
        Schedule(*found);
    }

    // Gives the name's next entry after the one whose turn it is a turn of its own.
    void Schedule(int id) {
        if (queued_[std::size_t(id)]) return;
        const std::vector<int>& entries = entriesOf_[std::size_t(id)];
        const auto next = std::upper_bound(entries.begin(), entries.end(), current_);
        if (next == entries.end()) return;
        due_.push(*next);
        queued_[std::size_t(id)] = true;
    }

    // Whether run a stands before run b in the text: their places compared where their values meet.
    bool Before(int a, int b) const {
        while (runs_[std::size_t(a)].depth > runs_[std::size_t(b)].depth) {
            a = runs_[std::size_t(a)].parent;
            ++walked_;
        }
        while (runs_[std::size_t(b)].depth > runs_[std::size_t(a)].depth) {
            b = runs_[std::size_t(b)].parent;
            ++walked_;
        }
        while (runs_[std::size_t(a)].parent != runs_[std::size_t(b)].parent) {
            a = runs_[std::size_t(a)].parent;
            b = runs_[std::size_t(b)].parent;
            walked_ += 2;
        }
        return runs_[std::size_t(a)].index < runs_[std::size_t(b)].index;
    }

    // Comparing places deep in values put into values walks up their parents. Once the walks since the last
    // flattening have cost as much as a flattening, every run that stands becomes one of the template: the
    // flattenings then cost no more than the walks, and a chain of values that is never compared (one placeholder
    // of each name) is never flattened, so that its time grows with the text and the values.
    void BeforeComparing() {
        if (walked_ > qsizetype(runs_.size())) Flatten();
    }

    // The runs noted for the name that still start its placeholder, the others dropped from the note.
    std::vector<int>& Standing(int id) {
        std::vector<int>& found = candidates_[std::size_t(id)];
        std::erase_if(found, [&](int r) { return !runs_[std::size_t(r)].alive || runs_[std::size_t(r)].name != id; });
        return found;
    }

    bool FillFirst(int k) {
        // The first placeholder of the name that still stands; the others stay for a later entry of that name.
        const std::vector<int>& found = Standing(entryIds_[std::size_t(k)]);
        if (found.size() > 1) BeforeComparing();
        int s = -1;
        for (int r : found)
            if (s < 0 || Before(r, s)) s = r;
        return s < 0 || FillAt(s, k, nullptr);
    }

    bool FillEvery(int k) {
        const int id = entryIds_[std::size_t(k)];
        std::vector<int> order = Standing(id);
        if (order.size() > 1) BeforeComparing();
        std::sort(order.begin(), order.end(), [&](int a, int b) { return Before(b, a); });
        order.erase(std::unique(order.begin(), order.end()), order.end());
        // The next to fill is the last of `order`. A fill changes the runs from just before it up to the end of its
        // value only, so that the placeholders it forms come before all those still waiting, in the order found.
        std::vector<int> formed;
        while (!order.empty()) {
            const int s = order.back();
            order.pop_back();
            const Run& run = runs_[std::size_t(s)];
            // A placeholder made wholly of what this entry's values put in is not filled again, so that the fill
            // ends: each fill of the entry uses up a character that none of its values brought.
            if (!run.alive || run.name != id || MadeBy(s, k)) continue;
            formed.clear();
            if (!FillAt(s, k, &formed)) return false;
            order.insert(order.end(), formed.rbegin(), formed.rend());
        }
        return true;
    }

    // Replaces the placeholder that run s starts by entry k's value; the runs that then start the same name's
    // placeholder go to `formed`, in order. False when the text would pass the limit.
    bool FillAt(int s, int k, std::vector<int>* formed) {
        const qsizetype runs = qsizetype(runs_.size()) + marks_[std::size_t(k)];
        if (size_ + growth_[std::size_t(k)] + kRunCost * runs > limit_) return false;
        size_ += growth_[std::size_t(k)];
        const QString& value = store_[std::size_t(k)].value;
        const int closing = runs_[std::size_t(s)].next, before = runs_[std::size_t(s)].prev;
        const int after = runs_[std::size_t(closing)].next;
        // A run shorter than the open marker may grow into one, and so make the run before it a placeholder: a bare
        // "&" followed by the value "amp;".
        const int start =
            View(runs_[std::size_t(before)]).size() < form_.open.size() && runs_[std::size_t(before)].prev >= 0
                ? runs_[std::size_t(before)].prev
                : before;
        runs_[std::size_t(s)].alive = false;
        Release(runs_[std::size_t(s)]);
        runs_[std::size_t(closing)].alive = false;
        const qsizetype mark = value.indexOf(form_.open.front());
        if (const qsizetype prefix = mark < 0 ? value.size() : mark; prefix > 0)
            Extend(runs_[std::size_t(before)], QStringView(value).first(prefix), k, prefix);
        int last = before;
        if (mark >= 0) {
            Add(value, s, runs_[std::size_t(s)].depth + 1, before, k, mark);
            last = int(runs_.size()) - 1;
        }
        TakeRest(runs_[std::size_t(last)], runs_[std::size_t(closing)]);
        runs_[std::size_t(last)].next = after;
        if (after >= 0) runs_[std::size_t(after)].prev = last;
        for (int r = start; r >= 0; r = runs_[std::size_t(r)].next) {
            Evaluate(r);
            if (formed != nullptr && runs_[std::size_t(r)].name == entryIds_[std::size_t(k)]) formed->push_back(r);
            if (r == last) break;
        }
        return true;
    }

    // Every run that stands becomes one of the template, numbered in order.
    void Flatten() {
        walked_ = 0;
        int index = 0;
        for (int r = head_; r >= 0; r = runs_[std::size_t(r)].next) {
            Run& run = runs_[std::size_t(r)];
            run.parent = -1;
            run.depth = 0;
            run.index = ++index;
        }
    }

    // Appends to `to` what follows the open marker in `from`, which dies. Where `from` has room before that rest,
    // `to` is written there and takes over its buffer.
    void TakeRest(Run& to, Run& from) const {
        const QStringView head = View(to), rest = View(from).sliced(form_.open.size());
        const qsizetype room = from.from + form_.open.size();
        if (!rest.isEmpty())
            NoteOrigin(to, from.turn, std::clamp(from.pure - form_.open.size(), qsizetype(0), rest.size()));
        if (from.owned && head.size() <= room && rest.size() > head.size()) {
            const qsizetype at = room - head.size();
            std::copy(head.begin(), head.end(), from.own.begin() + at);
            to.own = std::move(from.own);
            to.owned = true;
            to.from = at;
            to.length = head.size() + rest.size();
        } else if (!rest.isEmpty()) {
            Append(to, rest);
        }
        Release(from);
    }

    const std::vector<NamedValue>& store_;
    const PlaceholderForm form_;
    const Which which_;
    const bool walkable_;
    QHash<QString, int> ids_;
    std::vector<int> entryIds_;
    std::vector<qsizetype> growth_;  // what each entry's fill adds to the text in UTF-8
    std::vector<qsizetype> marks_;   // how many runs its value adds
    qsizetype longestName_ = 0;
    std::vector<std::vector<int>> candidates_;  // the runs found to start each name's placeholder, in no order
    std::vector<std::vector<int>> entriesOf_;   // each name's entries, in order
    std::vector<int> flatEntries_;              // the entries filled on the whole text
    std::vector<int> touched_;                  // the names noted since the runs were cut
    std::vector<char> queued_;                  // whether a name's next entry is due
    std::priority_queue<int, std::vector<int>, std::greater<>> due_;  // the entries whose turns are to come
    int current_ = -1;                                                // the entry whose turn it is
    std::vector<Run> runs_;
    QString source_;  // the text the runs were cut from
    int head_ = -1;
    qsizetype size_ = 0, limit_ = 0;
    mutable qsizetype walked_ = 0;  // the steps that comparing places has taken since the runs were last flattened
};

PreparedFill::PreparedFill(const std::vector<NamedValue>& store, const PlaceholderForm& form)
    : fill_(std::make_unique<RunFill>(store, form, RunFill::Which::kEvery)) {}

PreparedFill::~PreparedFill() = default;

bool PreparedFill::Fill(QString& text, qsizetype limit) {
    return fill_->Fill(text, limit);
}

bool FillTemplate(QString& text, const std::vector<NamedValue>& store, const PlaceholderForm& form, qsizetype limit) {
    return PreparedFill(store, form).Fill(text, limit);
}

bool FillFirstOfEach(QString& text, const std::vector<NamedValue>& store, const PlaceholderForm& form,
                     qsizetype limit) {
    return RunFill(store, form, RunFill::Which::kFirst).Fill(text, limit);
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

// A UTF-16 unit that XML 1.0 can carry alone, not even as a character reference: not a control character but tab,
// line feed and carriage return, not U+FFFE or U+FFFF, and no half of a surrogate pair (those are taken in pairs).
bool IsXmlCharacter(char16_t c) {
    if (c < 0x20) return c == u'\t' || c == u'\n' || c == u'\r';
    return !QChar::isSurrogate(c) && c != 0xFFFE && c != 0xFFFF;
}

}  // namespace

QString EscapeXml(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        if (c == u'&') {
            out += QStringLiteral("&amp;");
        } else if (c == u'<') {
            out += QStringLiteral("&lt;");
        } else if (c == u'>') {
            out += QStringLiteral("&gt;");
        } else if (c == u'"') {
            out += QStringLiteral("&quot;");
        } else if (c == u'\'') {
            out += QStringLiteral("&apos;");
        } else if (QChar::isHighSurrogate(c) && i + 1 < value.size() && value[i + 1].isLowSurrogate()) {
            out += value[i];
            out += value[++i];
        } else if (IsXmlCharacter(c)) {
            out += value[i];
        }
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
