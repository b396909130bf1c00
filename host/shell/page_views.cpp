// The placeholder views: an empty page in its colours, ready to be replaced by the real views.
#include "host/shell/page_views.h"

#include <QPainter>

namespace tv::shell {
namespace {

class PlaceholderView final : public QWidget, public PageView {
public:
    PlaceholderView(bool design, QWidget* parent) : QWidget(parent), design_(design) {
        setObjectName(design ? QStringLiteral("designView") : QStringLiteral("runView"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    QWidget* Widget() override { return this; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // A new page's colours: background 0xF0FBFF and grid 0xC0C0C0, written as COLORREFs (blue first).
        painter.fillRect(rect(), QColor(0xFF, 0xFB, 0xF0));
        if (!design_) return;
        painter.setPen(QColor(0xC0, 0xC0, 0xC0));
        constexpr int kStep = 20;
        for (int y = kStep; y < height(); y += kStep) {
            for (int x = kStep; x < width(); x += kStep)
                painter.drawPoint(x, y);
        }
    }

private:
    bool design_;
};

}  // namespace

PageViewFactory PlaceholderViewFactory() {
    return {[](CChildFrame&, QWidget* parent) -> PageView* { return new PlaceholderView(true, parent); },
            [](CChildFrame&, QWidget* parent) -> PageView* { return new PlaceholderView(false, parent); }};
}

}  // namespace tv::shell
