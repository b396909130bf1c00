// The array chart's legend panel.
#include "components/charts/JOVChartGrid/graph_legend.h"

#include <QPainter>

namespace jov::charts {

namespace {

QRect SwatchRect(int w, int row) {
    return {QPoint(2 * w / 3 + 10, 20 + 30 * row), QPoint(2 * w / 3 + 60, 40 + 30 * row)};
}

}  // namespace

void GraphLegend::Paint(QPainter& p, int w, int h, const GraphTable& graphs) {
    p.setRenderHint(QPainter::Antialiasing);
    const QPen pen(QColor::fromRgba(0x96000000), 1);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(2 * w / 3, 0, w / 3 - 1, h - 1);
    const int rows = (h - 30) / 30;
    // With every slot in use the legend counts all 60.
    const int used = graphs.FirstFree();
    if (scrollRequest_ > 0) ++offset_;
    if (scrollRequest_ < 0) --offset_;
    scrollRequest_ = 0;
    offset_ = std::max(0, std::min(offset_, used - rows));
    const int cx = 5 * w / 6;
    auto arrow = [&](QPoint a, QPoint b, QPoint c, bool filled) {
        const QPoint pts[] = {a, b, c};
        p.setBrush(filled ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
        p.drawPolygon(pts, 3);
    };
    arrow({cx, 3}, {cx - 10, 13}, {cx + 10, 13}, offset_ > 0);
    arrow({cx, h - 4}, {cx - 10, h - 14}, {cx + 10, h - 14}, offset_ < used - rows);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    p.setFont(font);
    for (int i = offset_; i < offset_ + rows && i < kGraphSlots; ++i) {
        if (graphs[i].Free()) continue;
        const int y = (i - offset_) * 30 + 20;
        const std::uint32_t c = graphs[i].color;
        p.setPen(pen);
        p.setBrush(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        p.drawRect(2 * w / 3 + 10, y, 50, 20);
        p.setPen(QColor(0x3C, 0x3C, 0x3C));
        p.drawText(QRect(2 * w / 3 + 70, y, w / 3 - 70, 20), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("%1 - %2").arg(i + 1).arg(graphs[i].name));
    }
}

bool GraphLegend::Press(int x, int y, int w, int h) {
    const int cx = 5 * w / 6;
    if (QRect(QPoint(cx - 10, 3), QPoint(cx + 10, 13)).contains(x, y)) {
        scrollRequest_ = -1;
        return true;
    }
    if (QRect(QPoint(cx - 10, h - 14), QPoint(cx + 10, h - 4)).contains(x, y)) {
        scrollRequest_ = 1;
        return true;
    }
    return false;
}

int GraphLegend::SwatchAt(int x, int y, int w) const {
    for (int row = 0; row < kGraphSlots; ++row) {
        if (!SwatchRect(w, row).contains(x, y)) continue;
        const int slot = offset_ + row;
        return slot < kGraphSlots ? slot : -1;
    }
    return -1;
}

}  // namespace jov::charts
