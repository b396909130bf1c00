// A component's own properties in a project file: the descriptor of each property, the attribute text it is
// written as (chosen by its type name) and the value read back (parsed by its variant type).
#pragma once

#include "host/project/xml_doc.h"
#include "platform/automation/dispatch.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tv {

class CompRecord;

// One property as the host lists it; only the value field that matches `varType` is meaningful.
struct PropertyDescriptor {
    QString name;
    QString description;
    QString typeName;
    VarType varType = VarType::Empty;
    DispId dispId = 0;
    std::int16_t shortValue = 0;
    std::int32_t longValue = 0;
    float floatValue = 0;
    double doubleValue = 0;
    QString textValue;
    std::uint8_t boolValue = 0;
    std::uint32_t wordValue = 0;
    std::uint32_t dwordValue = 0;
    std::int64_t longLongValue = 0;
    std::uint64_t uLongLongValue = 0;
    std::int32_t intValue = 0;
    std::uint32_t uIntValue = 0;
    int componentIndex = -1;
    bool masked = false;  // a password in its protected form
};

// The variant a descriptor is written as, by its type name; null for the types that are not written (DWORD,
// the narrow-text types and unknown names).
std::optional<Variant> PropertyAttributeValue(const PropertyDescriptor& property);

// Appends one attribute per written property, in list order.
void WritePropertyAttributes(XmlNode element, std::span<const PropertyDescriptor> properties);

// Parses an attribute's text (null when the element lacks it) into the descriptor's value field. True when the
// control is to receive the value: a text property always (a missing attribute keeps the value it has), others only
// for a present, non-empty attribute of a type the file knows. Each integer is read in its own width.
bool ReadPropertyAttribute(const std::optional<QString>& text, PropertyDescriptor& property);

// The two properties of a group element: its caption as "GroupName" and its colour as "GroupColor".
std::vector<PropertyDescriptor> GroupBoxProperties(const CompRecord& record, int index);

}  // namespace tv
