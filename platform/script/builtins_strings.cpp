// The built-in functions on texts: lengths, parts, searches, replacing, splitting and joining, case, characters and
// their codes.
#include "platform/script/builtins_support.h"

#include "platform/files/cp1251.h"

namespace tv::script {

namespace {

constexpr qsizetype kLongestText = qsizetype{1} << 27;

bool AnyNull(Args args, std::initializer_list<std::size_t> which) {
    for (std::size_t i : which)
        if (i < args.size() && args[i].IsNull()) return true;
    return false;
}

Qt::CaseSensitivity Compare(Args args, std::size_t i) {
    return Given(args, i) && args[i].ToLong() == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

std::int32_t Count(const Value& v) {
    const std::int32_t n = v.ToLong();
    if (n < 0) Throw(5);
    return n;
}

// --- strings ---------------------------------------------------------------------------------------------------------

Value Len(BuiltinContext&, Args a) {
    if (a[0].IsNull()) return Value::Null();
    return Value::Long(static_cast<std::int32_t>(a[0].ToString().size()));
}

Value Left(BuiltinContext&, Args a) {
    const std::int32_t n = Count(a[1]);
    if (a[0].IsNull()) return Value::Null();
    return Value::String(a[0].ToString().left(n));
}

Value Right(BuiltinContext&, Args a) {
    const std::int32_t n = Count(a[1]);
    if (a[0].IsNull()) return Value::Null();
    return Value::String(a[0].ToString().right(n));
}

Value Mid(BuiltinContext&, Args a) {
    const std::int32_t start = a[1].ToLong();
    if (start < 1) Throw(5);
    const std::int32_t length = Given(a, 2) ? Count(a[2]) : -1;
    if (a[0].IsNull()) return Value::Null();
    return Value::String(a[0].ToString().mid(start - 1, length));
}

Value InStr(BuiltinContext&, Args a) {
    // InStr(s1, s2) or InStr(start, s1, s2[, compare])
    const bool withStart = a.size() >= 3;
    const std::size_t first = withStart ? 1 : 0;
    const std::int32_t start = withStart ? a[0].ToLong() : 1;
    if (start < 1) Throw(5);
    if (AnyNull(a, {first, first + 1})) return Value::Null();
    const QString text = a[first].ToString(), sought = a[first + 1].ToString();
    if (start > text.size()) return Value::Long(0);
    if (sought.isEmpty()) return Value::Long(start);
    return Value::Long(static_cast<std::int32_t>(text.indexOf(sought, start - 1, Compare(a, 3)) + 1));
}

Value InStrRev(BuiltinContext&, Args a) {
    const std::int32_t start = Given(a, 2) ? a[2].ToLong() : -1;
    if (start == 0 || start < -1) Throw(5);
    if (AnyNull(a, {0, 1})) return Value::Null();
    const QString text = a[0].ToString(), sought = a[1].ToString();
    const qsizetype from = start == -1 ? text.size() : start;
    if (from > text.size()) return Value::Long(0);
    if (sought.isEmpty()) return Value::Long(static_cast<std::int32_t>(from));
    // The match must end at or before position `from`.
    const qsizetype last = from - sought.size();
    if (last < 0) return Value::Long(0);
    return Value::Long(static_cast<std::int32_t>(text.lastIndexOf(sought, last, Compare(a, 3)) + 1));
}

Value Replace(BuiltinContext&, Args a) {
    const std::int32_t start = Given(a, 3) ? a[3].ToLong() : 1;
    const std::int32_t count = Given(a, 4) ? a[4].ToLong() : -1;
    if (start < 1 || count < -1) Throw(5);
    if (AnyNull(a, {0, 1, 2})) return Value::Null();
    // The result begins at `start`: what lies before it is dropped.
    QString text = a[0].ToString().mid(start - 1);
    const QString find = a[1].ToString(), with = a[2].ToString();
    if (find.isEmpty() || count == 0) return Value::String(text);
    const Qt::CaseSensitivity cs = Compare(a, 5);
    QString out;
    qsizetype at = 0;
    int done = 0;
    while (count < 0 || done < count) {
        const qsizetype found = text.indexOf(find, at, cs);
        if (found < 0) break;
        out += QStringView(text).mid(at, found - at);
        out += with;
        at = found + find.size();
        ++done;
        if (out.size() > kLongestText) Throw(14);
    }
    out += QStringView(text).mid(at);
    return Value::String(out);
}

Value Split(BuiltinContext&, Args a) {
    if (a[0].IsNull()) return Value::Null();
    const QString text = a[0].ToString();
    const QString delimiter = Given(a, 1) ? a[1].ToString() : QStringLiteral(" ");
    const std::int32_t count = Given(a, 2) ? a[2].ToLong() : -1;
    if (count < -1) Throw(5);
    std::vector<Value> parts;
    if (text.isEmpty() || count == 0) return MakeArray({});
    if (delimiter.isEmpty()) return MakeArray({Value::String(text)});
    const Qt::CaseSensitivity cs = Compare(a, 3);
    qsizetype at = 0;
    while (count < 0 || static_cast<std::int32_t>(parts.size()) < count - 1) {
        const qsizetype found = text.indexOf(delimiter, at, cs);
        if (found < 0) break;
        parts.push_back(Value::String(text.mid(at, found - at)));
        at = found + delimiter.size();
    }
    parts.push_back(Value::String(text.mid(at)));
    return MakeArray(std::move(parts));
}

Value Join(BuiltinContext&, Args a) {
    if (!a[0].IsArray() || a[0].RawArray()->upper.size() != 1) Throw(13);
    const QString delimiter = Given(a, 1) ? a[1].ToString() : QStringLiteral(" ");
    QString out;
    bool first = true;
    for (const Value& e : a[0].RawArray()->elements) {
        if (!first) out += delimiter;
        first = false;
        if (!e.IsNull()) out += e.ToString();
        if (out.size() > kLongestText) Throw(14);
    }
    return Value::String(out);
}

QString TrimSpaces(const QString& text, bool left, bool right) {
    qsizetype begin = 0, end = text.size();
    if (left)
        while (begin < end && text[begin] == QLatin1Char(' '))
            ++begin;
    if (right)
        while (end > begin && text[end - 1] == QLatin1Char(' '))
            --end;
    return text.mid(begin, end - begin);
}

Value Trim(BuiltinContext&, Args a) {
    return a[0].IsNull() ? Value::Null() : Value::String(TrimSpaces(a[0].ToString(), true, true));
}
Value LTrim(BuiltinContext&, Args a) {
    return a[0].IsNull() ? Value::Null() : Value::String(TrimSpaces(a[0].ToString(), true, false));
}
Value RTrim(BuiltinContext&, Args a) {
    return a[0].IsNull() ? Value::Null() : Value::String(TrimSpaces(a[0].ToString(), false, true));
}
Value UCase(BuiltinContext&, Args a) {
    return a[0].IsNull() ? Value::Null() : Value::String(a[0].ToString().toUpper());
}
Value LCase(BuiltinContext&, Args a) {
    return a[0].IsNull() ? Value::Null() : Value::String(a[0].ToString().toLower());
}

Value Space(BuiltinContext&, Args a) {
    const std::int32_t n = Count(a[0]);
    if (n > kLongestText) Throw(14);
    return Value::String(QString(n, QLatin1Char(' ')));
}

Value StringOf(BuiltinContext&, Args a) {
    const std::int32_t n = Count(a[0]);
    if (a[1].IsNull()) return Value::Null();
    if (n > kLongestText) Throw(14);
    QChar c;
    if (a[1].IsString()) {
        if (a[1].RawString().isEmpty()) Throw(5);
        c = a[1].RawString()[0];
    } else {
        c = DecodeCp1251(QByteArray(1, static_cast<char>(a[1].ToLong() & 0xFF)))[0];
    }
    return Value::String(QString(n, c));
}

Value StrComp(BuiltinContext&, Args a) {
    if (AnyNull(a, {0, 1})) return Value::Null();
    const int c = QString::compare(a[0].ToString(), a[1].ToString(), Compare(a, 2));
    return Value::Integer(static_cast<std::int16_t>(c < 0 ? -1 : c > 0 ? 1 : 0));
}

Value Chr(BuiltinContext&, Args a) {
    const std::int32_t code = a[0].ToLong();
    if (code < 0 || code > 255) Throw(5);
    return Value::String(DecodeCp1251(QByteArray(1, static_cast<char>(code))));
}

Value Asc(BuiltinContext&, Args a) {
    const QString text = a[0].ToString();
    if (text.isEmpty()) Throw(5);
    const QByteArray bytes = EncodeCp1251(QStringView(text).left(1));
    return Value::Integer(static_cast<std::int16_t>(bytes.isEmpty() ? '?' : static_cast<unsigned char>(bytes[0])));
}

Value ChrW(BuiltinContext&, Args a) {
    const std::int32_t code = a[0].ToLong();
    if (code < -32768 || code > 65535) Throw(5);
    return Value::String(QString(QChar(static_cast<char16_t>(code & 0xFFFF))));
}

Value AscW(BuiltinContext&, Args a) {
    const QString text = a[0].ToString();
    if (text.isEmpty()) Throw(5);
    return Value::Integer(static_cast<std::int16_t>(text[0].unicode()));
}

constexpr Builtin kStringBuiltins[] = {
    {"len", 1, 1, Len},         {"left", 2, 2, Left},         {"right", 2, 2, Right},     {"mid", 2, 3, Mid},
    {"instr", 2, 4, InStr},     {"instrrev", 2, 4, InStrRev}, {"replace", 3, 6, Replace}, {"split", 1, 4, Split},
    {"join", 1, 2, Join, true}, {"trim", 1, 1, Trim},         {"ltrim", 1, 1, LTrim},     {"rtrim", 1, 1, RTrim},
    {"ucase", 1, 1, UCase},     {"lcase", 1, 1, LCase},       {"space", 1, 1, Space},     {"string", 2, 2, StringOf},
    {"strcomp", 2, 3, StrComp}, {"chr", 1, 1, Chr},           {"asc", 1, 1, Asc},         {"chrw", 1, 1, ChrW},
    {"ascw", 1, 1, AscW},
};

}  // namespace

std::span<const Builtin> StringBuiltins() {
    return kStringBuiltins;
}

}  // namespace tv::script
