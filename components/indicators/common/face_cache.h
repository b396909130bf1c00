// The part of a face that no value moves, painted once into an off-screen picture and kept until the size, the
// screen's pixel ratio or the settings that shape it change; a paint then only copies it and draws what moves.
#pragma once

#include <QImage>
#include <QPainter>
#include <QSize>

#include <cmath>
#include <optional>

namespace jov::indicators {

// `Key` holds the settings that shape the picture and compares with ==.
template <class Key>
class FaceCache {
public:
    // The picture for `size` at `ratio`, painted anew by `paint(QPainter&)` when it is not the kept one. The painter
    // works in logical pixels, antialiased.
    template <class Paint>
    const QImage& Get(QSize size, qreal ratio, const Key& key, Paint&& paint) {
        if (image_.isNull() || size_ != size || ratio_ != ratio || !key_ || !(*key_ == key)) {
            const QSize device(static_cast<int>(std::ceil(size.width() * ratio)),
                               static_cast<int>(std::ceil(size.height() * ratio)));
            image_ = QImage(device.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
            image_.setDevicePixelRatio(ratio);
            image_.fill(Qt::transparent);
            {
                QPainter p(&image_);
                p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
                paint(p);
            }
            size_ = size;
            ratio_ = ratio;
            key_ = key;
        }
        return image_;
    }

    // Draws the picture at the painter's origin.
    template <class Paint>
    void Draw(QPainter& painter, QSize size, const Key& key, Paint&& paint) {
        painter.drawImage(QPointF(0, 0), Get(size, painter.device()->devicePixelRatioF(), key, paint));
    }

private:
    QImage image_;
    QSize size_;
    qreal ratio_ = 0;
    std::optional<Key> key_;
};

}  // namespace jov::indicators
