#include "platform/drawing/drawing.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace draw = tv::draw;

namespace {

// Control points of the cubic segments of a path, in order: c1, c2, end for each.
std::vector<QPointF> CubicPoints(const QPainterPath& path) {
    std::vector<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.type != QPainterPath::MoveToElement) points.emplace_back(e.x, e.y);
    }
    return points;
}

void ExpectNear(QPointF actual, QPointF expected, double tolerance = 1e-6) {
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

double Gray(QColor c) {
    return c.redF();
}

TEST(CardinalSpline, PassesThroughItsPointsWithChordTangents) {
    const QPointF p[] = {{0, 0}, {10, 10}, {20, 0}};
    QPainterPath path;
    draw::AddCurve(path, p, 0.5f);
    const std::vector<QPointF> c = CubicPoints(path);
    ASSERT_EQ(c.size(), 6u);
    ExpectNear(c[2], p[1]);
    ExpectNear(c[5], p[2]);
    // At the middle point the tangent is parallel to the chord from the first to the last point, of length
    // tension times the chord; each control point lies a third of it away.
    ExpectNear(c[1], QPointF(10 - 20 * 0.5 / 3, 10));
    ExpectNear(c[3], QPointF(10 + 20 * 0.5 / 3, 10));
    // The end points are their own neighbours, so the first control point leans towards the second point.
    ExpectNear(c[0], QPointF(10 * 0.5 / 3, 10 * 0.5 / 3));

    // Tension 0 is the polyline.
    QPainterPath straight;
    draw::AddCurve(straight, p, 0.0f);
    const std::vector<QPointF> s = CubicPoints(straight);
    ExpectNear(s[0], p[0]);
    ExpectNear(s[1], p[1]);
    ExpectNear(s[3], p[1]);
    ExpectNear(s[4], p[2]);
}

TEST(CardinalSpline, ClosedCurveWrapsAround) {
    const QPointF p[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    QPainterPath path;
    draw::AddClosedCurve(path, p, 0.5f);
    const std::vector<QPointF> c = CubicPoints(path);
    ASSERT_GE(c.size(), 12u);
    ExpectNear(c[11], p[0]);
    // The tangent at the first point comes from its neighbours on both sides: (10, 0) - (0, 10).
    ExpectNear(c[0], QPointF(10 * 0.5 / 3, -10 * 0.5 / 3));
    EXPECT_TRUE(path.contains(QPointF(5, 5)));
}

TEST(LinearGradients, SpanTheRectangleAtTheirAngle) {
    const QRectF r(0, 0, 10, 20);
    const QLinearGradient across = draw::LinearGradient(r, Qt::black, Qt::white, 0);
    ExpectNear(across.start(), QPointF(0, 10));
    ExpectNear(across.finalStop(), QPointF(10, 10));
    const QLinearGradient down = draw::LinearGradient(r, Qt::black, Qt::white, 90);
    ExpectNear(down.start(), QPointF(5, 0));
    ExpectNear(down.finalStop(), QPointF(5, 20));
    // At 45 degrees over a square the gradient runs corner to corner.
    const QLinearGradient diagonal = draw::LinearGradient(QRectF(0, 0, 10, 10), Qt::black, Qt::white, 45);
    ExpectNear(diagonal.start(), QPointF(0, 0));
    ExpectNear(diagonal.finalStop(), QPointF(10, 10));
    EXPECT_EQ(down.spread(), QGradient::RepeatSpread);
}

TEST(LinearGradients, TriangularBlendPutsABandAtTheFocus) {
    QLinearGradient g = draw::LinearGradient(QRectF(0, 0, 10, 10), Qt::black, Qt::white);
    draw::SetBlend(g, Qt::black, Qt::white, draw::TriangularBlend(0.25f, 0.8f));
    const QGradientStops stops = g.stops();
    ASSERT_EQ(stops.size(), 3);
    EXPECT_DOUBLE_EQ(stops[1].first, 0.25);
    EXPECT_NEAR(Gray(stops[1].second), 0.8, 0.01);
    EXPECT_NEAR(Gray(stops[0].second), 0.0, 0.01);
    EXPECT_NEAR(Gray(stops[2].second), 0.0, 0.01);
}

TEST(PathGradients, RunFromTheBoundaryToTheCentre) {
    QPainterPath circle;
    circle.addEllipse(QPointF(50, 50), 50, 50);
    draw::PathGradient g = draw::PathGradient::Over(circle, Qt::white, Qt::black);
    EXPECT_NEAR(Gray(g.ColorAt({50, 50})), 1.0, 0.01);
    EXPECT_NEAR(Gray(g.ColorAt({75, 50})), 0.5, 0.02);
    EXPECT_NEAR(Gray(g.ColorAt({50, 99})), 0.0, 0.03);
    EXPECT_EQ(g.ColorAt({0, 0}).alpha(), 0);

    // Focus scales of a half: the inner half-size circle is all centre colour, the gradient runs outside it.
    g.focusScales = {0.5, 0.5};
    EXPECT_NEAR(Gray(g.ColorAt({70, 50})), 1.0, 0.01);
    EXPECT_NEAR(Gray(g.ColorAt({50, 87.5})), 0.5, 0.02);

    // An off-centre centre point: halfway from it to the boundary in any direction is the mid colour.
    g.focusScales = {0, 0};
    g.center = {50, 80};
    EXPECT_NEAR(Gray(g.ColorAt({50, 40})), 0.5, 0.02);  // boundary at y = 0, 80 away
    EXPECT_NEAR(Gray(g.ColorAt({50, 90})), 0.5, 0.02);  // boundary at y = 100, 20 away

    // Gamma correction mixes in linear light: the mid point is brighter.
    g.center = {50, 50};
    g.gammaCorrection = true;
    EXPECT_NEAR(Gray(g.ColorAt({75, 50})), std::pow(0.5, 1 / 2.2), 0.02);
}

TEST(PathGradients, PresetColoursFromBoundaryToCentre) {
    QPainterPath square;
    square.addRect(0, 0, 100, 100);
    draw::PathGradient g = draw::PathGradient::Over(square, Qt::white, Qt::black);
    g.preset = {{0, QColor(Qt::red)}, {0.25f, QColor(Qt::blue)}, {0.25f, QColor(Qt::blue)}, {1, QColor(Qt::blue)}};
    // Towards the middle of an edge, a quarter of the way in and beyond is blue; nearer the edge red fades in.
    EXPECT_EQ(g.ColorAt({50, 20}).rgb(), QColor(Qt::blue).rgb());
    const QColor nearEdge = g.ColorAt({50, 6.25});  // an eighth of the way in from the boundary
    EXPECT_NEAR(nearEdge.redF(), 0.5, 0.03);
    EXPECT_NEAR(nearEdge.blueF(), 0.5, 0.03);
    // Towards a corner the boundary is farther, by the same proportions.
    EXPECT_EQ(g.ColorAt({30, 30}).rgb(), QColor(Qt::blue).rgb());
}

// Corner colours blend along each edge, the last one repeating, and the closing edge runs back to the first.
TEST(PathGradients, CornerColoursBlendAlongTheEdges) {
    QPainterPath square;
    square.addPolygon(QPolygonF{{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    square.closeSubpath();
    draw::PathGradient g = draw::PathGradient::Over(square, Qt::black, Qt::white);
    g.surroundColors = {QColor(Qt::red), QColor(Qt::green)};
    const struct {
        QPointF at;
        double red, green;
    } cases[] = {
        {{50, 0.5}, 0.5, 0.5},  // top edge, red to green
        {{99.5, 50}, 0, 1},     // right edge, green to the repeated green
        {{0.5, 50}, 0.5, 0.5},  // left edge, back from green to red
        {{75, 0.5}, 0.25, 0.75},
    };
    for (const auto& c : cases) {
        const QColor color = g.ColorAt(c.at);
        EXPECT_NEAR(color.redF(), c.red, 0.03) << c.at.x() << "," << c.at.y();
        EXPECT_NEAR(color.greenF(), c.green, 0.03) << c.at.x() << "," << c.at.y();
    }
    EXPECT_NEAR(g.ColorAt({50, 25}).greenF(), 0.25, 0.03) << "halfway in, half the centre's black";
}

TEST(PathGradients, FillSamplesEveryDevicePixel) {
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        circle.addEllipse(QPointF(25, 25), 20, 20);
        draw::Fill(painter, draw::PathGradient::Over(circle, Qt::white, Qt::black));
    }
    // Device pixels: the centre at (50, 50), the logical radius 20 spans 40 pixels.
    EXPECT_GE(qRed(image.pixel(50, 50)), 245);
    EXPECT_NEAR(qRed(image.pixel(70, 50)), 128, 8);
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0);
    EXPECT_EQ(qAlpha(image.pixel(50, 87)), 255);
    EXPECT_EQ(qAlpha(image.pixel(50, 93)), 0);
}

// A gradient wider than the area it fills (a ring of a stroke) colours the ring alone, and nothing beyond the
// painter's clip.
TEST(PathGradients, FillColoursOnlyTheAreaWithinTheClip) {
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(0, 0, 100, 60);
        QPainterPath disc;
        disc.addEllipse(QPointF(50, 50), 50, 50);
        QPainterPath ring;
        ring.addEllipse(QPointF(50, 50), 40, 40);
        ring.addEllipse(QPointF(50, 50), 30, 30);
        draw::Fill(painter, draw::PathGradient::Over(disc, Qt::white, Qt::red), ring);
    }
    EXPECT_EQ(qAlpha(image.pixel(50, 50)), 0) << "the hole of the ring";
    EXPECT_EQ(qAlpha(image.pixel(50, 15)), 255) << "the ring above the centre";
    // The pixel's centre lies 34.5 from the gradient's centre: 15.5 of the 50 in from its boundary.
    EXPECT_NEAR(qGreen(image.pixel(50, 15)), 15.5 / 50 * 255, 2);
    EXPECT_EQ(qAlpha(image.pixel(15, 50)), 255) << "the ring left of the centre";
    EXPECT_EQ(qAlpha(image.pixel(50, 85)), 0) << "the ring below the clip";
}

TEST(Arcs, AnglesAreGeometricAndClockwise) {
    // On a 100 x 50 ellipse the point at 45 degrees lies where the diagonal through the centre meets it.
    const QPainterPath arc = draw::Arc(QRectF(0, 0, 100, 50), 45, 10);
    const double r = 50.0 * 25.0 / std::hypot(25.0 * std::cos(M_PI / 4), 50.0 * std::sin(M_PI / 4));
    ExpectNear(arc.pointAtPercent(0), QPointF(50 + r * std::cos(M_PI / 4), 25 + r * std::sin(M_PI / 4)), 0.05);
    // A circle's arc from 0 over 90 degrees ends at the bottom.
    const QPainterPath quarter = draw::Arc(QRectF(0, 0, 100, 100), 0, 90);
    ExpectNear(quarter.pointAtPercent(0), QPointF(100, 50), 1e-3);
    ExpectNear(quarter.pointAtPercent(1), QPointF(50, 100), 1e-3);
}

TEST(LineCaps, AnArrowAnchorReachesBeyondTheLine) {
    const auto paint = [](draw::Cap cap) {
        QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        draw::DrawLine(painter, QPen(Qt::black, 4), {10, 20}, {40, 20}, draw::Cap::Flat, cap);
        return image;
    };
    const QImage flat = paint(draw::Cap::Flat);
    const QImage arrow = paint(draw::Cap::ArrowAnchor);
    EXPECT_EQ(qRed(flat.pixel(42, 20)), 255);
    EXPECT_LT(qRed(arrow.pixel(42, 20)), 64);  // the tip, beyond the end
    EXPECT_EQ(qRed(flat.pixel(37, 22)), 255);
    EXPECT_LT(qRed(arrow.pixel(37, 22)), 128);  // the barb, beside the line
}

TEST(GlyphTiles, FillTheirBoxWithTheTileAndInkInTheMiddle) {
    // Text needs the application's font database.
    static int argc = 1;
    static char name[] = "talvane-drawing-test";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) new QGuiApplication(argc, argv);
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw::GlyphTile(painter, QRectF(0, 0, 40, 40), QStringLiteral("■"), QColor(0, 0, 200));
    painter.end();
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);  // the rounded corner
    const QRgb edge = image.pixel(4, 20);
    EXPECT_GT(qBlue(edge), 150);
    EXPECT_LT(qRed(edge), 80);
    const QRgb middle = image.pixel(20, 20);
    EXPECT_GT(qRed(middle), 230);  // the white square
    EXPECT_GT(qGreen(middle), 230);
}

}  // namespace
