// The schema printer. Texts are written with the escapes the tokenizer reads and numbers in their shortest exact
// form, so that what it prints parses back to what it was given.
#include "components/structures/common/schema_text_printer.h"

#include <algorithm>
#include <array>
#include <set>
#include <sstream>

namespace jov::configuration::schema {
namespace {

// Turns a structure description into schema text from the outside in: the structure's head line,
// then its own properties, then its fields, each followed by its properties. One property writer
// serves both levels and is told the indentation to use. The kind of a property, looked up by its
// id, decides how its value is written. The words written here have to stay ones the tokenizer
// knows, or the text no longer reads back.
constexpr std::array<std::string_view, 12> kTypeKeywords = {"metadata", "char", "u8",  "s8",  "u16", "s16",
                                                            "u32",      "s32",  "u64", "s64", "f32", "f64"};

// A type code is its position in the table, so the order of the keywords must follow the type
// codes. The parameter is 64 bits wide because a constant's type comes from FirstAsInteger(),
// which may give a number outside the table; hence the range check before the indexing.
std::string_view TypeKeyword(std::int64_t type) {
    return type >= 0 && type < static_cast<std::int64_t>(kTypeKeywords.size()) ? kTypeKeywords[type] : "undefined_type";
}

// A stream of its own keeps std::hex off the caller's stream, where it would stick and turn later
// decimal numbers, such as array counts, into hexadecimal. 1000 gives "3e8"; the caller adds the
// "0x".
std::string Hex(std::uint32_t value) {
    std::ostringstream out;
    out << std::hex << value;
    return out.str();
}

// The five escapes are the ones ReadString() accepts, and the two sets must stay in step. Other
// bytes go out unchanged, so UTF-8 passes through.
void WriteQuoted(std::ostream& out, std::string_view text) {
    out << '"';
    for (char c : text) {
        switch (c) {
            case '"':
                out << "\\\"";
                break;
            case '\\':
                out << "\\\\";
                break;
            case '\n':
                out << "\\n";
                break;
            case '\r':
                out << "\\r";
                break;
            case '\t':
                out << "\\t";
                break;
            default:
                out << c;
        }
    }
    out << '"';
}

void WriteProperties(const SchemaTextPrinter& printer, const PropertyMap& properties,
                     const std::set<std::int16_t>& skip, std::ostream& out, const std::string& prefix) {
    for (const auto& [id, property] : properties)
        if (!skip.contains(id)) printer.PrintProperty(property, out, prefix);
}

}  // namespace

bool SchemaTextPrinter::PrintSchema(const StructureDescription& description, std::string& text) const {
    text.clear();
    std::ostringstream out;
    if (!PrintStructure(description, out)) return false;
    text = out.str();
    return true;
}

bool SchemaTextPrinter::PrintStructure(const StructureDescription& d, std::ostream& out) const {
    // A structure without a name gets one made from its type, since the head line needs an
    // identifier. This name uses the whole type, while the number after the colon is written
    // without kSchemaFlag.
    const std::string name = d.name.empty() ? "_structure" + Hex(d.header.type) : d.name;
    out << "struct " << name << ": 0x" << Hex(d.header.type & ~kSchemaFlag) << " {\n";
    // The name is already in the head line, so it neither is printed as a property nor counts for
    // the blank line that parts the properties from the fields.
    const bool anyProperty = std::ranges::any_of(d.properties, [](const auto& p) { return p.first != kName; });
    WriteProperties(*this, d.properties, {kName}, out, indent_);
    if (anyProperty) out << "\n";
    for (const auto& element : d.elements)
        if (element.type != kNoElement) PrintField(element, out);
    out << "}\n\n";
    return true;
}

bool SchemaTextPrinter::PrintField(const FieldDescription& e, std::ostream& out) const {
    std::set<std::int16_t> skip = {kName};
    std::string prefix = indent_;
    const bool data = IsDataType(e.type);
    if (data) {
        out << indent_ << TypeKeyword(e.type) << " " << e.name;
        // The count is stored as a power of two: 3 gives "[8]", 0 gives no brackets, and 32 or
        // more stands for an array without a fixed size, written "[]".
        if (e.log2Count >= 32)
            out << "[]";
        else if (e.log2Count > 0)
            out << "[" << (std::uint64_t{1} << e.log2Count) << "]";
        prefix = indent_ + indent_;
    } else if (const auto constant = e.properties.find(kConst); constant != e.properties.end()) {
        // The constant's line carries its name, type and values, so these three are kept out of
        // the property list below.
        skip = {kName, kConst, kList};
        const auto name = e.properties.find(kName);
        const auto list = e.properties.find(kList);
        // A constant line needs both a name and values; if either is absent, no line is written
        // for it.
        if (name != e.properties.end() && list != e.properties.end()) {
            out << indent_ << "const " << TypeKeyword(constant->second.value.FirstAsInteger()) << " "
                << name->second.value.ElementText(0) << " =";
            for (std::size_t i = 0; i < list->second.value.Count(); ++i)
                out << (i > 0 ? ", " : " ") << list->second.value.ExactText(i);
            out << "\n";
        }
    }
    // Braces are written only when something goes between them, so a plain field stays on one
    // line. An element that is no data field gets no braces: its properties stand at the field's
    // own indentation.
    const bool anyProperty = std::ranges::any_of(e.properties, [&](const auto& p) { return !skip.contains(p.first); });
    if (data && anyProperty) out << " {\n";
    WriteProperties(*this, e.properties, skip, out, prefix);
    if (data && anyProperty) out << indent_ << "}";
    if (data) out << "\n";
    return true;
}

bool SchemaTextPrinter::PrintProperty(const Property& p, std::ostream& out, const std::string& prefix) const {
    out << prefix;
    const PropertyKind kind = KindOf(p.id);
    const PropertyValue& value = p.value;
    if (kind == PropertyKind::kUnknown) {
        out << "property " << p.id << " <";
        if (const auto* bytes = value.As<std::uint8_t>()) {
            // Two digits for each byte, with the leading zero kept: 0x0a gives "0a". ReadBinary()
            // refuses an odd number of digits.
            static constexpr char kDigits[] = "0123456789abcdef";
            for (std::uint8_t b : *bytes)
                out << kDigits[b >> 4] << kDigits[b & 15];
        }
        out << ">";
    } else {
        out << PropertyName(p.id);
    }
    switch (kind) {
        case PropertyKind::kIdentifier:
            out << " " << value.ElementText(0);
            break;
        case PropertyKind::kText:
            // A text property without elements is written as its word alone, while one that holds
            // an empty string gets a pair of quotes.
            if (value.Count() > 0) {
                out << " ";
                WriteQuoted(out, value.ElementText(0));
            }
            break;
        case PropertyKind::kTexts:
            for (std::size_t i = 0; i < value.Count(); ++i) {
                out << (i > 0 ? ", " : " ");
                WriteQuoted(out, value.ElementText(i));
            }
            break;
        case PropertyKind::kValue:
            // Uses the exact form, because ElementText() rounds floating-point numbers to six
            // digits.
            if (value.Count() > 0) out << " " << value.ExactText(0);
            break;
        case PropertyKind::kValues:
            for (std::size_t i = 0; i < value.Count(); ++i)
                out << (i > 0 ? ", " : " ") << value.ExactText(i);
            break;
        case PropertyKind::kBoolean:
            // An empty value counts as 0 and so is written as "false".
            out << (value.FirstAsInteger() != 0 ? " true" : " false");
            break;
        // A code without a name is written as its number, which reads back.
        case PropertyKind::kControlCode:
        case PropertyKind::kUserTypeCode: {
            const std::int64_t code = value.FirstAsInteger();
            const auto name = kind == PropertyKind::kControlCode ? ControlName(code) : UserTypeName(code);
            out << " ";
            if (name.empty())
                out << code;
            else
                out << name;
            break;
        }
        case PropertyKind::kConstType:
        case PropertyKind::kUnknown:
            break;
    }
    out << "\n";
    return true;
}

}  // namespace jov::configuration::schema
