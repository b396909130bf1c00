// Values of the script language: construction, the language's coercions, and numbers and dates as text.
#include "platform/script/value.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace tv::script {

namespace {

// ParseDateText subtracts it and SplitOleDate adds it back, so day 0 is the same day in both
// directions.
constexpr qint64 kOleDayZero = 2415019;  // the Julian day of 30 December 1899

struct Described {
    std::int32_t number;
    const char* text;
};

// Looked up by number from the top, so of two rows with one number the first would win. The texts
// are read as Latin-1 and must keep to that character set.
constexpr Described kDescriptions[] = {
    {5, "Invalid procedure call or argument"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {10, "This array is fixed or temporarily locked"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {28, "Out of stack space"},
    {35, "Sub or Function not defined"},
    {51, "Internal error"},
    {53, "File not found"},
    {91, "Object variable not set"},
    {92, "For loop not initialized"},
    {94, "Invalid use of Null"},
    {424, "Object required"},
    {429, "ActiveX component can't create object"},
    {432, "File name or class name not found during Automation operation"},
    {438, "Object doesn't support this property or method"},
    {440, "Automation error"},
    {450, "Wrong number of arguments or invalid property assignment"},
    {451, "Object not a collection"},
    {481, "Invalid picture"},
    {500, "Variable is undefined"},
    {501, "Illegal assignment"},
    {506, "Class not defined"},
    {1001, "Out of memory"},
    {1002, "Syntax error"},
    {1003, "Expected ':'"},
    {1005, "Expected '('"},
    {1006, "Expected ')'"},
    {1007, "Expected ']'"},
    {1010, "Expected identifier"},
    {1011, "Expected '='"},
    {1012, "Expected 'If'"},
    {1013, "Expected 'To'"},
    {1014, "Expected 'End'"},
    {1015, "Expected 'Function'"},
    {1016, "Expected 'Sub'"},
    {1017, "Expected 'Then'"},
    {1018, "Expected 'Wend'"},
    {1019, "Expected 'Loop'"},
    {1020, "Expected 'Next'"},
    {1021, "Expected 'Case'"},
    {1022, "Expected 'Select'"},
    {1023, "Expected expression"},
    {1024, "Expected statement"},
    {1025, "Expected end of statement"},
    {1026, "Expected integer constant"},
    {1027, "Expected 'While' or 'Until'"},
    {1028, "Expected 'While', 'Until' or end of statement"},
    {1029, "Expected 'With'"},
    {1030, "Identifier too long"},
    {1031, "Invalid number"},
    {1032, "Invalid character"},
    {1033, "Unterminated string constant"},
    {1034, "Unterminated comment"},
    {1037, "Invalid use of 'Me' keyword"},
    {1038, "'loop' without 'do'"},
    {1039, "Invalid 'exit' statement"},
    {1040, "Invalid 'for' loop control variable"},
    {1041, "Name redefined"},
    {1042, "Must be first statement on the line"},
    {1043, "Cannot assign to non-ByVal argument"},
    {1044, "Cannot use parentheses when calling a Sub"},
    {1045, "Expected literal constant"},
    {1046, "Expected 'In'"},
    {1047, "Expected 'Class'"},
    {1048, "Must be defined inside a Class"},
    {1049, "Expected Let or Set or Get in property declaration"},
    {1050, "Expected 'Property'"},
    {1051, "Number of arguments must be consistent across properties specification"},
    {1052, "Cannot have multiple default property/method in a Class"},
    {1053, "Class initialize or terminate do not have arguments"},
    {1054, "Property set or let must have at least one argument"},
    {1055, "Unexpected 'Next'"},
    {1056, "'Default' can be specified only on 'Property' or 'Function' or 'Sub'"},
    {1057, "'Default' specification must also specify 'Public'"},
    {1058, "'Default' specification can only be on Property Get"},
    {5016, "Regular Expression object expected"},
    {5017, "Syntax error in regular expression"},
    {5018, "Unexpected quantifier"},
    {5019, "Expected ']' in regular expression"},
    {5020, "Expected ')' in regular expression"},
    {5021, "Invalid range in character set"},
};

bool DescribedNumber(std::int32_t number) {
    for (const Described& d : kDescriptions)
        if (d.number == number) return true;
    return false;
}

[[noreturn]] void Throw(std::int32_t number) {
    throw ScriptError::Language(number);
}

// Rounds first and tests the range afterwards: 2147483647.4 still fits, while 2147483647.5 rounds
// to 2147483648 and overflows. The test must come before the cast, which is undefined for a double
// outside the range. Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
std::int32_t RoundToLong(double v) {
    if (!std::isfinite(v)) Throw(6);
    const double r = std::nearbyint(v);  // the default rounding mode rounds half to even
    if (r < -2147483648.0 || r > 2147483647.0) Throw(6);
    return static_cast<std::int32_t>(r);
}

}  // namespace

// Builds an error of the language itself. An empty description is filled from the table, and
// numbers 1000 to 1099 count as compilation errors by their source. The number goes into the low
// 16 bits of the hresult, so 13 becomes 0x800A000D.
ScriptError ScriptError::Language(std::int32_t number, QString description) {
    ScriptError e;
    e.number = number;
    e.description = description.isEmpty() ? ErrorDescription(number) : std::move(description);
    e.source = number >= 1000 && number < 1100 ? QStringLiteral("VBScript compilation error")
                                               : QStringLiteral("VBScript runtime error");
    e.hresult = 0x800A0000u | static_cast<std::uint32_t>(number & 0xFFFF);
    return e;
}

ScriptError ScriptError::Raised(std::int32_t number, QString source, QString description) {
    ScriptError e;
    e.number = number;
    // Numbers from 1 to 65535 are wrapped as in Language. Others are taken to be complete result
    // codes and keep their bits: -2147467259 becomes 0x80004005.
    e.hresult = number > 0 && number < 65536 ? 0x800A0000u | static_cast<std::uint32_t>(number)
                                             : static_cast<std::uint32_t>(number);
    e.source = source.isEmpty() ? QStringLiteral("VBScript runtime error") : std::move(source);
    // Only the small numbers are looked up in the table; a result code without a description gets
    // the general text on the next line.
    if (description.isEmpty() && number > 0 && number < 65536) description = ErrorDescription(number);
    e.description = description.isEmpty() ? QStringLiteral("Unknown runtime error") : std::move(description);
    return e;
}

// The source is set again because Language chooses it by number and would call one outside 1000 to
// 1099, such as 28, a runtime error.
ScriptError ScriptError::Compile(std::int32_t number, int line) {
    ScriptError e = Language(number);
    e.source = QStringLiteral("VBScript compilation error");  // a text too deep to run fails as it compiles
    e.line = line;
    return e;
}

QString ErrorDescription(std::int32_t number) {
    for (const Described& d : kDescriptions)
        if (d.number == number) return QString::fromLatin1(d.text);
    return DescribedNumber(number) ? QString() : QStringLiteral("Unknown runtime error");
}

// An empty source selects the message about a wrongly named function, with the name at its end.
// Otherwise the text holds the hresult as eight lower-case hexadecimal digits, the description and
// the line, as in "Error (800a000d)" for number 13.
QString RunFailureText(const ScriptError& error, const QString& function) {
    if (error.source.isEmpty())
        return QStringLiteral(
                   "Ошибка выполнения сценария:\nВозможно, что при вызове неправильно указано название "
                   "функции.\nВы пытаетесь вызвать функцию- ") +
               function;
    // The three texts go in through a single call of arg, so a "%1" inside a description is not
    // taken for a place to fill.
    return QStringLiteral("Error (%1)\t%2\t Строка %3")
        .arg(QStringLiteral("%1").arg(error.hresult, 8, 16, QChar(u'0')), error.description,
             QString::number(error.line));
}

// Integer, Long, Boolean, Byte and Error share the field n_.i, and type_ alone tells them apart.
// The parameter type of each maker keeps the number in its range.
Value Value::Integer(std::int16_t v) {
    Value r(Type::Integer);
    r.n_.i = v;
    return r;
}
Value Value::Long(std::int32_t v) {
    Value r(Type::Long);
    r.n_.i = v;
    return r;
}
Value Value::Single(float v) {
    Value r(Type::Single);
    r.n_.f = v;
    return r;
}
Value Value::Double(double v) {
    Value r(Type::Double);
    r.n_.d = v;
    return r;
}
// Takes the amount already scaled: 1.5 is passed as 15000.
Value Value::Currency(std::int64_t tenThousandths) {
    Value r(Type::Currency);
    r.n_.c = tenThousandths;
    return r;
}
// Days from 30 December 1899, with the time of day as the fraction, in the same field as a Double.
Value Value::Date(double oleDate) {
    Value r(Type::Date);
    r.n_.d = oleDate;
    return r;
}
Value Value::Boolean(bool v) {
    Value r(Type::Boolean);
    // True is stored as -1, and that is the number the conversions to Long and Double give for it.
    r.n_.i = v ? -1 : 0;
    return r;
}
Value Value::Byte(std::uint8_t v) {
    Value r(Type::Byte);
    r.n_.i = v;
    return r;
}
Value Value::String(QString v) {
    Value r(Type::String);
    r.s_ = std::move(v);
    // A null QString is replaced, so the text of a String value is never null.
    if (r.s_.isNull()) r.s_ = QLatin1String("");
    return r;
}
Value Value::Error(std::int32_t code) {
    Value r(Type::Error);
    r.n_.i = code;
    return r;
}
// The object is shared, not copied: copies of this value refer to the same one. A null pointer is
// accepted and still makes a value of type Object.
Value Value::ObjectOf(std::shared_ptr<Object> object) {
    Value r(Type::Object);
    r.o_ = std::move(object);
    return r;
}
// Shares the array with whoever else holds the pointer; Copy makes a separate one.
Value Value::ArrayOf(std::shared_ptr<ArrayData> array) {
    Value r(Type::Array);
    r.a_ = std::move(array);
    return r;
}

// Goes by the type alone. Empty, Boolean and Date count as numeric, while a String does not, even
// when it holds "12".
bool Value::IsNumeric() const {
    switch (type_) {
        case Type::Empty:
        case Type::Integer:
        case Type::Long:
        case Type::Single:
        case Type::Double:
        case Type::Currency:
        case Type::Date:
        case Type::Boolean:
        case Type::Byte:
            return true;
        default:
            return false;
    }
}

// The conversion most of the others fall back on. Null gives error 94, a value with no number
// gives 13, and a number that is not finite gives 6.
double Value::ToDouble() const {
    switch (type_) {
        case Type::Empty:
            return 0;
        case Type::Null:
            Throw(94);
        case Type::Integer:
        case Type::Long:
        case Type::Boolean:
        case Type::Byte:
        case Type::Error:
            return n_.i;
        // A NaN or an infinity comes only from a component; no number can be made of it.
        case Type::Single:
            if (!std::isfinite(n_.f)) Throw(6);
            return n_.f;
        case Type::Double:
        case Type::Date:
            if (!std::isfinite(n_.d)) Throw(6);
            return n_.d;
        case Type::Currency:
            return static_cast<double>(n_.c) / 10000.0;
        case Type::String:
            if (auto v = ParseNumber(s_)) {
                if (std::isinf(*v)) Throw(6);  // a number written beyond the Double's range
                return *v;
            }
            // Tried after the number, so a text that is both counts as a number. "29.12.2026" has
            // no number's form and gives its day count, 46385; "10:30" gives 0.4375.
            if (auto d = ParseDateText(s_)) return *d;
            Throw(13);
        case Type::Object:
        case Type::Array:
            break;
    }
    Throw(13);
}

std::int32_t Value::ToLong() const {
    switch (type_) {
        case Type::Integer:
        case Type::Long:
        case Type::Boolean:
        case Type::Byte:
            return n_.i;
        case Type::Currency: {
            // Half to even on the exact ten-thousandths.
            std::int64_t whole = n_.c / 10000, rest = n_.c % 10000;
            // The remainder has the sign of the amount, hence one line for each sign. 2.5 is
            // 25000: whole 2 is even and stays. 3.5 has an odd whole and becomes 4, and -3.5
            // becomes -4.
            if (rest > 5000 || (rest == 5000 && (whole & 1) != 0)) ++whole;
            if (rest < -5000 || (rest == -5000 && (whole & 1) != 0)) --whole;
            if (whole < -2147483648LL || whole > 2147483647LL) Throw(6);
            return static_cast<std::int32_t>(whole);
        }
        default:
            return RoundToLong(ToDouble());
    }
}

std::uint8_t Value::ToByte() const {
    const std::int32_t v = ToLong();
    // The range applies to the rounded number: 255.4 gives 255, but 255.5 rounds to 256 and
    // overflows.
    if (v < 0 || v > 255) Throw(6);
    return static_cast<std::uint8_t>(v);
}

// The result is in ten-thousandths, the form Currency is stored in. Whole types are scaled as
// integers and plain decimal texts digit by digit; the others go through a double.
std::int64_t Value::ToCurrency() const {
    switch (type_) {
        case Type::Currency:
            return n_.c;
        case Type::Integer:
        case Type::Long:
        case Type::Boolean:
        case Type::Byte:
            return std::int64_t{n_.i} * 10000;
        case Type::String: {
            // A plain decimal text is read exactly, so that the whole range keeps its last digits.
            static const QRegularExpression plain(QStringLiteral(R"(^\s*([+-]?)(\d{1,15})(?:\.(\d*))?\s*$)"));
            const QRegularExpressionMatch m = plain.match(s_);
            if (!m.hasMatch()) break;
            const QString fraction = m.captured(3);
            // Fifteen digits times 10000 can come near 10^19, more than 64 bits with a sign can
            // hold, so the sum is kept in 128 bits until the range is tested.
            __int128 v = static_cast<__int128>(m.captured(2).toLongLong()) * 10000;
            // Adds the first four decimals by weight, and missing ones count as zero: "1.25" gives
            // 10000 + 2000 + 500 = 12500.
            for (qsizetype i = 0, unit = 1000; i < 4; ++i, unit /= 10)
                if (i < fraction.size()) v += fraction[i].digitValue() * unit;
            // Half to even on what lies beyond the fourth decimal.
            const QStringView rest = QStringView(fraction).mid(std::min<qsizetype>(4, fraction.size()));
            // "1.00005" lies exactly halfway above 10000, which is even and stays; "1.00015" lies
            // above 10001 and becomes 10002. In "1.000051" a further digit follows the 5, so it
            // rounds up to 10001.
            if (!rest.isEmpty() && rest[0] >= u'5') {
                const bool exactHalf =
                    rest[0] == u'5' && std::all_of(rest.begin() + 1, rest.end(), [](QChar c) { return c == u'0'; });
                if (!exactHalf || (v & 1) != 0) ++v;
            }
            // The sign comes last, so the digits above are rounded as a magnitude and both signs
            // round alike.
            if (m.captured(1) == QLatin1String("-")) v = -v;
            if (v > INT64_MAX || v < INT64_MIN) Throw(6);
            return static_cast<std::int64_t>(v);
        }
        default:
            break;
    }
    const double scaled = ToDouble() * 10000.0;
    // The range is +-922,337,203,685,477.5807; 2^63 itself does not fit.
    if (!std::isfinite(scaled) || scaled >= 9223372036854775808.0 || scaled < -9223372036854775808.0) Throw(6);
    // Rounding after the range test cannot push the number out of range, because doubles of that
    // size have no fraction left.
    return static_cast<std::int64_t>(std::nearbyint(scaled));
}

std::int16_t Value::ToInteger() const {
    const std::int32_t v = ToLong();
    // As in ToByte, tested after rounding: 32767.5 becomes 32768 and overflows.
    if (v < -32768 || v > 32767) Throw(6);
    return static_cast<std::int16_t>(v);
}

bool Value::ToBoolean() const {
    switch (type_) {
        case Type::Empty:
            return false;
        case Type::Null:
            Throw(94);
        case Type::String:
            if (s_.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
            if (s_.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
            if (auto v = ParseNumber(s_)) {
                if (std::isinf(*v)) Throw(6);
                return *v != 0;
            }
            Throw(13);
        case Type::Object:
        case Type::Array:
            Throw(13);
        default:
            return ToDouble() != 0;
    }
}

QString Value::ToString() const {
    switch (type_) {
        case Type::Empty:
            return QLatin1String("");
        case Type::Null:
            Throw(94);
        case Type::Integer:
        case Type::Long:
        case Type::Byte:
            return QString::number(n_.i);
        case Type::Boolean:
            return n_.i != 0 ? QStringLiteral("True") : QStringLiteral("False");
        case Type::Single:
            return FormatNumberText(n_.f, 7);
        case Type::Double:
            return FormatNumberText(n_.d, 15);
        case Type::Currency:
            return FormatCurrencyText(n_.c);
        case Type::Date:
            return FormatDateText(ToDouble());  // a NaN has no date to show
        case Type::String:
            return s_;
        case Type::Error:
            return QStringLiteral("Error %1").arg(n_.i);
        case Type::Object:
        case Type::Array:
            break;
    }
    Throw(13);
}

double Value::ToHostDouble() const {
    if (type_ == Type::Double || type_ == Type::Date) return n_.d;
    if (type_ == Type::Single) return n_.f;
    return ToDouble();
}

double Value::ToDate() const {
    if (type_ == Type::Date) return ToDouble();
    double d = 0;
    if (type_ == Type::String) {
        if (auto parsed = ParseDateText(s_))
            d = *parsed;
        else if (auto v = ParseNumber(s_))
            d = *v;
        else
            Throw(13);
    } else {
        d = ToDouble();
    }
    // A number beyond the years 100 to 9999 is no date.
    if (!(d > kEarliestDate - 1 && d < kLatestDate)) Throw(6);
    return d;
}

// A value that is no object gives 424, but an Object value holding a null pointer returns that
// null to the caller.
std::shared_ptr<Object> Value::ToObject() const {
    if (type_ != Type::Object) Throw(424);
    return o_;
}

// Arrays are copied with the arrays nested in them; objects inside are shared with the original. A
// value that is no array, or an array without data, is returned as a plain copy. made may be null;
// otherwise the approximate bytes of the new arrays are added to what it already holds.
Value Value::Copy(std::size_t* made) const {
    if (type_ != Type::Array || a_ == nullptr) return *this;
    // The nested arrays wait in a list for their copy rather than on the machine stack, so that no depth of
    // nesting can exhaust it.
    struct Pending {
        // Neither pointer owns anything: the source value keeps from alive, and root, directly or
        // through its elements, keeps to alive.
        const ArrayData* from;
        ArrayData* to;
    };
    Value root = ArrayOf(std::make_shared<ArrayData>());
    std::vector<Pending> pending{{a_.get(), root.a_.get()}};
    while (!pending.empty()) {
        // Taken by value before the entry is removed, since the pushes below may move the list's
        // storage.
        const auto [from, to] = pending.back();
        pending.pop_back();
        to->upper = from->upper;
        to->elements.reserve(from->elements.size());
        if (made != nullptr) *made += sizeof(ArrayData) + from->elements.size() * sizeof(Value);
        for (const Value& e : from->elements) {
            if (e.type_ != Type::Array || e.a_ == nullptr) {
                to->elements.push_back(e);
                continue;
            }
            auto inner = std::make_shared<ArrayData>();
            // The raw pointer stays good when inner moves into its parent, because the array
            // itself does not move. It is filled in a later round.
            pending.push_back({e.a_.get(), inner.get()});
            to->elements.push_back(ArrayOf(std::move(inner)));
        }
    }
    return root;
}

// Hands the elements over so that a deep nest of arrays is not freed by one destructor call inside
// another.
ArrayData::~ArrayData() {
    FreeInOrder(std::move(elements));
}

// The outermost call on a thread runs the loop and owns the lists. Freeing an array there calls
// this function again through the array's destructor; the inner call finds freeing set, adds its
// elements as a new list and returns. The machine stack thus stays shallow however deep the
// nesting.
void FreeInOrder(std::vector<Value>&& values) {
    // Numbers and texts hold nothing that could nest: they go as the caller drops them.
    if (std::none_of(values.begin(), values.end(), [](const Value& v) { return v.IsArray() || v.IsObject(); })) return;
    // The innermost lists last: what the value being freed gives up is freed before its next sibling.
    thread_local std::vector<std::vector<Value>>* freeing = nullptr;
    if (freeing != nullptr) {
        freeing->push_back(std::move(values));
        // Lists are emptied from the back, so reversing them frees the elements in their original
        // order.
        std::reverse(freeing->back().begin(), freeing->back().end());
        return;
    }
    std::vector<std::vector<Value>> lists;
    lists.push_back(std::move(values));
    std::reverse(lists.back().begin(), lists.back().end());
    // Must be set before the first value goes, or the nested calls would each start a loop of
    // their own.
    freeing = &lists;
    while (!lists.empty()) {
        if (lists.back().empty()) {
            lists.pop_back();
            continue;
        }
        // Taken out before it goes: its freeing may add a list and move the others.
        const Value next = std::move(lists.back().back());
        // Removes the emptied slot while this list is still the last one. The value itself goes at
        // the end of the round, and only then can a new list be added.
        lists.back().pop_back();
    }
    // lists ends with this call, so the pointer must not outlast it; a later call has to start its
    // own loop.
    freeing = nullptr;
}

// Turns one index per dimension into a position in elements, the first index running fastest. With
// upper bounds 2 and 3 the indices (1, 2) give 1 + 2 * 3 = 7. A wrong count of indices or one out
// of bounds gives error 9.
std::size_t ArrayData::Offset(std::span<const std::int32_t> indices) const {
    if (indices.size() != upper.size()) Throw(9);
    std::size_t offset = 0, stride = 1;
    for (std::size_t d = 0; d < indices.size(); ++d) {
        // Bounds are inclusive and start at 0. A dimension whose upper bound is -1 has no
        // elements, so any index into it fails.
        if (indices[d] < 0 || indices[d] > upper[d]) Throw(9);
        offset += static_cast<std::size_t>(indices[d]) * stride;
        stride *= static_cast<std::size_t>(upper[d]) + 1;
    }
    return offset;
}

// Takes inclusive upper bounds: 2 and 3 make 3 * 4 = 12 elements. No dimensions at all, or a bound
// of -1, make an array without elements.
std::shared_ptr<ArrayData> ArrayData::Make(std::vector<std::int32_t> upper) {
    constexpr std::size_t kMostElements = std::size_t{1} << 24;
    std::size_t count = upper.empty() ? 0 : 1;
    for (std::int32_t u : upper) {
        if (u < -1) Throw(9);
        count *= static_cast<std::size_t>(u) + 1;  // u + 1 would overflow at the largest bound
        // Tested after each factor, so the product cannot overflow: a count of at most 2^24 times
        // at most 2^31 fits in 64 bits. Testing only at the end could let a wrapped product pass.
        if (count > kMostElements) Throw(7);
    }
    auto array = std::make_shared<ArrayData>();
    array->upper = std::move(upper);
    array->elements.resize(count);
    return array;
}

// Returns nothing when the text is not a number, and does not throw. A decimal number too large
// for a Double comes back as an infinity, which callers must test for.
std::optional<double> ParseNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    if (t.size() > 2 && t[0] == QLatin1Char('&')) {
        const QChar kind = t[1].toLower();
        const int base = kind == QLatin1Char('h') ? 16 : kind == QLatin1Char('o') ? 8 : 0;
        if (base == 0) return std::nullopt;
        bool ok = false;
        const qulonglong v = t.mid(2).toULongLong(&ok, base);
        // More than 32 bits are refused, not cut off: "&H1FFFFFFFF" is no number.
        if (!ok || v > 0xFFFFFFFFull) return std::nullopt;
        // Hexadecimal and octal texts are 32-bit patterns, so &HFFFFFFFF reads as -1.
        return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
    }
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eEdD][+-]?\d+)?$)"));
    if (!number.match(t).hasMatch()) return std::nullopt;
    QString plain = t;
    // Past the pattern a "d" can only be the exponent mark, so replacing it throughout is right:
    // "1D3" becomes "1e3", which is 1000.
    plain.replace(QLatin1Char('d'), QLatin1Char('e')).replace(QLatin1Char('D'), QLatin1Char('e'));
    bool ok = false;
    const double v = plain.toDouble(&ok);  // QString::toDouble reads the C locale
    // The text is a number by its form: what fails to convert is beyond the Double's range (an infinity, which
    // every use overflows on) or below its smallest, which reads as 0.
    if (!ok && !std::isinf(v)) return 0.0;
    return v;
}

QString FormatNumberText(double value, int significant) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    char buffer[64];
    // The G form drops trailing zeros and changes to an exponent for very large and very small
    // numbers: with 15 digits, 10^15 gives "1E+15" and 0.00001 gives "1E-05".
    std::snprintf(buffer, sizeof buffer, "%.*G", significant, value);
    QString text = QString::fromLatin1(buffer);
    // Negative zero, and nothing else, prints as "-0"; it is shown without the sign.
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    return text;
}

QString FormatCurrencyText(std::int64_t tenThousandths) {
    const bool negative = tenThousandths < 0;
    // Subtracted as unsigned, because the lowest 64-bit number has no positive counterpart and
    // negating it directly would overflow.
    const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(tenThousandths)
                                             : static_cast<std::uint64_t>(tenThousandths);
    QString text = QString::number(magnitude / 10000);
    if (const std::uint64_t fraction = magnitude % 10000; fraction != 0) {
        // Padded to four digits so that zeros after the point are kept: 500 gives "0500" and then
        // "0.05". The loop below ends because the fraction is not zero. In the same way -12500
        // gives "-1.25".
        QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return negative ? QLatin1Char('-') + text : text;
}

namespace {

struct DateParts {
    QDate date;
    QTime time;
};

// The whole part counts days and the fraction is a time of day without sign, also before day 0:
// -1.25 is 29 December 1899 at 6:00, not a quarter day before it.
DateParts SplitOleDate(double oleDate) {
    double days = std::trunc(oleDate);
    double fraction = std::fabs(oleDate - days);
    // A time that rounds to the next day moves the day on.
    qint64 ms = std::llround(fraction * 86400000.0);
    // Rounds to whole seconds, half a second going up, since a time stored as a binary fraction
    // seldom falls exactly on one.
    ms = (ms + 500) / 1000 * 1000;
    if (ms >= 86400000) {
        ms -= 86400000;
        days += oleDate < 0 ? -1 : 1;
    }
    return {QDate::fromJulianDay(kOleDayZero + static_cast<qint64>(days)), QTime::fromMSecsSinceStartOfDay(int(ms))};
}

}  // namespace

QString FormatDateText(double oleDate) {
    const DateParts parts = SplitOleDate(oleDate);
    const bool hasTime = parts.time != QTime(0, 0);
    // A time on day 0 is shown without a date, so 0.25 gives "6:00:00". Midnight is shown without
    // a time, and 0 itself must show something, so it gives "30.12.1899". 46385.5 gives
    // "29.12.2026 12:00:00".
    const bool hasDate = std::trunc(oleDate) != 0 || !hasTime;
    QString text;
    if (hasDate) text = parts.date.toString(QStringLiteral("dd.MM.yyyy"));
    if (hasTime) {
        if (!text.isEmpty()) text += QLatin1Char(' ');
        text += parts.time.toString(QStringLiteral("H:mm:ss"));
    }
    return text;
}

// Reads a date, a time, or a date followed by a time, and gives day 0 to a time alone. A text of
// another form, or one naming an impossible day or time, returns nothing; no error is thrown here.
std::optional<double> ParseDateText(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*(?:(\d{1,4})([./-])(\d{1,2})\2(\d{1,4}))?\s*(?:(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?)?\s*$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    // Both halves of the pattern are optional, so blank text matches it too; at least one half
    // must have been found. The back reference to the separator makes a mixed "29.12/2026" fail.
    if (!m.hasMatch() || (m.capturedLength(1) == 0 && m.capturedLength(5) == 0)) return std::nullopt;
    double result = 0;
    if (m.capturedLength(1) > 0) {
        int a = m.captured(1).toInt(), b = m.captured(3).toInt(), c = m.captured(4).toInt();
        const QChar separator = m.captured(2)[0];
        int year = 0, month = 0, day = 0;
        // Four digits in front are a year whatever the separator. Otherwise "/" means month first,
        // and "." or "-" day first.
        if (m.capturedLength(1) == 4) {
            year = a, month = b, day = c;  // 2026-12-29
        } else if (separator == QLatin1Char('/')) {
            month = a, day = b, year = c;  // 12/29/2026
        } else {
            day = a, month = b, year = c;  // 29.12.2026
        }
        // A month that cannot be one, beside a day that can, is read with the two swapped: 13/4/2026 is 13 April.
        if (m.capturedLength(1) != 4 && month > 12 && day >= 1 && day <= 12) std::swap(month, day);
        // A year of one or two digits is of this century below 30 and of the last one from 30.
        const int yearDigits = m.capturedLength(1) == 4 ? 4 : static_cast<int>(m.capturedLength(4));
        // 29 becomes 2029 and 30 becomes 1930. A year of three digits is taken as written, and
        // when the year stood in front nothing is added.
        if (yearDigits <= 2) year += year < 30 ? 2000 : 1900;
        const QDate date(year, month, day);
        // QDate refuses days the calendar does not have, such as 31 April.
        if (!date.isValid()) return std::nullopt;
        result = static_cast<double>(date.toJulianDay() - kOleDayZero);
    }
    if (m.capturedLength(5) > 0) {
        int hour = m.captured(5).toInt();
        // Seconds left out leave an empty capture, which toInt reads as 0.
        const int minute = m.captured(6).toInt(), second = m.captured(7).toInt();
        if (m.capturedLength(8) > 0) {
            if (hour < 1 || hour > 12) return std::nullopt;
            const bool pm = m.captured(8).toLower() == QLatin1String("pm");
            // Twelve counts as zero before the half day is added: 12 AM gives 0, 12 PM gives 12
            // and 1 PM gives 13.
            hour = hour % 12 + (pm ? 12 : 0);
        }
        if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
        const double fraction = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
        // Before day 0 the time is taken away, the convention SplitOleDate reads back: 29 December
        // 1899 at 6:00 is -1 - 0.25 = -1.25.
        result = result < 0 ? result - fraction : result + fraction;
    }
    return result;
}

}  // namespace tv::script
