// What the texts' tests look for in a shot: the colour of a pixel and where ink of a colour lies.
#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>

#include <cstdlib>

namespace texts_test {

inline bool Near(QRgb a, QRgb b, int tolerance = 24) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The bounding box of the pixels near `color`; empty when there are none.
inline QRect InkBox(const QImage& image, QRgb color, int tolerance = 96) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Near(image.pixel(x, y), color, tolerance)) box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace texts_test
