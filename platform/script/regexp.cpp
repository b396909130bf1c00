// The language's regular expression object and the objects of its matches. Patterns are read with the language's
// own syntax and translated for the library underneath where the two differ: "." stops only at a line feed, "$"
// without Multiline is the very end of the text, "[]" matches nothing and "[^]" anything, "\uXXXX" is a character,
// and an escaped letter that is no class or control is that letter. Global searches go on after an empty match one
// character further, so that "a*" finds "", "aaa", "" and "" in "baaac".
#include "platform/script/regexp.h"

#include <QRegularExpression>

#include <optional>
#include <vector>

namespace tv::script {

namespace {

// Throws the numbered language error; a name given is added in quotes after the table's text, so
// Fail(438, "Foo") reads "Object doesn't support this property or method: 'Foo'".
[[noreturn]] void Fail(std::int32_t number, const QString& name = {}) {
    if (name.isEmpty()) throw ScriptError::Language(number);
    throw ScriptError::Language(number, ErrorDescription(number) + QStringLiteral(": '%1'").arg(name));
}

bool IsHex(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool HexRun(const QString& p, qsizetype at, int count) {
    if (at + count > p.size()) return false;
    for (qsizetype i = at; i < at + count; ++i)
        if (!IsHex(p[i])) return false;
    return true;
}

// What one search may find, and the longest text a replacement may make: beyond them the search fails as "Out of
// memory" and "Out of string space" before the process runs out.
constexpr std::size_t kMostMatches = std::size_t{1} << 21;
// Counted in UTF-16 code units: 134,217,728 of them, which is 256 MiB as QString stores them.
constexpr qsizetype kLongestText = qsizetype{1} << 27;

// A raw string, so the backslashes reach the library. It is the inside of a class without its
// brackets; Translate puts it between "[" and "]" for both multiline anchors.
const QString kLineBreaks = QStringLiteral(R"(\n\r\x{2028}\x{2029})");

// The pattern of the language as the library reads it.
QString Translate(const QString& p, bool multiline) {
    // One pass from left to right, with inClass telling whether the position lies between "[" and
    // "]". Escapes are handled before the class test, so an escaped bracket neither opens nor
    // closes a class. Without Multiline, "^a.b$" becomes "\Aa[^\n]b\z".
    QString out;
    out.reserve(p.size() * 2);
    bool inClass = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == u'\\') {
            if (i + 1 >= p.size()) {
                out += QLatin1String("\\\\");  // a lone backslash at the end stands for itself
                break;
            }
            // Steps onto the escaped character; the branches below step further over what else
            // they consume, and the loop's own increment passes the last one.
            const QChar e = p[++i];
            if (e == u'u' && HexRun(p, i + 1, 4)) {
                out += QLatin1String("\\x{") + p.mid(i + 1, 4) + QLatin1Char('}');
                i += 4;
            } else if (e == u'x' && HexRun(p, i + 1, 2)) {
                out += QLatin1String("\\x") + p.mid(i + 1, 2);
                i += 2;
            } else if (e == u'c' && i + 1 < p.size() && p[i + 1].isLetter() && p[i + 1].unicode() < 128) {
                // Reached only with an ASCII letter after "\c"; "\c1" falls to the rule for
                // letters and becomes "c1".
                out += QLatin1String("\\c") + p[i + 1].toUpper();
                ++i;
            } else if (e == u'v') {
                // To the library "\v" is a whole class of vertical white space; here it is the
                // single character 0x0B.
                out += QLatin1String("\\x0B");
            } else if (e == u'b' && inClass) {
                // Inside a class "\b" is the backspace character; outside one it is a word
                // boundary and passes through the branch for letters below.
                out += QLatin1String("\\x08");
            } else if (e == u'0' && !(i + 1 < p.size() && p[i + 1].isDigit())) {
                // Zero with no digit after it is the NUL character. With a digit, as in "\012", it
                // goes to the last branch unchanged and the library reads it as octal.
                out += QLatin1String("\\x00");
            } else if (e.isLetter() && e.unicode() < 128) {
                // The language's escapes; any other letter is itself.
                if (QStringLiteral("dDwWsSnrtf").contains(e) || (!inClass && (e == u'b' || e == u'B')))
                    out += QLatin1Char('\\') + e;
                else
                    out += e;
            } else {
                // Digits, punctuation and letters beyond ASCII keep their backslash, so "\." stays
                // a literal dot and "\1" outside a class stays a back reference.
                out += QLatin1Char('\\') + e;
            }
            continue;
        }
        if (inClass) {
            if (c == u']') inClass = false;
            // An unescaped "[" within a class is an ordinary character here, but the library could
            // read it as the start of a named class such as "[:alpha:]", so it is escaped.
            out += c == u'[' ? QStringLiteral("\\[") : QString(c);
            continue;
        }
        switch (c.unicode()) {
            case u'[':
                // Both special forms are tested before a class is opened, because the library
                // takes a "]" right after "[" or "[^" as a member of the class and would look for
                // another one to close it.
                if (p.mid(i, 2) == QLatin1String("[]")) {
                    out += QLatin1String("(?!)");
                    ++i;
                } else if (p.mid(i, 3) == QLatin1String("[^]")) {
                    out += QLatin1String("[\\s\\S]");
                    i += 2;
                } else {
                    inClass = true;
                    out += c;
                    if (i + 1 < p.size() && p[i + 1] == u'^') out += p[++i];
                }
                break;
            case u'.':
                out += QLatin1String("[^\\n]");
                break;
            case u'$':
                // The multiline form only looks ahead, so the line break does not become part of
                // the match. "\z" is used since the library's own "$" also matches before a final
                // line feed.
                out +=
                    multiline ? QLatin1String("(?=[") + kLineBreaks + QLatin1String("]|\\z)") : QStringLiteral("\\z");
                break;
            case u'^':
                // The look-behind holds exactly one character and consumes nothing: the match
                // begins after the line break.
                out += multiline ? QLatin1String("(?:\\A|(?<=[") + kLineBreaks + QLatin1String("]))")
                                 : QStringLiteral("\\A");
                break;
            default:
                out += c;
        }
    }
    // A class left open is passed on as it stands; the library finds the pattern invalid and
    // Compiled fails with 5017.
    return out;
}

// One match copied out of the library's result, so it outlives the search. The index is zero-based
// and counts UTF-16 code units.
struct Found {
    QString value;
    qsizetype index = 0;
    std::vector<Value> subMatches;  // Empty for a group that took no part
};

// The groups of one match as a zero-based collection: item 0 is the first group of the pattern.
// The empty name is the default member and means Item, so the collection can be indexed directly.
class SubMatchesObject final : public Object {
public:
    explicit SubMatchesObject(std::vector<Value> values) : values_(std::move(values)) {}
    QString TypeName() const override { return QStringLiteral("ISubMatches"); }

    Value Invoke(const QString& name, Access access, std::span<Argument> args) override {
        const QString n = name.toLower();
        // Nothing here can be assigned. This is tested before the name, so even an unknown name
        // gives 450 on assignment, not 438.
        if (access == Access::Put) Fail(450, name.isEmpty() ? QStringLiteral("Item") : name);
        if (n == QLatin1String("count") && args.empty()) return Value::Long(static_cast<std::int32_t>(values_.size()));
        if (n.isEmpty() || n == QLatin1String("item")) {
            if (args.size() != 1) Fail(450, QStringLiteral("Item"));
            const std::int32_t i = args[0].value->ToLong();
            // ToLong has already rounded the index half to even, so 0.5 asks for item 0 and 1.5
            // for item 2. The sign is tested first because a negative number would turn into a
            // huge one in the cast.
            if (i < 0 || static_cast<std::size_t>(i) >= values_.size()) Fail(5);
            return values_[static_cast<std::size_t>(i)];
        }
        Fail(438, name);
    }
    // Gives a copy of the list, with groups that took no part still in their places.
    std::optional<std::vector<Value>> Members() override { return values_; }
    bool Has(const QString& name) const override {
        const QString n = name.toLower();
        return n == QLatin1String("count") || n == QLatin1String("item");
    }

private:
    std::vector<Value> values_;
};

// One match with its own Found, so it depends on neither the collection nor the RegExp object it
// came from. Its default member is Value.
class MatchObject final : public Object {
public:
    explicit MatchObject(Found found) : found_(std::move(found)) {}
    QString TypeName() const override { return QStringLiteral("IMatch2"); }

    Value Invoke(const QString& name, Access access, std::span<Argument> args) override {
        const QString n = name.toLower();
        if (access == Access::Put) Fail(450, name.isEmpty() ? QStringLiteral("Value") : name);
        if (n == QLatin1String("submatches")) {
            // Made anew at each read, with its own copy of the groups.
            auto subMatches = std::make_shared<SubMatchesObject>(found_.subMatches);
            // m.SubMatches(i) reads the collection and then its default member.
            if (!args.empty()) return subMatches->Invoke(QString(), access, args);
            return Value::ObjectOf(std::move(subMatches));
        }
        // Past SubMatches no member takes arguments. As the name is not yet checked, an unknown
        // one with arguments gives 450 and without them 438.
        if (!args.empty()) Fail(450, name.isEmpty() ? QStringLiteral("Value") : name);
        if (n.isEmpty() || n == QLatin1String("value")) return Value::String(found_.value);
        if (n == QLatin1String("firstindex")) return Value::Long(static_cast<std::int32_t>(found_.index));
        if (n == QLatin1String("length")) return Value::Long(static_cast<std::int32_t>(found_.value.size()));
        Fail(438, name);
    }
    bool Has(const QString& name) const override {
        const QString n = name.toLower();
        return n == QLatin1String("value") || n == QLatin1String("firstindex") || n == QLatin1String("length") ||
               n == QLatin1String("submatches");
    }

private:
    Found found_;
};

// The matches of one search; each Match object is made when it is first asked for.
class MatchesObject final : public Object {
public:
    // made_ takes its size from the member found_, not from the parameter, which has been moved
    // from by then. This relies on found_ being declared before made_.
    explicit MatchesObject(std::vector<Found> found) : found_(std::move(found)), made_(found_.size()) {}
    QString TypeName() const override { return QStringLiteral("IMatchCollection2"); }

    Value Invoke(const QString& name, Access access, std::span<Argument> args) override {
        const QString n = name.toLower();
        if (access == Access::Put) Fail(450, name.isEmpty() ? QStringLiteral("Item") : name);
        if (n == QLatin1String("count") && args.empty()) return Value::Long(static_cast<std::int32_t>(found_.size()));
        if (n.isEmpty() || n == QLatin1String("item")) {
            if (args.size() != 1) Fail(450, QStringLiteral("Item"));
            const std::int32_t i = args[0].value->ToLong();
            if (i < 0 || static_cast<std::size_t>(i) >= found_.size()) Fail(5);
            return Match(static_cast<std::size_t>(i));
        }
        Fail(438, name);
    }
    // Goes through Match, so a walk over the members meets the same objects that Item gives; it
    // makes those not yet asked for.
    std::optional<std::vector<Value>> Members() override {
        std::vector<Value> all;
        all.reserve(found_.size());
        for (std::size_t i = 0; i < found_.size(); ++i)
            all.push_back(Match(i));
        return all;
    }
    bool Has(const QString& name) const override {
        const QString n = name.toLower();
        return n == QLatin1String("count") || n == QLatin1String("item");
    }

private:
    // One object for each match, so that `ms(0) Is ms(0)`.
    Value Match(std::size_t i) {
        // The collection keeps a reference of its own, which is what makes later reads return the
        // same object.
        if (made_[i] == nullptr) made_[i] = std::make_shared<MatchObject>(found_[i]);
        return Value::ObjectOf(made_[i]);
    }

    std::vector<Found> found_;
    std::vector<std::shared_ptr<Object>> made_;
};

// Holds the settings and runs the searches. Assigning a property just stores it; Test, Execute and
// Replace all go through Search, which compiles the pattern when it is missing or out of date.
// Test wants one match whatever Global says, while Execute and Replace follow Global.
class RegExpObject final : public Object {
public:
    QString TypeName() const override { return QStringLiteral("IRegExp2"); }

    Value Invoke(const QString& name, Access access, std::span<Argument> args) override {
        const QString n = name.toLower();
        const bool put = access == Access::Put;
        if (n == QLatin1String("pattern"))
            return Property(put, args, [&](const Value* v) {
                // v is null for a read and the new value for an assignment. The text is not
                // checked here, so a wrong pattern is reported by the first search that uses it.
                if (v) pattern_ = v->ToString();
                return Value::String(pattern_);
            });
        if (n == QLatin1String("global")) return Flag(put, args, global_);
        if (n == QLatin1String("ignorecase")) return Flag(put, args, ignoreCase_);
        if (n == QLatin1String("multiline")) return Flag(put, args, multiline_);
        // The three flags and Pattern have returned by now, and nothing else accepts an
        // assignment.
        if (put) Fail(450, name);
        if (n == QLatin1String("test")) {
            if (args.size() != 1) Fail(450, name);
            return Value::Boolean(!Search(args[0].value->ToString(), false).empty());
        }
        if (n == QLatin1String("execute")) {
            if (args.size() != 1) Fail(450, name);
            // The search runs to its end here and the collection owns the results, so later
            // changes to the properties do not alter it.
            return Value::ObjectOf(std::make_shared<MatchesObject>(Search(args[0].value->ToString(), global_)));
        }
        if (n == QLatin1String("replace")) {
            if (args.size() != 2) Fail(450, name);
            return Value::String(Replace(args[0].value->ToString(), args[1].value->ToString()));
        }
        Fail(438, name.isEmpty() ? QStringLiteral("default") : name);
    }

    bool Has(const QString& name) const override {
        // Must list the names Invoke answers, in lower case, since the name asked for is lowered
        // before the comparison.
        static const QStringList kMembers = {QStringLiteral("pattern"),    QStringLiteral("global"),
                                             QStringLiteral("ignorecase"), QStringLiteral("multiline"),
                                             QStringLiteral("test"),       QStringLiteral("execute"),
                                             QStringLiteral("replace")};
        return kMembers.contains(name.toLower());
    }

private:
    template <class F>
    Value Property(bool put, std::span<Argument> args, F&& access) {
        // An assignment brings the new value as its one argument and returns Empty. An index on
        // either a read or an assignment makes the argument count wrong and gives 450.
        if (put) {
            if (args.size() != 1) Fail(450);
            access(args.back().value);
            return {};
        }
        if (!args.empty()) Fail(450);
        return access(nullptr);
    }

    Value Flag(bool put, std::span<Argument> args, bool& flag) {
        // ToBoolean may throw before the assignment takes place, which leaves the flag as it was.
        return Property(put, args, [&](const Value* v) {
            if (v) flag = v->ToBoolean();
            return Value::Boolean(flag);
        });
    }

    // Compiles at the first search and again after a change of pattern, IgnoreCase or Multiline.
    // Global is left out of the comparison because it affects only how Search loops. The reference
    // holds until the next recompilation.
    const QRegularExpression& Compiled() {
        if (!compiled_ || compiledPattern_ != pattern_ || compiledIgnoreCase_ != ignoreCase_ ||
            compiledMultiline_ != multiline_) {
            QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
            if (ignoreCase_) options |= QRegularExpression::CaseInsensitiveOption;
            // Multiline is worked into the translated anchors and is not given to the library as
            // an option.
            compiled_.emplace(Translate(pattern_, multiline_), options);
            compiledPattern_ = pattern_;
            compiledIgnoreCase_ = ignoreCase_;
            compiledMultiline_ = multiline_;
        }
        // Tested outside the block above, so an invalid pattern that is already cached fails again
        // at each use.
        if (!compiled_->isValid()) Fail(5017);
        return *compiled_;
    }

    // Every match (or the first), each search starting where the last match ended, one further after an empty one.
    std::vector<Found> Search(const QString& text, bool all) {
        const QRegularExpression& re = Compiled();
        std::vector<Found> found;
        qsizetype at = 0;
        // The text is checked once, on the first search; the searches after it skip the check.
        QRegularExpression::MatchOptions options = QRegularExpression::NoMatchOption;
        // The end of the text is a valid start, since an empty match can lie there. For "a*" in
        // "baaac" the starts are 0, 1, 4 and 5, and 6 ends the loop.
        while (at <= text.size()) {
            // The whole text is given with an offset, not a piece of it, so anchors and
            // look-behinds see what comes before. Without Multiline a global "^a" therefore finds
            // one match in "aaa".
            const QRegularExpressionMatch m = re.match(text, at, QRegularExpression::NormalMatch, options);
            options = QRegularExpression::DontCheckSubjectStringMatchOption;
            if (!m.hasMatch()) break;
            Found f;
            f.value = m.captured(0);
            f.index = m.capturedStart(0);
            // Each group gets an entry, so an entry's position is the group number less one. A
            // negative start marks a group that took no part, unlike one that matched an empty
            // text.
            for (int g = 1; g <= re.captureCount(); ++g)
                f.subMatches.push_back(m.capturedStart(g) < 0 ? Value() : Value::String(m.captured(g)));
            found.push_back(std::move(f));
            if (found.size() > kMostMatches) Fail(7);
            if (!all) break;
            at = m.capturedEnd(0) > m.capturedStart(0) ? m.capturedEnd(0) : m.capturedEnd(0) + 1;
            // The step after an empty match may land between the two halves of a surrogate pair,
            // where a search must not start, least of all with the text check off. at is at least
            // 1 here, so text[at - 1] exists.
            if (at < text.size() && text[at].isLowSurrogate() && text[at - 1].isHighSurrogate()) ++at;
        }
        return found;
    }

    QString Replace(const QString& text, const QString& with) {
        // Copies the text between matches and expands the replacement for each match. With pattern
        // "(\d+)-(\d+)", the text "2024-05" and the replacement "$2/$1" give "05/2024".
        const std::vector<Found> found = Search(text, global_);
        QString out;
        // Where the part of the text already dealt with ends. Matches come in ascending order and
        // do not overlap, so f.index is never below it.
        qsizetype copied = 0;
        for (const Found& f : found) {
            out += QStringView(text).mid(copied, f.index - copied);
            const qsizetype end = f.index + f.value.size();
            for (qsizetype i = 0; i < with.size(); ++i) {
                const QChar c = with[i];
                // A "$" that ends the replacement has nothing to select and is copied as it is.
                if (c != u'$' || i + 1 >= with.size()) {
                    out += c;
                    continue;
                }
                const QChar next = with[i + 1];
                if (next == u'$') {
                    out += u'$';
                } else if (next == u'&') {
                    out += f.value;
                } else if (next == u'`') {
                    out += QStringView(text).left(f.index);
                } else if (next == u'\'') {
                    out += QStringView(text).mid(end);
                } else if (next >= u'1' && next <= u'9' &&
                           static_cast<std::size_t>(next.unicode() - u'0') <= f.subMatches.size()) {
                    // One digit is read, so "$12" is group 1 followed by "2". A number above the
                    // group count fails the condition, and "$3" with two groups stays "$3".
                    const Value& sub = f.subMatches[static_cast<std::size_t>(next.unicode() - u'1')];
                    if (!sub.IsEmpty()) out += sub.RawString();
                } else {
                    out += c;  // any other "$" stands for itself
                    // Skips the step below, so the character after the "$" is read on its own in
                    // the next round.
                    continue;
                }
                ++i;
            }
            copied = end;
            // Tested after each match, because "$`" and "$'" can each add nearly the whole text
            // for one match, and the output could grow with the square of the input.
            if (out.size() > kLongestText) Fail(14);
        }
        // The rest after the last match, or the whole text when nothing matched.
        out += QStringView(text).mid(copied);
        return out;
    }

    QString pattern_;
    bool global_ = false, ignoreCase_ = false, multiline_ = false;
    std::optional<QRegularExpression> compiled_;
    // The settings compiled_ was built from; Compiled must update them together with it.
    QString compiledPattern_;
    bool compiledIgnoreCase_ = false, compiledMultiline_ = false;
};

}  // namespace

std::shared_ptr<Object> MakeRegExp() {
    return std::make_shared<RegExpObject>();
}

}  // namespace tv::script
