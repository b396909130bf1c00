// An off-screen picture of the parts of a face that do not change from one paint to the next, drawn again only when
// the size, the pixel ratio or what shapes the face (the key) changes.
#pragma once

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QSize>

#include <cmath>
#include <optional>
#include <utility>

namespace jov::indicators {

template <class Key>
class FaceCache {
public:
    // Draws the cached picture at (0, 0) of `target`, first painting it with `paint(QPainter&)` on a transparent
    // image when it is missing or stale. The picture has the target's pixel ratio and resolution, so text and lines
    // come out as they would on the target itself.
    template <class Paint>
    void Draw(QPainter& target, QSize size, const Key& key, Paint&& paint) {
        const QImage& image = Get(target, size, key, std::forward<Paint>(paint));
        if (!image.isNull()) target.drawImage(QPointF(0, 0), image);
    }

    // The picture itself, painted first when it is missing or stale, for a face that uses it as a brush or copies a
    // part of it; a null image for an empty size.
    template <class Paint>
    const QImage& Get(const QPainter& target, QSize size, const Key& key, Paint&& paint) {
        QPaintDevice* device = target.device();
        const qreal ratio = device != nullptr ? device->devicePixelRatioF() : 1.0;
        if (size.isEmpty()) {
            image_ = QImage();
            key_.reset();
            return image_;
        }
        if (!key_ || !(*key_ == key) || size != size_ || ratio != ratio_) {
            // Whole device pixels, rounded up as the surface rounds its own picture, so that the two match.
            image_ = QImage(QSize(static_cast<int>(std::ceil(size.width() * ratio)),
                                  static_cast<int>(std::ceil(size.height() * ratio))),
                            QImage::Format_ARGB32_Premultiplied);
            image_.setDevicePixelRatio(ratio);
            if (device != nullptr) {
                image_.setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
                image_.setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
            }
            image_.fill(Qt::transparent);
            QPainter painter(&image_);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                   QPainter::SmoothPixmapTransform);
            std::forward<Paint>(paint)(painter);
            key_ = key;
            size_ = size;
            ratio_ = ratio;
        }
        return image_;
    }

    // Forgets the picture, so that the next paint draws it again.
    void Drop() { key_.reset(); }

private:
    std::optional<Key> key_;
    QSize size_;
    qreal ratio_ = 0;
    QImage image_;
};

}  // namespace jov::indicators
