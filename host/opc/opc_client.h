// The program's OPC DA client: at every run start it collects the sources that the OPC input components name (host,
// server ProgID, item id), gives each host a thread that connects its servers, subscribes to their items, reads them
// once and then, every five seconds while the project runs, checks the host and writes the components' values back.
// Values reach the components on the GUI thread by a posted message; a component that names several sources gets
// the first one whose value is good. The tag browser connects servers of its own into the same table.
#pragma once

#include "base/contract.h"
#include "platform/automation/control.h"
#include "platform/opc/opc.h"
#include "platform/window/clock.h"
#include "platform/window/messages.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <tuple>
#include <vector>

namespace tv::opc {

inline constexpr char kOpcInputProgId[] = "JOV.OPCInput.1";

// The dispatch ids of the OPC input component that the client uses.
namespace opcinput {
inline constexpr DispId kCurrTag = 9;
inline constexpr DispId kCurrSrv = 10;
inline constexpr DispId kCurrHost = 12;
inline constexpr DispId kSetComplex = 15;
inline constexpr DispId kAutoUpdate = 16;
inline constexpr DispId kCaption = jov::dispid::kCaption;
}  // namespace opcinput

// The message that hands an item's value to the GUI thread; its wParam names the item.
inline constexpr Message kItemValueMessage = UserMessage(260);
// The client's own message: notices of the host threads wait for the log.
inline constexpr Message kLogMessage = UserMessage(261);
inline constexpr Clock::Ms kCheckPeriod = 5000;

class OPCDataCallback;
struct OpcHost;

struct OpcItem {
    QString itemId;
    Variant value;
    std::uint16_t quality = quality::kUncertain;
    QDateTime timeStamp;
    WindowHandle window = 0;  // the OPC input component that named it
    // The item that the same component named just before this one (null for its first): the links are pointers,
    // which stay valid while the table lives.
    OpcItem* previous = nullptr;
    bool lastSource = false;
    bool delivered = false;
    std::uint32_t clientHandle = 0;
    std::uint32_t serverHandle = 0;
    bool writePending = false;
    bool autoUpdate = false;
    std::uint64_t serial = 0;  // how a posted message names the item; never reused
};

struct OpcServer {
    QString progId;
    bool connected = false;
    std::uint32_t nextClientHandle = 1;
    std::shared_ptr<Server> server;
    std::shared_ptr<Group> group;
    std::uint32_t groupHandle = 0;
    std::uint32_t cookie = 0;
    std::shared_ptr<OPCDataCallback> callback;
    std::vector<std::unique_ptr<OpcItem>> items;
    std::vector<QString> pendingItems;  // the ids of the items that the server refused
    bool rewrite = false;               // set when the server failed; the next write then writes every item
};

struct OpcHost {
    QString name;
    std::vector<std::unique_ptr<OpcServer>> servers;
    int lastReachability = -1;  // neither 0 nor 1 at first, so that the first check always writes a notice
};

// The values of one item as a test or the browser sees them.
struct ItemSnapshot {
    QString host, server, itemId;
    Variant value;
    std::uint16_t quality = 0;
    bool delivered = false, writePending = false, lastSource = false;
    bool pending = false;  // refused by the server and waiting for a retry
    WindowHandle window = 0;
};

class OpcClient {
public:
    struct Environment {
        // A notice for the log: type, flag word, text.
        std::function<void(std::int32_t, std::uint32_t, const QString&)> log;
        // The live OPC input components of the project, in the order of its component table.
        std::function<std::vector<Control*>()> sources;
        std::function<bool()> running;
        // 0 when the host answers a ping, 1 otherwise; the real ICMP ping unless replaced.
        std::function<int(const QString&)> reachable;
        // The wait between a reconnection and adding the items again, on the host's thread.
        Clock::Ms reconnectSettle = 200;
    };

    explicit OpcClient(Environment environment);
    ~OpcClient();
    OpcClient(const OpcClient&) = delete;
    OpcClient& operator=(const OpcClient&) = delete;

    // The run start: stops the old host threads, collects the sources anew and starts a thread for each host.
    void OpcStartThread();
    // Ends every host thread (each disconnects its servers) and waits for it.
    void StopOpcThreads();
    // A component's value to be written into an item (event 130): kept and marked for the next write when the host,
    // the server and the item are in the table.
    void RegisterOpcItem(const Variant& value, std::uint16_t quality, const QString& server, const QString& item,
                         const QString& host);
    // Delivers an item's value to its component (the handler of kItemValueMessage).
    void OnOpcItemValue(std::uint64_t serial);
    // What the five-second pace does while the project runs: a check of every host and, where it is reachable, a
    // write.
    void CheckHosts();
    // Waits until the host threads have done what they were given.
    void Drain();

    // Connects a server of the table (found by host and ProgID); false on success, as the notices report it.
    bool ConnectOpcServer(const QString& host, const QString& progId);

    // The connection dialog's steps on the table: a new host or server is added and connected, and taken out again
    // when the connection fails.
    enum class AddResult { Connected, Failed, AlreadyConnected };
    AddResult AddServer(const QString& host, const QString& progId);
    // Disconnects a server and removes its record; false when the table has no such server.
    bool RemoveServer(const QString& host, const QString& progId);
    // The server interface of a connected server, for browsing, or null.
    std::shared_ptr<Server> ServerOf(const QString& host, const QString& progId) const;
    // Called after every rebuild of the table, on the GUI thread.
    void SetTableRebuilt(std::function<void()> rebuilt) { tableRebuilt_ = std::move(rebuilt); }

    std::vector<ItemSnapshot> Items() const;
    int HostCount() const;
    bool IsConnected(const QString& host, const QString& progId) const;

private:
    class Runner;
    class MessageWindow;
    friend class OPCDataCallback;

    void CollectOpcItems();
    void StartHost(OpcHost& host);
    void HostThread(OpcHost& host);
    int CheckOpcHost(OpcHost& host, std::stop_token stop);
    void WriteOpcItems(OpcHost& host);
    void ReadOpcItems(OpcHost& host);
    void AddOpcItems(OpcServer& server, bool retry);
    void DisconnectOpcServer(OpcServer& server);
    QUuid FindOpcServerClsid(const QString& host, const QString& progId);
    void SetBad(OpcServer& server);
    void Post(const OpcItem& item);
    void OnDataChange(OpcServer& server, std::span<const ItemChange> changes);
    void Failure(const QString& text, const QString& a, const QString& b, Result code);
    // Notices of the host threads reach the log on the GUI thread, in order.
    void Log(std::int32_t type, std::uint32_t flags, const QString& text);
    void FlushLog();
    void Progress(const QString& text);
    OpcHost* FindHost(const QString& name) const;
    OpcServer* FindServer(const QString& host, const QString& progId) const;
    const OpcItem* FindItem(std::uint64_t serial) const;

    Environment env_;
    mutable std::recursive_mutex table_;
    std::vector<std::unique_ptr<OpcHost>> hosts_;
    std::uint64_t nextSerial_ = 1;
    std::map<const OpcHost*, std::unique_ptr<Runner>> runners_;
    std::unique_ptr<MessageWindow> window_;
    Clock::TimerId checkTimer_ = 0;
    std::function<void()> tableRebuilt_;
    std::thread::id guiThread_;
    std::mutex logMutex_;
    std::vector<std::tuple<std::int32_t, std::uint32_t, QString>> logQueue_;
};

}  // namespace tv::opc
