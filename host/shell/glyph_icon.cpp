// Paints the command icons on demand, so that a high-DPI screen gets them at its own resolution.
#include "host/shell/glyph_icon.h"

#include "platform/drawing/drawing.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace tv::shell {
namespace {

// Draws a white glyph on a coloured tile at whatever size is asked for. Both pixmap calls lead to
// paint, which picks the tile's colour from the icon mode and ignores the on/off state. The engine
// holds only the glyph and the tile colour, so clone copies those two into an equal, independent
// engine.
class GlyphIconEngine final : public QIconEngine {
public:
    GlyphIconEngine(QString glyph, QColor tile) : glyph_(std::move(glyph)), tile_(tile) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QColor colour = tile_;
        if (mode == QIcon::Disabled) {
            const int grey = qGray(colour.rgb());
            // Greyed, yet dark enough that the white glyph still reads against it.
            colour = QColor(grey, grey, grey).lighter(112);
        } else if (mode == QIcon::Active || mode == QIcon::Selected) {
            colour = colour.lighter(115);
        }
        // A 16 by 16 rect becomes 15 by 15 from (0.5, 0.5), half a pixel in from each edge.
        draw::GlyphTile(*painter, QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), glyph_, colour, QColor(Qt::white));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap image(size);
        // A new pixmap's pixels are undefined; unfilled, they would show wherever the tile does
        // not cover them.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return image;
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        QPixmap image = pixmap(size * scale, mode, state);
        image.setDevicePixelRatio(scale);
        return image;
    }

    QIconEngine* clone() const override { return new GlyphIconEngine(glyph_, tile_); }

private:
    QString glyph_;
    QColor tile_;
};

}  // namespace

QIcon GlyphIcon(const QString& glyph, const QColor& tile) {
    // The icon takes ownership of the engine and deletes it.
    return QIcon(new GlyphIconEngine(glyph, tile));
}

}  // namespace tv::shell
