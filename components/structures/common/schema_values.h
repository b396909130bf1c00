// Field types, property values and the table of schema properties: what every schema element and its properties hold.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace jov::configuration::schema {

// Field type codes, one byte in binary schemas.
enum FieldType : std::uint8_t {
    kNoStorage = 0,  // a group mark or a constant
    kChar = 1,
    kU8,
    kS8,
    kU16,
    kS16,
    kU32,
    kS32,
    kU64,
    kS64,
    kF32,
    kF64,
    kNoElement = 255,  // no element is open
};

// Bytes of one element; 0 for elements without storage and unknown codes.
std::uint32_t ElementSize(std::uint8_t type);
// Whether the code is one of the eleven that hold data.
constexpr bool IsDataType(std::uint8_t type) {
    return type >= kChar && type <= kF64;
}

// The elements of one property, all of one field type: texts for char, numbers for the others. A value of any other
// type holds nothing.
class PropertyValue {
public:
    using Elements = std::variant<std::monostate, std::vector<std::string>, std::vector<std::uint8_t>,
                                  std::vector<std::int8_t>, std::vector<std::uint16_t>, std::vector<std::int16_t>,
                                  std::vector<std::uint32_t>, std::vector<std::int32_t>, std::vector<std::uint64_t>,
                                  std::vector<std::int64_t>, std::vector<float>, std::vector<double>>;

    std::uint8_t Type() const { return type_; }
    const Elements& Values() const { return elements_; }
    template <typename T>
    const std::vector<T>* As() const {
        return std::get_if<std::vector<T>>(&elements_);
    }

    void Reset(std::uint8_t type);
    void Clear() { Reset(kNoElement); }
    std::size_t Count() const;

    // Converts the text to one element and appends it; false, with nothing changed, when it does not convert.
    bool AppendText(std::string_view text);
    bool AssignText(std::string_view text);
    void AssignInteger(std::int32_t n);
    void AssignByte(std::uint8_t b);
    // Appends the elements that stored bytes hold: texts each ended by a zero byte (empty ones skipped), numbers
    // packed little-endian (a remainder shorter than one element ignored).
    void AppendBytes(std::span<const std::uint8_t> bytes);

    // The element as text: integers in decimal, floats as "%g" gives them; empty past the end.
    std::string ElementText(std::size_t index) const;
    // The shortest text that reads back as the same element, for writing schemas.
    std::string ExactText(std::size_t index) const;
    // The first element of an integer value; 0 when there is none.
    std::int64_t FirstAsInteger() const;

    bool operator==(const PropertyValue&) const = default;

private:
    std::uint8_t type_ = kNoElement;
    Elements elements_;
};

// Property ids of the table.
enum PropertyId : std::int16_t {
    kNoProperty = -1,
    kTitle = 0,
    kName = 1,
    kDescription = 2,
    kDefault = 3,
    kControl = 4,
    kConst = 5,
    kMinimum = 6,
    kMaximum = 7,
    kList = 8,
    kStringList = 9,
    kExclude = 10,
    kCheck = 11,
    kExpression = 12,
    kHidden = 13,
    kReadonly = 14,
    kGroup = 15,
    kUserType = 17,
    kGreater = 18,
    kLess = 19,
};

// How many values of what a property takes.
enum class PropertyKind : std::uint8_t {
    kIdentifier = 1,  // one identifier
    kText = 2,        // one text
    kTexts = 3,       // one or more texts
    kValue = 4,       // one value of the field's type
    kValues = 5,      // one or more values of the field's type
    kBoolean = 6,
    kControlCode = 7,
    kConstType = 8,  // the type code of a constant
    kUserTypeCode = 9,
    kUnknown = 0xFF,  // an id outside the table, kept as raw bytes
};

struct Property {
    std::int16_t id = kNoProperty;
    PropertyValue value;

    // Takes the id and empties the value, typed by the property's kind and the field's type.
    void Set(std::int16_t propertyId, std::uint8_t fieldType);

    bool operator==(const Property&) const = default;
};

// The name of a property of the table; "undefined_property(id)" for any other.
std::string PropertyName(std::int16_t id);
PropertyKind KindOf(std::int16_t id);
// The id of a property name of the table, or nothing.
std::optional<std::int16_t> PropertyIdOf(std::string_view name);

// Codes of the `control` and `type` names; -1 for a name that is not in the list (exact case).
std::int32_t ControlCode(std::string_view name);
std::int32_t TypeCode(std::string_view name);
// Their names, for writing; empty for a code without one.
std::string_view ControlName(std::int64_t code);
std::string_view UserTypeName(std::int64_t code);

}  // namespace jov::configuration::schema
