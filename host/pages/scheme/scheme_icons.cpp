// The drawn fallback icon of a component block.
#include "host/pages/scheme/scheme_icons.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QStringList>

namespace tv::scheme {

QImage DefaultComponentIcon(const QString& progId, int pixels) {
    // "JOV.Sum.1" shows "Su": the library's own name, not its vendor prefix or version.
    const QStringList parts = progId.split(u'.', Qt::SkipEmptyParts);
    // A ProgID without dots is used whole, and one with no parts at all shows "?".
    const QString name = parts.size() >= 2 ? parts[1] : (parts.isEmpty() ? QStringLiteral("?") : parts[0]);
    const QString symbol = name.left(2);
    // The hue follows from the name alone, so versions of one component share a colour; different
    // names may also coincide.
    const int hue = static_cast<int>(qHash(name) % 360);

    QImage image(pixels, pixels, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The margin leaves room for the outline: at 64 pixels it is 3.84, while the pen reaches about
    // 1.33 beyond the tile.
    const QRectF tile(pixels * 0.06, pixels * 0.06, pixels * 0.88, pixels * 0.88);
    p.setPen(QPen(QColor::fromHsv(hue, 120, 110), pixels / 24.0));
    p.setBrush(QColor::fromHsv(hue, 70, 235));
    p.drawRoundedRect(tile, pixels * 0.16, pixels * 0.16);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // At 64 pixels this gives 25; the minimum of 6 keeps the size valid for tiny icons.
    font.setPixelSize(qMax(6, pixels * 40 / 100));
    p.setFont(font);
    p.setPen(QColor::fromHsv(hue, 160, 70));
    p.drawText(tile, Qt::AlignCenter, symbol);
    return image;
}

}  // namespace tv::scheme
