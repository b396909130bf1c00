// Component icons for the scheme's blocks: whatever the catalogue gives for a ProgID, else a drawn tile.
#pragma once

#include <QImage>
#include <QString>

#include <functional>

namespace tv::scheme {

// The icon of a ProgID, or a null image when the caller has none; asked once per ProgID.
using IconProvider = std::function<QImage(const QString& progId)>;

// The tile shown for a component without an icon of its own: a short symbol from its ProgID, in a colour of its
// own, at `pixels` square.
QImage DefaultComponentIcon(const QString& progId, int pixels);

}  // namespace tv::scheme
