// Palette icons: a component's short glyph, or a group's initial, drawn on a rounded tile in its family's colour.
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

namespace tv {

// The tile colour of a palette group, found by its name among the families, else by its number.
QColor GroupTileColor(const QString& groupName, int groupNumber);

// An icon with crisp pixmaps at 16, 24 and 32 pixels, for ordinary and high-density screens.
QIcon ComponentIcon(const QString& glyph, const QColor& tile);
// The same tile as one square image of `pixels`, as the scheme's blocks show it.
QImage ComponentTileImage(const QString& glyph, const QColor& tile, int pixels);
// A group's icon: its initial on a tile with a folded corner.
QIcon GroupIcon(const QString& groupName, const QColor& tile);
// The root item's icon: the program's mark.
QIcon ProgramIcon();

}  // namespace tv
