// Property values and their text forms. Numbers are read and written in the C locale whatever the user's is, and
// apostrophes inside a number separate digit groups.
#include "components/structures/common/schema_values.h"

#include <locale.h>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace jov::configuration::schema {
namespace {

// Holds the typed values of properties, converts them from and to text, and keeps the tables that
// tie property ids, words and kinds together. A value is a list whose element type follows its
// type code; the conversions visit that list and pick the matching reading or writing at compile
// time. The kind found in the property table decides which type a property's value gets, so
// Property::Set() has to run before text or bytes are added. Names of controls and user types are
// looked up in small tables in both directions.
template <typename F>
decltype(auto) VisitType(std::uint8_t type, F&& f) {
    // Each branch calls f with a value of its own type. NOLINTBEGIN(bugprone-branch-clone)
    switch (type) {
        case kChar:
            // The argument only carries its type to the callback; its content is not meant to be
            // used. The callback must return the same type for each case, because the function has
            // a single return type.
            return f(std::string());
        case kU8:
            return f(std::uint8_t());
        case kS8:
            return f(std::int8_t());
        case kU16:
            return f(std::uint16_t());
        case kS16:
            return f(std::int16_t());
        case kU32:
            return f(std::uint32_t());
        case kS32:
            return f(std::int32_t());
        case kU64:
            return f(std::uint64_t());
        case kS64:
            return f(std::int64_t());
        case kF32:
            return f(float());
        case kF64:
            return f(double());
        default:
            return f(std::monostate());
    }
    // NOLINTEND(bugprone-branch-clone)
}

std::string WithoutSeparators(std::string_view text) {
    std::string digits;
    digits.reserve(text.size());
    for (char c : text)
        if (c != '\'') digits.push_back(c);
    return digits;
}

// Made once, at the first call, and kept for the life of the program. Without it a user's locale
// with a decimal comma would read "1.5" as 1.
locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

// The schema language's own integer reading, not "%d": C's conversion in automatic base ("0x" hexadecimal, a leading
// 0 octal), as schema texts write their values; a result beyond 64 bits or the type's range is refused, not held.
template <typename T>
std::optional<T> IntegerFromText(std::string_view text) {
    // The copy without apostrophes also provides the closing zero byte that the C functions need
    // and a string_view does not promise: "1'000" becomes "1000".
    const std::string digits = WithoutSeparators(text);
    char* end = nullptr;
    // Cleared first because the C functions set errno on failure but do not reset it on success;
    // an old ERANGE would otherwise refuse a good number.
    errno = 0;
    if constexpr (std::is_unsigned_v<T>) {
        const unsigned long long value = std::strtoull(digits.c_str(), &end, 0);
        if (end == digits.c_str() || errno == ERANGE || value > std::numeric_limits<T>::max()) return std::nullopt;
        return static_cast<T>(value);
    } else {
        const long long value = std::strtoll(digits.c_str(), &end, 0);
        if (end == digits.c_str() || errno == ERANGE) return std::nullopt;
        // The conversion works in 64 bits, so narrower types need their own check: 300 fits the
        // conversion but is refused for an s8 field.
        if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) return std::nullopt;
        return static_cast<T>(value);
    }
}

// C's conversion of text to a double, digit groups aside; unlike tv::ScanNumber, a result beyond a double's range
// is refused, as the schema language asks, and the text is bytes, not a QString.
std::optional<double> DoubleFromText(std::string_view text) {
    const std::string digits = WithoutSeparators(text);
    char* end = nullptr;
    errno = 0;
    const double value = strtod_l(digits.c_str(), &end, CLocale());
    if (end == digits.c_str()) return std::nullopt;
    // ERANGE alone is not enough, since it is also set for numbers too small to hold. "1e400" is
    // refused, while "1e-400" is accepted as the tiny value or zero that the conversion gives.
    if (errno == ERANGE && std::isinf(value)) return std::nullopt;
    return value;
}

// The exact form is the shortest text that reads back to the same number; the other keeps six
// significant digits, so 1234567.0 becomes "1.23457e+06". Integers come out the same either way.
// The buffer is larger than the longest of these forms, so the result's error code is not looked
// at.
template <typename T>
std::string NumberText(T value, bool exact) {
    std::array<char, 64> buffer{};
    std::to_chars_result result;
    if constexpr (std::is_floating_point_v<T>) {
        result =
            exact ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), value)
                  : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 6);
    } else {
        result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    }
    return std::string(buffer.data(), result.ptr);
}

// The one entry for reading an element from text, chosen by the element type. Strings are taken as
// they are, so for them it cannot fail.
template <typename T>
std::optional<T> FromText(std::string_view text) {
    if constexpr (std::is_same_v<T, std::string>) {
        return std::string(text);
    } else if constexpr (std::is_floating_point_v<T>) {
        const auto value = DoubleFromText(text);
        if (!value) return std::nullopt;
        return static_cast<T>(*value);
    } else {
        return IntegerFromText<T>(text);
    }
}

struct PropertyInfo {
    std::int16_t id;
    std::string_view name;
    PropertyKind kind;
};

// The single source for words, ids and kinds. An id without a row counts as unknown and is printed
// as a number with its bytes; a word without a row is a plain identifier to the tokenizer. The
// kind also settles the value's type and its printed form.
constexpr PropertyInfo kProperties[] = {
    {kTitle, "title", PropertyKind::kText},
    {kName, "name", PropertyKind::kIdentifier},
    {kDescription, "description", PropertyKind::kText},
    {kDefault, "default", PropertyKind::kValue},
    {kControl, "control", PropertyKind::kControlCode},
    {kConst, "const", PropertyKind::kConstType},
    {kMinimum, "minimum", PropertyKind::kValue},
    {kMaximum, "maximum", PropertyKind::kValue},
    {kList, "list", PropertyKind::kValues},
    {kStringList, "string_list", PropertyKind::kTexts},
    {kExclude, "exclude", PropertyKind::kValues},
    {kCheck, "check", PropertyKind::kText},
    {kExpression, "expression", PropertyKind::kText},
    {kHidden, "hidden", PropertyKind::kBoolean},
    {kReadonly, "readonly", PropertyKind::kBoolean},
    {kGroup, "group", PropertyKind::kText},
    {kUserType, "type", PropertyKind::kUserTypeCode},
    {kGreater, "gt", PropertyKind::kValue},
    {kLess, "lt", PropertyKind::kValue},
};

const PropertyInfo* FindProperty(std::int16_t id) {
    for (const auto& info : kProperties)
        if (info.id == id) return &info;
    return nullptr;
}

struct CodeName {
    std::int32_t code;
    std::string_view name;
};

// The codes have gaps: 5 and 12 have no name, so the printer writes them as numbers.
constexpr CodeName kControls[] = {
    {1, "edit"},       {2, "checkbox"}, {3, "combobox"}, {4, "static"}, {6, "time"},
    {7, "channel"},    {8, "rotate"},   {9, "ip4"},      {10, "ip6"},   {11, "device_channel"},
    {13, "multiedit"}, {14, "file"},    {15, "color"},
};

constexpr CodeName kUserTypes[] = {{1, "time"}, {2, "timestamp"}, {3, "ip4"}, {4, "ip6"}, {5, "mac"}};

// Gives -1 for an unknown name, a value that no entry of the two tables uses.
template <std::size_t N>
std::int32_t CodeOf(const CodeName (&table)[N], std::string_view name) {
    for (const auto& entry : table)
        if (entry.name == name) return entry.code;
    return -1;
}

// The code is compared in 64 bits, so a large number is not cut down to one that happens to match.
// An unknown code gives an empty view, which the printer takes as the sign to write the number.
template <std::size_t N>
std::string_view NameOf(const CodeName (&table)[N], std::int64_t code) {
    for (const auto& entry : table)
        if (entry.code == code) return entry.name;
    return {};
}

}  // namespace

// Has to agree with the element types VisitType() chooses. For kChar it is the size of one
// character, though a value holds whole strings. A type without elements gives 0, so check before
// dividing by it.
std::uint32_t ElementSize(std::uint8_t type) {
    switch (type) {
        case kChar:
        case kU8:
        case kS8:
            return 1;
        case kU16:
        case kS16:
            return 2;
        case kU32:
        case kS32:
        case kF32:
            return 4;
        case kU64:
        case kS64:
        case kF64:
            return 8;
        default:
            return 0;
    }
}

// Changes the type code and the kind of list together; the other methods rely on the two agreeing.
// Earlier elements are dropped, even if the type stays the same. An unknown type leaves a value
// that holds nothing and accepts nothing.
void PropertyValue::Reset(std::uint8_t type) {
    type_ = type;
    VisitType(type, [this]<typename T>(T) {
        if constexpr (std::is_same_v<T, std::monostate>)
            elements_ = std::monostate();
        else
            elements_ = std::vector<T>();
    });
}

std::size_t PropertyValue::Count() const {
    return std::visit(
        []<typename V>(const V& values) -> std::size_t {
            if constexpr (std::is_same_v<V, std::monostate>)
                return 0;
            else
                return values.size();
        },
        elements_);
}

// On failure the elements already there stay as they were. It fails when the text does not convert
// to the element type, and also when the value has no type yet.
bool PropertyValue::AppendText(std::string_view text) {
    return std::visit(
        [text]<typename V>(V& values) {
            if constexpr (std::is_same_v<V, std::monostate>) {
                return false;
            } else {
                auto element = FromText<typename V::value_type>(text);
                if (!element) return false;
                values.push_back(std::move(*element));
                return true;
            }
        },
        elements_);
}

// The old elements go before the text is read, so after a failure the value is empty and does not
// keep its former content.
bool PropertyValue::AssignText(std::string_view text) {
    Reset(type_);
    return AppendText(text);
}

// Replaces the content with one number and keeps the type. On a value without a type it does
// nothing.
void PropertyValue::AssignInteger(std::int32_t n) {
    Reset(type_);
    std::visit(
        [n]<typename V>(V& values) {
            if constexpr (!std::is_same_v<V, std::monostate>) {
                using T = typename V::value_type;
                // A string value gets the decimal digits. Eight-byte and floating-point types take
                // the number as unsigned 32 bits, so -1 becomes 4294967295 in an s64 value. The
                // other types take it directly: -1 stays -1 in s32, and 300 is cut to 44 in u8.
                if constexpr (std::is_same_v<T, std::string>)
                    values.push_back(std::to_string(n));
                else if constexpr (sizeof(T) == 8 || std::is_floating_point_v<T>)
                    values.push_back(static_cast<T>(static_cast<std::uint32_t>(n)));
                else
                    values.push_back(static_cast<T>(n));
            }
        },
        elements_);
}

// A string value receives the number in decimal, so byte 65 gives "65" and not "A". For s8 a byte
// above 127 turns negative: 200 becomes -56.
void PropertyValue::AssignByte(std::uint8_t b) {
    Reset(type_);
    std::visit(
        [b]<typename V>(V& values) {
            if constexpr (!std::is_same_v<V, std::monostate>) {
                using T = typename V::value_type;
                if constexpr (std::is_same_v<T, std::string>)
                    values.push_back(std::to_string(b));
                else
                    values.push_back(static_cast<T>(b));
            }
        },
        elements_);
}

// Adds to the elements already there. Without a type the bytes are ignored.
void PropertyValue::AppendBytes(std::span<const std::uint8_t> bytes) {
    std::visit(
        [bytes]<typename V>(V& values) {
            if constexpr (!std::is_same_v<V, std::monostate>) {
                using T = typename V::value_type;
                if constexpr (std::is_same_v<T, std::string>) {
                    std::size_t start = 0;
                    // Strings are separated by zero bytes, and a string is added only when its
                    // zero byte is reached. Empty strings are passed over: "ab", two zero bytes,
                    // "cd" and a zero byte give two elements.
                    for (std::size_t i = 0; i < bytes.size(); ++i) {
                        if (bytes[i] != 0) continue;
                        if (i > start) values.emplace_back(reinterpret_cast<const char*>(&bytes[start]), i - start);
                        start = i + 1;
                    }
                } else {
                    // Whole elements only: seven bytes read as u16 give three elements, and the
                    // last byte is left out.
                    for (std::size_t at = 0; at + sizeof(T) <= bytes.size(); at += sizeof(T)) {
                        T element;
                        // Copied rather than read through a cast pointer, because the bytes need
                        // not be aligned for the type. The number is taken in the machine's own
                        // byte order.
                        std::memcpy(&element, &bytes[at], sizeof(T));
                        values.push_back(element);
                    }
                }
            }
        },
        elements_);
}

// Gives an empty string for an index past the end, so callers need not check the count first.
// Floating-point numbers are rounded to six digits here; use ExactText() where the text must read
// back to the same number.
std::string PropertyValue::ElementText(std::size_t index) const {
    return std::visit(
        [index]<typename V>(const V& values) -> std::string {
            if constexpr (std::is_same_v<V, std::monostate>) {
                return {};
            } else {
                if (index >= values.size()) return {};
                if constexpr (std::is_same_v<typename V::value_type, std::string>)
                    return values[index];
                else
                    return NumberText(values[index], false);
            }
        },
        elements_);
}

// Only the two floating-point types need a path of their own; the text of the others is exact
// already.
std::string PropertyValue::ExactText(std::size_t index) const {
    if (type_ != kF32 && type_ != kF64) return ElementText(index);
    return std::visit(
        [index]<typename V>(const V& values) -> std::string {
            if constexpr (std::is_same_v<V, std::vector<float>> || std::is_same_v<V, std::vector<double>>)
                return index < values.size() ? NumberText(values[index], true) : std::string();
            else
                return {};
        },
        elements_);
}

// Gives 0 for an empty value, for strings and for floating-point numbers, so a result of 0 does
// not prove that a 0 is stored. A u64 value above the signed range comes out negative.
std::int64_t PropertyValue::FirstAsInteger() const {
    return std::visit(
        []<typename V>(const V& values) -> std::int64_t {
            if constexpr (std::is_same_v<V, std::monostate>) {
                return 0;
            } else {
                using T = typename V::value_type;
                if constexpr (std::is_integral_v<T>)
                    return values.empty() ? 0 : static_cast<std::int64_t>(values.front());
                else
                    return 0;
            }
        },
        elements_);
}

// Prepares an empty value of the right type for the property; the elements are added afterwards.
void Property::Set(std::int16_t propertyId, std::uint8_t fieldType) {
    id = propertyId;
    switch (KindOf(propertyId)) {
        case PropertyKind::kIdentifier:
        case PropertyKind::kText:
        case PropertyKind::kTexts:
            value.Reset(kChar);
            break;
        case PropertyKind::kValue:
        case PropertyKind::kValues:
            // Limits, defaults and lists are held in the field's own type, so a "maximum" of 300
            // on a u8 field is refused when its text is read. The field's type must therefore be
            // known before its properties are set.
            value.Reset(fieldType);
            break;
        case PropertyKind::kBoolean:
        case PropertyKind::kControlCode:
        case PropertyKind::kConstType:
        case PropertyKind::kUserTypeCode:
            // Flags and codes are held as u32 whatever the field's type is, which lets
            // FirstAsInteger() read them back.
            value.Reset(kU32);
            break;
        case PropertyKind::kUnknown:
            value.Clear();
            break;
    }
}

// The form with the number in brackets is not schema text. The printer writes unknown ids in its
// own way and does not call this for them.
std::string PropertyName(std::int16_t id) {
    if (const auto* info = FindProperty(id)) return std::string(info->name);
    return "undefined_property(" + std::to_string(id) + ")";
}

PropertyKind KindOf(std::int16_t id) {
    const auto* info = FindProperty(id);
    return info != nullptr ? info->kind : PropertyKind::kUnknown;
}

std::optional<std::int16_t> PropertyIdOf(std::string_view name) {
    for (const auto& info : kProperties)
        if (info.name == name) return info.id;
    return std::nullopt;
}

std::int32_t ControlCode(std::string_view name) {
    return CodeOf(kControls, name);
}

// Searches the user types, the values of the property spelled "type", and not the field types such
// as "u8". "ip4" is 3 here but 9 as a control, so the two lookups must not be swapped.
std::int32_t TypeCode(std::string_view name) {
    return CodeOf(kUserTypes, name);
}

std::string_view ControlName(std::int64_t code) {
    return NameOf(kControls, code);
}

std::string_view UserTypeName(std::int64_t code) {
    return NameOf(kUserTypes, code);
}

}  // namespace jov::configuration::schema
