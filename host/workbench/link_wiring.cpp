// The link drawing of the design view, with the pin-type rules, the duplicate refusal and the superposition rule.
#include "host/workbench/link_wiring.h"

#include "base/contract.h"
#include "host/pages/scheme/scheme_geometry.h"
#include "platform/window/post.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tv::workbench {
namespace {

constexpr int kInAll = 12;
constexpr int kOutAll = 11;
constexpr Message kInitializationLinked = UserMessage(265);
constexpr const char* kInitializationProgId = "JOV.Initialization.1";
constexpr const char* kSuperpositionProgId = "JOV.GeneratorAll.1";

bool IsOutputSide(int side) {
    return side == 2 || side == 6;
}
bool IsInputSide(int side) {
    return side == 1 || side == 5;
}

// The generator that each input of the superposition generator takes.
const char* SuperpositionSource(int pin) {
    switch (pin) {
        case 2:
        case 9:
            return "JOV.GeneratorSinus.1";
        case 3:
            return "JOV.GeneratorRadioImp.1";
        case 4:
            return "JOV.GeneratorNoise.1";
        case 5:
            return "JOV.GeneratorLinCHM.1";
        case 6:
            return "JOV.GeneratorLogCHM.1";
        case 7:
            return "JOV.GeneratorImp.1";
        case 8:
            return "JOV.GeneratorFile.1";
        case 10:
            return "JOV.GeneratorAM.1";
        case 11:
            return "JOV.GeneratorCHM.1";
        case 12:
            return "JOV.GeneratorSaw.1";
        case 13:
            return "JOV.GeneratorInput.1";
        case 14:
            return "JOV.GeneratorBarker.1";
        default:
            return nullptr;
    }
}

}  // namespace

bool PinTypesMatch(int input, int output) {
    if (input == kInAll || output == kOutAll) return true;
    static constexpr std::array<std::pair<int, int>, 19> kPairs = {{{2, 1},
                                                                    {4, 7},
                                                                    {4, 3},
                                                                    {6, 5},
                                                                    {7, 2},
                                                                    {8, 1},
                                                                    {8, 3},
                                                                    {14, 13},
                                                                    {16, 15},
                                                                    {18, 17},
                                                                    {19, 20},
                                                                    {20, 19},
                                                                    {21, 22},
                                                                    {22, 21},
                                                                    {23, 24},
                                                                    {24, 23},
                                                                    {26, 25},
                                                                    {27, 28},
                                                                    {28, 27}}};
    return std::find(kPairs.begin(), kPairs.end(), std::pair{input, output}) != kPairs.end();
}

bool LinkWiring::Drawing() const {
    return model_.linkBeingDrawn >= 0 && model_.linkBeingDrawn < model_.LinkCount() &&
           model_.Link(model_.linkBeingDrawn).active;
}

int LinkWiring::StartIndex() const {
    return Drawing() ? model_.Link(model_.linkBeingDrawn).FirstIndex() : -1;
}

int LinkWiring::StartPin() const {
    return Drawing() ? model_.Link(model_.linkBeingDrawn).firstPin : 0;
}

bool LinkWiring::BeginAt(int index, int pin) {
    if (Drawing() || !model_.HasWindow(index)) return false;
    const CompRecord& record = model_.Component(index);
    const ContactSlot* slot = record.Contact(pin);
    if (slot == nullptr || slot->pinType == 0 || !IsOutputSide(slot->side)) return false;
    const int link = model_.BeginNewLink();
    ConnLinkRecord& l = model_.Link(link);
    l.firstWindow = record.Instance().window;
    l.firstPin = pin;
    l.firstSide = slot->side;
    l.firstGuid = record.Guid();
    const QPointF start = scheme::LinkEnd(record, *slot);
    l.startX = static_cast<float>(start.x());
    l.startY = static_cast<float>(start.y());
    l.active = true;
    model_.SetLinkEnds(link, index, -1);
    model_.linkFirstType = slot->pinType;
    return true;
}

LinkWiring::Result LinkWiring::CompleteAt(int index, int pin) {
    if (!Drawing() || !model_.HasWindow(index)) return Result::Ignored;
    const int link = model_.linkBeingDrawn;
    const int start = model_.Link(link).FirstIndex();
    const int startPin = model_.Link(link).firstPin;
    CompRecord& record = model_.Component(index);
    const ContactSlot* slot = record.Contact(pin);
    if (slot == nullptr || !IsInputSide(slot->side)) return Result::Ignored;
    if (start == index && startPin == pin) return Result::Ignored;
    const int startType = model_.linkFirstType;
    if (slot->pinType == 0 || !(PinTypesMatch(slot->pinType, startType) || PinTypesMatch(startType, slot->pinType)))
        return Result::Ignored;
    if (!model_.HasWindow(start)) return Result::Ignored;

    const WindowHandle first = model_.Component(start).Instance().window;
    const WindowHandle second = record.Instance().window;
    for (int j = 0; j < model_.LinkCount(); ++j) {
        const ConnLinkRecord& other = model_.Link(j);
        if (j != link && other.firstWindow == first && other.secondWindow == second && other.firstPin == startPin &&
            other.secondPin == pin)
            return Result::Refused;  // drawing goes on
    }
    // The superposition generator takes on each input only its own generator. The rule is applied before any end
    // is wired, so a refused link leaves nothing behind in the components.
    if (record.progId == QLatin1String(kSuperpositionProgId)) {
        const char* source = SuperpositionSource(pin);
        if (source != nullptr && model_.Component(start).progId != QLatin1String(source)) {
            Cancel();
            return Result::Refused;
        }
    }

    model_.ConnectInstances(start, startPin, index, pin);
    if (!model_.IsComponentIndex(index) || link >= model_.LinkCount()) return Result::Ignored;
    model_.linkSecondType = slot->pinType;
    model_.SetNewLinkColor();
    ConnLinkRecord& l = model_.Link(link);
    const CompRecord& from = model_.Component(start);
    CompRecord& to = model_.Component(index);
    if (const ContactSlot* end = to.Contact(pin)) {
        const QPointF at = scheme::LinkEnd(to, *end);
        l.endX = static_cast<float>(at.x());
        l.endY = static_cast<float>(at.y());
        l.secondSide = end->side;
    }
    l.secondWindow = second;
    l.secondPin = pin;
    l.secondGuid = to.Guid();
    l.active = false;
    l.samePage = from.page == to.page;
    model_.SetLinkEnds(link, start, index);
    if (ContactSlot* a = model_.Component(start).Contact(startPin)) a->connected = true;
    if (ContactSlot* b = to.Contact(pin)) b->connected = true;
    model_.linkBeingDrawn = CCommon::kNoLink;
    model_.SetModified(true);
    if (to.progId == QLatin1String(kInitializationProgId)) PostMessage(second, kInitializationLinked, 0, 0);
    return Result::Completed;
}

void LinkWiring::Cancel() {
    if (model_.linkBeingDrawn >= 0 && model_.linkBeingDrawn < model_.LinkCount())
        model_.EraseLink(model_.linkBeingDrawn);
    model_.linkBeingDrawn = CCommon::kNoLink;
    model_.linkFirstType = 0;
}

void LinkWiring::DeleteLink(int link) {
    if (link < 0 || link >= model_.LinkCount()) return;
    ConnLinkRecord& l = model_.Link(link);
    if (l.firstWindow == 0 || l.secondWindow == 0) return;
    const int first = l.FirstIndex(), second = l.SecondIndex();
    const auto windowOf = [&](int index) {
        return model_.HasWindow(index) ? model_.Component(index).Instance().window : 0;
    };
    const WindowHandle firsts[] = {windowOf(first), windowOf(model_.FindTwin(first))};
    const WindowHandle seconds[] = {windowOf(second), windowOf(model_.FindTwin(second))};
    for (WindowHandle a : firsts) {
        for (WindowHandle b : seconds) {
            if (a == 0 || b == 0) continue;
            PostMessage(a, jov::message::kUnlinkPeer, WParam{b}, l.firstPin);
            PostMessage(b, jov::message::kUnlinkPeer, WParam{a}, l.secondPin);
        }
    }
    l.firstWindow = l.secondWindow = 0;
    l.firstPin = l.secondPin = 0;
    l.firstGuid = l.secondGuid = QUuid();
    l.startX = l.startY = l.endX = l.endY = 0;
    l.selected = false;
    model_.SetLinkEnds(link, -1, -1);
    model_.SetModified(true);
}

}  // namespace tv::workbench
