// The project model's tables and the small operations on them. Look-ups go through the indexes but answer what a
// search of the table in its order would.
#include "host/project/common.h"

#include "host/project/frame_messages.h"
#include "platform/window/post.h"

#include <algorithm>
#include <optional>

namespace tv {

// The new record goes into the GUID, identifier and window indexes at once. Later changes of these
// three values must go through the setters below, or look-ups would miss the record.
int CCommon::AddComponent(CompRecord record) {
    const int index = ComponentCount();
    components_.push_back(std::move(record));
    const CompRecord& r = components_.back();
    byGuid_.Insert(r.guid_, index);
    byIdent_.Insert(r.identifier_, index);
    // Window 0 means no window and is kept out of the index, here and in SetInstance.
    if (r.instance_.window != 0) byWindow_.Insert(r.instance_.window, index);
    return index;
}

void CCommon::ReserveComponents(std::size_t count) {
    // Only a measure of speed: an absurd count from a file must not fail the load.
    constexpr std::size_t kLimit = 1u << 20;
    components_.reserve(std::min(count, kLimit));
}

// The index entry is found by the old GUID, so it must be erased before the record is overwritten.
void CCommon::SetGuid(int index, const QUuid& guid) {
    CompRecord& r = components_[index];
    byGuid_.Erase(r.guid_, index);
    r.guid_ = guid;
    byGuid_.Insert(guid, index);
}

void CCommon::SetIdentifier(int index, int identifier) {
    CompRecord& r = components_[index];
    byIdent_.Erase(r.identifier_, index);
    r.identifier_ = identifier;
    byIdent_.Insert(identifier, index);
}

void CCommon::SetInstance(int index, const InstanceRef& instance) {
    CompRecord& r = components_[index];
    if (r.instance_.window != 0) byWindow_.Erase(r.instance_.window, index);
    r.instance_ = instance;
    if (instance.window != 0) byWindow_.Insert(instance.window, index);
}

// Goes through the setters so that the window and GUID indexes follow. The identifier stays
// indexed; FindComponentByIdent passes the record over because its window is gone.
void CCommon::ClearRecord(int index) {
    SetInstance(index, {});
    SetGuid(index, QUuid());
    CompRecord& r = components_[index];
    r.progId.clear();
    r.twinWindow = 0;
    r.page = -1;
    r.selected = false;
}

Control* CCommon::GetWindow(int index) const {
    return IsComponentIndex(index) ? components_[index].instance_.LiveControl() : nullptr;
}

int CCommon::FindTwin(int index) const {
    if (!HasWindow(index)) return -1;
    const CompRecord& self = components_[index];
    const std::span<const int> same = byGuid_.Find(self.guid_);
    // Walking backwards gives the last match in the table. If live records 2, 5 and 9 share GUID
    // and ProgID, the twin of 2 is 9 and the twin of 9 is 5.
    for (auto it = same.rbegin(); it != same.rend(); ++it) {
        const CompRecord& r = components_[*it];
        if (*it != index && r.HasLiveWindow() && r.progId == self.progId) return *it;
    }
    return -1;
}

int CCommon::FindComponentByIdent(int identifier) const {
    for (int i : byIdent_.Find(identifier))
        if (components_[i].HasLiveWindow()) return i;
    // This sentinel is positive, so a test for a negative result does not catch a failed search;
    // IsComponentIndex does while the table is smaller than it.
    return kNoComponent;
}

int CCommon::FindComponentByWindow(WindowHandle window) const {
    const std::span<const int> found = byWindow_.Find(window);
    return found.empty() ? -1 : found.front();
}

bool CCommon::SetContact(int index, int pin, const QString& shortName, const QString& description, float x, float y,
                         int side, int type, int kind, bool flagA) {
    if (!IsComponentIndex(index)) return false;
    if (!components_[index].SetContact(pin, shortName, description, x, y, side, type, kind, flagA)) return false;
    // During a load the rectangles are left as they are, and pins are only stored.
    if (!loading) LayOutBlock(index);
    return true;
}

void CCommon::LayOutBlock(int index) {
    CompRecord& r = components_[index];
    int inputs = 0, outputs = 0;
    for (const ContactSlot& slot : r.contacts_) {
        // Counting stops at the first absent slot, so pins after a gap do not add to the height.
        if (!slot.present) break;
        inputs += Is(slot.side, jov::PinSide::Left);
        outputs += Is(slot.side, jov::PinSide::Right);
    }
    Rect& rect = r.instanceRect;
    // The top left corner stays fixed. The fuller side decides the height: three pins on the left
    // and one on the right give 20 + 16 * 3 = 68, while up to two a side give the minimum of 52.
    rect.bottom = rect.top + std::max(20 + 16 * std::max(inputs, outputs), 52);
    rect.right = rect.left + (r.wideBlock ? kWideBlockWidth : kBlockWidth);
    r.blockRect = rect;
}

int CCommon::AddLink(ConnLinkRecord link) {
    const int index = LinkCount();
    links_.push_back(link);
    ConnLinkRecord& l = links_.back();
    const int first = l.firstIndex_, second = l.secondIndex_;
    // The ends are blanked first because SetLinkEnds would otherwise try to erase index entries
    // that were never made.
    l.firstIndex_ = l.secondIndex_ = -1;
    SetLinkEnds(index, first, second);
    return index;
}

// A negative end is a free end and is not indexed. The old ends are taken out before the new ones
// are stored, since they are the keys.
void CCommon::SetLinkEnds(int link, int firstIndex, int secondIndex) {
    ConnLinkRecord& l = links_[link];
    if (l.firstIndex_ >= 0) linksByComponent_.Erase(l.firstIndex_, link);
    if (l.secondIndex_ >= 0) linksByComponent_.Erase(l.secondIndex_, link);
    l.firstIndex_ = firstIndex;
    l.secondIndex_ = secondIndex;
    if (firstIndex >= 0) linksByComponent_.Insert(firstIndex, link);
    if (secondIndex >= 0) linksByComponent_.Insert(secondIndex, link);
}

int CCommon::BeginNewLink() {
    linkBeingDrawn = AddLink(ConnLinkRecord{});
    return linkBeingDrawn;
}

void CCommon::EraseLink(int link) {
    if (link < 0 || link >= LinkCount()) return;
    // Must come before the record is removed or emptied, because the old ends are read from it.
    SetLinkEnds(link, -1, -1);
    // Removing a link from the middle would shift the indexes of those after it, which the
    // selection and the component index hold. With links 0 to 4, erasing 4 shortens the table,
    // while erasing 2 leaves an empty record there.
    if (link + 1 == LinkCount()) {
        links_.pop_back();
    } else {
        links_[link] = ConnLinkRecord{};
    }
    if (linkBeingDrawn == link) linkBeingDrawn = kNoLink;
    selectedLinks.erase(std::remove(selectedLinks.begin(), selectedLinks.end(), link), selectedLinks.end());
}

void CCommon::SetNewLinkColor() {
    // The range check also turns away kNoLink, as long as the table is smaller than that value.
    if (linkBeingDrawn < 0 || linkBeingDrawn >= LinkCount()) return;
    ConnLinkRecord& l = links_[linkBeingDrawn];
    const LinkLook look = LinkLookOf(linkFirstType, linkSecondType);
    l.color = look.color;
    // The flag is only ever set here; a look that is not vertical leaves it as it was.
    if (look.vertical) l.isVertical = true;
}

void CCommon::ClearSelection() {
    for (int i : selectedComponents)
        if (IsComponentIndex(i)) components_[i].selected = false;
    for (int i : selectedLinks)
        if (i >= 0 && i < LinkCount()) links_[i].selected = false;
    selectedComponents.clear();
    selectedLinks.clear();
    PostMessage(mainFrameWindow, frame::kShowProperties, static_cast<WParam>(-1), 0);
}

void CCommon::BeginMoveSelection(int x, int y, int scrollX, int scrollY, bool run) {
    underMouse = false;
    // Where selected components overlap, the press takes the one seen on top: one under the point itself before one
    // whose margin only is, then the greater sort index, then the one made later, which lies above among equals.
    struct Hit {
        bool inside;
        int sortIndex;
        int index;
        // The default comparison goes through the members in the order declared, so that order is
        // the precedence and must not be changed.
        auto operator<=>(const Hit&) const = default;
    };
    std::optional<Hit> best;
    for (std::size_t position = 0; position < selectedComponents.size(); ++position) {
        const int i = selectedComponents[position];
        if (!HasWindow(i)) continue;
        CompRecord& r = components_[i];
        const Rect base = run ? r.instanceRect : r.blockRect;
        // The stored rectangles do not include the scroll offset; adding it makes them comparable
        // with the mouse position.
        const Rect shifted{base.left + scrollX, base.top + scrollY, base.right + scrollX, base.bottom + scrollY};
        // The distances are kept for each live selected component, hit or not. With edges at 100
        // and 220 and x at 130, the left offset is 30 and the right one 90.
        r.leftOffset = x - shifted.left;
        r.topOffset = y - shifted.top;
        r.rightOffset = shifted.right - x;
        r.bottomOffset = shifted.bottom - y;
        r.hitRect = shifted;
        // The far edges are exclusive: a block from 100 to 220 is hit for x from 90 to 229.
        if (x >= shifted.left - 10 && x < shifted.right + 10 && y >= shifted.top - 10 && y < shifted.bottom + 10) {
            const Hit hit{x >= shifted.left && x < shifted.right && y >= shifted.top && y < shifted.bottom, r.sortIndex,
                          i};
            if (best && hit < *best) continue;
            best = hit;
            underMouse = true;
            // This is a position in `selectedComponents`, not a component index.
            selectedUnderMouse = static_cast<int>(position);
        }
    }
    if (!underMouse) selectedUnderMouse = kNoSelectedUnderMouse;
}

// The tables and their indexes must be emptied together, since the indexes hold table positions.
// The modified flag, the project path and the `running` flag are not touched.
void CCommon::Clear() {
    pages_.clear();
    components_.clear();
    links_.clear();
    byWindow_.Clear();
    byIdent_.Clear();
    byGuid_.Clear();
    linksByComponent_.Clear();
    selectedComponents.clear();
    selectedLinks.clear();
    linkBeingDrawn = kNoLink;
    selectedUnderMouse = kNoSelectedUnderMouse;
    underMouse = false;
    serverClients.clear();
    pollList.clear();
    runLists_ = {};
}

}  // namespace tv
