// One frame of the link scheme at the default zoom, for projects of 1,000 and 10,000 linked components spread over
// the scene: culling keeps the cost near that of what is in view. Skips where there is no OpenGL.
#include "host/pages/scheme/scheme_builder.h"
#include "host/pages/scheme/scheme_gl_painter.h"
#include "host/pages/scheme/scheme_widget.h"
#include "platform/window/window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include <cmath>
#include <memory>

namespace {

struct Project {
    tv::CCommon model;
    std::vector<std::unique_ptr<tv::Window>> windows;
};

// Blocks on a lattice of one density, 100 to a row and the rows centred on the origin, each linked to its right-hand
// neighbour: the view at the origin shows about as many blocks in either project, and the rest lie outside it.
std::unique_ptr<Project> MakeProject(int count) {
    auto p = std::make_unique<Project>();
    p->model.Pages().resize(1);
    p->model.ReserveComponents(count);
    constexpr int kRow = 100, kStepX = 110, kStepY = 80;
    const int rows = (count + kRow - 1) / kRow;
    for (int i = 0; i < count; ++i) {
        auto window = std::make_unique<tv::Window>();
        window->CreateWindowAs(nullptr, 1, {}, false);
        tv::CompRecord record;
        record.progId = "JOV.Sum.1";
        record.caption = QStringLiteral("Сумматор %1").arg(i + 1);
        record.page = 0;
        record.instanceRect = tv::Rect::FromSize(-5500 + (i % kRow) * kStepX, (i / kRow - rows / 2) * kStepY, 62, 52);
        const int index = p->model.AddComponent(record);
        p->model.SetInstance(index, {true, window->Handle(), nullptr});
        p->windows.push_back(std::move(window));
        p->model.SetContact(index, 1, "Вх", "Вход", 0, 0.5f, tv::Number(jov::PinSide::Left),
                            tv::Number(jov::PinType::IN_SIGNAL), jov::kind::kInteger, false);
        p->model.SetContact(index, 2, "Вых", "Выход", 1, 0.5f, tv::Number(jov::PinSide::Right),
                            tv::Number(jov::PinType::OUT_SIGNAL), jov::kind::kInteger, false);
    }
    for (int i = 0; i + 1 < count; ++i) {
        tv::ConnLinkRecord link;
        link.firstPin = 2;
        link.secondPin = 1;
        link.firstWindow = p->model.Component(i).Instance().window;
        link.secondWindow = p->model.Component(i + 1).Instance().window;
        const int index = p->model.AddLink(link);
        p->model.SetLinkEnds(index, i, i + 1);
    }
    return p;
}

void SchemeFrame(benchmark::State& state) {
    if (!tv::scheme::SchemeWidget::IsOpenGLAvailable()) {
        state.SkipWithError("no OpenGL on this display");
        return;
    }
    QOpenGLContext context;
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    context.setFormat(format);
    context.create();
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    context.makeCurrent(&surface);
    QOpenGLFramebufferObject target(1600, 1000, QOpenGLFramebufferObject::Depth);
    target.bind();

    const auto project = MakeProject(static_cast<int>(state.range(0)));
    tv::scheme::SceneView view;
    view.camera.Resize(1600, 1000);
    tv::scheme::GlPainter painter;
    // Without a usable font the labels are left out of what is measured, and the result says so.
    if (!painter.Initialise().isEmpty()) state.SetLabel("no labels");
    painter.Resize(1600, 1000, 1);
    tv::scheme::DrawList list;
    for (auto _ : state) {
        tv::scheme::MarkScene(project->model, view);
        tv::scheme::BuildScene(project->model, view, true, list);
        painter.Paint(list, view.camera, {});
        context.functions()->glFinish();
    }
    state.counters["blocks"] = list.drawnBlocks;
    painter.Release();
    target.release();
    context.doneCurrent();
}
BENCHMARK(SchemeFrame)->Name("Scheme/Frame")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
