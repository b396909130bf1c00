// Written and read forms of typed properties. The written form is fixed by the files in use; the reading takes each
// integer in its own width, so 64-bit and large unsigned values come back as they were written.
#include "host/project/property_attributes.h"

#include "host/project/records.h"
#include "host/project/text_forms.h"
#include "platform/files/numbers.h"

#include <cstdlib>

namespace tv {

std::optional<Variant> PropertyAttributeValue(const PropertyDescriptor& p) {
    const QString& t = p.typeName;
    if (t == u"VARIANT_BOOL") return Variant(p.boolValue == 1);
    if (t == u"OLE_COLOR" || t == u"long") return Variant(p.longValue);
    if (t == u"short") return Variant(p.shortValue);
    if (t == u"int") return Variant::Int(p.intValue);
    if (t == u"UINT") return Variant::UInt(p.uIntValue);
    if (t == u"WORD") return Variant(p.wordValue);
    if (t == u"LONGLONG") return Variant(p.longLongValue);
    if (t == u"ULONGLONG") return Variant(p.uLongLongValue);
    if (t == u"float") return Variant(p.floatValue);
    if (t == u"double") return Variant(p.doubleValue);
    if (t == u"LPCOLESTR") return Variant(p.textValue);
    return std::nullopt;
}

void WritePropertyAttributes(XmlNode element, std::span<const PropertyDescriptor> properties) {
    for (const PropertyDescriptor& p : properties)
        if (const std::optional<Variant> value = PropertyAttributeValue(p))
            CXmlDoc::SetAttribute(element, p.name, *value);
}

bool ReadPropertyAttribute(const std::optional<QString>& text, PropertyDescriptor& p) {
    if (p.varType == VarType::BStr) {
        if (text) p.textValue = *text;
        return true;
    }
    if (!text || text->isEmpty()) return false;
    // WORD and DWORD values are the absolute value of the 32-bit signed reading; DWORD is never written, and a WORD
    // written holds 16 bits. UINT is written unsigned in full, so it reads wider (LeadingUInt32).
    const auto magnitude = [&] { return static_cast<std::uint32_t>(std::llabs(LeadingInteger(*text))); };
    switch (p.varType) {
        case VarType::I2:
            p.shortValue = static_cast<std::int16_t>(LeadingInteger(*text));
            return true;
        case VarType::I4:
            p.longValue = LeadingInteger(*text);
            return true;
        case VarType::R4:
            p.floatValue = static_cast<float>(LeadingNumber(*text));
            return true;
        case VarType::R8:
            p.doubleValue = LeadingNumber(*text);
            return true;
        case VarType::Bool:
            p.boolValue = ReadFlag(*text) ? 1 : 0;
            return true;
        case VarType::UI2:
            p.wordValue = magnitude();
            return true;
        case VarType::UI4:
            p.dwordValue = magnitude();
            return true;
        case VarType::I8:
            p.longLongValue = LeadingInteger64(*text);
            return true;
        case VarType::UI8:
            p.uLongLongValue = LeadingUnsigned64(*text);
            return true;
        case VarType::Int:
            p.intValue = LeadingInteger(*text);
            return true;
        case VarType::UInt:
            p.uIntValue = LeadingUInt32(*text);
            return true;
        default:
            return false;
    }
}

std::vector<PropertyDescriptor> GroupBoxProperties(const CompRecord& record, int index) {
    PropertyDescriptor name;
    name.name = QStringLiteral("GroupName");
    name.description = QStringLiteral("Название группировки");
    name.typeName = QStringLiteral("LPCOLESTR");
    name.varType = VarType::BStr;
    name.textValue = record.caption;
    name.componentIndex = index;
    PropertyDescriptor color;
    color.name = QStringLiteral("GroupColor");
    color.description = QStringLiteral("Цвет группировки");
    color.typeName = QStringLiteral("OLE_COLOR");
    color.varType = VarType::I4;
    color.longValue = static_cast<std::int32_t>(record.color);
    color.componentIndex = index;
    return {name, color};
}

}  // namespace tv
