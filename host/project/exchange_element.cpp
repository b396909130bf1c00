// The text forms of a property exchange in a project file.
#include "host/project/exchange_element.h"

#include <QByteArray>

#include <charconv>
#include <cstring>
#include <string>
#include <system_error>

namespace tv {
namespace {

// Converts a property stream to Entry elements and back without losing an entry's position.
// WriteExchangeElement gets each value's text from ValueText and stores the variant type beside it
// as a number; ReadExchangeElement reads that number first, because it tells ReadValue how to
// parse the text. The two switches mirror each other, so a kind added to one needs its counterpart
// in the other. A null from either means an empty entry and not a failure of the whole stream.
constexpr const char* kEntry = "Entry";

template <class N>
std::string NumberText(N value) {
    // Ample for the types used here: a 64-bit integer takes at most 20 characters and the shortest
    // form of a double at most 24.
    char buffer[64];
    // Without a format, floating-point values take the shortest text that reads back to the same bits.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

// Accepts a text only when all of it is one number within the range of N. "12x" stops before the
// end and is refused, "40000" overflows a 16-bit signed value, and empty text or a leading space
// or plus sign fails as well.
template <class N>
std::optional<N> ReadNumber(const char* text) {
    N value{};
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop != end || stop == text) return std::nullopt;
    return value;
}

// The text of a value, or null for the kinds kept as empty entries.
std::optional<std::string> ValueText(const Variant& v) {
    switch (v.Type()) {
        case VarType::I2:
            return NumberText(*v.Get<std::int16_t>());
        case VarType::I4:
        case VarType::Int:
            return NumberText(*v.Get<std::int32_t>());
        case VarType::UI1:
            return NumberText(unsigned{*v.Get<std::uint8_t>()});
        case VarType::UI2:
            return NumberText(*v.Get<std::uint16_t>());
        case VarType::UI4:
        case VarType::UInt:
            return NumberText(*v.Get<std::uint32_t>());
        case VarType::I8:
            return NumberText(*v.Get<std::int64_t>());
        case VarType::UI8:
            return NumberText(*v.Get<std::uint64_t>());
        case VarType::R4:
            return NumberText(*v.Get<float>());
        case VarType::R8:
            return NumberText(*v.Get<double>());
        case VarType::Bool:
            // The raw 16 bits are written instead of true or false, so -1 and 1 stay distinct
            // after a reload.
            return NumberText(v.Get<VBool>()->raw);
        case VarType::BStr:
            return v.Get<QString>()->toStdString();
        case VarType::Block: {
            const auto bytes = v.Get<Block>()->Bytes();
            // The bytes 1, 2, 3 become "AQID". An empty block gives empty text, which is not null,
            // so its type is still written and it comes back as an empty block.
            return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()))
                .toBase64()
                .toStdString();
        }
        default:
            return std::nullopt;
    }
}

template <class N>
std::optional<Variant> Numeric(const char* text) {
    if (auto n = ReadNumber<N>(text)) return Variant(*n);
    return std::nullopt;
}

std::optional<Variant> ReadValue(VarType type, const char* text) {
    switch (type) {
        case VarType::I2:
            return Numeric<std::int16_t>(text);
        case VarType::I4:
            return Numeric<std::int32_t>(text);
        // Int has the same C++ type as I4, so a Variant built from the bare number could not tell
        // them apart. The named factory keeps the stored type; UInt and UI4 are separated in the
        // same way.
        case VarType::Int:
            if (auto n = ReadNumber<std::int32_t>(text)) return Variant::Int(*n);
            return std::nullopt;
        case VarType::UI1:
            return Numeric<std::uint8_t>(text);
        case VarType::UI2:
            return Numeric<std::uint16_t>(text);
        case VarType::UI4:
            return Numeric<std::uint32_t>(text);
        case VarType::UInt:
            if (auto n = ReadNumber<std::uint32_t>(text)) return Variant::UInt(*n);
            return std::nullopt;
        case VarType::I8:
            return Numeric<std::int64_t>(text);
        case VarType::UI8:
            return Numeric<std::uint64_t>(text);
        case VarType::R4:
            return Numeric<float>(text);
        case VarType::R8:
            return Numeric<double>(text);
        case VarType::Bool:
            if (auto raw = ReadNumber<std::int16_t>(text)) return Variant(VBool::FromRaw(*raw));
            return std::nullopt;
        case VarType::BStr:
            return Variant(QString::fromUtf8(text));
        case VarType::Block: {
            // By default the decoder skips characters that are not base64 and would return altered
            // bytes; with this option a damaged text fails as a whole and the entry stays empty.
            const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) return std::nullopt;
            return Variant(Block(std::vector<std::uint8_t>(decoded.decoded.begin(), decoded.decoded.end())));
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

void WriteExchangeElement(XmlNode component, const PropertyStream& stream) {
    // Appended even for a stream without entries, so that reading gives an empty stream and not
    // null. An element already there is not replaced, and the reader takes the first one, so write
    // once for each Component element.
    XmlNode exchange = component.append_child(kExchangeElementName);
    for (const PropertyStream::Entry& entry : stream.entries) {
        XmlNode e = exchange.append_child(kEntry);
        e.append_attribute("Name").set_value(entry.name.toUtf8().constData());
        // A value held by reference is followed to its target first, so that the type and the text
        // describe the same value.
        const Variant& value = entry.value.Deref();
        const std::optional<std::string> text = ValueText(value);
        // Type 0 without a Value marks a kind that has no text form.
        e.append_attribute("Type").set_value(text ? static_cast<unsigned>(value.Type()) : 0u);
        if (text) e.append_attribute("Value").set_value(text->c_str());
    }
}

std::optional<PropertyStream> ReadExchangeElement(XmlNode component) {
    const XmlNode exchange = component.child(kExchangeElementName);
    if (!exchange) return std::nullopt;
    PropertyStream stream;
    for (XmlNode e = exchange.child(kEntry); e; e = e.next_sibling(kEntry)) {
        // The entry is added before anything is parsed, so a bad one still holds its place: with
        // three entries and an unreadable type in the second, the second comes back named but
        // empty and the third is still third.
        PropertyStream::Entry& entry = stream.entries.emplace_back();
        entry.name = QString::fromUtf8(e.attribute("Name").value());
        const auto type = ReadNumber<std::uint16_t>(e.attribute("Type").value());
        if (!type) continue;
        if (auto value = ReadValue(static_cast<VarType>(*type), e.attribute("Value").value())) entry.value = *value;
    }
    return stream;
}

}  // namespace tv
