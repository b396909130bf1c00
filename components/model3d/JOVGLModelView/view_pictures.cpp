// The pictures of the 3D model view that need no OpenGL.
#include "components/model3d/JOVGLModelView/view_pictures.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace jov::model3d {

// Lays out a message by trial, shrinking the font until the wrapped text fits, and separately
// serialises an image into a BMP held in memory. The two functions share no state and touch only
// their arguments and what they return.
QImage PlaceholderImage(int width, int height, qreal ratio, const QString& text, QColor fill, QColor ink, int points) {
    // The buffer is sized in device pixels while painting stays in logical ones: 200 x 100 at
    // ratio 1.5 gives 300 x 150 pixels.
    QImage image(QSize(width, height) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(fill);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setItalic(true);
    // A view too small for the text takes a smaller size rather than clipping it.
    const QRect room(2, 2, width - 4, height - 4);
    // Size 5 is the floor and is used unmeasured: from 7, the loop measures 7 and 6, then settles
    // for 5.
    for (; points > 5; --points) {
        font.setPointSize(points);
        const QRect needed = QFontMetrics(font, &image).boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, text);
        if (needed.width() <= room.width() && needed.height() <= room.height()) break;
    }
    font.setPointSize(points);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(room, Qt::AlignCenter | Qt::TextWordWrap, text);
    return image;
}

QByteArray BmpOf(const QImage& view, int width, int height) {
    // Integer division rounds up to a multiple of four: width 5 needs 15 bytes, and 18 / 4 * 4
    // gives 16.
    const int row = (3 * width + 3) / 4 * 4;
    const int pixels = row * height;
    // The 54 bytes are the 14-byte file header and the 40-byte info header. Zero filling also
    // supplies the fields not set below, such as compression 0 for plain pixels, and the row
    // padding.
    QByteArray bmp(54 + pixels, '\0');
    auto put16 = [&](int at, std::uint16_t v) {
        bmp[at] = static_cast<char>(v & 0xFF);
        bmp[at + 1] = static_cast<char>(v >> 8);
    };
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    // A positive height is what declares the rows bottom-up.
    put32(22, static_cast<std::uint32_t>(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, static_cast<std::uint32_t>(pixels));
    // The view sits at the bottom left, as reading the frame from (0, 0) gives it; the rest stays black.
    const QImage image = view.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < std::min(image.height(), height); ++y) {
        // QImage counts rows from the top: of 3 image rows, y = 0 lands in BMP row 2 and y = 2 in
        // row 0.
        const int bmpRow = image.height() - 1 - y;
        if (bmpRow >= height) continue;
        char* out = bmp.data() + 54 + static_cast<std::ptrdiff_t>(bmpRow) * row;
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < std::min(image.width(), width); ++x, out += 3) {
            out[0] = static_cast<char>(qBlue(line[x]));
            out[1] = static_cast<char>(qGreen(line[x]));
            out[2] = static_cast<char>(qRed(line[x]));
        }
    }
    return bmp;
}

}  // namespace jov::model3d
