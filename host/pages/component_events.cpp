// The component events that both page views answer alike: peer interfaces, channel lists and server clients, value
// reports, registrations, generator parameters and the view's offsets; the rest go to the parts that own them.
#include "host/pages/basic.h"

#include "base/contract.h"
#include "host/project/component_calls.h"
#include "platform/window/post.h"

#include <algorithm>
#include <vector>

namespace tv {

namespace event = jov::event;
namespace dispid = jov::dispid;
using namespace event_args;

namespace {

bool IsUnitServiceEvent(DispId id) {
    return id == event::kFilterRegistration || id == event::kFormulaRegistration ||
           (id >= event::kFirstUnitServiceEvent && id <= event::kLastUnitServiceEvent && id != event::kGetViewOffsets);
}

bool IsPropertyManagerEvent(DispId id) {
    return (id >= event::kSetCompPropertyBool && id <= event::kSetCompPropertyBstr) ||
           (id >= event::kGetCompPropertyBool && id <= event::kGetCompPropertyBstr);
}

bool IsServerRequest(DispId id) {
    return id >= event::kGetMaxQuanDac && id <= event::kServerKeepChannelInUse;
}

QStringList SplitItems(const QString& text) {
    return text.split(u';', Qt::SkipEmptyParts);
}

}  // namespace

void CBasic::OnControlEvent(Control& sender, DispId event, std::span<Variant> args) {
    HandleEvent(sender, event, args);
}

int CBasic::SenderIndex(const Control& sender) const {
    const int index = sender.ControlId() - CCommon::kFirstControlId;
    return model_.HasWindow(index) ? index : -1;
}

bool CBasic::HandleEvent(Control& sender, DispId id, std::span<Variant> args) {
    switch (id) {
        case event::kGetJovIDispatch: {
            // Only a live component of the project is asked for its interface.
            const int peer = model_.FindComponentByWindow(WindowArg(args, 0));
            if (Control* control = GetComponentWnd(peer)) {
                Variant dispatch, caption;
                if (Succeeded(GuardedGet(*control, dispid::kMeDispatch, dispatch))) Answer(args, 1, dispatch);
                if ((control = GetComponentWnd(peer)) != nullptr &&
                    Succeeded(GuardedGet(*control, dispid::kCaption, caption)))
                    Answer(args, 2, caption);
            }
            return true;
        }
        case event::kSetPageGrid:
        case event::kSetPageForeColor:
        case event::kSetPageBackColor:
        case event::kSetPageName:
        case event::kShowPage:
            hooks_->OnPageRequest(*this, sender, id, args);
            return true;
        case event::kRequestChannels:
            if (IsWindow(WindowArg(args, 0))) model_.SendChannelList(WindowArg(args, 0));
            return true;
        case event::kConnectToServer:
            model_.ConnectToServer(Int(args, 0), Int(args, 1));
            return true;
        case event::kInputDataChanged:
            OnInputDataChanged(args);
            return true;
        case event::kRegistration:
            OnRegistration(args);
            return true;
        case event::kGetProjectName:
            if (IsWindow(model_.mainFrameWindow)) Answer(args, 0, model_.ProjectName());
            return true;
        case event::kChangeGenParam: {
            const int target = model_.FindComponentByWindow(WindowArg(args, 0));
            if (Control* control = GetComponentWnd(target))
                GuardedCall(*control, dispid::kOnChangeGenParam, {Int(args, 1), Float(args, 2), Text(args, 3)});
            return true;
        }
        case event::kGetScrollPosition:
            Answer(args, 0, std::int32_t{scrollY_});
            Answer(args, 1, std::int32_t{scrollX_});
            return true;
        case event::kPinValueFloat:
        case event::kPinValueInt:
        case event::kPinValueText:
        case event::kPinValueArray:
            OnValueReport(sender, id, args);
            return true;
        case event::kGetViewOffsets:
            AnswerViewOffsets(args);
            return true;
        default:
            break;
    }
    if (IsServerRequest(id)) {
        if (model_.server != nullptr) model_.server->AnswerRequest(id, args);
        return true;
    }
    if (IsPropertyManagerEvent(id)) {
        hooks_->OnPropertyManager(*this, sender, id, args);
        return true;
    }
    if (IsUnitServiceEvent(id)) {
        if ((id == event::kAverageTime || id == event::kCalculationTime) && !args.empty()) {
            // Both views read the last argument as the float it is, so fractional times survive.
            std::vector<Variant> copy(args.begin(), args.end());
            copy.back() = Variant(Float(args, args.size() - 1));
            hooks_->OnUnitService(*this, sender, id, copy);
        } else {
            hooks_->OnUnitService(*this, sender, id, args);
        }
        return true;
    }
    return false;
}

void CBasic::AnswerViewOffsets(std::span<Variant> args) const {
    Answer(args, 0, std::int32_t{mouseX_});
    Answer(args, 1, std::int32_t{mouseY_});
}

void CBasic::OnValueReport(Control& sender, DispId id, std::span<Variant> args) {
    const int index = SenderIndex(sender);
    if (index < 0) return;
    const int pin = Int(args, 1);
    ValueReport report;
    switch (id) {
        case event::kPinValueFloat:
            report = ValueReport::Float(Float(args, 2));
            break;
        case event::kPinValueInt:
            report = ValueReport::Int(Int(args, 2));
            break;
        case event::kPinValueText:
            report = ValueReport::Text(Text(args, 2));
            break;
        default: {
            const ArrayView* array = args.size() > 3 ? args[3].Get<ArrayView>() : nullptr;
            report = ValueReport::Array(Int(args, 2), array != nullptr ? *array : ArrayView());
            break;
        }
    }
    if (model_.StoreReport(index, pin, report)) hooks_->OnValueReported(index);
}

void CBasic::OnInputDataChanged(std::span<Variant> args) {
    const Variant value = args.empty() ? Variant() : args[0].Deref();
    const auto quality = static_cast<std::uint8_t>(Int(args, 1));
    const std::array lists{SplitItems(Text(args, 2)), SplitItems(Text(args, 3)), SplitItems(Text(args, 4))};
    if (std::any_of(lists.begin(), lists.end(), [](const QStringList& l) { return l.isEmpty(); })) return;
    const qsizetype n = std::max({lists[0].size(), lists[1].size(), lists[2].size()});
    // A list as long as the longest gives its own item; a shorter one its first.
    const auto item = [&](const QStringList& list, qsizetype i) { return list.size() == n ? list[i] : list.front(); };
    for (qsizetype i = 0; i < n; ++i)
        hooks_->RegisterOpcItem(value, quality, item(lists[0], i), item(lists[1], i), item(lists[2], i));
}

void CBasic::OnRegistration(std::span<Variant> args) {
    const std::int32_t level = Int(args, 1);
    for (int i = 0; i < model_.ComponentCount(); ++i) {
        Control* control = GetComponentWnd(i);
        if (control == nullptr) continue;
        if (auto queue = ReadInt(*control, dispid::kQueue)) model_.Component(i).loadOrder = *queue;
        if (const CompRecord* r = GetCompRecord(i))
            Window::SendTo(r->Instance().window, jov::message::kUserLevel, static_cast<WParam>(level), 0);
    }
}

}  // namespace tv
