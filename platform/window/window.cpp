// A window of the platform: its handle, its place among parents and children, its rectangle, messages and timers.
#include "platform/window/window.h"

#include <algorithm>
#include <unordered_set>

namespace tv {

namespace {

// A window is never smaller than nothing: a negative width or height (a damaged file's, a sum gone below zero) makes
// an empty window, where it would otherwise come back from the size message as a size near 65536.
Rect WithoutNegativeSize(Rect r) {
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

}  // namespace

Window::~Window() {
    // The subclass part is already gone here, so OnDestroy resolves to the empty base version. A
    // subclass that needs its own handler must call DestroyWindow before this point.
    DestroyWindow();
}

bool Window::CreateWindowAs(Window* parent, int controlId, Rect rect, bool visible) {
    if (handle_ != 0) return false;
    handle_ = handles::Allocate(this);
    if (handle_ == 0) return false;
    parent_ = parent;
    if (parent_ != nullptr) parent_->children_.push_back(this);
    controlId_ = controlId;
    rect_ = WithoutNegativeSize(rect);
    // The handle, parent and rectangle are set by now, so the handler can already send messages or
    // set timers. On -1 the full teardown runs, OnDestroy included.
    if (OnCreateWindow() == -1) {
        DestroyWindow();
        return false;
    }
    // The handler may have destroyed the window and still not answered -1; the handle is then 0,
    // and the parent's observer has already heard of it.
    if (parent_ != nullptr && handle_ != 0) parent_->Notify(WindowObserver::Change::Children);
    if (visible && handle_ != 0) ShowWindow(true);
    return handle_ != 0;
}

void Window::DestroyWindow() {
    if (handle_ == 0) return;
    // Each child removes itself from children_ as it goes, so the loop takes the last one afresh
    // each time instead of iterating.
    while (!children_.empty())
        children_.back()->DestroyWindow();
    // Runs while the handle, the parent link and the timers still exist, but after the children
    // are gone.
    OnDestroy();
    for (auto& [id, timer] : timers_)
        Clock::Stop(timer);
    timers_.clear();
    handles::Retire(handle_);
    handle_ = 0;
    Window* parent = parent_;
    if (parent_ != nullptr) {
        // Looked for from the end, where the child that closes last usually stands.
        std::vector<Window*>& siblings = parent_->children_;
        // A reverse iterator's base() points one element further on, so stepping once first yields
        // the element found: with {a, b, c} and c sought, it.base() is the end and
        // std::next(it).base() is c.
        if (auto it = std::find(siblings.rbegin(), siblings.rend(), this); it != siblings.rend())
            siblings.erase(std::next(it).base());
    }
    parent_ = nullptr;
    visible_ = false;
    // The observer is told last, when Handle() already answers 0 and Parent() null.
    Notify(WindowObserver::Change::Destroyed);
    if (parent != nullptr && parent->handle_ != 0) parent->Notify(WindowObserver::Change::Children);
}

void Window::MoveWindow(int x, int y, int width, int height, bool repaint) {
    if (handle_ == 0) return;
    const Rect old = rect_;
    WindowPos pos{WithoutNegativeSize(Rect::FromSize(x, y, width, height))};
    OnWindowPosChanging(pos);
    // The handler may have changed the rectangle, so it is clamped a second time. Its show and
    // hide flags are not read here.
    rect_ = WithoutNegativeSize(pos.rect);
    if (rect_ != old) Notify(WindowObserver::Change::Geometry);
    // A pure move sends no size message. Height goes in the upper 16 bits and width in the lower:
    // 300 by 200 gives 13107500, which WindowProc splits back into cx 300 and cy 200.
    if (rect_.Width() != old.Width() || rect_.Height() != old.Height())
        SendMessage(msg::kSize, 0, (static_cast<LParam>(rect_.Height()) << 16) | (rect_.Width() & 0xFFFF));
    if (repaint) Invalidate();
}

void Window::ShowWindow(bool show) {
    if (handle_ == 0) return;
    WindowPos pos{rect_, show, !show};
    OnWindowPosChanging(pos);
    // A handler vetoes the change by clearing both flags, which leaves visible_ as it is; if both
    // are set, show wins. A rectangle changed here is ignored.
    const bool target = pos.show ? true : (pos.hide ? false : visible_);
    if (target == visible_) return;
    // Called before visible_ changes, so IsWindowVisible still gives the old state inside the
    // handler.
    OnShowWindow(target);
    visible_ = target;
    Notify(WindowObserver::Change::Visibility);
}

void Window::EnableWindow(bool enable) {
    if (handle_ == 0 || enabled_ == enable) return;
    enabled_ = enable;
    Notify(WindowObserver::Change::Enabled);
}

void Window::BringChildrenToTop(const std::vector<Window*>& children) {
    if (handle_ == 0 || children.empty()) return;
    std::unordered_set<const Window*> raised;
    std::vector<Window*> top;
    for (Window* child : children)
        if (child != nullptr && child->parent_ == this && raised.insert(child).second) top.push_back(child);
    if (top.empty()) return;
    // The end of children_ is the top: {a, b, c, d} with c, a requested becomes {b, d, c, a}.
    std::erase_if(children_, [&](Window* child) { return raised.contains(child); });
    children_.insert(children_.end(), top.begin(), top.end());
    Notify(WindowObserver::Change::Children);
}

void Window::Invalidate() {
    Notify(WindowObserver::Change::Invalidated);
}

void Window::SetFocus() {
    Notify(WindowObserver::Change::Focus);
}

LResult Window::SendMessage(Message message, WParam wParam, LParam lParam) {
    if (handle_ == 0) return 0;
    return WindowProc(message, wParam, lParam);
}

LResult Window::SendTo(WindowHandle target, Message message, WParam wParam, LParam lParam) {
    Window* window = FromHandle(target);
    return window == nullptr ? 0 : window->WindowProc(message, wParam, lParam);
}

void Window::SetTimer(std::uint32_t id, Clock::Ms interval) {
    if (handle_ == 0) return;
    KillTimer(id);
    // The callback holds the handle, not the object, so a tick for a destroyed window finds
    // nothing and is dropped.
    const WindowHandle self = handle_;
    timers_.emplace_back(id, Clock::Start(interval, true, [self, id] { SendTo(self, msg::kTimer, id, 0); }));
}

void Window::KillTimer(std::uint32_t id) {
    auto it = std::ranges::find(timers_, id, &decltype(timers_)::value_type::first);
    if (it == timers_.end()) return;
    Clock::Stop(it->second);
    timers_.erase(it);
}

LResult Window::WindowProc(Message message, WParam wParam, LParam lParam) {
    switch (message) {
        case msg::kSize:
            OnSize(static_cast<int>(wParam), static_cast<int>(lParam & 0xFFFF),
                   static_cast<int>((lParam >> 16) & 0xFFFF));
            return 0;
        case msg::kTimer:
            OnTimer(static_cast<std::uint32_t>(wParam));
            return 0;
        case msg::kClose:
            // Ends the window but not the object; a subclass can refuse to close by handling this
            // message itself.
            DestroyWindow();
            return 0;
        default:
            return 0;
    }
}

void Window::OnSize(int, int, int) {}
void Window::OnTimer(std::uint32_t) {}
void Window::OnWindowPosChanging(WindowPos&) {}
void Window::OnShowWindow(bool) {}

void Window::Notify(WindowObserver::Change change) {
    if (observer_ != nullptr) observer_->OnWindowChanged(*this, change);
}

}  // namespace tv
