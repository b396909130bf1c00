// What the two meter models share: the pins as rows of a table, and the three averaging times as their texts.
#pragma once

#include "base/records.h"

#include <QString>

#include <cstdint>

namespace jov::meters {

struct PinRow {
    std::int32_t number;
    const char* name;
    const char* description;
    float x, y;
    PinSide side;
    PinType type;
    std::int32_t kind;
    bool flagA, flagB;
};

inline jov::PinSpec SpecOf(const PinRow& p) {
    return {p.number,
            QString::fromUtf8(p.name),
            QString::fromUtf8(p.description),
            p.x,
            p.y,
            p.side,
            p.type,
            p.kind,
            p.flagA,
            p.flagB};
}

// The averaging code as its text: 0 "0.1 sec", 1 "1 sec", any other "10 sec"; and back, any other text 2.
inline QString AveragingText(std::int32_t code) {
    switch (code) {
        case 0:
            return QStringLiteral("0.1 sec");
        case 1:
            return QStringLiteral("1 sec");
        default:
            return QStringLiteral("10 sec");
    }
}
inline std::int32_t AveragingCode(const QString& text) {
    return text == u"0.1 sec" ? 0 : text == u"1 sec" ? 1 : 2;
}

}  // namespace jov::meters
