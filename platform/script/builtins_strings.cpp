// The built-in functions on texts: lengths, parts, searches, replacing, splitting and joining, case, characters and
// their codes.
#include "platform/script/builtins_support.h"

#include "platform/files/cp1251.h"

#include <algorithm>

namespace tv::script {

namespace {

// Upper bound, in 16-bit characters, on what the growing functions here may build: 2^27 =
// 134217728. Space and StringOf test the requested count before they allocate; Replace, Join and
// Escape test the output as it grows. Passing it raises error 14.
constexpr qsizetype kLongestText = qsizetype{1} << 27;

// Positions past the end of the arguments count as not Null, so callers may list optional ones.
// Callers pick which positions make the whole result Null and which make it an error.
bool AnyNull(Args args, std::initializer_list<std::size_t> which) {
    for (std::size_t i : which)
        if (i < args.size() && args[i].IsNull()) return true;
    return false;
}

// Only the value 1 turns case folding on. An argument that is absent, skipped or any other number
// leaves the comparison case-sensitive.
Qt::CaseSensitivity Compare(Args args, std::size_t i) {
    return Given(args, i) && args[i].ToLong() == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

// For counts of characters or bytes: zero is allowed, a negative number raises error 5. Callers
// run it before their Null test, so Left(Null, -1) is an error and not Null.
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
    // A count beyond the end is no error: QString::left gives the whole text, so Left("ab", 5) is
    // "ab".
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
    // -1 is the internal mark for "up to the end", which QString::mid understands. A script can't
    // pass it itself, since Count rejects negative lengths.
    const std::int32_t length = Given(a, 2) ? Count(a[2]) : -1;
    if (a[0].IsNull()) return Value::Null();
    // Script positions start at 1 and Qt's at 0. Mid("abcd", 2, 2) becomes mid(1, 2) and gives
    // "bc"; a start past the end gives an empty text.
    return Value::String(a[0].ToString().mid(start - 1, length));
}

Value InStr(BuiltinContext&, Args a) {
    // InStr(s1, s2) or InStr(start, s1, s2[, compare])
    const bool withStart = a.size() >= 3;
    // Index of the searched text; the sought one follows it. From three arguments on, the first is
    // taken as the start, so a compare argument can be passed only together with a start.
    const std::size_t first = withStart ? 1 : 0;
    const std::int32_t start = withStart ? a[0].ToLong() : 1;
    if (start < 1) Throw(5);
    if (AnyNull(a, {first, first + 1})) return Value::Null();
    const QString text = a[first].ToString(), sought = a[first + 1].ToString();
    // This test comes before the one for an empty sought text, so the order decides the edge
    // cases: InStr("", "") is 0, while InStr(2, "abc", "") is 2.
    if (start > text.size()) return Value::Long(0);
    if (sought.isEmpty()) return Value::Long(start);
    // indexOf gives -1 when nothing is found, and the + 1 turns that into 0 as well as making a
    // hit count from 1. The result counts from the beginning of the text, not from `start`.
    return Value::Long(static_cast<std::int32_t>(text.indexOf(sought, start - 1, Compare(a, 3)) + 1));
}

Value InStrRev(BuiltinContext&, Args a) {
    // -1 stands for the end of the text, whether it was passed or left out. Zero and other
    // negative numbers raise error 5.
    const std::int32_t start = Given(a, 2) ? a[2].ToLong() : -1;
    if (start == 0 || start < -1) Throw(5);
    if (AnyNull(a, {0, 1})) return Value::Null();
    const QString text = a[0].ToString(), sought = a[1].ToString();
    const qsizetype from = start == -1 ? text.size() : start;
    if (from > text.size()) return Value::Long(0);
    if (sought.isEmpty()) return Value::Long(static_cast<std::int32_t>(from));
    // The match must end at or before position `from`.
    const qsizetype last = from - sought.size();
    // Needed because lastIndexOf reads a negative position as counted from the end of the text,
    // which would find matches past `from`.
    if (last < 0) return Value::Long(0);
    // `last` is the highest index at which a match may begin. For InStrRev("abcabc", "bc", 5),
    // `from` is 5 and `last` is 3, so the "bc" at index 4 is passed over and the one at index 1
    // gives 2.
    return Value::Long(static_cast<std::int32_t>(text.lastIndexOf(sought, last, Compare(a, 3)) + 1));
}

// Builds the result in one pass from left to right. Unlike most functions here, it raises error 94
// for a Null text instead of returning Null. Replace("aXbXc", "X", "-", 3) first cuts the text to
// "bXc" and then gives "b-c".
Value Replace(BuiltinContext&, Args a) {
    const std::int32_t start = Given(a, 3) ? a[3].ToLong() : 1;
    const std::int32_t count = Given(a, 4) ? a[4].ToLong() : -1;
    if (start < 1 || count < -1) Throw(5);
    if (AnyNull(a, {0, 1, 2})) Throw(94);
    // The result begins at `start`: what lies before it is dropped.
    QString text = a[0].ToString().mid(start - 1);
    const QString find = a[1].ToString(), with = a[2].ToString();
    // An empty sought text would be found at the same place again and again without moving `at`,
    // so it has to leave before the loop.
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
        // The search goes on behind the match in the source text, so inserted text is never
        // searched again. Replacing "a" by "aa" therefore ends.
        at = found + find.size();
        ++done;
        if (out.size() > kLongestText) Throw(14);
    }
    // Copies what follows the last match; with no match at all this is the whole text.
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
    // Both cases give an array without elements, whose upper bound is -1, and not an array holding
    // one empty text.
    if (text.isEmpty() || count == 0) return MakeArray({});
    if (delimiter.isEmpty()) return MakeArray({Value::String(text)});
    const Qt::CaseSensitivity cs = Compare(a, 3);
    qsizetype at = 0;
    // Stops one part short of `count`, because the rest of the text becomes the last part
    // undivided. Split("a,b,c", ",", 2) gives "a" and "b,c". With -1 there is no limit.
    while (count < 0 || static_cast<std::int32_t>(parts.size()) < count - 1) {
        const qsizetype found = text.indexOf(delimiter, at, cs);
        if (found < 0) break;
        // Neighbouring delimiters give an empty part between them: "a,,b" has three parts.
        parts.push_back(Value::String(text.mid(at, found - at)));
        at = found + delimiter.size();
    }
    parts.push_back(Value::String(text.mid(at)));
    return MakeArray(std::move(parts));
}

Value Join(BuiltinContext&, Args a) {
    // `upper` holds one bound for each dimension, so this admits one-dimensional arrays only.
    if (!a[0].IsArray() || a[0].RawArray()->upper.size() != 1) Throw(13);
    const QString delimiter = Given(a, 1) ? a[1].ToString() : QStringLiteral(" ");
    QString out;
    bool first = true;
    for (const Value& e : a[0].RawArray()->elements) {
        if (!first) out += delimiter;
        first = false;
        // A Null element adds no text but keeps its delimiter, so the number of places in the
        // result still matches the array.
        if (!e.IsNull()) out += e.ToString();
        if (out.size() > kLongestText) Throw(14);
    }
    return Value::String(out);
}

// Strips only the ordinary space; tabs, line ends and no-break spaces stay, which is why
// QString::trimmed would not do the same. The second loop stops at `begin`, so a text of spaces
// alone ends as an empty range.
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
    // Qt converts without regard to the locale, and the result may be longer than the input: "ß"
    // becomes "SS".
    return a[0].IsNull() ? Value::Null() : Value::String(a[0].ToString().toUpper());
}
Value LCase(BuiltinContext&, Args a) {
    return a[0].IsNull() ? Value::Null() : Value::String(a[0].ToString().toLower());
}

Value Space(BuiltinContext&, Args a) {
    const std::int32_t n = Count(a[0]);
    // Tested before the QString is made, so an excessive count raises an error without allocating
    // the memory.
    if (n > kLongestText) Throw(14);
    return Value::String(QString(n, QLatin1Char(' ')));
}

// Repeats one character, taken from the first character of a text or from a code. Only the first
// character counts: a count of 3 with "xy" gives "xxx".
Value StringOf(BuiltinContext&, Args a) {
    const std::int32_t n = Count(a[0]);
    if (a[1].IsNull()) return Value::Null();
    if (n > kLongestText) Throw(14);
    QChar c;
    if (a[1].IsString()) {
        if (a[1].RawString().isEmpty()) Throw(5);
        c = a[1].RawString()[0];
    } else {
        // A number is cut to its low byte instead of being rejected, then read as a CP1251 code:
        // 321 is 0x141, the byte 0x41, thus "A". Chr raises an error for such a number.
        c = DecodeCp1251(QByteArray(1, static_cast<char>(a[1].ToLong() & 0xFF)))[0];
    }
    return Value::String(QString(n, c));
}

Value StrComp(BuiltinContext&, Args a) {
    if (AnyNull(a, {0, 1})) return Value::Null();
    const int c = QString::compare(a[0].ToString(), a[1].ToString(), Compare(a, 2));
    // QString::compare promises only the sign of its result, so it is brought down to exactly -1,
    // 0 or 1.
    return Value::Integer(static_cast<std::int16_t>(c < 0 ? -1 : c > 0 ? 1 : 0));
}

Value Chr(BuiltinContext&, Args a) {
    const std::int32_t code = a[0].ToLong();
    if (code < 0 || code > 255) Throw(5);
    return Value::String(DecodeCp1251(QByteArray(1, static_cast<char>(code))));
}

// The inverse of Chr for characters that CP1251 has. The cast to unsigned char keeps codes from
// 128 up positive: Cyrillic "А" gives 192 and not -64.
Value Asc(BuiltinContext&, Args a) {
    const QString text = a[0].ToString();
    if (text.isEmpty()) Throw(5);
    const QByteArray bytes = EncodeCp1251(QStringView(text).left(1));
    return Value::Integer(static_cast<std::int16_t>(bytes.isEmpty() ? '?' : static_cast<unsigned char>(bytes[0])));
}

Value ChrW(BuiltinContext&, Args a) {
    const std::int32_t code = a[0].ToLong();
    // Takes both readings of a 16-bit code, signed and unsigned. The mask makes them one: -1 and
    // 65535 both give U+FFFF.
    if (code < -32768 || code > 65535) Throw(5);
    return Value::String(QString(QChar(static_cast<char16_t>(code & 0xFFFF))));
}

Value AscW(BuiltinContext&, Args a) {
    const QString text = a[0].ToString();
    if (text.isEmpty()) Throw(5);
    // Codes from 0x8000 up come out negative in a 16-bit Integer: U+FFFF gives -1. ChrW accepts
    // these negative values, so the two undo each other.
    return Value::Integer(static_cast<std::int16_t>(text[0].unicode()));
}

Value StrReverse(BuiltinContext&, Args a) {
    NotNull(a[0]);
    QString text = a[0].ToString();
    std::reverse(text.begin(), text.end());
    return Value::String(text);
}

// Filter(texts, sought[, include[, compare]]): the elements of a one-dimensional array that hold the sought text
// (or, with include False, that do not), in a new array.
Value Filter(BuiltinContext&, Args a) {
    NotNull(a[0]);
    NotNull(a[1]);
    if (!a[0].IsArray() || a[0].RawArray()->upper.size() != 1) Throw(13);
    const QString sought = a[1].ToString();
    // Stays true when the third argument is left out; an explicit Null there is an error, not a
    // default.
    bool include = true;
    if (Given(a, 2)) {
        NotNull(a[2]);
        include = a[2].ToBoolean();
    }
    const Qt::CaseSensitivity cs = Compare(a, 3);
    std::vector<Value> kept;
    for (const Value& e : a[0].RawArray()->elements) {
        // Null elements are matched as empty texts, and kept ones come back as texts. With a
        // non-empty sought text they fall out when `include` is true and stay when it is false.
        const QString text = e.IsNull() ? QString() : e.ToString();
        if (text.contains(sought, cs) == include) kept.push_back(Value::String(text));
    }
    return MakeArray(std::move(kept));
}

// Escape: letters, digits and @*_+-./ stay; other characters below 256 become %XX, the rest %uXXXX.
Value Escape(BuiltinContext&, Args a) {
    if (a[0].IsNull()) return Value::Null();
    const QString text = a[0].ToString();
    static const QString kKept = QStringLiteral("@*_+-./");
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The limit of 128 matters because isLetterOrNumber is also true for letters of other
        // scripts, and those must be escaped: "я" becomes %u044F. A percent sign isn't in the kept
        // set, so it becomes %25 and Unescape can restore it.
        if ((u < 128 && QChar::isLetterOrNumber(u)) || kKept.contains(c))
            out += c;
        else if (u < 256)
            out += QLatin1Char('%') + QStringLiteral("%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
        else
            out += QLatin1String("%u") + QStringLiteral("%1").arg(u, 4, 16, QLatin1Char('0')).toUpper();
        if (out.size() > kLongestText) Throw(14);
    }
    return Value::String(out);
}

// The number of `count` hexadecimal digits at `at`, or -1.
int HexDigits(const QString& text, qsizetype at, int count) {
    if (at + count > text.size()) return -1;
    int v = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        // isDigit is also true for digits of other scripts, whose distance from "0" would be no
        // digit value; the test against 128 keeps them out.
        const int digit = QChar::isDigit(text[i].unicode()) && text[i].unicode() < 128 ? text[i].unicode() - u'0'
                          : text[i].toLower() >= u'a' && text[i].toLower() <= u'f'
                              ? text[i].toLower().unicode() - u'a' + 10
                              : -1;
        if (digit < 0) return -1;
        v = v * 16 + digit;
    }
    return v;
}

// Unescape: %XX and %uXXXX become their characters; anything else stays as it is.
Value Unescape(BuiltinContext&, Args a) {
    if (a[0].IsNull()) return Value::Null();
    const QString text = a[0].ToString();
    QString out;
    out.reserve(text.size());
    // A single pass that never reads its own output again: "%2541" gives "%41" and not "A". A
    // malformed sequence falls through to the last line, which copies the percent sign, and the
    // following characters are then read as usual.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%') {
            if (i + 1 < text.size() && text[i + 1] == u'u') {
                if (const int v = HexDigits(text, i + 2, 4); v >= 0) {
                    out += QChar(static_cast<char16_t>(v));
                    // The sequence is six characters long; the loop's own step adds the sixth. The
                    // two-digit form below skips 2 + 1 = 3 in the same way.
                    i += 5;
                    continue;
                }
            } else if (const int v = HexDigits(text, i + 1, 2); v >= 0) {
                out += QChar(static_cast<char16_t>(v));
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return Value::String(out);
}

// --- the byte forms: a text is its characters' 16-bit codes, low byte first. A part of an odd number of bytes gets
// a zero byte to make its last character whole.

QByteArray BytesOf(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        bytes += static_cast<char>(c.unicode() & 0xFF);
        bytes += static_cast<char>(c.unicode() >> 8);
    }
    return bytes;
}

// The inverse of BytesOf. The casts to unsigned char are needed, as a negative char would be
// widened with ones and spoil the other half of the code.
QString TextOf(QByteArray bytes) {
    if (bytes.size() % 2 != 0) bytes += '\0';
    QString text;
    text.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i < bytes.size(); i += 2)
        text += QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            static_cast<unsigned char>(bytes[i + 1]) << 8));
    return text;
}

Value LenB(BuiltinContext&, Args a) {
    if (a[0].IsNull()) return Value::Null();
    return Value::Long(static_cast<std::int32_t>(a[0].ToString().size() * 2));
}

Value AscB(BuiltinContext&, Args a) {
    const QString text = a[0].ToString();
    if (text.isEmpty()) Throw(5);
    // The low byte comes first, so this is the first byte of the text: "я", U+044F, gives 0x4F =
    // 79.
    return Value::Integer(static_cast<std::int16_t>(text[0].unicode() & 0xFF));
}

Value ChrB(BuiltinContext&, Args a) {
    const std::int32_t code = a[0].ToLong();
    if (code < 0 || code > 255) Throw(5);
    // TextOf adds the high byte of zero, so the result is one whole character with the code given.
    return Value::String(TextOf(QByteArray(1, static_cast<char>(code))));
}

Value LeftB(BuiltinContext&, Args a) {
    const std::int32_t n = Count(a[1]);
    if (a[0].IsNull()) return Value::Null();
    // LeftB("AB", 3) takes the bytes 41 00 42, and the added zero completes the last pair, giving
    // "AB".
    return Value::String(TextOf(BytesOf(a[0].ToString()).left(n)));
}

Value RightB(BuiltinContext&, Args a) {
    const std::int32_t n = Count(a[1]);
    if (a[0].IsNull()) return Value::Null();
    return Value::String(TextOf(BytesOf(a[0].ToString()).right(n)));
}

Value MidB(BuiltinContext&, Args a) {
    const std::int32_t start = a[1].ToLong();
    if (start < 1) Throw(5);
    const std::int32_t length = Given(a, 2) ? Count(a[2]) : -1;
    if (a[0].IsNull()) return Value::Null();
    // Bytes are paired anew from the first one taken, so an even start joins halves of two
    // neighbouring characters. MidB("AB", 3, 2) starts on a character and gives "B".
    return Value::String(TextOf(BytesOf(a[0].ToString()).mid(start - 1, length)));
}

// InStrB([start, ]text, sought[, compare]): the byte position of the sought bytes, from 1.
Value InStrB(BuiltinContext&, Args a) {
    const bool withStart = a.size() >= 3;
    const std::size_t first = withStart ? 1 : 0;
    const std::int32_t start = withStart ? a[0].ToLong() : 1;
    if (start < 1) Throw(5);
    if (AnyNull(a, {first, first + 1})) return Value::Null();
    QString text = a[first].ToString(), sought = a[first + 1].ToString();
    // Case has to be folded while these are still texts, since the search below compares bare
    // bytes.
    if (Compare(a, 3) == Qt::CaseInsensitive) {
        text = text.toLower();
        sought = sought.toLower();
    }
    const QByteArray bytes = BytesOf(text);
    if (start > bytes.size()) return Value::Long(0);
    if (sought.isEmpty()) return Value::Long(start);
    // Counts bytes, so InStrB("AB", "B") is 3. A match may begin in the middle of a character,
    // which gives an even position.
    return Value::Long(static_cast<std::int32_t>(bytes.indexOf(BytesOf(sought), start - 1) + 1));
}

// The two numbers agree with what each function reads: arguments below the first are indexed
// without a test, those from there up to the second go through Given, Compare or the size. Change
// them together with the function. The two entries with a further true are those whose first
// argument is an array.
constexpr Builtin kStringBuiltins[] = {
    {"strreverse", 1, 1, StrReverse},
    {"filter", 2, 4, Filter, true},
    {"escape", 1, 1, Escape},
    {"unescape", 1, 1, Unescape},
    {"lenb", 1, 1, LenB},
    {"ascb", 1, 1, AscB},
    {"chrb", 1, 1, ChrB},
    {"leftb", 2, 2, LeftB},
    {"rightb", 2, 2, RightB},
    {"midb", 2, 3, MidB},
    {"instrb", 2, 4, InStrB},
    {"len", 1, 1, Len},
    {"left", 2, 2, Left},
    {"right", 2, 2, Right},
    {"mid", 2, 3, Mid},
    {"instr", 2, 4, InStr},
    {"instrrev", 2, 4, InStrRev},
    {"replace", 3, 6, Replace},
    {"split", 1, 4, Split},
    {"join", 1, 2, Join, true},
    {"trim", 1, 1, Trim},
    {"ltrim", 1, 1, LTrim},
    {"rtrim", 1, 1, RTrim},
    {"ucase", 1, 1, UCase},
    {"lcase", 1, 1, LCase},
    {"space", 1, 1, Space},
    {"string", 2, 2, StringOf},
    {"strcomp", 2, 3, StrComp},
    {"chr", 1, 1, Chr},
    {"asc", 1, 1, Asc},
    {"chrw", 1, 1, ChrW},
    {"ascw", 1, 1, AscW},
};

}  // namespace

std::span<const Builtin> StringBuiltins() {
    // The span points into a table with static storage, so it stays valid for the whole run and
    // nothing is copied.
    return kStringBuiltins;
}

}  // namespace tv::script
