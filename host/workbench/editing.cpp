// Placing from the palette and deleting the selection.
#include "host/workbench/editing.h"

#include "base/contract.h"
#include "host/pages/arranging.h"
#include "host/project/component_calls.h"
#include "host/workbench/link_wiring.h"

#include <QPoint>

#include <algorithm>
#include <vector>

namespace tv::workbench {
namespace {

// Where a scheme instance that came along with a run-view drop is put, and an operator instance with a design drop.
constexpr int kCompanionX = 0, kCompanionY = 25;

// Windows put side by side by a drop on the scheme keep this gap; a row ends where the next would pass this width.
constexpr int kPlacingGap = 10, kPlacingRowWidth = 1200;

int CreateIn(CCommon& model, CBasic& view, bool scheme, int x, int y) {
    const int index = model.CreateComponent(false, &view, x, y, scheme, view.ScrollX(), view.ScrollY());
    if (index >= 0 && model.HasWindow(index)) model.RefreshComponent(index, &view, std::nullopt);
    return index;
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A drop on the scheme makes every operator window at the same corner of the run screen. The new one moves to the
// first free place to the right of the windows already there, or on a lower row, so that a screen built on the
// scheme opens as a row of windows rather than a pile.
void PlaceClearOfOthers(CCommon& model, CBasic& run, int index) {
    if (!model.HasWindow(index)) return;
    std::vector<Rect> others;
    for (int i = 0; i < model.ComponentCount(); ++i) {
        if (i == index || !model.HasWindow(i)) continue;
        const Control* control = model.GetWindow(i);
        if (control->Parent() == &run && control->IsWindowVisible()) others.push_back(model.Component(i).instanceRect);
    }
    const Rect start = model.Component(index).instanceRect;
    Rect place = start;
    for (;;) {
        const auto hit = std::find_if(others.begin(), others.end(), [&](const Rect& r) { return Overlap(place, r); });
        if (hit == others.end()) break;
        int left = hit->right + kPlacingGap, top = place.top;
        if (left + start.Width() > kPlacingRowWidth) {
            // The row is full: the next row begins below the lowest window that this row's band meets.
            left = start.left;
            int below = place.top;
            for (const Rect& r : others)
                if (r.top < place.bottom && place.top < r.bottom) below = std::max(below, r.bottom);
            top = below + kPlacingGap;
        }
        place = Rect::FromSize(left, top, start.Width(), start.Height());
    }
    if (place == start) return;
    model.Component(index).instanceRect = place;
    Arranger(run).ApplyWindowPosition(index);
}

// A library numbers captions by its scheme instances, and the operator instance is made before its twin joins
// them, so it would show the number that the previous scheme instance has. Both take the twin's.
void ShareNumberedCaption(CCommon& model, int scheme, int op) {
    if (!model.HasWindow(scheme) || !model.HasWindow(op) || model.FindTwin(scheme) != op) return;
    Control* source = model.GetWindow(scheme);
    const std::optional<QString> caption = ReadText(*source, jov::dispid::kCaption);
    const std::optional<QString> help = ReadText(*source, jov::dispid::kHelpString);
    if (!caption) return;
    if (Control* target = model.GetWindow(op)) GuardedPut(*target, jov::dispid::kCaption, *caption);
    if (Control* target = model.GetWindow(op); target != nullptr && help)
        GuardedPut(*target, jov::dispid::kHelpString, *help);
    model.Component(op).caption = *caption;
}

}  // namespace

bool DropComponent(CCommon& model, PageViews views, bool designLayout, QPoint at) {
    const PaletteEntry entry = model.drag.entry;
    model.drag.active = false;
    model.drag.mouseDown = false;
    if (designLayout ? !entry.inDesign : !entry.inOperate) return false;
    model.creatingClassId = entry.classId;
    const QPoint operatorAt = designLayout ? QPoint(kCompanionX, kCompanionY) : at;
    const bool withOperator = entry.inOperate;
    int op = -1;
    if (withOperator) {
        op = CreateIn(model, views.run, false, operatorAt.x(), operatorAt.y());
        if (designLayout) PlaceClearOfOthers(model, views.run, op);
    }
    if (entry.inDesign) {
        const QPoint schemeAt = designLayout ? at : QPoint(kCompanionX, kCompanionY);
        // A scheme instance made right after the operator instance becomes its twin.
        model.createTwins = withOperator;
        const int scheme = CreateIn(model, views.design, true, schemeAt.x(), schemeAt.y());
        model.createTwins = false;
        if (op >= 0) ShareNumberedCaption(model, scheme, op);
    }
    model.SetModified(true);
    return true;
}

void DeleteSelection(CCommon& model, const std::function<void(int index)>& removed) {
    LinkWiring wiring(model);
    std::vector<int>& selection = model.selectedComponents;
    for (std::size_t position = 0; position < selection.size();) {
        const int index = selection[position];
        if (!model.IsComponentIndex(index)) {
            ++position;
            continue;
        }
        CompRecord& record = model.Component(index);
        if (!model.HasWindow(index)) {
            if (record.IsGroupBox()) {
                record.progId.clear();
                record.page = -1;
            }
            ++position;
            continue;
        }
        // Cut the links while both instances of both ends still live, so that every pairing hears of it. A link is
        // recorded on the instances it was drawn between, which may be this one's twin.
        if (model.removeFromUnitService &&
            (record.progId == u"JOV.Filter.1" || record.progId == u"JOV.FormulaChannel.1"))
            if (Control* live = model.GetWindow(index)) model.removeFromUnitService(record.progId, *live);
        const int twin = model.FindTwin(index);
        for (int instance : {index, twin}) {
            if (instance < 0) continue;
            const std::span<const int> links = model.LinksOf(instance);
            for (int link : std::vector<int>(links.begin(), links.end()))
                wiring.DeleteLink(link);
        }
        Control* control = model.GetWindow(index);
        if (auto* view = dynamic_cast<CBasic*>(control->Parent())) {
            view->DestroyInstance(control->Handle());
        } else {
            control->DestroyWindow();
        }
        model.ClearRecord(index);
        if (removed) removed(index);
        // The twin takes this position and goes next.
        if (twin >= 0 && model.HasWindow(twin)) {
            selection[position] = twin;
        } else {
            ++position;
        }
    }
    for (int link : std::vector<int>(model.selectedLinks))
        wiring.DeleteLink(link);
    model.ClearSelection();
    model.SetModified(true);
}

}  // namespace tv::workbench
