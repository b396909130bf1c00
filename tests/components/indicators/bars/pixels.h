// What the face tests read of a picture: pixels near a colour.
#pragma once

#include <QImage>

#include <cstdlib>

namespace pixels {

// Whether a pixel lies within `tolerance` of a colour, summed over red, green and blue.
inline bool Near(QRgb p, QRgb color, int tolerance = 24) {
    return std::abs(qRed(p) - qRed(color)) + std::abs(qGreen(p) - qGreen(color)) + std::abs(qBlue(p) - qBlue(color)) <
           tolerance;
}

inline int CountNear(const QImage& image, QRgb color, int tolerance = 24) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Near(image.pixel(x, y), color, tolerance)) ++n;
    return n;
}

}  // namespace pixels
