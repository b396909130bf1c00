// A light window: a handle, a parent, a control id, geometry and visibility, messages and timers. Only what is seen
// owns a widget; a view binds one to a window through the observer.
#pragma once

#include "platform/window/clock.h"
#include "platform/window/handle.h"
#include "platform/window/messages.h"

#include <QString>

#include <utility>
#include <vector>

namespace tv {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    static Rect FromSize(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }
    bool operator==(const Rect&) const = default;
};

// What a window is asked to become; a handler of OnWindowPosChanging may change it.
struct WindowPos {
    Rect rect;
    bool show = false;  // the request makes the window visible
    bool hide = false;  // the request hides it
};

class Window;

// Follows a window for whoever draws it. Every call comes on the GUI thread.
class WindowObserver {
public:
    // Children: a child window was created or destroyed (told to the parent's observer). Focus: the window asks for
    // the keyboard focus.
    enum class Change { Geometry, Visibility, Enabled, Invalidated, Destroyed, Children, Focus };
    virtual void OnWindowChanged(Window& window, Change change) = 0;

protected:
    ~WindowObserver() = default;
};

class Window {
public:
    Window() = default;
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates the window: a new handle, then OnCreateWindow (WM_CREATE). Returns false when it answers -1; the window
    // is then destroyed again.
    bool CreateWindowAs(Window* parent, int controlId, Rect rect, bool visible);
    // Destroys the window (not the object): timers stop, the handle retires, children are destroyed first.
    void DestroyWindow();

    WindowHandle Handle() const { return handle_; }
    bool HasWindow() const { return handle_ != 0; }
    Window* Parent() const { return parent_; }
    WindowHandle ParentHandle() const { return parent_ != nullptr ? parent_->handle_ : 0; }
    int ControlId() const { return controlId_; }
    // The live child windows, in creation order.
    const std::vector<Window*>& Children() const { return children_; }
    static Window* FromHandle(WindowHandle handle) { return handles::Lookup(handle); }

    Rect WindowRect() const { return rect_; }
    void MoveWindow(int x, int y, int width, int height, bool repaint = true);
    void ShowWindow(bool show);
    bool IsWindowVisible() const { return visible_; }
    void EnableWindow(bool enable);
    // Brings these children of the window to the top in the given order, as bringing each to the top in turn would:
    // the others keep their order below them. Observers hear of it once. Windows that are not children are skipped.
    void BringChildrenToTop(const std::vector<Window*>& children);
    bool IsWindowEnabled() const { return enabled_; }
    void Invalidate();
    // Asks whoever shows the window to give it the keyboard focus.
    void SetFocus();

    // Synchronous and re-entrant; a message to a dead handle is dropped and answers 0.
    LResult SendMessage(Message message, WParam wParam = 0, LParam lParam = 0);
    // To a window known only by its handle. A separate name, so that a handle is never taken for a message number.
    static LResult SendTo(WindowHandle target, Message message, WParam wParam = 0, LParam lParam = 0);

    // Window timers deliver WM_TIMER with the id on the GUI thread. Setting an id again restarts it.
    void SetTimer(std::uint32_t id, Clock::Ms interval);
    void KillTimer(std::uint32_t id);

    void SetObserver(WindowObserver* observer) { observer_ = observer; }

protected:
    // Routes the standard messages to the handlers below; subclasses route their own and call this for the rest.
    virtual LResult WindowProc(Message message, WParam wParam, LParam lParam);
    virtual int OnCreateWindow() { return 0; }
    virtual void OnDestroy() {}
    virtual void OnSize(int type, int cx, int cy);
    virtual void OnTimer(std::uint32_t id);
    virtual void OnWindowPosChanging(WindowPos& pos);
    virtual void OnShowWindow(bool show);

private:
    void Notify(WindowObserver::Change change);

    // What a message, a change of run mode and a look-up of the parent read comes first, in one cache line with the
    // object's table pointer: a project of thousands of components visits every window several times at a start.
    WindowHandle handle_ = 0;
    int controlId_ = 0;
    Window* parent_ = nullptr;
    WindowObserver* observer_ = nullptr;
    bool visible_ = false;
    bool enabled_ = true;
    Rect rect_;
    std::vector<Window*> children_;
    // A window runs a timer or two at most: a short list, searched in place.
    std::vector<std::pair<std::uint32_t, Clock::TimerId>> timers_;
};

}  // namespace tv
