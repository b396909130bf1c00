// The model of the open project: pages, component records, links, the selection and the editing state that the
// views, the frame, the panes and the project file share. It works without any window of its own.
#pragma once

#include "host/project/catalogue.h"
#include "host/project/record_index.h"
#include "host/project/records.h"
#include "platform/window/messages.h"

#include <span>
#include <vector>

namespace tv {

class CCommon {
public:
    // Sentinels that stored behaviour relies on. They lie above every index of a project of the supported size.
    static constexpr int kNoComponent = 0xFFFF;  // FindComponentByIdent without a match
    static constexpr int kNoLink = 0x10000;      // no link is being drawn
    static constexpr int kNoSelectedUnderMouse = 0xFFFF;
    static constexpr Message kShowProperties = UserMessage(251);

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
                    int side, int type, int kind, bool flagA, bool flagB);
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
    // Colours the link being drawn from the pin types of its two ends.
    void SetNewLinkColor();

    // Selection.
    std::vector<int> selectedComponents;
    std::vector<int> selectedLinks;
    // Clears every selected flag and both lists, and tells the frame (WM_USER+251, wParam -1).
    void ClearSelection();
    // Prepares a move of the selection from the mouse at (x, y) in view coordinates; `run` takes the instance
    // rectangles, else the block rectangles. Marks the selected component under the mouse (10 pixels of margin).
    void BeginMoveSelection(int x, int y, int scrollX, int scrollY, bool run);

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
    bool underMouse = false;
    bool loading = false;
    bool busy = false;
    bool running = false;
    bool createTwins = false;
    QString projectPath;

    // The catalogue read at start-up, and the palette's drag in progress. Both outlive a project.
    Catalogue catalogue;
    PaletteDrag drag;

private:
    std::vector<PageRecord> pages_;
    std::vector<CompRecord> components_;
    std::vector<ConnLinkRecord> links_;
    MultiIndex<WindowHandle> byWindow_;
    MultiIndex<int> byIdent_;
    MultiIndex<QUuid, GuidHash> byGuid_;
    MultiIndex<int> linksByComponent_;
    bool modified_ = false;
};

}  // namespace tv
