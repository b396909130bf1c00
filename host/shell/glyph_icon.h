// Command icons: a glyph of the symbol fonts drawn white on a rounded tile, sharp at every size and screen scale.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace tv::shell {

QIcon GlyphIcon(const QString& glyph, const QColor& tile);

}  // namespace tv::shell
