// Painting the needle gauges at their default sizes: a paint after a new value, which composes the cached face and
// draws only the needle, against a paint that draws the whole face anew.
#include "components/indicators/JovAnalogIndicator/analog_face.h"
#include "components/indicators/JovGauge/gauge.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

using jov::indicators::AnalogFace;
using jov::indicators::AnalogLook;
using jov::indicators::gauge::Gauge;

// BENCHMARK_MAIN creates no Qt application, so each benchmark calls this first. The first call
// builds it and later ones reuse it. Qt keeps references to argc and argv, which therefore have to
// be static too.
QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "bench_gauges";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

// A new QImage holds undefined pixels, so it is filled before anything is blended onto it.
QImage Target(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

void PaintGauge(benchmark::State& state, bool newFace) {
    App();
    QImage target = Target(260);
    Gauge gauge;
    gauge.Layout(0, 0, 260, 260);
    float value = 0;
    for (auto _ : state) {
        // The commas make this one statement, so all three steps depend on newFace. Without the
        // stored pictures the dial and bezel have to be drawn again.
        if (newFace) gauge.dial->picture.reset(), gauge.bezel->picture.reset(), gauge.needle->Invalidate();
        // Climbs by 1.5 up to 250.5, then restarts at 0, so every paint has a value different from
        // the last.
        gauge.value = value = value < 250 ? value + 1.5f : 0;
        QPainter painter(&target);
        gauge.Draw(painter);
    }
}
void BM_GaugeNewValue(benchmark::State& state) {
    PaintGauge(state, false);
}
void BM_GaugeWholeFace(benchmark::State& state) {
    PaintGauge(state, true);
}
BENCHMARK(BM_GaugeNewValue)->Unit(benchmark::kMicrosecond);
// Reported in milliseconds, the other in microseconds: allow for the factor of 1,000 when
// comparing.
BENCHMARK(BM_GaugeWholeFace)->Unit(benchmark::kMillisecond);

void BM_NeedleIndicatorNewValue(benchmark::State& state) {
    App();
    QImage target = Target(200);
    // Face and look outlive the loop and the look never changes, so only the value differs between
    // paints.
    AnalogFace face;
    const AnalogLook look{.background = 0xFFC0C0C0,
                          .face = 0xFF0000FF,
                          .needle = 0xFFFF0000,
                          .maximum = 10,
                          .divisions = 10,
                          .digits = 1,
                          .amplification = 1,
                          .needleWidth = 4,
                          .textPoints = 9,
                          .units = QStringLiteral("мВ")};
    float value = 0;
    for (auto _ : state) {
        value = value < 10 ? value + 0.1f : 0;
        QPainter painter(&target);
        // Render hints belong to the painter, and each pass has a new one.
        painter.setRenderHint(QPainter::Antialiasing);
        face.Paint(painter, tv::Rect::FromSize(0, 0, 200, 200), look, value);
    }
}
BENCHMARK(BM_NeedleIndicatorNewValue)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
