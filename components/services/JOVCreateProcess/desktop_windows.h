// The windows of a started program on this X desktop: found by the process that made them, asked whether they
// still answer, and asked to close, each as a window manager does it.
#pragma once

#include <QString>

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct xcb_connection_t;

namespace jov::services {

class DesktopWindows {
public:
    using Window = std::uint32_t;

    // A connection of its own to the desktop that DISPLAY names; none when there is no desktop to reach.
    static std::unique_ptr<DesktopWindows> Connect();
    ~DesktopWindows();
    DesktopWindows(const DesktopWindows&) = delete;
    DesktopWindows& operator=(const DesktopWindows&) = delete;

    // The main window of process `pid` on this machine: of its titled top-level windows, the only one, or else the
    // first that has no owner window and is shown; none when there is none. The top-level windows are those the
    // window manager lists as its clients, or, with no window manager, the children of the root window. A window
    // belongs to the process that it names in `_NET_WM_PID`; one that names none (as Tk's and many plain X
    // programs' do not) belongs to the process of the X client that made it, as the server tells it, once it is
    // shown: the windows that a program keeps for itself, unshown, are no main windows.
    std::optional<Window> MainWindowOf(pid_t pid);

    bool Exists(Window window);

    // Sends the window the ping of the window manager's protocol, which its program answers from its event loop;
    // false when the window does not take part in that protocol.
    bool Ping(Window window);
    // Whether the window has answered the last ping sent to it; answers that have reached the server are counted.
    bool Answered(Window window);

    // Asks the window to close as its close box does; false when it takes no such request.
    bool Close(Window window);

private:
    DesktopWindows(xcb_connection_t* connection, Window root);
    std::uint32_t Atom(const char* name);
    std::vector<Window> TopLevelWindows();
    // The 32-bit items of a property of the window, empty when it has none of that type.
    std::vector<std::uint32_t> Items(Window window, std::uint32_t property, std::uint32_t type);
    QString Title(Window window);
    // The process on this machine that made the window, by its `_NET_WM_PID` or else, once it is shown, by the
    // server's word on its client; none when neither tells, or the window was made on another machine.
    std::optional<pid_t> ProcessOf(Window window);
    bool Shown(Window window);
    bool Speaks(Window window, std::uint32_t protocol);
    void SendProtocol(Window window, std::uint32_t protocol, std::uint32_t time);
    // Takes in the events that have come: the answers to pings, and nothing else that is kept.
    void TakeEvents();

    xcb_connection_t* connection_;
    Window root_;
    bool clientIds_ = false;  // the server tells the process of each local client (its resource extension, 1.2 on)
    std::uint32_t protocols_, ping_, deleteWindow_, clientList_, pid_, name_, utf8_;
    std::uint32_t lastPing_ = 0;  // the stamp of the last ping sent, and the window it went to
    Window pinged_ = 0;
    bool answered_ = false;
};

}  // namespace jov::services
