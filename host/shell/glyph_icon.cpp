// Paints the command icons on demand, so that a high-DPI screen gets them at its own resolution.
#include "host/shell/glyph_icon.h"

#include <QFont>
#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tv::shell {
namespace {

class GlyphIconEngine final : public QIconEngine {
public:
    GlyphIconEngine(QString glyph, QColor tile) : glyph_(std::move(glyph)), tile_(tile) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::TextAntialiasing);
        const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor colour = tile_;
        if (mode == QIcon::Disabled) {
            const int grey = qGray(colour.rgb());
            colour = QColor(grey, grey, grey).lighter(150);
        } else if (mode == QIcon::Active || mode == QIcon::Selected) {
            colour = colour.lighter(115);
        }
        QLinearGradient fill(box.topLeft(), box.bottomLeft());
        fill.setColorAt(0, colour.lighter(125));
        fill.setColorAt(1, colour.darker(110));
        const qreal radius = box.width() * 0.22;
        QPainterPath tile;
        tile.addRoundedRect(box, radius, radius);
        painter->fillPath(tile, fill);
        painter->setPen(QPen(colour.darker(140), qMax<qreal>(1.0, box.width() / 32.0)));
        painter->drawPath(tile);

        QFont font;
        font.setFamilies(
            {QStringLiteral("Symbola"), QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Mono")});
        font.setPixelSize(qMax(6, qRound(box.height() * 0.66)));
        font.setBold(glyph_.size() == 1 && glyph_.at(0).isLetterOrNumber());
        painter->setFont(font);
        painter->setPen(mode == QIcon::Disabled ? QColor(250, 250, 250, 200) : QColor(Qt::white));
        painter->drawText(box, Qt::AlignCenter, glyph_);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap image(size);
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
    return QIcon(new GlyphIconEngine(glyph, tile));
}

}  // namespace tv::shell
