// The operators of the language. Arithmetic works in the widest type of its operands (Byte, Integer, Long,
// Single, Double, Date) and widens its result when it overflows, as the language does; beyond the Double there is
// nothing wider, and a result that leaves its range (an infinity, or the NaN of infinities met) is an overflow.
#include "platform/script/operators.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace tv::script {

namespace {

// From the least precise to the most; Date last, so that a date moved by a number stays a date.
enum class Rank : std::uint8_t { Byte, Integer, Long, Single, Double, Currency, Date };

[[noreturn]] void Throw(std::int32_t number) {
    throw ScriptError::Language(number);
}

// The arithmetic type of an operand; strings count as Double.
Rank RankOf(const Value& v) {
    switch (v.type()) {
        case Type::Byte:
            return Rank::Byte;
        case Type::Empty:
        case Type::Integer:
        case Type::Boolean:
            return Rank::Integer;
        case Type::Long:
        case Type::Error:
            return Rank::Long;
        case Type::Single:
            return Rank::Single;
        case Type::Currency:
            return Rank::Currency;
        case Type::Date:
            return Rank::Date;
        case Type::Double:
        case Type::String:
            return Rank::Double;
        default:
            Throw(13);
    }
}

Rank Wider(Rank a, Rank b) {
    if ((a == Rank::Single && b == Rank::Long) || (a == Rank::Long && b == Rank::Single)) return Rank::Double;
    return a > b ? a : b;
}

// A date that stays within the language's years, or an overflow.
Value DateIn(double v) {
    if (!(v > kEarliestDate - 1 && v < kLatestDate)) Throw(6);
    return Value::Date(v);
}

// A result in the rank, or in the next wider one when it does not fit.
Value Fit(double v, Rank rank) {
    if (!std::isfinite(v)) Throw(6);
    switch (rank) {
        case Rank::Byte:
            if (v >= 0 && v <= 255) return Value::Byte(static_cast<std::uint8_t>(v));
            [[fallthrough]];
        case Rank::Integer:
            if (v >= -32768 && v <= 32767) return Value::Integer(static_cast<std::int16_t>(v));
            [[fallthrough]];
        case Rank::Long:
            if (v >= -2147483648.0 && v <= 2147483647.0) return Value::Long(static_cast<std::int32_t>(v));
            return Value::Double(v);
        case Rank::Single:
            if (std::fabs(v) <= FLT_MAX) return Value::Single(static_cast<float>(v));
            return Value::Double(v);
        case Rank::Currency:
            return Value::Currency(Value::Double(v).ToCurrency());
        case Rank::Date:
            return DateIn(v);
        case Rank::Double:
            break;
    }
    return Value::Double(v);
}

// Currency arithmetic is exact on the ten-thousandths: both sides become Currency first, and a result beyond the
// type's range overflows (there is no wider type to go to).
Value CurrencyArithmetic(Op op, std::int64_t x, std::int64_t y) {
    std::int64_t r = 0;
    switch (op) {
        case Op::Add:
            if (__builtin_add_overflow(x, y, &r)) Throw(6);
            return Value::Currency(r);
        case Op::Subtract:
            if (__builtin_sub_overflow(x, y, &r)) Throw(6);
            return Value::Currency(r);
        default: {
            const __int128 product = static_cast<__int128>(x) * y;
            __int128 q = product / 10000, rest = product % 10000;
            if (rest < 0) rest = -rest;
            if (rest > 5000 || (rest == 5000 && (q & 1) != 0)) q += product < 0 ? -1 : 1;
            if (q > INT64_MAX || q < INT64_MIN) Throw(6);
            return Value::Currency(static_cast<std::int64_t>(q));
        }
    }
}

bool IsWholeType(Type t) {
    return t == Type::Integer || t == Type::Long || t == Type::Byte || t == Type::Boolean || t == Type::Empty;
}

bool IsSmallWhole(Type t) {
    return t == Type::Integer || t == Type::Byte || t == Type::Boolean || t == Type::Empty;
}

}  // namespace

Value FitWhole(double v) {
    return Fit(v, Rank::Integer);
}

Value Arithmetic(Op op, const Value& a, const Value& b) {
    if (a.IsNull() || b.IsNull()) return Value::Null();
    // The common case first: whole numbers of at most 32 bits.
    if ((a.type() == Type::Integer || a.type() == Type::Long) &&
        (b.type() == Type::Integer || b.type() == Type::Long) &&
        (op == Op::Add || op == Op::Subtract || op == Op::Multiply)) {
        const std::int64_t x = a.RawInt(), y = b.RawInt();
        const std::int64_t r = op == Op::Add ? x + y : op == Op::Subtract ? x - y : x * y;
        const Rank rank = a.type() == Type::Long || b.type() == Type::Long ? Rank::Long : Rank::Integer;
        return Fit(static_cast<double>(r), rank);
    }
    if (op == Op::Add) {
        // Two texts are joined; a text and Empty give the text.
        if (a.IsString() && (b.IsString() || b.IsEmpty())) return Value::String(a.RawString() + b.RawString());
        if (b.IsString() && a.IsEmpty()) return Value::String(b.RawString());
    }
    switch (op) {
        case Op::Add:
        case Op::Subtract:
        case Op::Multiply: {
            Rank rank = Wider(RankOf(a), RankOf(b));
            if (rank == Rank::Currency) return CurrencyArithmetic(op, a.ToCurrency(), b.ToCurrency());
            const double x = a.ToDouble(), y = b.ToDouble();
            const double r = op == Op::Add ? x + y : op == Op::Subtract ? x - y : x * y;
            if (rank == Rank::Date) {
                // A date moved by a number stays a date; the difference of two dates and a product are numbers.
                if (op == Op::Multiply || (op == Op::Subtract && a.type() == Type::Date && b.type() == Type::Date))
                    rank = Rank::Double;
            }
            if (a.type() == Type::Byte && b.type() == Type::Empty) rank = Rank::Byte;
            return Fit(r, rank);
        }
        case Op::Divide: {
            const double x = a.ToDouble(), y = b.ToDouble();
            if (y == 0) Throw(x == 0 ? 6 : 11);
            const bool single = (a.type() == Type::Single || b.type() == Type::Single) &&
                                (a.type() == Type::Single || IsSmallWhole(a.type())) &&
                                (b.type() == Type::Single || IsSmallWhole(b.type()));
            return Fit(x / y, single ? Rank::Single : Rank::Double);
        }
        case Op::IntDivide:
        case Op::Mod: {
            const std::int64_t x = a.ToLong(), y = b.ToLong();
            if (y == 0) Throw(11);
            const std::int64_t r = op == Op::IntDivide ? x / y : x % y;
            const Rank rank = a.type() == Type::Byte && b.type() == Type::Byte   ? Rank::Byte
                              : IsSmallWhole(a.type()) && IsSmallWhole(b.type()) ? Rank::Integer
                                                                                 : Rank::Long;
            return Fit(static_cast<double>(r), rank);
        }
        case Op::Power: {
            const double x = a.ToDouble(), y = b.ToDouble();
            if ((x < 0 && y != std::trunc(y)) || (x == 0 && y < 0)) Throw(5);
            const double r = std::pow(x, y);
            if (!std::isfinite(r)) Throw(6);
            return Value::Double(r);
        }
        default:
            break;
    }
    Throw(51);
}

Value Concatenate(const Value& a, const Value& b) {
    if (a.IsNull() && b.IsNull()) return Value::Null();
    const QString left = a.IsNull() ? QString() : a.ToString();
    const QString right = b.IsNull() ? QString() : b.ToString();
    return Value::String(left + right);
}

namespace {

// A NaN or an infinity that a component handed the program compares with nothing, not even a text.
void NoNonFinite(const Value& v) {
    if (v.type() == Type::Single || v.type() == Type::Double || v.type() == Type::Date) (void)v.ToDouble();
}

}  // namespace

std::optional<int> Order(const Value& a, const Value& b, bool text) {
    if (a.IsNull() || b.IsNull()) return std::nullopt;
    if (a.IsObject() || b.IsObject() || a.IsArray() || b.IsArray()) Throw(13);
    NoNonFinite(a);
    NoNonFinite(b);
    const auto sign = [](double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; };
    if (a.IsString() && b.IsString()) {
        const int c = QString::compare(a.RawString(), b.RawString(), text ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return sign(c);
    }
    // Empty stands for "" beside a text and for 0 beside a number.
    if (a.IsString() && b.IsEmpty()) return a.RawString().isEmpty() ? 0 : 1;
    if (b.IsString() && a.IsEmpty()) return b.RawString().isEmpty() ? 0 : -1;
    // A number is less than any text.
    if (a.IsString()) return 1;
    if (b.IsString()) return -1;
    if (IsWholeType(a.type()) && IsWholeType(b.type())) {
        const std::int32_t x = a.RawInt(), y = b.RawInt();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.type() == Type::Currency && b.type() == Type::Currency) {
        const std::int64_t x = a.RawCurrency(), y = b.RawCurrency();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const double x = a.ToDouble(), y = b.ToDouble();
    return x < y ? -1 : x > y ? 1 : 0;
}

Value Comparison(Op op, const Value& a, const Value& b) {
    const std::optional<int> c = Order(a, b);
    if (!c) return Value::Null();
    switch (op) {
        case Op::Equal:
            return Value::Boolean(*c == 0);
        case Op::NotEqual:
            return Value::Boolean(*c != 0);
        case Op::Less:
            return Value::Boolean(*c < 0);
        case Op::Greater:
            return Value::Boolean(*c > 0);
        case Op::LessEqual:
            return Value::Boolean(*c <= 0);
        case Op::GreaterEqual:
            return Value::Boolean(*c >= 0);
        default:
            Throw(51);
    }
}

namespace {

std::int32_t Bits(Op op, std::int32_t x, std::int32_t y) {
    switch (op) {
        case Op::And:
            return x & y;
        case Op::Or:
            return x | y;
        case Op::Xor:
            return x ^ y;
        case Op::Eqv:
            return ~(x ^ y);
        case Op::Imp:
            return ~x | y;
        default:
            Throw(51);
    }
}

// The result of a logical operator on the bit patterns, typed as the language types it.
Value TypedBits(std::int32_t r, const Value& a, const Value& b) {
    if (a.type() == Type::Boolean && b.type() == Type::Boolean) return Value::Boolean(r != 0);
    if (a.type() == Type::Byte && b.type() == Type::Byte) return Value::Byte(static_cast<std::uint8_t>(r));
    if (IsSmallWhole(a.type()) && IsSmallWhole(b.type())) return Value::Integer(static_cast<std::int16_t>(r));
    return Value::Long(r);
}

}  // namespace

Value Logical(Op op, const Value& a, const Value& b) {
    if (a.IsNull() || b.IsNull()) {
        // Null is unknown: the result is known only where the other side decides it.
        const Value& known = a.IsNull() ? b : a;
        if (known.IsNull()) return Value::Null();
        const std::int32_t k = known.ToLong();
        if (op == Op::And && k == 0) return TypedBits(0, known, known);
        if (op == Op::Or && k == -1) return TypedBits(-1, known, known);
        if (op == Op::Imp && ((a.IsNull() && k == -1) || (b.IsNull() && k == 0))) return TypedBits(-1, known, known);
        return Value::Null();
    }
    return TypedBits(Bits(op, a.ToLong(), b.ToLong()), a, b);
}

Value Negation(const Value& v) {
    switch (v.type()) {
        case Type::Null:
            return Value::Null();
        case Type::Empty:
            return Value::Integer(0);
        case Type::Integer:
        case Type::Boolean:
        case Type::Byte:
            return Fit(-static_cast<double>(v.RawInt()), Rank::Integer);
        case Type::Long:
            return Fit(-static_cast<double>(v.RawInt()), Rank::Long);
        case Type::Single:
            return Value::Single(static_cast<float>(-v.ToDouble()));
        case Type::Date:
            return DateIn(-v.RawDouble());
        case Type::Currency:
            if (v.RawCurrency() == INT64_MIN) Throw(6);
            return Value::Currency(-v.RawCurrency());
        default:
            return Value::Double(-v.ToDouble());
    }
}

Value LogicalNot(const Value& v) {
    switch (v.type()) {
        case Type::Null:
            return Value::Null();
        case Type::Boolean:
            return Value::Boolean(v.RawInt() == 0);
        case Type::Byte:
            return Value::Byte(static_cast<std::uint8_t>(~v.RawInt()));
        case Type::Empty:
        case Type::Integer:
            return Value::Integer(static_cast<std::int16_t>(~v.RawInt()));
        default:
            return Value::Long(~v.ToLong());
    }
}

}  // namespace tv::script
