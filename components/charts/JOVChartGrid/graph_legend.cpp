// The array chart's legend panel.
#include "components/charts/JOVChartGrid/graph_legend.h"

#include <QFontMetrics>
#include <QPainter>

namespace jov::charts {

namespace {

// The sum behind it is 10 pixels of margin, 50 of swatch and 10 of gap, so it has to move together
// with SwatchRect.
constexpr int kTextInset = 70;  // swatch margin, swatch and gap before a row's text
constexpr int kTextMargin = 6;  // room kept between the text and the frame

QFont LegendFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    return font;
}

// A QRect built from two corners includes both, so row 0 covers y 20 to 40 and row 1 y 50 to 70,
// and y 41 to 49 belongs to no swatch.
QRect SwatchRect(int left, int row) {
    return {QPoint(left + 10, 20 + 30 * row), QPoint(left + 60, 40 + 30 * row)};
}

}  // namespace

QString GraphLegend::RowText(int slot, const GraphTable& graphs) {
    return QStringLiteral("%1 - %2").arg(slot + 1).arg(graphs[slot].name);
}

// Measures every used slot, not just the rows in view, so scrolling does not shift the edge. With
// w 600 and a widest text of 200 the wish is 600 - 276 = 324, inside 300 to 400, and is kept; with
// 100 it is 424 and becomes 400.
int GraphLegend::Left(int w, const GraphTable& graphs) {
    const int third = 2 * w / 3;
    const QFontMetrics metrics(LegendFont());
    int widest = 0;
    for (int i = 0; i < kGraphSlots; ++i)
        if (!graphs[i].Free()) widest = std::max(widest, metrics.horizontalAdvance(RowText(i, graphs)));
    const int wanted = w - (kTextInset + widest + kTextMargin);
    // std::clamp needs its lower bound no greater than its upper, which the max ensures for any w.
    return std::clamp(wanted, w / 2, std::max(third, w / 2));
}

QRect GraphLegend::TextRect(int w, int row, const GraphTable& graphs) {
    const int left = Left(w, graphs);
    return {left + kTextInset, row * 30 + 20, w - left - kTextInset, 20};
}

void GraphLegend::Paint(QPainter& p, int w, int h, const GraphTable& graphs) {
    const int left = Left(w, graphs);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen pen(QColor::fromRgba(0x96000000), 1);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(left, 0, w - left - 1, h - 1);
    // A window 330 high gives 10 rows; the 30 pixels taken off leave room for the arrows.
    const int rows = (h - 30) / 30;
    // With every slot in use the legend counts all 60.
    const int used = graphs.FirstFree();
    // The sign alone counts, so several wheel steps between two paints move the list by one row.
    if (scrollRequest_ > 0) ++offset_;
    if (scrollRequest_ < 0) --offset_;
    scrollRequest_ = 0;
    // The max comes last: 4 graphs in 10 rows give -6 as the furthest offset, which must end as 0.
    offset_ = std::max(0, std::min(offset_, used - rows));
    const int cx = (left + w) / 2;
    auto arrow = [&](QPoint a, QPoint b, QPoint c, bool filled) {
        const QPoint pts[] = {a, b, c};
        p.setBrush(filled ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
        p.drawPolygon(pts, 3);
    };
    arrow({cx, 3}, {cx - 10, 13}, {cx + 10, 13}, offset_ > 0);
    arrow({cx, h - 4}, {cx - 10, h - 14}, {cx + 10, h - 14}, offset_ < used - rows);
    p.setFont(LegendFont());
    for (int i = offset_; i < offset_ + rows && i < kGraphSlots; ++i) {
        // A free slot leaves its row blank instead of closing the gap, because SwatchAt turns a
        // row back into a slot by adding offset_ alone.
        if (graphs[i].Free()) continue;
        const int row = i - offset_;
        const std::uint32_t c = graphs[i].color;
        p.setPen(pen);
        // Red sits in the lowest byte, so 0x0000FF is pure red.
        p.setBrush(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        p.drawRect(SwatchRect(left, row).adjusted(0, 0, -1, -1));
        p.setPen(QColor(0x3C, 0x3C, 0x3C));
        // A name longer than half the window could hold loses its end, never its number.
        const QRect box = TextRect(w, row, graphs);
        const QString number = QStringLiteral("%1 - ").arg(i + 1);
        const QFontMetrics metrics = p.fontMetrics();
        const QString name =
            metrics.elidedText(graphs[i].name, Qt::ElideRight, box.width() - metrics.horizontalAdvance(number));
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop, number + name);
    }
}

// Rebuilds the arrows' centre exactly as Paint does and tests the box around each triangle. An
// arrow that cannot scroll further still answers true; Paint then limits the offset.
bool GraphLegend::Press(int x, int y, int w, int h, const GraphTable& graphs) {
    const int cx = (Left(w, graphs) + w) / 2;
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

int GraphLegend::SwatchAt(int x, int y, int w, const GraphTable& graphs) const {
    const int left = Left(w, graphs);
    for (int row = 0; row < kGraphSlots; ++row) {
        if (!SwatchRect(left, row).contains(x, y)) continue;
        // Uses the offset left by the last paint, so the answer fits what is on the screen. At
        // offset 55, row 5 would be slot 60, one past the end.
        const int slot = offset_ + row;
        return slot < kGraphSlots ? slot : -1;
    }
    return -1;
}

}  // namespace jov::charts
