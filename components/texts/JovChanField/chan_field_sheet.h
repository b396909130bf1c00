// The settings sheet of the channel list field: one page with the list text, into which a right click inserts the
// names of the server's current channels.
#pragma once

#include "platform/window/handle.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace jov::texts {

// The list text after OK, nothing after Cancel. `channels` gives the names of the current channel list when the
// menu opens; `owner` owns the menu.
std::optional<QString> EditChannelListText(const QString& text, const std::function<QStringList()>& channels,
                                           tv::WindowHandle owner);

}  // namespace jov::texts
