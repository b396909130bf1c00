// The view base: the instances it owns and its list of their windows, the layout flag, colours, locating a
// component and the hand-over of the selection between a page's two views.
#include "host/pages/basic.h"

#include "base/contract.h"
#include "host/project/component_calls.h"
#include "host/project/frame_messages.h"
#include "platform/window/post.h"

#include <algorithm>

namespace tv {

namespace {

constexpr std::uint32_t kRepaintTimer = 1, kBlinkTimer = 2;
constexpr Clock::Ms kRepaintDelay = 1000, kBlinkPeriod = 400;
constexpr int kLastBlink = 5;  // six fills, red first

PageHooks& NoHooks() {
    static PageHooks none;
    return none;
}

}  // namespace

CBasic::CBasic(CCommon& model, int page, bool designView)
    : model_(model), hooks_(&NoHooks()), page_(page), design_(designView), operatorLayout_(!designView) {}

CBasic::~CBasic() {
    CloseInstances();
    DestroyWindow();
}

int CBasic::PageIndex() const {
    if (const WindowHandle frame = ParentHandle(); frame != 0) {
        const auto& pages = model_.Pages();
        for (std::size_t i = 0; i < pages.size(); ++i)
            if (pages[i].frameWindow == frame) return static_cast<int>(i);
    }
    return page_;
}

void CBasic::SetHooks(PageHooks* hooks) {
    hooks_ = hooks != nullptr ? hooks : &NoHooks();
}

void CBasic::AdoptInstance(std::unique_ptr<Control> control) {
    if (control != nullptr) instances_.push_back(std::move(control));
}

void CBasic::DestroyInstance(WindowHandle window) {
    // Erasing from the middle of thousands of instances would move every later one for each that goes, so a
    // destroyed instance leaves an empty slot; the slots are swept out once they are half of the list. Deleting a
    // selection in the order the instances were made keeps the empty slots in front, where the search skips them.
    const auto from = instances_.begin() + static_cast<std::ptrdiff_t>(firstInstance_);
    auto it = std::find_if(from, instances_.end(),
                           [&](const auto& c) { return c != nullptr && c->HasWindow() && c->Handle() == window; });
    if (it == instances_.end()) return;
    std::unique_ptr<Control> control = std::move(*it);
    ++emptySlots_;
    while (firstInstance_ < instances_.size() && instances_[firstInstance_] == nullptr)
        ++firstInstance_;
    if (emptySlots_ * 2 > instances_.size()) {
        std::erase(instances_, nullptr);
        emptySlots_ = firstInstance_ = 0;
    }
    control->Close();
}

void CBasic::CloseInstances() {
    // Closing tells the peers and the server list; the events reach this view while it is still whole.
    // The last made goes first: each then leaves the end of its parent's list of children, so that closing a page
    // of thousands of instances is not a walk of that list for each of them.
    std::vector<std::unique_ptr<Control>> closing = std::move(instances_);
    instances_.clear();
    emptySlots_ = firstInstance_ = 0;
    for (auto control = closing.rbegin(); control != closing.rend(); ++control)
        if (*control != nullptr) (*control)->Close();
}

void CBasic::SetScrollPosition(int x, int y) {
    scrollX_ = x;
    scrollY_ = y;
}

CompRecord* CBasic::GetCompRecord(int index) const {
    return IsComponentValid(index) ? &model_.Component(index) : nullptr;
}

bool CBasic::IsComponentEnabled(int index) const {
    const Control* control = GetComponentWnd(index);
    return control != nullptr && control->IsWindowEnabled();
}

void CBasic::EnableComponents(bool enable, const Window& view) const {
    for (int i = 0; i < model_.ComponentCount(); ++i) {
        Control* control = GetComponentWnd(i);
        if (control == nullptr || model_.Component(i).IsGroupBox() || control->Parent() != &view) continue;
        if (control->IsWindowEnabled() != enable) control->EnableWindow(enable);
    }
}

Rect CBasic::ToViewRect(const Rect& rect, Direction direction) const {
    const int x = operatorLayout_ ? scrollX_ : 0, y = operatorLayout_ ? scrollY_ : 0;
    const int sign = direction == Direction::ToClient ? -1 : 1;
    return {rect.left + sign * x, rect.top + sign * y, rect.right + sign * x, rect.bottom + sign * y};
}

void CBasic::LocateComponent(int index) {
    if (!model_.IsComponentIndex(index)) return;
    model_.ClearSelection();
    model_.Component(index).selected = true;
    locateIndex_ = index;
    model_.selectedComponents.push_back(index);
    blinkCount_ = 0;
    if (operatorLayout_) {
        SetTimer(kBlinkTimer, kBlinkPeriod);
        Invalidate();
    }
    hooks_->CentreOnComponent(*this, index);
    Invalidate();
    SetTimer(kRepaintTimer, kRepaintDelay);
    // A design view asked to blink goes back to the scheme layout, so that later drops still create instances.
    operatorLayout_ = OwnLayoutIsOperator();
}

void CBasic::OnCaptionChanged(WindowHandle window, int flag) {
    if (window == 0) return;
    if (flag < 10) {
        const int index = model_.FindComponentByIdent(static_cast<int>(window));
        if (Control* control = GetComponentWnd(index))
            if (auto caption = ReadText(*control, jov::dispid::kCaption)) model_.Component(index).caption = *caption;
    }
    if (!model_.loading) Invalidate();
}

void CBasic::HandOverTo(CBasic& shown, bool running) {
    savedSelection_ = model_.selectedComponents;
    for (int index : model_.selectedComponents) {
        const Control* control = GetComponentWnd(index);
        if (control != nullptr && control->Parent() == this) model_.Component(index).selected = false;
    }
    model_.selectedComponents.clear();
    hooks_->ClearProperties();

    // Clicks reach the view shown for arranging; a running project keeps its operator windows working.
    if (shown.IsDesignView() || !running) shown.EnableComponents(false, shown);
    hooks_->TransferStatesToTwins(*this);
    for (int index : shown.savedSelection_) {
        if (!model_.IsComponentIndex(index)) continue;
        model_.selectedComponents.push_back(index);
        model_.Component(index).selected = true;
    }
    // A switch that the run command makes shows no properties: the run folds the panes away, and its stop clears
    // them.
    if (model_.selectedComponents.empty() || model_.busy) return;
    const int first = model_.selectedComponents.front();
    const Control* control = GetComponentWnd(first);
    if ((control != nullptr && control->Parent() == &shown) || model_.Component(first).IsGroupBox())
        PostMessage(model_.mainFrameWindow, frame::kShowProperties, static_cast<WParam>(first), 0);
}

void CBasic::OnKeyUp(int virtualKey) {
    const std::optional<bool> mode = serviceKeys_.Released(virtualKey, ServiceModeCodes::Stored());
    if (!mode) return;
    SetServiceMode(*mode ? 1 : 0);
    hooks_->ShowUnitWindows(*mode);
}

void CBasic::SetServiceMode(int mode) {
    const auto both = static_cast<WParam>(mode);
    for (int i = 0; i < model_.ComponentCount(); ++i)
        if (const Control* control = GetComponentWnd(i))
            PostMessage(control->Handle(), jov::message::kServiceMode, both, static_cast<LParam>(mode));
}

LResult CBasic::WindowProc(Message message, WParam wParam, LParam lParam) {
    switch (message) {
        case kLocateComponent:
            LocateComponent(static_cast<int>(wParam));
            return 0;
        case jov::message::kCaptionChanged:
            OnCaptionChanged(static_cast<WindowHandle>(wParam), static_cast<int>(lParam));
            return 0;
        default:
            return Window::WindowProc(message, wParam, lParam);
    }
}

void CBasic::OnTimer(std::uint32_t id) {
    if (id == kBlinkTimer) {
        hooks_->FillBlink(*this, locateIndex_, blinkCount_ % 2 == 0);
        if (++blinkCount_ > kLastBlink) {
            KillTimer(kBlinkTimer);
            hooks_->EndBlink(*this, locateIndex_);
            if (const Control* control = GetComponentWnd(locateIndex_))
                PostMessage(control->Handle(), jov::message::kPublishPins, 1, 1);
        }
    } else if (id == kRepaintTimer) {
        KillTimer(kRepaintTimer);
        Invalidate();
    }
}

// --- event arguments --------------------------------------------------------------------------------------------

namespace event_args {

std::int32_t Int(std::span<Variant> args, std::size_t index) {
    return index < args.size() ? args[index].ToInt32().value_or(0) : 0;
}

float Float(std::span<Variant> args, std::size_t index) {
    return index < args.size() ? args[index].ToFloat().value_or(0.0f) : 0.0f;
}

QString Text(std::span<Variant> args, std::size_t index) {
    return index < args.size() ? args[index].ToText().value_or(QString()) : QString();
}

bool Flag(std::span<Variant> args, std::size_t index) {
    return index < args.size() && args[index].ToBool().value_or(false);
}

WindowHandle WindowArg(std::span<Variant> args, std::size_t index) {
    return static_cast<WindowHandle>(Int(args, index));
}

void Answer(std::span<Variant> args, std::size_t index, Variant value) {
    if (index < args.size() && args[index].IsByRef()) args[index].Deref() = std::move(value);
}

}  // namespace event_args

}  // namespace tv
