// Starting and stopping a project's components: the run mode in the order of their load order numbers, the scripts
// after the others at the start and before them at the stop, and the run groups that ask for resends.
#include "host/project/common.h"

#include "base/contract.h"
#include "host/project/component_calls.h"
#include "host/project/neighbour_lists.h"
#include "platform/window/post.h"

#include <QFileInfo>

#include <array>

namespace tv {

namespace dispid = jov::dispid;
namespace message = jov::message;

namespace {

constexpr const char* kInitializationProgId = "JOV.Initialization.1";
constexpr const char* kScriptProgId = "JOV.Script.1";
constexpr const char* kAssistantProgId = "JOV.Assistant.1";

}  // namespace

void SortRunEntries(std::vector<RunEntry>& entries) {
    for (std::size_t gap = entries.size() / 2; gap > 0; gap /= 2)
        for (std::size_t i = gap; i < entries.size(); ++i)
            for (std::size_t j = i; j >= gap && entries[j].queue < entries[j - gap].queue; j -= gap)
                std::swap(entries[j], entries[j - gap]);
}

void CCommon::StartRun() {
    running = true;
    // The initialisation components hear of the start in the walk that collects the others: the posts are delivered
    // later either way, and a project of thousands is walked once rather than twice.
    CollectRunLists(true);
    StartRunLists();
}

void CCommon::StopRun() {
    const ClearOnExit clear{running};
    BuildRunLists(false);
    PostRunModeToInitialization(false);
}

// The initialisation components hear of the run mode by a posted message, outside the run lists.
void CCommon::PostRunModeToInitialization(bool on) {
    for (int i = 0; i < ComponentCount(); ++i)
        if (HasWindow(i) && components_[i].progId == QLatin1String(kInitializationProgId))
            PostMessage(components_[i].instance_.window, message::kRunMode, on, on);
}

void CCommon::BuildRunLists(bool on) {
    if (!on) {
        SendRunMode(runLists_.scripts, false, false);
        SendRunMode(runLists_.components, false, true);
        return;
    }
    CollectRunLists(false);
    StartRunLists();
}

void CCommon::CollectRunLists(bool postToInitialization) {
    runLists_ = {};
    runLists_.components.reserve(static_cast<std::size_t>(ComponentCount()));
    for (int i = 0; i < ComponentCount(); ++i) {
        if (!HasWindow(i)) continue;
        if (components_[i].progId == QLatin1String(kInitializationProgId)) {
            if (postToInitialization) PostMessage(components_[i].instance_.window, message::kRunMode, true, true);
            continue;
        }
        Control* control = GetWindow(i);
        if (control == nullptr) continue;
        if (auto queue = ReadInt(*control, dispid::kQueue)) components_[i].loadOrder = *queue;
        const CompRecord& r = components_[i];
        const RunEntry entry{r.instance_.window, r.loadOrder};
        (r.progId == QLatin1String(kScriptProgId) ? runLists_.scripts : runLists_.components).push_back(entry);
    }
}

void CCommon::StartRunLists() {
    SortRunEntries(runLists_.components);
    SendRunMode(runLists_.components, true, true);
    SendRunMode(runLists_.scripts, true, false);
}

void CCommon::SendRunMode(const std::vector<RunEntry>& entries, bool on, bool groups) {
    // A copy: a component's run mode may start another round, which rebuilds the lists.
    const std::vector<RunEntry> order = entries;  // NOLINT(performance-unnecessary-copy-initialization)
    for (const RunEntry& entry : order) {
        Window* window = Window::FromHandle(entry.window);
        if (window == nullptr) continue;
        try {
            window->EnableWindow(on);
            Window::SendTo(entry.window, message::kRunMode, on, on);
        } catch (...) {
            // A failing component is skipped; the others still start or stop.
        }
    }
    if (groups) PostRunGroups();
}

void CCommon::SendComponentListsAtStart() {
    for (int a = 0; a < ComponentCount(); ++a) {
        if (!HasWindow(a)) continue;
        if (components_[a].progId == QLatin1String(kAssistantProgId)) SendNeighbourList(a, true);
        // A program's objects are the components of this moment, the block controls among them.
        if (components_[a].progId == QLatin1String(kScriptProgId)) SendNeighbourList(a, false);
    }
}

void CCommon::SendNeighbourList(int target, bool skipBlocks) {
    if (!HasWindow(target)) return;
    std::vector<Neighbour> neighbours;
    neighbours.reserve(static_cast<std::size_t>(ComponentCount()));
    for (int i = 0; i < ComponentCount(); ++i) {
        if (GetWindow(i) == nullptr) continue;
        const CompRecord& r = components_[i];
        neighbours.push_back({r.instance_.window, r.progId, !r.isOperatorView && FindTwin(i) >= 0});
    }
    HandNeighbourList(components_[target].instance_.window, neighbours, skipBlocks);
}

QString CCommon::ProjectName() const {
    return projectPath.isEmpty() ? QString() : QFileInfo(projectPath).fileName();
}

}  // namespace tv
