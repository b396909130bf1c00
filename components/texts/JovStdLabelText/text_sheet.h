// The static text's settings sheet: one page with the text in a multi-line editor.
#pragma once

#include <QString>

#include <optional>

namespace jov::texts {

// Shows the sheet modally over the active window with `text`; the text as confirmed by OK or Apply, or nothing
// when neither was pressed. `transparent` sets the page's (disabled) check box.
std::optional<QString> EditStaticText(const QString& text, bool transparent);

}  // namespace jov::texts
