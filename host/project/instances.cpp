// Component instances: their controls made in a view, their place and identity, the links wired between them, and
// the calls the frame makes of every instance (run groups, polling).
#include "host/project/common.h"

#include "base/contract.h"
#include "host/project/component_calls.h"
#include "platform/automation/registry.h"

#include <algorithm>
#include <exception>

namespace tv {

namespace dispid = jov::dispid;
namespace message = jov::message;

namespace {

constexpr DispId kPollMethod = 4;
constexpr int kBlockHeight = 50;

bool IsUnitServiceComponent(const QString& progId) {
    return progId == u"JOV.Filter.1" || progId == u"JOV.FormulaChannel.1";
}

std::int32_t HandleArg(WindowHandle window) {
    return static_cast<std::int32_t>(window);
}

// Makes the control of the record at `index` as a child of the view and hands it to the view. Null when the class
// cannot be made or its control refuses its window; the record then keeps its window object without a window.
Control* MakeControl(CCommon& model, int index, InstanceHost& view, const QUuid& classId,
                     const PropertyStream* exchange = nullptr, bool* exchangeRefused = nullptr) {
    std::unique_ptr<Control> control = MakeInstanceControl(
        classId, exchange, &view, &view, CCommon::kFirstControlId + index, nullptr, {}, exchangeRefused);
    if (control == nullptr) return nullptr;
    Control* made = control.get();
    model.SetInstance(index, {true, made->Handle(), made});
    view.AdoptInstance(std::move(control));
    return made;
}

// Replays a stored stream over a new control's defaults. One that the control cannot read may leave it half loaded,
// so the control is then made afresh at its defaults: the component still opens, without what the stream kept.
bool ReplayStoredExchange(std::unique_ptr<Control>& control, const QUuid& classId, const PropertyStream& exchange) {
    try {
        control->Load(exchange);
        return true;
    } catch (...) {
    }
    control = classes::Create(classId);
    if (control != nullptr) control->InitNew();
    return false;
}

}  // namespace

std::unique_ptr<Control> MakeInstanceControl(const QUuid& classId, const PropertyStream* exchange, Window* parent,
                                             ControlSite* site, int controlId, QString* error,
                                             const std::function<void(Control&)>& beforeWindow, bool* exchangeRefused) {
    std::unique_ptr<Control> control;
    try {
        control = classes::Create(classId, error);
        if (control == nullptr) return nullptr;
        // A saved stream was written by an instance that had its defaults first, and components read it so.
        control->InitNew();
        if (exchange != nullptr) {
            const bool replayed = ReplayStoredExchange(control, classId, *exchange);
            if (exchangeRefused != nullptr) *exchangeRefused = !replayed;
            if (control == nullptr) return nullptr;
            // A stream may name windows of the run that saved it, which mean nothing in this one; the loader gives
            // the new identifier and joins the twins anew.
            GuardedPut(*control, dispid::kUniqueIdent, std::int32_t{0});
            GuardedPut(*control, dispid::kSecondIdent, std::int32_t{0});
        }
        if (beforeWindow) beforeWindow(*control);
        if (control->CreateControl(parent, site, controlId, Rect{}, true)) return control;
        if (error != nullptr) *error = QStringLiteral("the control of %1 refused its window").arg(control->ProgId());
    } catch (const std::exception& e) {
        if (error != nullptr) *error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        if (error != nullptr) *error = QStringLiteral("the control threw while it was made");
    }
    return nullptr;
}

Control* CCommon::LiveControlOf(WindowHandle window) const {
    return dynamic_cast<Control*>(Window::FromHandle(window));
}

int CCommon::CreateComponent(bool update, InstanceHost* view, int x, int y, bool scheme, int scrollX, int scrollY) {
    if (view == nullptr || !view->HasWindow()) return -1;
    scrollX_ = scrollX;
    scrollY_ = scrollY;
    const QString progId = classes::ProgIdFromClassId(creatingClassId);
    if (progId.isEmpty()) return -1;

    // A scheme instance made right after the operator instance of a drop is its twin.
    const bool twinned = createTwins && scheme && !components_.empty();
    CompRecord record = twinned ? CompRecord(components_.back().guid_) : CompRecord();
    const WindowHandle twin = twinned ? components_.back().instance_.window : 0;
    record.twinWindow = twin;
    record.progId = progId;
    record.classId = creatingClassId;
    const int index = AddComponent(std::move(record));
    SetInstance(index, {.exists = true});

    Control* control = MakeControl(*this, index, *view, creatingClassId);
    if (control == nullptr) return index;
    const WindowHandle window = control->Handle();
    components_[index].page = view->PageIndex();
    components_[index].isOperatorView = !scheme;
    view->AddOwnWindow(window);
    control->EnableWindow(false);

    if (twinned) {
        GuardedPut(*control, dispid::kSecondIdent, HandleArg(twin));
        if (Control* other = LiveControlOf(twin)) GuardedPut(*other, dispid::kSecondIdent, HandleArg(window));
    }
    if (!update)
        UpdateComponent(scheme, UpdateMode::New, index, x, y, HandleArg(window), view->BackgroundColor(), scrollX,
                        scrollY);
    if (IsUnitServiceComponent(progId) && addToUnitService)
        if (Control* live = GetWindow(index)) addToUnitService(progId, *live);
    return index;
}

int CCommon::CreateComponentWithGuid(InstanceHost* view, bool operatorView, const QString& progId, const QUuid& guid,
                                     const QUuid& classId, const PropertyStream* exchange, bool* exchangeRefused) {
    CompRecord record(guid);
    record.progId = progId;
    record.classId = classId;
    const int index = AddComponent(std::move(record));
    SetInstance(index, {.exists = true});
    if (view == nullptr || !view->HasWindow()) return index;

    Control* control = MakeControl(*this, index, *view, classId, exchange, exchangeRefused);
    if (control == nullptr) return index;
    // The class's own text where the file has the same: a project of thousands then keeps one copy, not one each.
    if (QString own = control->ProgId(); own == progId) components_[index].progId = std::move(own);
    components_[index].page = view->PageIndex();
    components_[index].isOperatorView = operatorView;
    if (operatorView) view->AddOwnWindow(control->Handle());
    control->EnableWindow(false);
    if (IsUnitServiceComponent(progId) && addToUnitService) addToUnitService(progId, *control);
    return index;
}

void CCommon::UpdateComponent(bool scheme, UpdateMode mode, int index, int x, int y, int identifier,
                              std::optional<ColorRef> color, int scrollX, int scrollY) {
    // Every call below may run component code, so the control is looked up again each time.
    const auto live = [&] { return GetWindow(index); };
    Control* control = live();
    if (control == nullptr) return;
    if (auto caption = ReadText(*control, dispid::kCaption)) components_[index].caption = *caption;
    components_[index].labelVisible = !components_[index].isOperatorView;

    if (mode == UpdateMode::New) {
        // Scheme coordinates grow upwards.
        const auto* view = dynamic_cast<const InstanceHost*>(control->Parent());
        const bool operatorView = view == nullptr || !view->IsDesignView();
        components_[index].isOperatorView = operatorView;
        if (!operatorView) {
            x += scrollX;
            y = -(y + scrollY);
        }
        SetModified(true);
        if (operatorView && color) {
            components_[index].color = *color;
            control->SendMessage(message::kBackColor, WParam{*color}, 0);
        }
        if ((control = live()) != nullptr) {
            if (operatorView) {
                const int width = ReadInt(*control, dispid::kCompWidth).value_or(0);
                const int height = ReadInt(*control, dispid::kCompHeight).value_or(0);
                if ((control = live()) != nullptr) {
                    control->MoveWindow(x, y, width, height, true);
                    const Rect moved = control->WindowRect();
                    components_[index].instanceRect = {moved.left + scrollX_, moved.top + scrollY_,
                                                       moved.right + scrollX_, moved.bottom + scrollY_};
                    GuardedPut(*control, dispid::kLeftX, x);
                    GuardedPut(*control, dispid::kLeftY, y);
                }
            }
            if ((control = live()) != nullptr) {
                GuardedPut(*control, dispid::kUniqueIdent, identifier);
                SetIdentifier(index, identifier);
                ServerClientRefresh(control->Handle());
            }
        }
        CompRecord& r = components_[index];
        r.blockRect = {x, y, x + kBlockWidth, y + kBlockHeight};
        if (scheme) r.instanceRect = r.blockRect;
    } else {
        const CompRecord& r = components_[index];
        const Rect& from = scheme ? r.instanceRect : r.blockRect;
        x = from.left;
        y = from.top;
        if (!scheme && (control = live()) != nullptr) {
            GuardedPut(*control, dispid::kLeftX, x);
            GuardedPut(*control, dispid::kLeftY, y);
            GuardedPut(*control, dispid::kCompWidth, 0);
            GuardedPut(*control, dispid::kCompHeight, 0);
        }
    }
    if ((control = live()) != nullptr) Window::SendTo(control->Handle(), message::kPublishPins, 0, 1);
    // Publishing lays out a block by its pins; one without pins is laid out here, as loading lays out every block,
    // so that a saved project opens with the sizes it was saved with.
    if (mode == UpdateMode::New && scheme && !loading && IsComponentIndex(index) && !components_[index].isOperatorView)
        LayOutBlock(index);
}

void CCommon::RefreshComponent(int index, const InstanceHost* view, std::optional<ColorRef> color) {
    const Control* control = GetWindow(index);
    if (control == nullptr || view == nullptr || control->Parent() != view) return;
    UpdateComponent(true, UpdateMode::Update, index, 0, 0, 0, color, 0, 0);
}

void CCommon::ConnectPins(WindowHandle first, int firstPin, WindowHandle second, int secondPin) {
    if (LiveControlOf(first) == nullptr || LiveControlOf(second) == nullptr) return;
    // Either end may run code when it hears of the link (a constant sends its value), so each is looked up anew.
    if (Control* a = LiveControlOf(first))
        GuardedCall(*a, dispid::kConnectionInfo, {HandleArg(first), firstPin, HandleArg(second), secondPin});
    if (Control* b = LiveControlOf(second))
        GuardedCall(*b, dispid::kConnectionInfo, {HandleArg(second), secondPin, HandleArg(first), firstPin});
}

void CCommon::ConnectInstances(int first, int firstPin, int second, int secondPin) {
    const auto windowOf = [&](int index) { return HasWindow(index) ? components_[index].instance_.window : 0; };
    const WindowHandle a = windowOf(first), b = windowOf(second);
    const WindowHandle aTwin = windowOf(FindTwin(first)), bTwin = windowOf(FindTwin(second));
    for (auto [from, to] : {std::pair{a, b}, std::pair{a, bTwin}, std::pair{aTwin, bTwin}, std::pair{aTwin, b}})
        if (from != 0 && to != 0) ConnectPins(from, firstPin, to, secondPin);
}

namespace {

// A run group's call, made for every member at every start: its one argument lives on the stack.
void CallPostRunFromScada(Control& control) {
    Variant unused{std::int32_t{0}};
    GuardedInvoke(control, dispid::kPostRunFromScada, std::span(&unused, 1));
}

}  // namespace

Control* CCommon::RunGroupMember(int index) const {
    Control* control = GetWindow(index);
    if (control == nullptr || components_[index].isOperatorView) return nullptr;
    const Window* parent = control->Parent();
    return parent != nullptr && parent->HasWindow() ? control : nullptr;
}

void CCommon::PostRunQueue(int group) {
    for (int i = 0; i < ComponentCount(); ++i) {
        Control* control = RunGroupMember(i);
        if (control == nullptr || ReadInt(*control, dispid::kQueOnRun) != group) continue;
        if ((control = GetWindow(i)) != nullptr) CallPostRunFromScada(*control);
    }
}

void CCommon::PostRunGroups() {
    // One walk of the components calls group 3, the first, and notes the members of the later groups, so that a
    // large project is read once rather than once for each group. A noted member that has since changed its group
    // or gone is skipped.
    struct Later {
        int index;
        std::int32_t group;
    };
    std::vector<Later> later;
    for (int i = 0; i < ComponentCount(); ++i) {
        Control* control = RunGroupMember(i);
        if (control == nullptr) continue;
        const std::optional<std::int32_t> group = ReadInt(*control, dispid::kQueOnRun);
        if (group == kRunGroups.front()) {
            if ((control = GetWindow(i)) != nullptr) CallPostRunFromScada(*control);
        } else if (group && std::ranges::find(kRunGroups, *group) != kRunGroups.end()) {
            later.push_back({i, *group});
        }
    }
    for (std::int32_t group : std::span(kRunGroups).subspan(1)) {
        for (const Later& member : later) {
            if (member.group != group) continue;
            Control* control = RunGroupMember(member.index);
            if (control == nullptr || ReadInt(*control, dispid::kQueOnRun) != group) continue;
            if ((control = GetWindow(member.index)) != nullptr) CallPostRunFromScada(*control);
        }
    }
}

void CCommon::PollComponent(WindowHandle window) {
    Variant dropped;
    if (Control* control = LiveControlOf(window)) GuardedCall(*control, kPollMethod, {}, &dropped);
}

}  // namespace tv
