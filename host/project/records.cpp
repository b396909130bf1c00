// Contact slots of a component record and the value texts of contacts.
#include "host/project/records.h"

#include "platform/files/numbers.h"

#include <algorithm>
#include <vector>

namespace tv {

// Overwrites the published description of a pin and leaves its last reported values as they were,
// so a pin can be published again without losing them.
bool CompRecord::SetContact(int pin, const QString& shortName, const QString& description, float x, float y, int side,
                            int type, int kind, bool flagA) {
    ContactSlot* found = SlotForValue(pin);
    if (found == nullptr) return false;
    ContactSlot& slot = *found;
    slot.shortName = shortName;
    slot.description = description;
    slot.flagA = flagA;
    slot.side = side;
    slot.pinType = type;
    slot.valueKind = kind;
    slot.x = x;
    // The vertical position is mirrored: a published y of 0.25 is kept as 0.75.
    slot.y = 1 - y;

    const ContactLook look = ContactLookOf(type);
    slot.linkColor = look.linkColor;
    slot.fillColor = look.fillColor;
    // A pin published with neither side nor type keeps its slot but counts as not present.
    slot.present = side != 0 || type != 0;
    return true;
}

// Null beyond the slots grown so far; a lower pin that was skipped gives a blank slot whose
// present is false.
const ContactSlot* CompRecord::Contact(int pin) const {
    if (pin < 1 || pin > static_cast<int>(contacts_.size())) return nullptr;
    return &contacts_[pin - 1];
}

ContactSlot* CompRecord::Contact(int pin) {
    return const_cast<ContactSlot*>(static_cast<const CompRecord*>(this)->Contact(pin));
}

ContactSlot* CompRecord::SlotForValue(int pin) {
    if (pin < 1 || pin > kMaxPins) return nullptr;
    // Pin 5 on an empty record makes five slots, the first four blank. Growing may move the slots,
    // so pointers from earlier calls must not be kept across this one.
    if (static_cast<int>(contacts_.size()) < pin) contacts_.resize(pin);
    return &contacts_[pin - 1];
}

// Only the field that belongs to the kind is overwritten; the others keep older values, so readers
// must choose by kind or pin type.
void ValueReport::StoreInto(ContactSlot& slot) const {
    slot.valueKind = kind;
    switch (kind) {
        case jov::kind::kInteger:
            slot.lastInteger = intValue;
            break;
        case jov::kind::kText:
            slot.lastText = text;
            break;
        case jov::kind::kFloatArray: {
            // The sender may fill its buffer again right after the call: the slot keeps its own copy.
            slot.lastFloat = floatValue;
            // The announced count is held between zero and what the array has: 10 announced with 6
            // elements copies 6, and -1 copies none. lastFloat keeps the announced number.
            const std::size_t count = std::min(array.Count(), static_cast<std::size_t>(std::max(0.0f, floatValue)));
            if (array.Kind() == ElementKind::Float) {
                slot.lastArray = ArrayView::FromFloats(array.Floats().first(std::min(count, array.Floats().size())));
            } else {
                std::vector<float> copy(count);
                for (std::size_t i = 0; i < count; ++i)
                    copy[i] = static_cast<float>(array.DoubleAt(i));
                slot.lastArray = ArrayView::FromFloats(copy);
            }
            break;
        }
        default:
            slot.lastFloat = floatValue;
            break;
    }
}

// The declared pin type picks the field to show; only the ALL types go by the kind of the last
// value.
QString FormatContactValue(const ContactSlot& slot) {
    // Only exactly 1 reads as TRUE; 2 or -1 gives FALSE.
    const auto asBool = [&] { return slot.lastInteger == 1 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); };
    using jov::PinType;
    switch (static_cast<PinType>(slot.pinType)) {
        case PinType::OUT_SIGNAL:
        case PinType::IN_SIGNAL:
            return FormatFixed(slot.lastFloat);
        case PinType::OUT_POLYSIGNAL:
        case PinType::IN_POLYSIGNAL:
        case PinType::OUT_STRING:
        case PinType::IN_STRING:
            return slot.lastText;
        case PinType::OUT_ALL:
        case PinType::IN_ALL:
            switch (slot.valueKind) {
                case jov::kind::kFloat:
                    return FormatFixed(slot.lastFloat);
                case jov::kind::kText:
                    return slot.lastText;
                case jov::kind::kInteger:
                    return asBool();
                // Float arrays end here too.
                default:
                    return QStringLiteral("---");
            }
        case PinType::OUT_BOOL:
        case PinType::IN_BOOL:
            return asBool();
        default:
            return QStringLiteral("---");
    }
}

QString NewPageName(int pageCount) {
    // The number is padded to two places, so 3 gets an extra blank before it and 12 does not.
    return QString::asprintf("Страница %2d", pageCount);
}

}  // namespace tv
