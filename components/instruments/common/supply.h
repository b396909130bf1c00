// What the power supply components share over the instrument frame: their pins as a table and the switch text of
// their commands. Numbers in commands and answers follow the instruments' shared texts.
#pragma once

#include <QByteArray>
#include "components/instruments/common/instrument_frame.h"

#include <initializer_list>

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

inline QByteArray Flag(bool on) {
    return on ? "1" : "0";
}

}  // namespace jov::instruments
