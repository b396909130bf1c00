// The model of the open project: pages, component records, links, the selection and the editing state that the
// views, the frame, the panes and the project file share. It works without any window of its own.
#pragma once

#include "host/project/catalogue.h"
#include "host/project/channel_server.h"
#include "host/project/instance_host.h"
#include "host/project/record_index.h"
#include "host/project/records.h"
#include "host/project/run_order.h"
#include "platform/window/messages.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace tv {

class CCommon {
public:
    // Sentinels that stored behaviour relies on. They lie above every index of a project of the supported size.
    static constexpr int kNoComponent = 0xFFFF;  // FindComponentByIdent without a match
    static constexpr int kNoLink = 0x10000;      // no link is being drawn
    static constexpr int kNoSelectedUnderMouse = 0xFFFF;

    // Pages.
    std::vector<PageRecord>& Pages() { return pages_; }
    const std::vector<PageRecord>& Pages() const { return pages_; }

    // Components. Records are never removed while a project is open, so indexes stay fixed.
    int AddComponent(CompRecord record);
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    bool IsComponentIndex(int index) const { return index >= 0 && index < ComponentCount(); }
    CompRecord& Component(int index) { return components_[index]; }
    const CompRecord& Component(int index) const { return components_[index]; }
    void ReserveComponents(std::size_t count);
    void SetGuid(int index, const QUuid& guid);
    void SetIdentifier(int index, int identifier);
    void SetInstance(int index, const InstanceRef& instance);
    // What deleting a component leaves: the record without window, GUID and ProgID, in its place.
    void ClearRecord(int index);

    // Guarded accessors.
    bool HasWindow(int index) const { return IsComponentIndex(index) && components_[index].HasLiveWindow(); }
    Control* GetWindow(int index) const;

    // The other instance of the record's component: the last record in the table, other than itself, with a live
    // window, the same GUID and the same ProgID; -1 when none or when the record itself has no live window.
    int FindTwin(int index) const;
    // The first record with a live window that has this identifier; kNoComponent when none.
    int FindComponentByIdent(int identifier) const;
    // The first record whose instance has this window; -1 when none.
    int FindComponentByWindow(WindowHandle window) const;
    // Every record of this GUID, in table order.
    std::span<const int> FindComponentsByGuid(const QUuid& guid) const { return byGuid_.Find(guid); }

    // Stores a published pin of a record and, unless a project is being loaded, lays its block out again. Pin
    // numbers outside 1 to kMaxPins are ignored.
    bool SetContact(int index, int pin, const QString& shortName, const QString& description, float x, float y,
                    int side, int type, int kind, bool flagA);
    // The block's height from its pins, and the end points of the links that arrive at it.
    void LayOutBlock(int index);

    // Links.
    int AddLink(ConnLinkRecord link);
    int LinkCount() const { return static_cast<int>(links_.size()); }
    ConnLinkRecord& Link(int index) { return links_[index]; }
    const ConnLinkRecord& Link(int index) const { return links_[index]; }
    void SetLinkEnds(int link, int firstIndex, int secondIndex);
    // The links with either end at the record, in link-table order.
    std::span<const int> LinksOf(int component) const { return linksByComponent_.Find(component); }
    // Appends an empty link and makes it the one being drawn.
    int BeginNewLink();
    // Erases a link that was never completed: the last one leaves the table, any other keeps its place, emptied.
    void EraseLink(int link);
    // Colours the link being drawn from the pin types of its two ends.
    void SetNewLinkColor();

    // Selection.
    std::vector<int> selectedComponents;
    std::vector<int> selectedLinks;
    // Clears every selected flag and both lists, and tells the frame (frame::kShowProperties, wParam -1).
    void ClearSelection();
    // Prepares a move of the selection from the mouse at (x, y) in view coordinates; `run` takes the instance
    // rectangles, else the block rectangles. Marks the selected component under the mouse (10 pixels of margin);
    // where several overlap there, the one seen on top.
    void BeginMoveSelection(int x, int y, int scrollX, int scrollY, bool run);

    // Component instances and link wiring (instances.cpp). An instance's control id is kFirstControlId + its index.
    static constexpr int kFirstControlId = 34000;
    enum class UpdateMode { New, Update };

    // Creates an instance of the component being created (creatingClassId) on the view, the scheme instance when
    // `scheme` is set; with `update` false it is finished as a new one at (x, y). While createTwins is set, a scheme
    // instance made right after another record becomes that record's twin. Answers the new record's index, or -1
    // when none was made; a control that fails leaves its record without a window.
    int CreateComponent(bool update, InstanceHost* view, int x, int y, bool scheme, int scrollX, int scrollY);
    // Creation while loading or pasting, with the stored GUID; no twin is looked for. A stored property exchange,
    // when the file keeps one, is replayed over the new control's defaults; `exchangeRefused` is set when the
    // control could not read it and was made at its defaults instead.
    int CreateComponentWithGuid(InstanceHost* view, bool operatorView, const QString& progId, const QUuid& guid,
                                const QUuid& classId, const PropertyStream* exchange = nullptr,
                                bool* exchangeRefused = nullptr);
    // Gives a new instance its place, colour and identifier, or places an existing one again; then asks it to
    // publish its pins. `color` is the page colour for an operator instance.
    void UpdateComponent(bool scheme, UpdateMode mode, int index, int x, int y, int identifier,
                         std::optional<ColorRef> color, int scrollX, int scrollY);
    // Reads the caption again and republishes the pins of an instance that lives in the view.
    void RefreshComponent(int index, const InstanceHost* view, std::optional<ColorRef> color);
    // Tells both ends of a link about each other (connectionInfo on each).
    void ConnectPins(WindowHandle first, int firstPin, WindowHandle second, int secondPin);
    // Wires a link between two components on every pairing of their instances that exists: first with second, first
    // with the second's twin, the first's twin with the second's twin, the first's twin with second.
    void ConnectInstances(int first, int firstPin, int second, int secondPin);
    // PostRunFromScada on the scheme instances of one QueOnRun group.
    void PostRunQueue(int group);
    // PostRunFromScada on the scheme instances of the run groups 3, 2 and 1, in that order.
    void PostRunGroups();
    // The poll method (dispatch id 4) of a component of the poll list.
    void PollComponent(WindowHandle window);

    // The class of the component that the views are about to create.
    QUuid creatingClassId;
    // Instances of the filter and formula-channel components are announced to their unit services here.
    std::function<void(const QString& progId, Control& control)> addToUnitService;
    // And taken off them again when they are deleted.
    std::function<void(const QString& progId, Control& control)> removeFromUnitService;

    // The components that the frame polls.
    std::vector<WindowHandle> pollList;

    // Clients of the measurement server (server_clients.cpp), by window.
    std::vector<WindowHandle> serverClients;
    ChannelServer* server = nullptr;  // not owned; null while the program has none
    // An announcement of a server client: state 1 adds the value, state 0 removes every entry equal to it.
    void ConnectToServer(int state, int value);
    // Pushes the server's channel and device lists into one component. Answers 0.
    int SendChannelList(WindowHandle window);
    // Pushes the lists when the window is a server client; true when it is one.
    bool ServerClientRefresh(WindowHandle window);

    // Value reports of components in report mode (value_reports.cpp): into the reporter's contact slot and, for an
    // operator instance, its twin's. False when the record has no live window or the pin lies outside 1 to 100.
    bool StoreReport(int index, int pin, const ValueReport& report);

    // Running (run_order.cpp). StartRun and StopRun are the component part of the run command's start and stop.
    void StartRun();
    void StopRun();
    // Builds the run lists and sends the run mode in order (start), or sends it again on the lists of the last start
    // (stop): scripts after the others at the start and before them at the stop, each followed by the run groups.
    void BuildRunLists(bool running);
    const RunLists& RunEntries() const { return runLists_; }
    // The run command with the compile box on never leaves the project running: the flag is on while `compile`
    // works and off on every way out of it.
    template <class Compile>
    void CompileWithRunFlag(Compile&& compile);
    // At the start of a run: fills the neighbour list of every scenario and every programmable component with the
    // components a user works with.
    void SendComponentListsAtStart();
    // Fills one component's neighbour list (its method 1) with the components a user works with: emptied first,
    // then each live component with a caption, once (by its operator instance when it has both). A scenario
    // component (`skipBlocks`) gets no block controls and no group boxes.
    void SendNeighbourList(int target, bool skipBlocks);

    // The file name of the project, for components that ask.
    QString ProjectName() const;

    // Empties every table and the state that refers to their indexes, for the next project.
    void Clear();

    void SetModified(bool modified) { modified_ = modified; }
    bool IsModified() const { return modified_; }

    // Editing state and program-wide flags.
    WindowHandle mainFrameWindow = 0;
    int linkBeingDrawn = kNoLink;
    int linkFirstType = 0;
    int linkSecondType = 0;
    int selectedUnderMouse = kNoSelectedUnderMouse;
    bool underMouse = false;  // the last press hit a selected component: the mouse moves the selection
    // Arranging the operator layout, one state for all views: the button went down in a view and is not released;
    // rectangles changed by the mouse or an arrow key are not yet applied to the windows; the drag kind (1 move, 2
    // to 9 an edge or a corner); moved positions snap (the grid switch).
    struct Arranging {
        bool buttonDown = false;
        bool moved = false;
        int dragKind = 1;
        bool snap = false;
    } arranging;
    bool loading = false;
    bool busy = false;
    bool running = false;
    bool createTwins = false;
    QString projectPath;

    // The catalogue read at start-up, and the palette's drag in progress. Both outlive a project.
    Catalogue catalogue;
    PaletteDrag drag;

private:
    // The control of a scheme instance that lives in a live view, which run groups are asked of; null otherwise.
    Control* RunGroupMember(int index) const;
    struct ClearOnExit {
        bool& flag;
        ~ClearOnExit() { flag = false; }
    };
    // Fills the run lists from the live components, with their queues read anew; the initialisation components are
    // left out, and told of the start by a posted message when `postToInitialization` is set.
    void CollectRunLists(bool postToInitialization);
    // Sorts the lists and sends the start: the components, their run groups, then the scripts.
    void StartRunLists();
    void SendRunMode(const std::vector<RunEntry>& entries, bool on, bool groups);
    void PostRunModeToInitialization(bool on);
    Control* LiveControlOf(WindowHandle window) const;

    std::vector<PageRecord> pages_;
    std::vector<CompRecord> components_;
    std::vector<ConnLinkRecord> links_;
    MultiIndex<WindowHandle> byWindow_;
    MultiIndex<int> byIdent_;
    MultiIndex<QUuid, GuidHash> byGuid_;
    MultiIndex<int> linksByComponent_;
    bool modified_ = false;
    int scrollX_ = 0, scrollY_ = 0;  // of the last CreateComponent
    RunLists runLists_;
};

template <class Compile>
void CCommon::CompileWithRunFlag(Compile&& compile) {
    const ClearOnExit clear{running};
    running = true;
    compile();
}

}  // namespace tv
