// A paint device that records the texts drawn on it, for tests that read what a control writes on itself.
#pragma once

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTextItem>

#include <vector>

namespace rig {

// A paint device that keeps every text drawn on it with the box the text takes.
class TextRecorder final : public QPaintDevice {
public:
    struct Text {
        QString text;
        QRectF box;
    };
    explicit TextRecorder(QSize size) : size_(size), engine_(this) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    std::vector<Text> texts;

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth:
                return size_.width();
            case PdmHeight:
                return size_.height();
            case PdmDepth:
                return 32;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(devicePixelRatioFScale());
            default:
                return 96;  // the dots per inch, logical and physical
        }
    }

private:
    class Engine final : public QPaintEngine {
    public:
        explicit Engine(TextRecorder* owner) : QPaintEngine(AllFeatures), owner_(owner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        // Shapes are not recorded; the base class would take each one to the other form for ever.
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override {
            const QFontMetricsF fm(item.font());
            owner_->texts.push_back(
                {item.text(), QRectF(at.x(), at.y() - fm.ascent(), fm.horizontalAdvance(item.text()), fm.height())});
        }
        Type type() const override { return User; }

    private:
        TextRecorder* owner_;
    };
    QSize size_;
    mutable Engine engine_;
};

}  // namespace rig
