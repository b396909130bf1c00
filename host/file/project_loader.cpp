// The project loader: the walk over the file's items, the pages and the links, and the work after the load.
#include "host/file/project_loader.h"

#include "base/contract.h"
#include "host/file/component_loader.h"
#include "host/file/project_messages.h"
#include "host/file/stored_links.h"

#include <algorithm>

namespace tv {

namespace message = jov::message;

namespace {

// Reserving is only for speed, so an absurd count in a file is held to a size that a real project may have.
constexpr std::size_t kMostReserved = 100000;
constexpr const char* kInitializationProgId = "JOV.Initialization.1";

// Covers the whole load, early returns included. Both flags end up false whatever they held
// before.
struct Flags {
    CCommon& model;
    Flags(CCommon& m) : model(m) { model.loading = model.busy = true; }
    ~Flags() { model.loading = model.busy = false; }
};

// Counts what a load has made for its progress.
struct Progress {
    ProjectProgress* sink;
    int linkRange;
    int components = 0;
    int links = 0;
    bool linksBegun = false;

    // Operator instances raise the count but are not reported themselves, so the position can
    // jump: an operator and then its scheme instance give one call, with 2. A skipped scheme
    // instance repeats the current count.
    void ComponentPassed(bool scheme) {
        if (sink != nullptr && scheme) sink->SetPosition(components);
    }
    // The same indicator serves both phases. The first link switches its range and label from
    // components to links; later calls change nothing, so a file without links never switches.
    void FirstLink() {
        if (linksBegun) return;
        linksBegun = true;
        if (sink == nullptr) return;
        sink->SetRange(linkRange);
        sink->SetLabel(kLinksProgressLabel);
    }
    void LinkWired() {
        if (sink != nullptr) sink->SetPosition(++links);
    }
};

void LoadPage(LoadContext& context, const PageElement& page, ProjectPageFrame& frame, int pageIndex,
              const LoadOptions& options, Progress& progress) {
    CCommon& model = context.model;
    CTalvane2View& design = frame.DesignView();
    PageRecord& record = model.Pages()[pageIndex];
    // Each optional attribute that the file lacks leaves the record and the views at their
    // defaults.
    if (page.startVisibility) record.startVisibility = *page.startVisibility;
    if (page.coordinateGrid) {
        record.coordinateGrid = *page.coordinateGrid;
        design.SetGridSwitch(*page.coordinateGrid);
    }
    if (page.backColor) {
        record.backColor = ColorRef(*page.backColor);
        design.SetBackColor(record.backColor);
        frame.RunView().SetBackColor(record.backColor);
    }
    if (page.foreColor) {
        record.foreColor = ColorRef(*page.foreColor);
        design.SetForeColor(record.foreColor);
    }
    record.frameRect = page.rect;
    frame.MoveCurrentView(page.rect);

    for (const ComponentElement& element : page.components) {
        // A compiled program makes only the operator instance of a component that has one.
        const bool skipped =
            options.compiled && !element.isOperatorView && !model.FindComponentsByGuid(element.guid).empty();
        if (!skipped) {
            LoadComponent(context, element, frame);
            ++progress.components;
        }
        progress.ComponentPassed(!element.isOperatorView);
    }
}

// Wires one link between the instances found by GUID. The usual case joins the two scheme
// instances; the rest of the function serves compiled programs, where one or both may be absent.
void LoadLink(CCommon& model, const LinkElement& link, bool compiled, Progress& progress) {
    progress.FirstLink();
    const ComponentInstances first = FindInstances(model, link.firstGuid);
    const ComponentInstances second = FindInstances(model, link.secondGuid);
    int made = -1;
    if (first.scheme >= 0 && second.scheme >= 0) {
        made = WireStoredLink(model, first.scheme, link.firstPin, second.scheme, link.secondPin);
        // The stored orientation replaces the one that wiring derived from the pin types. A
        // refused link returned -1 and has no record to change.
        if (made >= 0 && link.isVertical) model.Link(made).isVertical = *link.isVertical;
        progress.LinkWired();
        return;
    }
    if (!compiled) return;
    // A compiled program has no scheme instance of a component with an operator appearance.
    int from = -1, to = -1;
    // Example: the first end has only operator instance 4. If the second has only operator
    // instance 9, the link is 4 to 9; if it has only scheme instance 7, it is 4 to 7. If the
    // second has both kinds, or neither, `to` stays -1 and nothing is wired.
    if (first.scheme < 0 && first.op >= 0) {
        from = first.op;
        to = second.scheme < 0 ? second.op : (second.op < 0 ? second.scheme : -1);
    } else if (first.scheme >= 0 && first.op < 0 && second.scheme < 0 && second.op >= 0) {
        from = first.scheme;
        to = second.op;
    }
    if (from >= 0 && to >= 0) WireStoredLink(model, from, link.firstPin, to, link.secondPin);
}

// Runs once all links are wired, with the model's loading and busy flags still set. Each matching
// component with a live window gets the linked message first, then run mode on, then off.
void StartInitializationComponents(CCommon& model) {
    for (int i = 0; i < model.ComponentCount(); ++i) {
        if (model.Component(i).progId != QLatin1String(kInitializationProgId) || !model.HasWindow(i)) continue;
        const WindowHandle window = model.Component(i).Instance().window;
        Window::SendTo(window, message::kInitializationLinked, 0, 0);
        Window::SendTo(window, message::kRunMode, 1, 1);
        Window::SendTo(window, message::kRunMode, 0, 0);
    }
    // The list may change while a component hears of the channels.
    const std::vector<WindowHandle> clients = model.serverClients;
    for (WindowHandle window : clients)
        if (IsWindow(window)) model.SendChannelList(window);
}

}  // namespace

LoadOutcome LoadProject(CCommon& model, ProjectPageFrames& pages, const QString& path, const LoadOptions& options) {
    // The file is read completely before the flags are raised and the progress begins.
    return LoadProjectContent(model, pages, ReadProjectFile(path), path, options);
}

LoadOutcome LoadProjectContent(CCommon& model, ProjectPageFrames& pages, ReadResult read, const QString& path,
                               const LoadOptions& options) {
    const Flags flags(model);
    if (options.progress != nullptr) options.progress->Begin(kComponentsProgressLabel);
    LoadOutcome outcome;
    outcome.status = read.status;
    // Reader messages are reported before the status is tested, so a refused file still tells its
    // reason.
    for (ProjectMessage& m : read.messages)
        Report(outcome.messages, std::move(m));
    if (read.status != ReadStatus::Ok) {
        if (options.progress != nullptr) options.progress->End(false);
        return outcome;
    }
    outcome.loaded = true;
    // A reference into `read`, so the content may be moved out only after its last use below.
    const ProjectContent& content = read.content;
    Progress progress{options.progress, std::max(0, content.linkCount)};
    if (options.progress != nullptr) options.progress->SetRange(std::max(0, content.componentCount));

    // Negative counts are raised to 0 before the cast, which would otherwise turn them into huge
    // sizes. With 10 components present, 3 more and 2 links, the reserve is 15.
    const auto wanted = static_cast<std::size_t>(std::max(0, content.componentCount)) +
                        static_cast<std::size_t>(std::max(0, content.linkCount));
    model.ReserveComponents(static_cast<std::size_t>(model.ComponentCount()) + std::min(wanted, kMostReserved));

    LoadContext context{model, outcome.messages, options.ignored, options.compiled, path};
    // Items are taken in file order. A link is wired only if the components at its ends are
    // already loaded, since it looks them up at once.
    for (const ProjectContent::Item& item : content.items) {
        if (const auto* page = std::get_if<PageElement>(&item)) {
            ProjectPageFrame* frame = pages.CreatePageFrame(page->name);
            // The new record is the last one, so its index counts on from the pages that were open
            // before.
            const int pageIndex = static_cast<int>(model.Pages().size()) - 1;
            if (frame == nullptr || pageIndex < 0 || !frame->DesignView().HasWindow()) {
                ReportBox(outcome.messages,
                          QStringLiteral("Ошибка открытия файла проекта. Ошибка создания страницы ") + page->name);
                // Only this page and its components are dropped; the load goes on and `loaded`
                // stays true.
                continue;
            }
            LoadPage(context, *page, *frame, pageIndex, options, progress);
        } else if (const auto* link = std::get_if<LinkElement>(&item)) {
            LoadLink(model, *link, options.compiled, progress);
        } else if (const auto* configuration = std::get_if<ConfigurationElement>(&item)) {
            if (options.loadConfiguration) options.loadConfiguration(configuration->element);
        }
    }

    // Blocks were not laid out while their pins arrived; now the links have their end points too.
    for (int i = 0; i < model.ComponentCount(); ++i)
        if (model.HasWindow(i) && !model.Component(i).isOperatorView) model.LayOutBlock(i);
    for (int group : {3, 2, 1})
        model.PostRunQueue(group);
    model.ClearSelection();
    if (options.progress != nullptr) options.progress->End(true);
    // Comes after the blocks are laid out and the progress has ended.
    StartInitializationComponents(model);
    outcome.content = std::move(read.content);
    return outcome;
}

}  // namespace tv
