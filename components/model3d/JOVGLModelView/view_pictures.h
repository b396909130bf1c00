// The pictures of the 3D model view that need no OpenGL: the placeholder that tells why no model is shown, and the
// BMP file that the picture input saves.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

namespace jov::model3d {

// `text` centred in `ink` on `fill`, bold italic at `points`, or smaller where the view is too small for it.
QImage PlaceholderImage(int width, int height, qreal ratio, const QString& text, QColor fill, QColor ink, int points);

// One BMP of width x height: 24 bits, rows bottom-up, each padded to four bytes.
QByteArray BmpOf(const QImage& view, int width, int height);

}  // namespace jov::model3d
