// The link drawing of the design view, with the pin-type rules, the duplicate refusal and the superposition rule.
#include "host/workbench/link_wiring.h"

#include "base/contract.h"
#include "platform/window/post.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tv::workbench {
namespace {

using jov::PinType;

// Both ProgIDs are compared in CompleteAt with the component on the input end: the first gets a
// message once its link is complete, the second limits which generator each of its inputs takes.
constexpr const char* kInitializationProgId = "JOV.Initialization.1";
constexpr const char* kSuperpositionProgId = "JOV.GeneratorAll.1";

// The generator that each input of the superposition generator takes.
const char* SuperpositionSource(int pin) {
    // Inputs 2 and 9 share one generator type. A pin without a case yields null, which CompleteAt
    // reads as no restriction, so there the pin types alone decide.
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

// The order of the arguments matters, because some pairs are listed in one direction only. An
// output of OUT_CONTROLS drawn to an input of IN_SIGNAL fails as (IN_SIGNAL, OUT_CONTROLS) but is
// found as (OUT_CONTROLS, IN_SIGNAL). CompleteAt therefore asks in both orders; a caller that asks
// once would turn such links away.
bool PinTypesMatch(int input, int output) {
    if (Is(input, PinType::IN_ALL) || Is(output, PinType::OUT_ALL)) return true;
    // Types 15 and 16 have no name and no pin uses them, yet stored rules have always paired them.
    constexpr auto kUnnamed15 = PinType{15}, kUnnamed16 = PinType{16};
    // (input, output); some pairs run the other way, as stored links expect.
    static constexpr std::array<std::pair<PinType, PinType>, 19> kPairs = {{
        {PinType::IN_SIGNAL, PinType::OUT_SIGNAL},
        {PinType::IN_BOOL, PinType::OUT_CONTROLS},
        {PinType::IN_BOOL, PinType::OUT_BOOL},
        {PinType::IN_POLYSIGNAL, PinType::OUT_POLYSIGNAL},
        {PinType::OUT_CONTROLS, PinType::IN_SIGNAL},
        {PinType::IN_CONTROLS, PinType::OUT_SIGNAL},
        {PinType::IN_CONTROLS, PinType::OUT_BOOL},
        {PinType::IN_STRING, PinType::OUT_STRING},
        {kUnnamed16, kUnnamed15},
        {PinType::IN_PARRAY, PinType::OUT_PARRAY},
        {PinType::OUT_MANAGE, PinType::IN_MANAGE},
        {PinType::IN_MANAGE, PinType::OUT_MANAGE},
        {PinType::OUT_PARRAY_STRING, PinType::IN_PARRAY_STRING},
        {PinType::IN_PARRAY_STRING, PinType::OUT_PARRAY_STRING},
        {PinType::OUT_EXCEL_INTERFACE, PinType::IN_EXCEL_INTERFACE},
        {PinType::IN_EXCEL_INTERFACE, PinType::OUT_EXCEL_INTERFACE},
        {PinType::IN_DOUBLE, PinType::OUT_DOUBLE},
        {PinType::OUT_STRUCTURE, PinType::IN_STRUCTURE},
        {PinType::IN_STRUCTURE, PinType::OUT_STRUCTURE},
    }};
    const std::pair pair{static_cast<PinType>(input), static_cast<PinType>(output)};
    return std::find(kPairs.begin(), kPairs.end(), pair) != kPairs.end();
}

// The index alone is not enough: it must lie within the link list and the record must still be
// active. StartIndex and StartPin rest on this check and give -1 and 0 when no link is being
// drawn.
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

// A link starts only at an output-side pin with a non-zero type on a component that has a window.
// All checks come before BeginNewLink, so a false result leaves no half-made record behind.
bool LinkWiring::BeginAt(int index, int pin) {
    if (Drawing() || !model_.HasWindow(index)) return false;
    const CompRecord& record = model_.Component(index);
    const ContactSlot* slot = record.Contact(pin);
    if (slot == nullptr || slot->pinType == 0 || !IsOutputSide(slot->side)) return false;
    const int link = model_.BeginNewLink();
    ConnLinkRecord& l = model_.Link(link);
    l.firstWindow = record.Instance().window;
    l.firstPin = pin;
    l.firstGuid = record.Guid();
    l.active = true;
    model_.SetLinkEnds(link, index, -1);
    // The start type is kept in the model because CompleteAt compares against this value and does
    // not read the start pin's slot again.
    model_.linkFirstType = slot->pinType;
    return true;
}

// A result of Ignored or Refused from the checks before ConnectInstances leaves the link being
// drawn, so another pin can still be tried. The exception is the superposition rule, which cancels
// the drawing before it refuses.
LinkWiring::Result LinkWiring::CompleteAt(int index, int pin) {
    if (!Drawing() || !model_.HasWindow(index)) return Result::Ignored;
    const int link = model_.linkBeingDrawn;
    const int start = model_.Link(link).FirstIndex();
    const int startPin = model_.Link(link).firstPin;
    CompRecord& record = model_.Component(index);
    const ContactSlot* slot = record.Contact(pin);
    if (slot == nullptr || !IsInputSide(slot->side)) return Result::Ignored;
    // Only the very same pin is turned away here; a link between two different pins of one
    // component passes this test.
    if (start == index && startPin == pin) return Result::Ignored;
    const int startType = model_.linkFirstType;
    const int endType = slot->pinType;
    // An untyped pin is refused before the types are compared, since a wildcard at the other end
    // would otherwise accept it.
    if (endType == 0 || !(PinTypesMatch(endType, startType) || PinTypesMatch(startType, endType)))
        return Result::Ignored;
    if (!model_.HasWindow(start)) return Result::Ignored;

    const WindowHandle first = model_.Component(start).Instance().window;
    const WindowHandle second = record.Instance().window;
    // A duplicate has the same windows and the same pins at both ends. A second link into the same
    // input from another output is not one and goes through. Links cleared by DeleteLink hold zero
    // windows and so do not block drawing the same link again.
    for (int j = 0; j < model_.LinkCount(); ++j) {
        const ConnLinkRecord& other = model_.Link(j);
        if (j != link && other.firstWindow == first && other.secondWindow == second && other.firstPin == startPin &&
            other.secondPin == pin)
            return Result::Refused;  // drawing goes on
    }
    // The superposition generator takes on each input only its own generator. The rule is applied before any end
    // is wired, so a refused link leaves nothing behind in the components.
    if (record.progId == QLatin1String(kSuperpositionProgId)) {
        // For example, input 4 takes a link only from JOV.GeneratorNoise.1; a sinus generator
        // there is refused even though its pin type matched.
        const char* source = SuperpositionSource(pin);
        if (source != nullptr && model_.Component(start).progId != QLatin1String(source)) {
            Cancel();
            return Result::Refused;
        }
    }

    // Connecting may let a component rebuild its pins, so nothing read from the records before it is used after.
    model_.ConnectInstances(start, startPin, index, pin);
    if (!model_.IsComponentIndex(index) || link >= model_.LinkCount()) return Result::Ignored;
    model_.linkSecondType = endType;
    model_.SetNewLinkColor();
    ConnLinkRecord& l = model_.Link(link);
    const CompRecord& from = model_.Component(start);
    const CompRecord& to = model_.Component(index);
    l.secondWindow = second;
    l.secondPin = pin;
    l.secondGuid = to.Guid();
    l.active = false;
    l.samePage = from.page == to.page;
    model_.SetLinkEnds(link, start, index);
    model_.linkBeingDrawn = CCommon::kNoLink;
    model_.SetModified(true);
    if (to.progId == QLatin1String(kInitializationProgId))
        PostMessage(second, jov::message::kInitializationLinked, 0, 0);
    return Result::Completed;
}

// Removes the unfinished record altogether, where DeleteLink only empties one. With nothing being
// drawn it just resets the state, so Join may call it again after CompleteAt has already
// cancelled.
void LinkWiring::Cancel() {
    if (model_.linkBeingDrawn >= 0 && model_.linkBeingDrawn < model_.LinkCount())
        model_.EraseLink(model_.linkBeingDrawn);
    model_.linkBeingDrawn = CCommon::kNoLink;
    model_.linkFirstType = 0;
}

// Runs a whole drawing in one call. It declines while another link is being drawn, which leaves
// that drawing untouched, and any result but Completed discards the link it began.
LinkWiring::Result LinkWiring::Join(int output, int outputPin, int input, int inputPin) {
    if (Drawing() || !BeginAt(output, outputPin)) return Result::Ignored;
    const Result result = CompleteAt(input, inputPin);
    if (result != Result::Completed) Cancel();
    return result;
}

// Takes the two ends of a link in separate calls: end 1 is only remembered and returns false, end
// 2 tries the link. A further end 1 replaces the remembered one.
bool PinPairing::OnEnd(CCommon& model, WindowHandle window, int pin, int end) {
    if (end == 1) {
        firstWindow_ = window;
        firstPin_ = pin;
        return false;
    }
    // The remembered end is used up before anything is checked. After a failed second end, another
    // end 2 finds window 0 and returns false until a new end 1 arrives.
    const WindowHandle firstWindow = std::exchange(firstWindow_, 0);
    const int firstPin = std::exchange(firstPin_, 0);
    if (end != 2 || firstWindow == 0 || firstWindow == window) return false;
    const int first = model.FindComponentByIdent(static_cast<int>(firstWindow));
    const int second = model.FindComponentByIdent(static_cast<int>(window));
    if (!model.HasWindow(first) || !model.HasWindow(second)) return false;
    const ContactSlot* a = model.Component(first).Contact(firstPin);
    const ContactSlot* b = model.Component(second).Contact(pin);
    if (a == nullptr || b == nullptr) return false;
    LinkWiring wiring(model);
    // The ends may come in either order, while Join needs the output first, so the sides of the
    // pins decide which is which. Two outputs or two inputs make no link.
    if (IsOutputSide(a->side) && IsInputSide(b->side))
        return wiring.Join(first, firstPin, second, pin) == LinkWiring::Result::Completed;
    if (IsInputSide(a->side) && IsOutputSide(b->side))
        return wiring.Join(second, pin, first, firstPin) == LinkWiring::Result::Completed;
    return false;
}

// Empties the record but keeps its place in the list, so the indices of other links stay valid
// while DeleteSelection works through its copied lists. A link reached twice, say through its
// component and then as a selected link, returns at the window check the second time.
void LinkWiring::DeleteLink(int link) {
    if (link < 0 || link >= model_.LinkCount()) return;
    ConnLinkRecord& l = model_.Link(link);
    if (l.firstWindow == 0 || l.secondWindow == 0) return;
    const int first = l.FirstIndex(), second = l.SecondIndex();
    const auto windowOf = [&](int index) {
        return model_.HasWindow(index) ? model_.Component(index).Instance().window : 0;
    };
    // Each end counts with its twin, so a link between two twinned components has four pairings
    // and posts eight messages; without twins it is one pairing and two messages.
    const WindowHandle firsts[] = {windowOf(first), windowOf(model_.FindTwin(first))};
    const WindowHandle seconds[] = {windowOf(second), windowOf(model_.FindTwin(second))};
    for (WindowHandle a : firsts) {
        for (WindowHandle b : seconds) {
            if (a == 0 || b == 0) continue;
            // Each side is told the peer's window and its own pin, which is why the record's pins
            // are cleared only after the loop.
            PostMessage(a, jov::message::kUnlinkPeer, WParam{b}, l.firstPin);
            PostMessage(b, jov::message::kUnlinkPeer, WParam{a}, l.secondPin);
        }
    }
    l.firstWindow = l.secondWindow = 0;
    l.firstPin = l.secondPin = 0;
    l.firstGuid = l.secondGuid = QUuid();
    l.selected = false;
    model_.SetLinkEnds(link, -1, -1);
    model_.SetModified(true);
}

}  // namespace tv::workbench
