// Drawing the palette's tiles.
#include "host/panes/component_icons.h"

#include "base/contract.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tv {

namespace {

// Paints square tiles with QPainter: a rounded gradient box, a folded corner for groups, and a
// short text shrunk to fit. The public functions choose the text, colour and kind; icons go
// through MakeIcon, which calls DrawTile for each size and pixel ratio, while ComponentTileImage
// takes a single tile at ratio 1.
enum class Tile { Component, Group, Program };

QPixmap DrawTile(const QString& text, const QColor& colour, int size, qreal ratio, Tile kind) {
    // The pixmap holds size * ratio real pixels, but once the ratio is set the painter works in
    // logical units, so the geometry below depends on `size` alone.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The half-unit inset puts the one-unit outline on pixel centres at ratio 1: a 16-pixel tile
    // gets a box from 0.5 to 15.5.
    const QRectF box(0.5, 0.5, size - 1.0, size - 1.0);
    const qreal radius = size * 0.22;
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, colour.lighter(118));
    fill.setColorAt(1, colour.darker(112));
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    p.fillPath(path, fill);
    p.setPen(QPen(colour.darker(140), 1));
    p.drawPath(path);
    if (kind == Tile::Group) {
        // A folded corner tells a group from a component at a glance.
        const qreal fold = size * 0.32;
        QPainterPath corner;
        corner.moveTo(box.right() - fold, box.top());
        corner.lineTo(box.right(), box.top() + fold);
        corner.lineTo(box.right() - fold, box.top() + fold);
        corner.closeSubpath();
        p.fillPath(corner, QColor(255, 255, 255, 110));
    }

    // The glyph: as large as fits, one line, white with a faint shadow.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(kind != Tile::Component || text.size() > 1);
    const qreal room = size * (text.size() <= 1 ? 0.66 : 0.86);
    qreal pixels = size * (text.size() <= 1 ? 0.62 : text.size() == 2 ? 0.48 : 0.36);
    // Shrinks by half a pixel until the text fits, with 6 as the floor. Three characters on a
    // 16-pixel tile start at 5.76, so the loop ends at once with a 6-pixel font, whatever the
    // width.
    for (;;) {
        font.setPixelSize(qMax(6, qRound(pixels)));
        const QFontMetricsF metrics(font);
        if (metrics.horizontalAdvance(text) <= room || pixels <= 6) break;
        pixels -= 0.5;
    }
    p.setFont(font);
    p.setPen(QColor(0, 0, 0, 70));
    p.drawText(box.translated(0, 0.8), Qt::AlignCenter, text);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, text);
    return pixmap;
}

QIcon MakeIcon(const QString& text, const QColor& colour, Tile kind) {
    QIcon icon;
    // Six pixmaps in all; the 16-pixel tile at ratio 2 is drawn afresh on 32 real pixels, not
    // scaled up.
    for (int size : {16, 24, 32})
        for (qreal ratio : {1.0, 2.0})
            icon.addPixmap(DrawTile(text, colour, size, ratio, kind));
    return icon;
}

}  // namespace

QColor GroupTileColor(const QString& groupName, int groupNumber) {
    // The name wins over the number. The loop steps through the enum by value, so the families
    // must stay contiguous from Scalar to Service.
    for (int g = static_cast<int>(jov::Group::Scalar); g <= static_cast<int>(jov::Group::Service); ++g) {
        const auto group = static_cast<jov::Group>(g);
        if (groupName == QString::fromUtf8(jov::GroupName(group))) return QColor::fromRgb(jov::GroupColor(group));
    }
    return QColor::fromRgb(jov::GroupColor(static_cast<jov::Group>(groupNumber)));
}

QIcon ComponentIcon(const QString& glyph, const QColor& tile) {
    return MakeIcon(glyph.isEmpty() ? QStringLiteral("?") : glyph, tile, Tile::Component);
}

QImage ComponentTileImage(const QString& glyph, const QColor& tile, int pixels) {
    return DrawTile(glyph.isEmpty() ? QStringLiteral("?") : glyph, tile, pixels, 1.0, Tile::Component).toImage();
}

QIcon GroupIcon(const QString& groupName, const QColor& tile) {
    // An empty group name gives a tile without a letter.
    return MakeIcon(groupName.left(1).toUpper(), tile, Tile::Group);
}

QIcon ProgramIcon() {
    return MakeIcon(QStringLiteral("T"), QColor(0x1F, 0x3A, 0x5F), Tile::Program);
}

}  // namespace tv
