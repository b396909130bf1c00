// Saving, loading, running, closing, pasting and deleting a project of N linked components, a tenth of them with an
// operator twin: blocks of ten, each a constant, a chain of eight sums and a table at its end. The chains are short,
// since the run groups posted after a load make every component resend down its whole chain. The Project benchmarks
// work on pages without widgets; the Frame ones do the same through the program's own main window, its views and its
// panes, shown on the screen there is (Xvfb draws the scheme with OpenGL) or off-screen.
#include "host/file/headless_pages.h"
#include "host/file/project_loader.h"
#include "host/file/project_saver.h"
#include "host/file/stored_links.h"
#include "host/shell/child_frame.h"
#include "host/shell/main_frame.h"
#include "host/workbench/page_views.h"
#include "host/workbench/workbench.h"
#include "platform/automation/registry.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <vector>

namespace {

using namespace tv;

// The chain's pins: a constant's and a sum's output, a sum's first input, a table's input.
enum Pin { kConstOut = 1, kSumIn = 1, kSumOut = 3, kTableIn = 1 };

int Create(CCommon& model, CBasic& view, const char* progId, bool scheme, int x, int y) {
    model.creatingClassId = classes::ClassIdFromProgId(QString::fromUtf8(progId)).value_or(QUuid());
    return model.CreateComponent(false, &view, x, y, scheme, view.ScrollX(), view.ScrollY());
}

void BuildProject(CCommon& model, HeadlessPages& pages, int count) {
    ProjectPageFrame& frame = *pages.CreatePageFrame(QStringLiteral("Схема"));
    model.ReserveComponents(static_cast<std::size_t>(count + count / 10 + 1));
    int previous = -1;
    int previousPin = kConstOut;
    for (int i = 0; i < count; ++i) {
        const int x = (i % 100) * 80, y = (i / 100) * 60;
        if (i % 10 == 0) {
            previous = Create(model, frame.DesignView(), "JOV.Const.1", true, x, y);
            previousPin = kConstOut;
        } else if (i % 10 == 9) {
            Create(model, frame.RunView(), "JOV.TableCtrl.1", false, x, y);
            model.createTwins = true;
            const int table = Create(model, frame.DesignView(), "JOV.TableCtrl.1", true, x, y);
            model.createTwins = false;
            WireStoredLink(model, previous, previousPin, table, kTableIn);
        } else {
            const int sum = Create(model, frame.DesignView(), "JOV.Sum.1", true, x, y);
            WireStoredLink(model, previous, previousPin, sum, kSumIn);
            previous = sum;
            previousPin = kSumOut;
        }
    }
    DeliverPostedMessages();
}

struct Project {
    CCommon model;
    std::optional<HeadlessPages> pages;
    Project() { pages.emplace(model); }
    ~Project() { pages.reset(); }
};

// The projects go to a temporary folder, or stay in BENCH_PROJECTS when it names one (bench/idle_cpu opens them).
QString ProjectFile(int count) {
    static QTemporaryDir temporary;
    const QString kept = qEnvironmentVariable("BENCH_PROJECTS");
    const QDir dir(kept.isEmpty() ? temporary.path() : kept);
    if (!kept.isEmpty()) dir.mkpath(QStringLiteral("."));
    return dir.filePath(QStringLiteral("bench-%1.tpx").arg(count));
}

// Each size is built and saved once, so that the loads read a file of the program's own form.
const QString& SavedProject(int count) {
    static std::map<int, QString> saved;
    auto [it, added] = saved.try_emplace(count, ProjectFile(count));
    if (added) {
        Project project;
        BuildProject(project.model, *project.pages, count);
        ProjectMessages messages;
        // Every load below would time a missing file.
        if (!SaveProject(project.model, *project.pages, it->second, {}, messages))
            qFatal("The project of %d components could not be saved", count);
    }
    return it->second;
}

void ProjectSave(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Project project;
    BuildProject(project.model, *project.pages, count);
    const QString path = ProjectFile(count) + QStringLiteral(".save.tpx");
    for (auto _ : state) {
        ProjectMessages messages;
        if (!SaveProject(project.model, *project.pages, path, {}, messages)) state.SkipWithError("save failed");
        DeliverPostedMessages();
    }
    state.counters["records"] = project.model.ComponentCount();
    state.counters["links"] = project.model.LinkCount();
}

void ProjectLoad(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const QString& path = SavedProject(count);
    int records = 0, links = 0;
    for (auto _ : state) {
        auto project = std::make_unique<Project>();
        const LoadOutcome outcome = LoadProject(project->model, *project->pages, path, {});
        DeliverPostedMessages();
        if (!outcome.loaded) state.SkipWithError("load failed");
        records = project->model.ComponentCount();
        links = project->model.LinkCount();
        state.PauseTiming();
        project.reset();
        DeliverPostedMessages();
        state.ResumeTiming();
    }
    state.counters["records"] = records;
    state.counters["links"] = links;
}

// Writes 96 MiB, more than a processor's last-level cache, so that the next step reads the project from memory at
// both sizes alike. The plain Run and Close find most of a project of 1,000 (some 3.5 MB) still in the cache, and
// most of one of 10,000 (some 35 MB) outside it; the cold ones compare the work without that difference.
void EvictCaches() {
    static std::vector<char> buffer(std::size_t{96} << 20);
    for (std::size_t i = 0; i < buffer.size(); i += 64)
        buffer[i] = static_cast<char>(buffer[i] + 1);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
}

void ProjectRun(benchmark::State& state, bool cold) {
    const int count = static_cast<int>(state.range(0));
    Project project;
    BuildProject(project.model, *project.pages, count);
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            EvictCaches();
            state.ResumeTiming();
        }
        project.model.StartRun();
        DeliverPostedMessages();
        project.model.StopRun();
        project.model.running = false;
        DeliverPostedMessages();
    }
    state.counters["records"] = project.model.ComponentCount();
}

void ProjectClose(benchmark::State& state, bool cold) {
    const int count = static_cast<int>(state.range(0));
    const QString& path = SavedProject(count);
    for (auto _ : state) {
        state.PauseTiming();
        auto project = std::make_unique<Project>();
        if (!LoadProject(project->model, *project->pages, path, {}).loaded) state.SkipWithError("load failed");
        DeliverPostedMessages();
        if (cold) EvictCaches();
        state.ResumeTiming();
        project->pages->CloseAll();
        DeliverPostedMessages();
        state.PauseTiming();
        project.reset();
        state.ResumeTiming();
    }
}

// --- through the main window --------------------------------------------------------------------------------------

// The program's window as it starts, kept for every Frame benchmark: the frame, the workbench and one page.
struct ProgramWindow {
    CCommon model;
    UnattendedQuestions questions;
    std::unique_ptr<shell::CMainFrame> frame;
    workbench::Workbench* bench = nullptr;

    ProgramWindow() {
        Questions::Install(&questions);
        frame = std::make_unique<shell::CMainFrame>(model, shell::MainFrameOptions{.showSplash = false});
        frame->OnCreate();
        bench = new workbench::Workbench(*frame);
        frame->Pages().NewPage();
        frame->resize(1400, 900);
        frame->show();
        Settle();
    }
    // What the program does between two commands: posted messages, then painting and the other events.
    static void Settle() {
        DeliverPostedMessages();
        QCoreApplication::processEvents();
        DeliverPostedMessages();
    }
    bool Open(const QString& path) {
        frame->CloseProject(true);
        const bool opened = bench->Files().OpenProject(path);
        Settle();
        return opened;
    }
};

ProgramWindow& TheWindow() {
    static ProgramWindow* window = new ProgramWindow;
    return *window;
}

void FrameLoad(benchmark::State& state) {
    const QString& path = SavedProject(static_cast<int>(state.range(0)));
    ProgramWindow& window = TheWindow();
    for (auto _ : state) {
        state.PauseTiming();
        window.frame->CloseProject(true);
        ProgramWindow::Settle();
        state.ResumeTiming();
        if (!window.bench->Files().OpenProject(path)) state.SkipWithError("load failed");
        ProgramWindow::Settle();
    }
    state.counters["records"] = window.model.ComponentCount();
}

void FrameSave(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ProgramWindow& window = TheWindow();
    if (!window.Open(SavedProject(count))) state.SkipWithError("load failed");
    const QString path = ProjectFile(count) + QStringLiteral(".frame.tpx");
    for (auto _ : state) {
        if (!window.bench->Files().SaveProjectTo(path)) state.SkipWithError("save failed");
        ProgramWindow::Settle();
    }
}

void FrameRun(benchmark::State& state) {
    ProgramWindow& window = TheWindow();
    if (!window.Open(SavedProject(static_cast<int>(state.range(0))))) state.SkipWithError("load failed");
    for (auto _ : state) {
        window.bench->Run().Start();
        ProgramWindow::Settle();
        window.bench->Run().Stop();
        ProgramWindow::Settle();
    }
}

void FrameClose(benchmark::State& state) {
    const QString& path = SavedProject(static_cast<int>(state.range(0)));
    ProgramWindow& window = TheWindow();
    for (auto _ : state) {
        state.PauseTiming();
        if (!window.Open(path)) state.SkipWithError("load failed");
        state.ResumeTiming();
        window.frame->CloseProject(true);
        ProgramWindow::Settle();
    }
}

// Selects every scheme instance of the open project on the active page's design view, as a drag around them does.
void SelectAllBlocks(ProgramWindow& window) {
    CCommon& model = window.model;
    model.ClearSelection();
    for (int i = 0; i < model.ComponentCount(); ++i) {
        if (!model.HasWindow(i) || model.Component(i).isOperatorView) continue;
        model.selectedComponents.push_back(i);
        model.Component(i).selected = true;
    }
}

// Pastes N copied components (with the operator twins of a tenth of them) and their links on the page, through the
// paste command of the window; each paste goes into the freshly opened project.
void ProjectPaste(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const QString& path = SavedProject(count);
    ProgramWindow& window = TheWindow();
    if (!window.Open(path)) state.SkipWithError("load failed");
    SelectAllBlocks(window);
    window.bench->OnEditCopy();
    int pasted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!window.Open(path)) state.SkipWithError("load failed");
        const int before = window.model.ComponentCount();
        state.ResumeTiming();
        window.frame->Commands().Execute(shell::kPaste);
        ProgramWindow::Settle();
        pasted = window.model.ComponentCount() - before;
    }
    state.counters["pasted"] = pasted;
}

// Deletes N selected components with their links and twins, as the Delete key on the design view does.
void ProjectDelete(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const QString& path = SavedProject(count);
    ProgramWindow& window = TheWindow();
    for (auto _ : state) {
        state.PauseTiming();
        if (!window.Open(path)) state.SkipWithError("load failed");
        SelectAllBlocks(window);
        auto* design = workbench::Workbench::DesignOf(*window.frame->Pages().ActivePage());
        state.ResumeTiming();
        design->DeleteSelection();
        ProgramWindow::Settle();
    }
    state.counters["records"] = window.model.ComponentCount();
}

}  // namespace

BENCHMARK(ProjectPaste)->Name("Project/Paste")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ProjectDelete)->Name("Project/Delete")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ProjectSave)->Name("Project/Save")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ProjectLoad)->Name("Project/Load")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProjectRun, warm, false)->Name("Project/Run")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProjectClose, warm, false)
    ->Name("Project/Close")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProjectRun, cold, true)
    ->Name("Project/Run/Cold")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProjectClose, cold, true)
    ->Name("Project/Close/Cold")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FrameLoad)->Name("Frame/Load")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameSave)->Name("Frame/Save")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameRun)->Name("Frame/Run")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameClose)->Name("Frame/Close")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Without a screen the window is made off-screen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The window goes before the application; the component libraries stay loaded to the end.
    return 0;
}
