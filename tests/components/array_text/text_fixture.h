// Helpers for the makers, converters, pass and synchronisation tests.
#pragma once

#include "tests/components/array/array_fixture.h"

#include <QString>

#include <vector>

namespace text_array_test {

using Texts = std::vector<QString>;
using Floats = std::vector<float>;

// The texts of the last array sent on `pin`, read now; empty when none was sent.
inline Texts LastTexts(rig::Instance& c, std::int32_t pin) {
    Texts texts;
    if (const rig::Sent* sent = c.Last(pin))
        for (std::int32_t i = 0; i < sent->count; ++i)
            texts.push_back(sent->array.StringAt(static_cast<std::size_t>(i)));
    return texts;
}

// The floats of the last array sent on `pin`, read now.
inline Floats LastFloats(rig::Instance& c, std::int32_t pin) {
    const rig::Sent* sent = c.Last(pin);
    return sent != nullptr ? sent->Floats() : Floats{};
}

// The text of the last typed value sent on `pin`.
inline QString LastText(rig::Instance& c, std::int32_t pin) {
    const rig::Sent* sent = c.Last(pin);
    if (sent == nullptr || !sent->typed) return QStringLiteral("<none>");
    const QString* text = sent->typed->Text();
    return text != nullptr ? *text : QStringLiteral("<no text>");
}

// One instance as a saved project brings it back.
inline rig::Instance& Reopened(rig::Rig& rig, rig::Instance& c) {
    return rig.SaveAndOpen(c);
}

}  // namespace text_array_test
