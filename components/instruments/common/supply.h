// What the power supply components share over the instrument frame: their pins as a table, and command numbers
// written as the C formats write them, whatever the locale.
#pragma once

#include "components/instruments/common/instrument_frame.h"
#include "platform/files/numbers.h"

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <optional>

namespace jov::instruments {

// One pin of a supply: setpoint inputs (kind 1, flags 0 0), the output switch (kind 0, flags 1 0) and measured
// outputs on the right edge (kind 1, flags 1 1).
struct SupplyPin {
    std::int32_t number;
    jov::PinType type;
    const char* shortName;
    const char* description;
    float y;
};

template <class Adder>
void AddSupplyPins(Adder&& add, std::initializer_list<SupplyPin> pins) {
    for (const SupplyPin& p : pins) {
        switch (p.type) {
            case jov::PinType::IN_BOOL:
                add(jov::Input(p.number, p.type, p.shortName, p.description).At(p.y).Kind(0).Flags(true, false));
                break;
            case jov::PinType::OUT_SIGNAL:
                add(jov::Output(p.number, p.type, p.shortName, p.description).At(p.y).Kind(1).Flags(true, true));
                break;
            default:
                add(jov::Input(p.number, p.type, p.shortName, p.description).At(p.y).Kind(1).Flags(false, false));
                break;
        }
    }
}

// "%.<decimals>f" in the C locale.
inline QByteArray Fixed(float value, int decimals) {
    return tv::FormatFixed(value, decimals).toLatin1();
}
inline QByteArray Flag(bool on) {
    return on ? "1" : "0";
}

// The number at the start of a reply (after blanks), or nothing when it holds none.
inline std::optional<float> LeadingNumber(const QByteArray& reply) {
    const auto scanned = tv::ScanNumber(QString::fromLatin1(reply).trimmed());
    if (!scanned) return std::nullopt;
    return static_cast<float>(scanned->value);
}

}  // namespace jov::instruments
