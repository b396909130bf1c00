// The OPC client, in the order of a run: the run start builds the table of hosts, servers and items from the OPC
// input components; each host's thread then connects its servers, subscribes to their items and reads them once; every
// five seconds the same thread checks its host and writes the components' values; and what the threads learn reaches
// the components and the log on the GUI thread. The table's lock guards all that the threads and the GUI thread share.
#include "host/opc/opc_client.h"

#include "host/project/component_calls.h"
#include "platform/net/ping.h"
#include "platform/window/post.h"
#include "platform/window/window.h"
#include "platform/window/work_queue.h"
#include "platform/window/worker.h"
#include "suite/clients/windowslog.h"

#include <QStringList>

#include <algorithm>

namespace tv::opc {
namespace {

constexpr std::uint32_t kOpcFailure = logrecord::kOpcFailureFlags;
constexpr std::uint32_t kProgressFlags = logrecord::kProgressFlags;
const QString kClientName = QStringLiteral("SCADA Talvane");

// The cast to unsigned makes a negative code print as its bit pattern, so a code stored as
// 0x80004005 gives "80004005" and not a number with a minus sign.
QString Hex(Result code) {
    return QString::number(static_cast<std::uint32_t>(code), 16).toUpper();
}

// Empty parts are dropped: "a;;b" gives two entries, and an empty text gives an empty list, which
// CollectOpcItems takes as a component without a source.
QStringList Split(const QString& text) {
    return text.split(u';', Qt::SkipEmptyParts);
}

}  // namespace

// The subscription of one server; it forgets the server when the server is disconnected.
class OPCDataCallback final : public DataCallback {
public:
    OPCDataCallback(OpcClient& client) : client_(client) {}
    void Point(OpcServer* server) { server_ = server; }
    void OnDataChange(std::span<const ItemChange> changes) override {
        // The lock comes before the look at server_, so a notice that arrives while
        // DisconnectOpcServer runs waits and then finds null instead of a record that is going
        // away.
        const std::lock_guard hold(client_.table_);
        if (server_ != nullptr) client_.OnDataChange(*server_, changes);
    }

private:
    OpcClient& client_;
    OpcServer* server_ = nullptr;  // guarded by the table's lock
};

// A host's thread: it runs what it is given, in order, until it is stopped.
class OpcClient::Runner {
public:
    void Post(tv::WorkQueue::Job job) {
        // stopped_ is a plain bool, so Post and Stop have to be called from one thread.
        if (!stopped_) queue_.Post(std::move(job));
    }
    // True when no check waits yet; the pace then gives it one.
    bool TakeCheckSlot() { return !checkQueued_.exchange(true); }
    void CheckDone() { checkQueued_ = false; }
    void Drain() { queue_.Drain(); }
    // What is still queued is dropped; nothing is taken afterwards.
    void Stop() {
        // Set before the queue stops, so that a later Post is ignored.
        stopped_ = true;
        queue_.Stop();
    }

private:
    bool stopped_ = false;  // the GUI thread's own
    // Atomic because the GUI thread sets it in TakeCheckSlot while the host's thread clears it in
    // CheckDone.
    std::atomic<bool> checkQueued_ = false;
    tv::WorkQueue queue_;
};

// Brings the work of other threads to the GUI thread: they post one of two messages to this
// window, and its procedure runs where the window was created. The item message carries only the
// item's serial in wParam; the log message carries nothing, since the entries wait in logQueue_.
class OpcClient::MessageWindow final : public Window {
public:
    explicit MessageWindow(OpcClient& client) : client_(client) {}

protected:
    LResult WindowProc(Message message, WParam wParam, LParam lParam) override {
        if (message == kItemValueMessage) {
            client_.OnOpcItemValue(wParam);
            return 0;
        }
        if (message == kLogMessage) {
            client_.FlushLog();
            return 0;
        }
        return Window::WindowProc(message, wParam, lParam);
    }

private:
    OpcClient& client_;
};

// Has to run on the GUI thread: the thread that constructs the client is remembered as the one
// that may log directly, and it also owns the message window.
OpcClient::OpcClient(Environment environment) : env_(std::move(environment)), guiThread_(std::this_thread::get_id()) {
    if (!env_.reachable) env_.reachable = [](const QString& host) { return net::IsHostReachable(host); };
    // Without a supplied running function the answer stays false, so the timer never starts a
    // check.
    if (!env_.running) env_.running = [] { return false; };
    // The window has to exist before any thread starts, because Log and Post send their messages
    // to its handle.
    window_ = std::make_unique<MessageWindow>(*this);
    window_->CreateWindowAs(nullptr, 0, {}, false);
    // Checks and writes happen only while the project runs; the pace asks on the GUI thread, where the flag lives.
    checkTimer_ = Clock::Start(kCheckPeriod, true, [this] {
        if (env_.running()) CheckHosts();
    });
}

OpcClient::~OpcClient() {
    // The order matters: the timer goes first so that no new check is queued, then the threads,
    // then the connections that are left, such as those the tag browser made on hosts without a
    // thread. The window goes last because threads and callbacks post to it.
    Clock::Stop(checkTimer_);
    StopOpcThreads();
    const std::lock_guard hold(table_);
    for (auto& host : hosts_)
        for (auto& server : host->servers)
            DisconnectOpcServer(*server);
    window_->DestroyWindow();
}

// --- notices ----------------------------------------------------------------------------------------------------

void OpcClient::Log(std::int32_t type, std::uint32_t flags, const QString& text) {
    if (!env_.log) return;
    if (std::this_thread::get_id() == guiThread_) {
        // Entries that other threads queued earlier are written first, so the log keeps the order
        // in which things were reported.
        FlushLog();
        env_.log(type, flags, text);
        return;
    }
    {
        const std::lock_guard hold(logMutex_);
        // Only the GUI thread calls env_.log; other threads leave the entry here and wake that
        // thread with a message. Several entries may be written by the first message, and the
        // later messages then find the queue empty.
        logQueue_.emplace_back(type, flags, text);
    }
    PostMessage(window_->Handle(), kLogMessage);
}

void OpcClient::FlushLog() {
    std::vector<std::tuple<std::int32_t, std::uint32_t, QString>> queued;
    {
        const std::lock_guard hold(logMutex_);
        // The swap empties the queue under the lock, and the entries are written after it is
        // released, so a slow log does not hold up the host threads.
        queued.swap(logQueue_);
    }
    for (const auto& [type, flags, text] : queued)
        env_.log(type, flags, text);
}

void OpcClient::Failure(const QString& text, const QString& a, const QString& b, Result code) {
    // Qt's arg fills the lowest numbered placeholder left. With a null b, "%1 (0x%2 - %3)" takes
    // a, the code and the error text; with b given, the text needs four placeholders and the code
    // moves to %3. The test is for null, so an empty but non-null b still uses up a placeholder.
    QString message = text.arg(a);
    if (!b.isNull()) message = message.arg(b);
    Log(logrecord::kFailure, kOpcFailure, message.arg(Hex(code), ErrorText(code)));
}

void OpcClient::Progress(const QString& text) {
    Log(logrecord::kProgress, kProgressFlags, text);
}

// --- the table --------------------------------------------------------------------------------------------------

OpcHost* OpcClient::FindHost(const QString& name) const {
    // The caller holds the table's lock, and the pointer is good only while the record stays in
    // the table. The comparison is case-sensitive, so "PLC1" and "plc1" are two hosts.
    for (const auto& host : hosts_)
        if (host->name == name) return host.get();
    return nullptr;
}

OpcServer* OpcClient::FindServer(const QString& host, const QString& progId) const {
    OpcHost* found = FindHost(host);
    if (found == nullptr) return nullptr;
    for (const auto& server : found->servers)
        if (server->progId == progId) return server.get();
    return nullptr;
}

const OpcItem* OpcClient::FindItem(std::uint64_t serial) const {
    // Searches the whole table, because a serial says nothing about the host or server it belongs
    // to. The caller holds the table's lock.
    for (const auto& host : hosts_)
        for (const auto& server : host->servers)
            for (const auto& item : server->items)
                if (item->serial == serial) return item.get();
    return nullptr;
}

void OpcClient::OpcStartThread() {
    // The threads have to stop before the table is rebuilt, because their jobs keep references to
    // the OpcHost records that CollectOpcItems destroys.
    StopOpcThreads();
    CollectOpcItems();
    // Held until every host has its runner. A thread that is already running waits at the first
    // lock in HostThread meanwhile.
    const std::lock_guard hold(table_);
    for (auto& host : hosts_)
        StartHost(*host);
    Progress(QStringLiteral("OPC запущен."));
}

void OpcClient::CollectOpcItems() {
    Progress(QStringLiteral("Сбор информации об OPC из компонентов."));
    {
        const std::lock_guard hold(table_);
        // Servers that the tag browser connected go with the table.
        for (auto& host : hosts_)
            for (auto& server : host->servers)
                DisconnectOpcServer(*server);
        // This ends every raw pointer into the table, including the previous links between items.
        // Messages still on their way are harmless to the new table because they carry serials.
        hosts_.clear();
        if (env_.sources) {
            for (Control* control : env_.sources()) {
                const QString hostText = ReadText(*control, opcinput::kCurrHost).value_or(QString());
                const QString serverText = ReadText(*control, opcinput::kCurrSrv).value_or(QString());
                const QString tagText = ReadText(*control, opcinput::kCurrTag).value_or(QString());
                Variant autoUpdate;
                const bool automatic = tv::Succeeded(GuardedGet(*control, opcinput::kAutoUpdate, autoUpdate)) &&
                                       autoUpdate.ToBool().value_or(false);
                const QStringList lists[] = {Split(hostText), Split(serverText), Split(tagText)};
                // A component needs at least one host, one server and one tag; otherwise it adds
                // nothing to the table.
                if (lists[0].isEmpty() || lists[1].isEmpty() || lists[2].isEmpty()) continue;
                // The longest of the three lists sets the number of sources. Host "A", server "S"
                // and tags "T1;T2;T3" give n = 3, and A and S are used for all three tags. A list
                // of any other length than n, say two servers for three tags, also counts with its
                // first entry only.
                const qsizetype n = std::max({lists[0].size(), lists[1].size(), lists[2].size()});
                const auto entry = [&](const QStringList& list, qsizetype i) {
                    return list.size() == n ? list[i] : list.front();
                };
                // Links the component's sources in the order in which they are written, across
                // hosts and servers. Earlier sources have priority in OnOpcItemValue.
                OpcItem* previous = nullptr;
                for (qsizetype i = 0; i < n; ++i) {
                    const QString hostName = entry(lists[0], i), progId = entry(lists[1], i);
                    const QString itemId = entry(lists[2], i);
                    OpcHost* host = FindHost(hostName);
                    if (host == nullptr) {
                        host = hosts_.emplace_back(std::make_unique<OpcHost>()).get();
                        host->name = hostName;
                    }
                    OpcServer* server = FindServer(hostName, progId);
                    if (server == nullptr) {
                        server = host->servers.emplace_back(std::make_unique<OpcServer>()).get();
                        server->progId = progId;
                    }
                    // Of two components that name one item only the first gets it.
                    const bool known = std::any_of(server->items.begin(), server->items.end(),
                                                   [&](const auto& item) { return item->itemId == itemId; });
                    // The skipped entry leaves previous as it is, so the next source links to the
                    // last item that this component really got.
                    if (known) continue;
                    auto item = std::make_unique<OpcItem>();
                    item->itemId = itemId;
                    item->window = control->Handle();
                    item->previous = previous;
                    // OnOpcItemValue passes on a value of poor quality only from the last source,
                    // as no further one could replace it.
                    item->lastSource = i == n - 1;
                    item->autoUpdate = automatic;
                    // The counter runs on from one rebuild to the next, so a serial from an old
                    // table does not match an item of the new one.
                    item->serial = nextSerial_++;
                    previous = server->items.emplace_back(std::move(item)).get();
                }
            }
        }
    }
    // Called after the lock is released, so the listener does not run while the host threads are
    // kept waiting.
    if (tableRebuilt_) tableRebuilt_();
}

// --- the host threads -------------------------------------------------------------------------------------------

void OpcClient::StartHost(OpcHost& host) {
    auto runner = std::make_unique<Runner>();
    Runner& r = *runner;
    // The map is keyed by the record's address. This stays valid while hosts_ grows, because the
    // vector holds pointers to the records and not the records themselves.
    runners_[&host] = std::move(runner);
    Progress(QStringLiteral("Запускаю поток OPC для %1").arg(host.name));
    // The first job in the queue, so the checks that CheckHosts posts later run only after the
    // first connection and read.
    r.Post([this, &host](std::stop_token) { HostThread(host); });
}

void OpcClient::StopOpcThreads() {
    std::map<const OpcHost*, std::unique_ptr<Runner>> runners;
    {
        const std::lock_guard hold(table_);
        // Taking the runners out of the map under the lock means that CheckHosts finds none to
        // post to. They are stopped without the lock, because a job that is still running may need
        // it to finish.
        runners.swap(runners_);
    }
    for (auto& [host, runner] : runners)
        runner->Stop();
    // What each thread does at its end: its servers are disconnected.
    const std::lock_guard hold(table_);
    for (auto& [host, runner] : runners)
        for (auto& server : const_cast<OpcHost*>(host)->servers)
            DisconnectOpcServer(*server);
}

void OpcClient::Drain() {
    // The pointers are collected under the lock and drained without it, since the queued jobs take
    // the lock themselves.
    std::vector<Runner*> runners;
    {
        const std::lock_guard hold(table_);
        for (auto& [host, runner] : runners_)
            runners.push_back(runner.get());
    }
    for (Runner* runner : runners)
        runner->Drain();
}

void OpcClient::CheckHosts() {
    const std::lock_guard hold(table_);
    for (auto& [host, runner] : runners_) {
        // A host whose last check is still waiting in the queue is passed over, so checks do not
        // pile up behind a server that answers slowly.
        if (!runner->TakeCheckSlot()) continue;
        Runner* r = runner.get();
        OpcHost* h = const_cast<OpcHost*>(host);
        r->Post([this, r, h](std::stop_token stop) {
            // The slot is given back at the start of the job, so one further check can queue up
            // while this one runs, but not more.
            r->CheckDone();
            // 0 means that the host answered. Values are not written to an unreachable host and
            // keep their pending flags for a later round.
            if (CheckOpcHost(*h, stop) == 0) WriteOpcItems(*h);
        });
    }
}

void OpcClient::HostThread(OpcHost& host) {
    // The names are copied so that connecting, which can take long, runs without the table's lock.
    // The record is looked up again afterwards because it may have been removed in between.
    std::vector<QString> progIds;
    {
        const std::lock_guard hold(table_);
        for (const auto& server : host.servers)
            progIds.push_back(server->progId);
    }
    for (const QString& progId : progIds) {
        // The result can be ignored: after a failure the record has no server object, AddOpcItems
        // returns at once, and the next CheckOpcHost tries to connect again.
        ConnectOpcServer(host.name, progId);
        const std::lock_guard hold(table_);
        if (OpcServer* server = FindServer(host.name, progId)) AddOpcItems(*server, false);
    }
    ReadOpcItems(host);
}

// --- connecting -------------------------------------------------------------------------------------------------

QUuid OpcClient::FindOpcServerClsid(const QString& host, const QString& progId) {
    // Asks the host's own server list for the class id. A null id means that the list could not be
    // had or does not contain the name, and ConnectOpcServer treats it as a failure.
    std::shared_ptr<ServerList> list;
    Result result = CurrentActivation().CreateServerList(host, list);
    if (hr::Failed(result)) {
        Failure(QStringLiteral("Не могу создать объект OpcEnum@%1 (0x%2 - %3)."), host, QString(), result);
        return {};
    }
    std::vector<ServerClass> classes;
    result = list->EnumerateClasses(classes);
    if (hr::Failed(result)) {
        Failure(QStringLiteral("Не могу получить получить перечислитель OpcEnum@%1 (0x%2 - %3)."), host, QString(),
                result);
        return {};
    }
    QUuid classId;
    for (const ServerClass& c : classes) {
        // The match is exact, including case.
        if (c.progId == progId) {
            classId = c.classId;
            break;
        }
    }
    Progress(QStringLiteral("CLSID для %1@%2 получен.").arg(progId, host));
    return classId;
}

bool OpcClient::ConnectOpcServer(const QString& host, const QString& progId) {
    // Returns true on failure and false on success. The connection is built entirely in local
    // variables and enters the table only when it is complete, so other threads never see a
    // half-made one. A record for the server has to be in the table beforehand.
    const QUuid classId = FindOpcServerClsid(host, progId);
    if (classId.isNull()) return true;
    std::shared_ptr<Server> server;
    Result result = CurrentActivation().CreateServer(host, classId, server);
    if (hr::Failed(result) || server == nullptr) {
        Failure(QStringLiteral("Не могу создать объект %1@%2 (0x%3 - %4)."), progId, host, result);
        return true;
    }
    server->SetClientName(kClientName);

    GroupParameters parameters;
    std::shared_ptr<Group> group;
    std::uint32_t groupHandle = 0;
    std::uint32_t cookie = 0;
    bool advised = false;
    // The callback has no server yet, so notices that arrive between Advise and Point are dropped.
    auto callback = std::make_shared<OPCDataCallback>(*this);
    // Undoes just the steps that were taken: a failed Advise removes the group without
    // unsubscribing, while a missing read and write interface does both. Returning true lets the
    // caller end with "return fail(...)".
    const auto fail = [&](const QString& text, Result code) {
        Failure(text, progId, host, code);
        if (group != nullptr) {
            if (advised) group->Unadvise(cookie);
            server->RemoveGroup(groupHandle, false);
        }
        return true;
    };
    result = server->AddGroup(parameters, group, groupHandle);
    if (hr::Failed(result) || group == nullptr) {
        // Makes sure that fail sees no group and does not try to remove one that was not added.
        group.reset();
        return fail(QStringLiteral("Не могу добавить группу %1@%2 (0x%3 - %4)."), result);
    }
    result = group->FindDataConnectionPoint();
    if (result == hr::kNoInterface)
        return fail(QStringLiteral("Отсутствует интерфейс IConnectionPointContainer для %1@%2 (0x%3 - %4)."), result);
    if (hr::Failed(result))
        return fail(QStringLiteral("Не могу найти интерфейс IConnectionPoint для %1@%2 (0x%3 - %4)."), result);
    result = group->Advise(callback, cookie);
    if (hr::Failed(result))
        return fail(QStringLiteral("Не могу подписаться на изменения для %1@%2 (0x%3 - %4)."), result);
    advised = true;
    // Either interface will do, since reading and writing pick what is there. No call failed here,
    // so the code for a missing interface is reported.
    if (!group->HasSyncIo2() && !group->HasSyncIo())
        return fail(QStringLiteral("Отсутствует интерфейс ввода-вывода для %1@%2 (0x%3 - %4)."), hr::kNoInterface);

    {
        // CheckOpcHost and AddServer already hold this lock when they call, so the lock has to be
        // one that a thread can take more than once.
        const std::lock_guard hold(table_);
        OpcServer* record = FindServer(host, progId);
        if (record == nullptr) {
            // The record went while connecting: nothing may keep the connection.
            group->Unadvise(cookie);
            server->RemoveGroup(groupHandle, false);
            return true;
        }
        record->server = std::move(server);
        record->group = std::move(group);
        record->groupHandle = groupHandle;
        record->cookie = cookie;
        record->callback = callback;
        record->connected = true;
        // Comes last and under the lock, so the first notice that gets through finds a complete
        // record.
        callback->Point(record);
    }
    Progress(QStringLiteral("Подключение к %1@%2 произведено успешно.").arg(progId, host));
    return false;
}

void OpcClient::DisconnectOpcServer(OpcServer& server) {
    // The caller holds the table's lock. Calling this for a server that is not connected does no
    // harm: the pointers are null and the fields are merely reset.
    if (server.server != nullptr && server.group != nullptr) {
        server.group->Unadvise(server.cookie);
        server.server->RemoveGroup(server.groupHandle, false);
    }
    // The server side may still hold the callback object, so releasing it here is not enough; it
    // has to forget the record as well.
    if (server.callback != nullptr) server.callback->Point(nullptr);
    server.callback.reset();
    server.group.reset();
    server.server.reset();
    server.connected = false;
    server.groupHandle = 0;
    server.cookie = 0;
}

// --- items ------------------------------------------------------------------------------------------------------

void OpcClient::Post(const OpcItem& item) {
    // The message carries the serial and not a pointer, because the item may be gone when the GUI
    // thread gets to it. It carries no value either: OnOpcItemValue reads what the table holds by
    // then.
    PostMessage(window_->Handle(), kItemValueMessage, item.serial);
}

void OpcClient::SetBad(OpcServer& server) {
    // Makes WriteOpcItems send all items once the server is healthy again.
    server.rewrite = true;
    for (auto& item : server.items) {
        // Only the quality changes. The last value stays in the item and can still be shown with
        // the lowered quality.
        item->quality = quality::kUncertain;
        // A source that is not good no longer holds back the component's later sources.
        item->delivered = false;
        Post(*item);
    }
}

void OpcClient::AddOpcItems(OpcServer& server, bool retry) {
    // Puts the server's items into its group, in two modes. Without retry, after a new connection,
    // all items are added and the refused ones are noted in pendingItems; with retry, only those
    // noted are tried again. The caller holds the table's lock.
    if (server.server == nullptr || server.group == nullptr) return;
    if (retry && server.pendingItems.empty()) return;
    std::vector<OpcItem*> targets;
    if (retry) {
        for (const QString& id : server.pendingItems)
            for (auto& item : server.items)
                if (item->itemId == id) {
                    targets.push_back(item.get());
                    break;
                }
    } else {
        // Handles of an earlier group mean nothing to this one.
        server.pendingItems.clear();
        for (auto& item : server.items) {
            // Handle 0 stands for an item that is not in the group; OnDataChange ignores changes
            // that carry it.
            item->clientHandle = 0;
            item->serverHandle = 0;
            targets.push_back(item.get());
        }
    }
    std::vector<ItemDefinition> definitions;
    definitions.reserve(targets.size());
    // Every attempt takes a new client handle, also for an item that was refused before, so a late
    // answer to an old attempt is not taken for a new one.
    for (OpcItem* item : targets)
        definitions.push_back({item->itemId, true, server.nextClientHandle++});

    ServerState state{};
    if (hr::Failed(server.server->GetStatus(state)) || state == ServerState::Failed) {
        // Items that a failed server could not take wait for the next check like refused ones, or the server
        // would never deliver them again once it recovers.
        if (!retry)
            for (OpcItem* item : targets)
                server.pendingItems.push_back(item->itemId);
        SetBad(server);
        return;
    }
    // Tested only after the status, so that a failed server is marked bad even when it has no
    // items.
    if (definitions.empty()) return;
    std::vector<ItemResult> results;
    // A failed call and a result list that is too short end alike: the missing results are filled
    // up with failures. If AddItems fails for three items, the empty list grows to three failures
    // and all three items wait for a retry.
    if (hr::Failed(server.group->AddItems(definitions, results))) results.clear();
    results.resize(definitions.size(), ItemResult{hr::kFail, 0});
    for (std::size_t i = 0; i < targets.size(); ++i) {
        OpcItem& item = *targets[i];
        if (hr::Failed(results[i].error)) {
            // On a retry the name is already in pendingItems, and adding it again would make the
            // list grow with every round.
            if (!retry) server.pendingItems.push_back(item.itemId);
            continue;
        }
        item.clientHandle = definitions[i].clientHandle;
        item.serverHandle = results[i].serverHandle;
        if (retry) std::erase(server.pendingItems, item.itemId);
    }
}

void OpcClient::OnDataChange(OpcServer& server, std::span<const ItemChange> changes) {
    for (const ItemChange& change : changes) {
        const auto found = std::find_if(server.items.begin(), server.items.end(),
                                        [&](const auto& item) { return item->clientHandle == change.clientHandle; });
        if (found == server.items.end() || change.clientHandle == 0) continue;
        OpcItem& item = **found;
        // A value that a component has sent but WriteOpcItems has not yet written takes precedence
        // over what the server reports.
        if (item.writePending) continue;
        item.value = change.state.value.Deref();
        item.quality = change.state.quality;
        item.timeStamp = change.state.timeStamp;
        // The item has to win its place again: OnOpcItemValue sets the flag once the component has
        // received the value.
        item.delivered = false;
        Post(item);
    }
}

void OpcClient::ReadOpcItems(OpcHost& host) {
    const std::lock_guard hold(table_);
    for (auto& server : host.servers) {
        if (server->server == nullptr || server->group == nullptr) continue;
        if (!server->group->HasSyncIo2() && !server->group->HasSyncIo()) continue;
        // The handles follow the order of the items, and refused items stay in with handle 0, so
        // result i belongs to item i.
        std::vector<std::uint32_t> handles;
        for (const auto& item : server->items)
            handles.push_back(item->serverHandle);
        std::vector<ItemState> states;
        std::vector<Result> errors;
        const Result result = server->group->Read(handles, states, errors);
        if (hr::Failed(result)) {
            Log(logrecord::kWarning, kOpcFailure,
                QStringLiteral("Операция чтения из OPC@%1 не произведена (0x%2 - %3)")
                    .arg(host.name, Hex(result), ErrorText(result)));
            continue;
        }
        // Short answers are filled up so that the loop can index by item. An item without an error
        // code counts as failed.
        states.resize(handles.size());
        errors.resize(handles.size(), hr::kFail);
        for (std::size_t i = 0; i < server->items.size(); ++i) {
            OpcItem& item = *server->items[i];
            if (item.writePending) continue;
            if (hr::Failed(errors[i])) {
                item.value = Variant();
                item.quality = quality::kUncertain;
            } else {
                item.value = states[i].value.Deref();
                item.quality = states[i].quality;
                item.timeStamp = states[i].timeStamp;
            }
            // A good reading leaves the flag alone, so a source that is in force keeps holding
            // back the later ones until its message is handled.
            if (!quality::IsGood(item.quality)) item.delivered = false;
            Post(item);
        }
        Progress(QStringLiteral("Операция чтения из OPC@%1 произведена успешно").arg(host.name));
    }
}

// --- the five-second round --------------------------------------------------------------------------------------

int OpcClient::CheckOpcHost(OpcHost& host, std::stop_token stop) {
    QString name;
    {
        const std::lock_guard hold(table_);
        name = host.name;
    }
    // The host is asked without the lock, because the answer can take a while. 0 means reachable
    // and every other answer becomes 1, so here 1 is the bad case.
    const int reachable = env_.reachable(name) == 0 ? 0 : 1;
    std::unique_lock hold(table_);
    // Counts by index and reads the size anew each time, since servers can be added or removed
    // while the lock is released during the pause below.
    for (std::size_t s = 0; s < host.servers.size(); ++s) {
        OpcServer* server = host.servers[s].get();
        ServerState state{};
        if (server->server != nullptr && hr::Succeeded(server->server->GetStatus(state)) &&
            state != ServerState::Failed) {
            // The connection is healthy, so only items refused earlier are offered again.
            AddOpcItems(*server, true);
            continue;
        }
        server->rewrite = true;
        DisconnectOpcServer(*server);
        // Copied because the record itself may be gone after the pause.
        const QString progId = server->progId;
        if (ConnectOpcServer(name, progId)) {
            // Still not connected: the items turn uncertain, so that components can fall back on
            // their later sources.
            if (OpcServer* again = FindServer(name, progId)) {
                SetBad(*again);
            }
            continue;
        }
        if (env_.reconnectSettle > 0) {
            // The GUI thread needs the table too, so the lock is not held while the new connection
            // settles.
            hold.unlock();
            const bool settled = Worker::Wait(stop, std::chrono::milliseconds(env_.reconnectSettle));
            hold.lock();
            // A stop during the pause ends the pass: the items are added at the next connection instead.
            if (!settled) return reachable;
        }
        // Looked up again, as the lock was free in between. It is a new group, so all items are
        // added and not only the pending ones.
        if (OpcServer* again = FindServer(name, progId)) AddOpcItems(*again, false);
        Progress(QStringLiteral("Переинициализация подключения OPC@%1").arg(name));
    }
    // Only a change is logged. With 0 remembered, the rounds 0, 1, 1, 0 give two entries:
    // unreachable at the second round and reachable at the fourth.
    if (reachable != host.lastReachability) {
        const QString code = QString::number(reachable, 16).toUpper();
        if (reachable == 1) {
            Log(logrecord::kFailure, logrecord::kFailureFlags,
                QStringLiteral("Хост %1 недоступен (0x%2)").arg(name, code));
        } else {
            Log(0, kProgressFlags, QStringLiteral("Хост %1 доступен (0x%2)").arg(name, code));
        }
        host.lastReachability = reachable;
    }
    return reachable;
}

void OpcClient::WriteOpcItems(OpcHost& host) {
    const std::lock_guard hold(table_);
    for (auto& server : host.servers) {
        if (server->server == nullptr || server->group == nullptr) continue;
        // The newer interface is preferred because it writes the quality along with the value; the
        // older one takes the value alone.
        const bool io2 = server->group->HasSyncIo2();
        if (!io2 && !server->group->HasSyncIo()) continue;
        ServerState state{};
        const bool healthy = hr::Succeeded(server->server->GetStatus(state)) && state != ServerState::Failed;
        std::vector<OpcItem*> taken;
        // After a failure every item is written back, whatever the components sent meanwhile.
        const bool all = healthy && server->rewrite;
        // Cleared only when the server is healthy; until then the request to write everything
        // waits for a later round.
        if (all) server->rewrite = false;
        // Besides the full write after a failure, two kinds of item are sent: those with a new
        // value from a component, and those marked for automatic update, which go out every round.
        for (auto& item : server->items)
            if (all || item->writePending || item->autoUpdate) taken.push_back(item.get());
        if (taken.empty()) continue;
        std::vector<std::uint32_t> handles;
        std::vector<ItemState> states;
        std::vector<Variant> values;
        for (OpcItem* item : taken) {
            handles.push_back(item->serverHandle);
            states.push_back({item->value, item->quality, {}});
            values.push_back(item->value);
        }
        // Every pending item is in taken by now, so no flag is cleared for a value that is not
        // being sent. The lock is held throughout, so no new value can slip in between.
        for (auto& item : server->items)
            item->writePending = false;
        std::vector<Result> errors;
        if (io2)
            server->group->WriteVqt(handles, states, errors);
        else
            server->group->Write(handles, values, errors);
    }
}

// --- the GUI thread ---------------------------------------------------------------------------------------------

void OpcClient::RegisterOpcItem(const Variant& value, std::uint16_t q, const QString& server, const QString& item,
                                const QString& host) {
    // Only stores the value; the host's thread writes it in its next round. If a component sends
    // 1, 2 and 3 before that, only 3 is written. A server or item that is not in the table is
    // ignored.
    const std::lock_guard hold(table_);
    OpcServer* found = FindServer(host, server);
    if (found == nullptr) return;
    for (auto& entry : found->items) {
        if (entry->itemId != item) continue;
        entry->value = value.Deref();
        entry->quality = q;
        // Keeps OnDataChange and ReadOpcItems from overwriting the value before it is written.
        entry->writePending = true;
        return;
    }
}

void OpcClient::OnOpcItemValue(std::uint64_t serial) {
    const std::lock_guard hold(table_);
    // A message for an item of a table rebuilt since finds nothing.
    auto* item = const_cast<OpcItem*>(FindItem(serial));
    if (item == nullptr) return;
    // The table keeps a window handle and not a pointer, so a component that has been destroyed is
    // found missing here.
    auto* control = dynamic_cast<Control*>(Window::FromHandle(item->window));
    if (control == nullptr) return;
    const QString servers = ReadText(*control, opcinput::kCurrSrv).value_or(QString());
    const QString tags = ReadText(*control, opcinput::kCurrTag).value_or(QString());
    if (servers.isEmpty() || tags.isEmpty()) return;
    // With sources T1;T2;T3, a delivered T1 stops T2 and T3 here. Once T1 turns bad its flag is
    // cleared, and the next message for T2 gets through if its quality is good. T3 may pass even a
    // poor value, but only while neither T1 nor T2 is delivered.
    for (const OpcItem* earlier = item->previous; earlier != nullptr; earlier = earlier->previous)
        if (earlier->delivered) return;  // a source of higher priority is in force
    if (!quality::IsGood(item->quality) && !item->lastSource) return;
    // The component gets a reference to this local variable and not to the table's own value.
    Variant value = item->value;
    // Only the low byte of the quality is passed on: 0x01C0 arrives as 0xC0.
    GuardedCall(*control, opcinput::kSetComplex,
                {Variant::Ref(value), Variant(static_cast<std::uint8_t>(item->quality & 0xFF))});
    item->delivered = true;
}

// --- the tag browser's servers ----------------------------------------------------------------------------------

OpcClient::AddResult OpcClient::AddServer(const QString& hostName, const QString& progId) {
    const std::lock_guard hold(table_);
    OpcHost* host = FindHost(hostName);
    if (host == nullptr) {
        host = hosts_.emplace_back(std::make_unique<OpcHost>()).get();
        host->name = hostName;
        // The record has to be in the table before the connection is made, because
        // ConnectOpcServer looks it up at the end and gives the connection up if it is missing.
        host->servers.emplace_back(std::make_unique<OpcServer>())->progId = progId;
        if (ConnectOpcServer(hostName, progId)) {
            // The lock has been held since the host was appended, so the last entry is still that
            // host.
            hosts_.pop_back();
            return AddResult::Failed;
        }
        // A host added here gets no thread of its own, so CheckHosts does not cover it; the next
        // run start builds the table anew from the components.
        return AddResult::Connected;
    }
    if (FindServer(hostName, progId) != nullptr) return AddResult::AlreadyConnected;
    host->servers.emplace_back(std::make_unique<OpcServer>())->progId = progId;
    if (ConnectOpcServer(hostName, progId)) {
        host->servers.pop_back();
        return AddResult::Failed;
    }
    return AddResult::Connected;
}

bool OpcClient::RemoveServer(const QString& hostName, const QString& progId) {
    const std::lock_guard hold(table_);
    OpcHost* host = FindHost(hostName);
    if (host == nullptr) return false;
    const auto found = std::find_if(host->servers.begin(), host->servers.end(),
                                    [&](const auto& server) { return server->progId == progId; });
    if (found == host->servers.end()) return false;
    DisconnectOpcServer(**found);
    // A component's later sources skip the items that leave with the server.
    for (const auto& h : hosts_)
        for (const auto& s : h->servers)
            for (const auto& item : s->items)
                while (item->previous != nullptr &&
                       std::any_of((*found)->items.begin(), (*found)->items.end(),
                                   [&](const auto& gone) { return gone.get() == item->previous; }))
                    item->previous = item->previous->previous;
    // Has to come after the relinking, as it destroys the items that previous may point to. If B
    // leaves the chain A, B, C, then C already points to A. The host's record stays even without
    // servers, because a runner may still refer to it.
    host->servers.erase(found);
    return true;
}

std::shared_ptr<Server> OpcClient::ServerOf(const QString& host, const QString& progId) const {
    const std::lock_guard hold(table_);
    const OpcServer* server = FindServer(host, progId);
    // The caller shares ownership, so the object outlives a disconnect for as long as the caller
    // keeps it. The result is also null for a known server that is not connected.
    return server != nullptr ? server->server : nullptr;
}

bool OpcClient::IsConnected(const QString& host, const QString& progId) const {
    const std::lock_guard hold(table_);
    const OpcServer* server = FindServer(host, progId);
    // Tells what the last connect or disconnect left behind without asking the server, so a
    // failure shows only after the next check.
    return server != nullptr && server->connected;
}

int OpcClient::HostCount() const {
    const std::lock_guard hold(table_);
    return static_cast<int>(hosts_.size());
}

std::vector<ItemSnapshot> OpcClient::Items() const {
    const std::lock_guard hold(table_);
    // The result is made of copies, so it can be read without the lock but does not follow later
    // changes.
    std::vector<ItemSnapshot> items;
    for (const auto& host : hosts_)
        for (const auto& server : host->servers)
            for (const auto& item : server->items) {
                // True for an item that the server has not accepted and that the next healthy
                // check offers again.
                const bool pending = std::find(server->pendingItems.begin(), server->pendingItems.end(),
                                               item->itemId) != server->pendingItems.end();
                items.push_back({host->name, server->progId, item->itemId, item->value, item->quality, item->delivered,
                                 item->writePending, item->lastSource, pending, item->window});
            }
    return items;
}

}  // namespace tv::opc
