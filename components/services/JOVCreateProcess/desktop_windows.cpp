// The started program's windows over the X protocol. With no window manager the ping is still ours to send: the
// program answers it to the root window, where this connection listens, as a window manager would.
#include "components/services/JOVCreateProcess/desktop_windows.h"

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace jov::services {
namespace {

// A reply of the X library, freed with it.
template <class T>
struct Reply {
    T* p;
    explicit Reply(T* reply) : p(reply) {}
    ~Reply() { std::free(p); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

constexpr std::uint32_t kMaxItems = 4096;

QByteArray HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return QByteArray(name);
}

}  // namespace

std::unique_ptr<DesktopWindows> DesktopWindows::Connect() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return nullptr;
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen && it.rem > 0; ++i)
        xcb_screen_next(&it);
    if (it.rem == 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<DesktopWindows>(new DesktopWindows(connection, it.data->root));
}

DesktopWindows::DesktopWindows(xcb_connection_t* connection, Window root) : connection_(connection), root_(root) {
    protocols_ = Atom("WM_PROTOCOLS");
    ping_ = Atom("_NET_WM_PING");
    deleteWindow_ = Atom("WM_DELETE_WINDOW");
    clientList_ = Atom("_NET_CLIENT_LIST");
    pid_ = Atom("_NET_WM_PID");
    name_ = Atom("_NET_WM_NAME");
    utf8_ = Atom("UTF8_STRING");
    // The answers to pings go to the root window, for whoever listens to its structure or its children's.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
    const xcb_query_extension_reply_t* resources = xcb_get_extension_data(connection_, &xcb_res_id);
    if (resources != nullptr && resources->present != 0) {
        const Reply version(
            xcb_res_query_version_reply(connection_, xcb_res_query_version(connection_, 1, 2), nullptr));
        clientIds_ =
            version && (version->server_major > 1 || (version->server_major == 1 && version->server_minor >= 2));
    }
}

DesktopWindows::~DesktopWindows() {
    xcb_disconnect(connection_);
}

std::uint32_t DesktopWindows::Atom(const char* name) {
    const Reply reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
}

std::vector<std::uint32_t> DesktopWindows::Items(Window window, std::uint32_t property, std::uint32_t type) {
    const Reply reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, type, 0, kMaxItems), nullptr));
    if (!reply || reply->type != type || reply->format != 32) return {};
    const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.p));
    return {items, items + xcb_get_property_value_length(reply.p) / 4};
}

QString DesktopWindows::Title(Window window) {
    for (const auto& [property, type] :
         {std::pair{name_, utf8_}, std::pair{std::uint32_t(XCB_ATOM_WM_NAME), std::uint32_t(XCB_ATOM_STRING)}}) {
        const Reply reply(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, property, type, 0, kMaxItems), nullptr));
        if (!reply || reply->type != type || reply->format != 8) continue;
        const auto* text = static_cast<const char*>(xcb_get_property_value(reply.p));
        const int size = xcb_get_property_value_length(reply.p);
        const QString title = type == utf8_ ? QString::fromUtf8(text, size) : QString::fromLatin1(text, size);
        if (!title.isEmpty()) return title;
    }
    return {};
}

std::vector<DesktopWindows::Window> DesktopWindows::TopLevelWindows() {
    std::vector<Window> clients = Items(root_, clientList_, XCB_ATOM_WINDOW);
    if (!clients.empty()) return clients;
    const Reply tree(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree) return {};
    const Window* children = xcb_query_tree_children(tree.p);
    return {children, children + xcb_query_tree_children_length(tree.p)};
}

bool DesktopWindows::Shown(Window window) {
    const Reply attributes(
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::optional<pid_t> DesktopWindows::ProcessOf(Window window) {
    static const QByteArray host = HostName();
    // Process ids count on one machine only.
    const Reply machine(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 0, kMaxItems), nullptr));
    if (machine && machine->type == XCB_ATOM_STRING &&
        QByteArray(static_cast<const char*>(xcb_get_property_value(machine.p)),
                   xcb_get_property_value_length(machine.p)) != host)
        return std::nullopt;
    if (const std::vector<std::uint32_t> named = Items(window, pid_, XCB_ATOM_CARDINAL); named.size() == 1)
        return static_cast<pid_t>(named[0]);
    if (!clientIds_ || !Shown(window)) return std::nullopt;
    // The server knows the process of a client on its own machine only.
    const xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    const Reply ids(
        xcb_res_query_client_ids_reply(connection_, xcb_res_query_client_ids(connection_, 1, &spec), nullptr));
    if (!ids) return std::nullopt;
    for (auto it = xcb_res_query_client_ids_ids_iterator(ids.p); it.rem > 0; xcb_res_client_id_value_next(&it))
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
            xcb_res_client_id_value_value_length(it.data) == 1)
            return static_cast<pid_t>(*xcb_res_client_id_value_value(it.data));
    return std::nullopt;
}

std::optional<DesktopWindows::Window> DesktopWindows::MainWindowOf(pid_t pid) {
    std::vector<Window> titled;
    for (const Window window : TopLevelWindows()) {
        if (ProcessOf(window) != pid) continue;
        // The input method's windows are no main windows.
        const QString title = Title(window);
        if (title.isEmpty() || title.contains(u"MSCTFIME") || title.contains(u"Default IME")) continue;
        titled.push_back(window);
    }
    if (titled.size() <= 1) return titled.empty() ? std::nullopt : std::optional(titled[0]);
    for (const Window window : titled)
        if (Shown(window) && Items(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW).empty()) return window;
    return std::nullopt;
}

bool DesktopWindows::Exists(Window window) {
    const Reply attributes(
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr));
    TakeEvents();
    return static_cast<bool>(attributes);
}

bool DesktopWindows::Speaks(Window window, std::uint32_t protocol) {
    const std::vector<std::uint32_t> spoken = Items(window, protocols_, XCB_ATOM_ATOM);
    return std::find(spoken.begin(), spoken.end(), protocol) != spoken.end();
}

void DesktopWindows::SendProtocol(Window window, std::uint32_t protocol, std::uint32_t time) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocols_;
    message.data.data32[0] = protocol;
    message.data.data32[1] = time;
    message.data.data32[2] = window;
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    // A round trip: the message is with the server before anything this program does next.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

bool DesktopWindows::Ping(Window window) {
    TakeEvents();
    if (!Speaks(window, ping_)) return false;
    pinged_ = window;
    answered_ = false;
    // The stamp is an identifier of this connection's own, which no other pinger of the window sends.
    lastPing_ = xcb_generate_id(connection_);
    SendProtocol(window, ping_, lastPing_);
    return true;
}

bool DesktopWindows::Answered(Window window) {
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    TakeEvents();
    return window == pinged_ && answered_;
}

bool DesktopWindows::Close(Window window) {
    TakeEvents();
    if (!Speaks(window, deleteWindow_)) return false;
    SendProtocol(window, deleteWindow_, XCB_CURRENT_TIME);
    return true;
}

void DesktopWindows::TakeEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (message->type == protocols_ && message->data.data32[0] == ping_ &&
                message->data.data32[1] == lastPing_ && message->data.data32[2] == pinged_)
                answered_ = true;
        }
        std::free(event);
    }
}

}  // namespace jov::services
