// The bearing component's settings sheet: the zone with its sensors, and the correlation pairs with the settings
// kept beside them.
#pragma once

#include "components/detectors/common/seismo/bearing_field.h"
#include "platform/window/handle.h"

#include <QString>

#include <array>
#include <functional>

namespace jov::detectors {

// The state of the pairs page: its column widths in twips (0 never set), its headings and the pair table text.
struct PairTableRecord {
    std::array<std::int32_t, 3> widths{};
    std::array<QString, 3> headers{QStringLiteral("№ пары"), QStringLiteral("Датчик i"), QStringLiteral("Датчик j")};
    QString text;
};

struct PelingSettings {
    seismo::ZoneLayout zone;
    PairTableRecord pairs;
    std::int32_t averaging = 50;
    std::int32_t correlatorAveraging = 5;
    float correlatorFrequency = 1000;
    float waveSpeed = 1000;
};

// What Apply or OK hands back: the settings as the pages show them, and which pages were changed.
struct PelingApply {
    const PelingSettings& settings;
    bool zone;
    bool pairs;
};

// Shows the sheet modally over the active window; `apply` runs at every Apply and at OK for the changed pages. The
// pairs page's menu offers the enabled sensors of `component` as it stands when the menu opens. `owner` asks the
// questions.
void EditPelingSettings(const PelingSettings& settings, const seismo::ZoneLayout& component, tv::WindowHandle owner,
                        const std::function<void(const PelingApply&)>& apply);

}  // namespace jov::detectors
