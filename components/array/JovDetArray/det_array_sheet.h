// The deterministic array's settings sheet: the source of the arrays (table, file or formula), with a dialog for the
// table's rows and one for the formula.
#pragma once

#include "components/array/common/det_array_math.h"
#include "platform/window/handle.h"

#include <QString>

#include <optional>
#include <vector>

namespace jov::array {

// What the sheet shows and changes.
struct DetArraySettings {
    FormType form = FormType::Table;
    std::int32_t tableSize = 0;
    std::vector<TableRow> rows;  // may hold more rows than tableSize
    QString fileName;
    Formula formula;  // its form is unused; `form` holds it
};

// Shows the sheet modally over the active window; the settings as confirmed, or nothing when it is cancelled.
// `owner` asks the questions.
std::optional<DetArraySettings> EditDetArraySettings(const DetArraySettings& settings, tv::WindowHandle owner);

}  // namespace jov::array
