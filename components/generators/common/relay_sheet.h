// The settings sheet of the relay blocks: one page, "Настройки", on which the signal processor is chosen from a
// drop-down list.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace jov::relays {

// The position chosen in `processors` after OK; nothing after Cancel or when no processor is chosen. `selected` is
// the position shown first (none when it is not in the list).
std::optional<int> ChooseProcessor(const QString& title, const QStringList& processors, int selected);

}  // namespace jov::relays
