// A component's property exchange kept in its Component element, for the settings that no dispatch property carries.
// The element is a child of the Component element, so a reader that does not know it passes over it, and a file
// without it opens as it always did.
#pragma once

#include "host/project/xml_doc.h"
#include "platform/automation/prop_exchange.h"

#include <optional>

namespace tv {

inline constexpr const char* kExchangeElementName = "PropExchange";

// Appends the stream to the Component element: one Entry a value, in stream order, each with its name, its variant
// type and its text in the C locale (numbers exact, booleans with their 16 bits, byte blocks in base64). A value of
// a kind that has no text form is kept as an empty entry, so that the entries after it stay in their places.
void WriteExchangeElement(XmlNode component, const PropertyStream& stream);

// The stream the Component element carries; null when it has none. An entry whose type or text cannot be read comes
// back empty, so that the component takes its default there and reads the rest in their places.
std::optional<PropertyStream> ReadExchangeElement(XmlNode component);

}  // namespace tv
