// Saving and loading a project of N linked components, a tenth of them with an operator twin, on pages without
// widgets: blocks of ten, each a constant, a chain of eight sums and a table at its end. The chains are short, since
// the run groups posted after a load make every component resend down its whole chain.
#include "host/file/headless_pages.h"
#include "host/file/project_loader.h"
#include "host/file/project_saver.h"
#include "host/file/stored_links.h"
#include "platform/automation/registry.h"
#include "platform/window/post.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <optional>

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

QString ProjectFile(int count) {
    static QTemporaryDir dir;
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
        SaveProject(project.model, *project.pages, it->second, {}, messages);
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

}  // namespace

BENCHMARK(ProjectSave)->Name("Project/Save")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ProjectLoad)->Name("Project/Load")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
