// The simulated hosts, servers, groups and tags.
#include "platform/opc/simulated_server.h"

#include "platform/window/clock.h"
#include "platform/window/gui_task.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimeZone>
#include <QUuid>
#include <climits>

#include <cmath>
#include <numbers>
#include <optional>
#include <set>

namespace tv::opc {

// Simulates OPC hosts and servers in memory, so that clients can connect, browse, read, write and
// subscribe without a real server. Connections and groups share the host and server states by
// pointer, so a switch thrown on the network, such as taking a host down, shows in their next
// call. One network mutex guards all of this state. A subscription starts a periodic pump, which
// collects the changes of due groups under the mutex and hands them to the receivers after
// releasing it. Signal values are computed from the clock at each read, while stored values change
// through writes or by replacing the tag.
struct SimulatedNetwork::ServerState {
    QString progId;
    std::map<QString, Tag> tags;  // by item id
    // A failed server still answers: its status tells Failed, and reads and writes return kFail.
    // It sends no updates either.
    bool failed = false;
    // When false, calls on existing connections and groups that check Answers() return
    // kCallFailed, and a new connection is refused with kServerUnavailable.
    bool answering = true;
    bool syncIo2 = true, syncIo = true, connection = true;
    std::vector<WriteRecord> writes;
};

struct SimulatedNetwork::HostState {
    bool up = true;
    std::map<QString, std::shared_ptr<ServerState>> servers;  // by ProgID
};

namespace {

constexpr std::uint32_t kPumpPeriodMs = 100;

// A live tag is computed anew from the clock at each call, so its value and time are current. A
// stored tag without a valid time of its own is stamped with the present moment, hence two reads
// of it can differ in time though nothing was written.
ItemState StateOf(const SimulatedNetwork::Tag& tag) {
    ItemState state;
    if (tag.live) {
        state.value = tag.live(Clock::NowSeconds());
        state.timeStamp = Clock::WallNow();
    } else {
        state.value = tag.value;
        state.timeStamp = tag.timeStamp.isValid() ? tag.timeStamp : Clock::WallNow();
    }
    state.quality = tag.quality;
    return state;
}

// Days since 30 December 1899, the form in which dates travel as properties.
double OleDate(const QDateTime& time) {
    // The whole part counts days and the fraction is the time of day: noon on 1 January 1900 in
    // UTC is 2.5.
    const QDateTime origin(QDate(1899, 12, 30), QTime(0, 0), time.timeZone());
    return static_cast<double>(origin.msecsTo(time)) / 86400000.0;
}

SimulatedNetwork::Tag Live(VarType type, std::function<Variant(double)> f, QString description) {
    SimulatedNetwork::Tag tag;
    tag.type = type;
    tag.live = std::move(f);
    tag.description = std::move(description);
    return tag;
}

SimulatedNetwork::Tag Stored(Variant value, QString description, bool writable = true) {
    SimulatedNetwork::Tag tag;
    // The type has to be taken before the value is moved from on the next line. It stays the tag's
    // type from then on, since later writes are converted to it.
    tag.type = value.Type();
    tag.value = std::move(value);
    tag.writable = writable;
    tag.description = std::move(description);
    return tag;
}

}  // namespace

// Keeps the host's name rather than its state, so each enumeration looks the host up again and
// sees servers added or a host taken down since the list was created.
class SimulatedNetwork::List final : public ServerList {
public:
    List(std::shared_ptr<SimulatedNetwork> network, QString host)
        : network_(std::move(network)), host_(std::move(host)) {}
    Result EnumerateClasses(std::vector<ServerClass>& classes) override {
        const std::lock_guard hold(network_->mutex_);
        HostState* host = network_->FindHost(host_);
        if (host == nullptr || !host->up) return hr::kServerUnavailable;
        // Cleared only after the host was found up, so a failed call leaves the caller's vector as
        // it was.
        classes.clear();
        for (const auto& [progId, server] : host->servers)
            classes.push_back({ClassIdOf(server->progId), server->progId});
        return hr::kOk;
    }

private:
    std::shared_ptr<SimulatedNetwork> network_;
    QString host_;
};

// A group's items, its one receiver and its update pace. The public methods that override Group's
// calls on items and subscriptions take the network's mutex themselves; Due, Advised and
// Subscribed do not, and are called by the network while it holds the mutex.
class SimulatedNetwork::SimGroup final : public Group {
public:
    SimGroup(std::shared_ptr<SimulatedNetwork> network, std::shared_ptr<HostState> host,
             std::shared_ptr<ServerState> server, GroupParameters parameters)
        : network_(std::move(network)),
          host_(std::move(host)),
          server_(std::move(server)),
          parameters_(std::move(parameters)) {}

    Result AddItems(std::span<const ItemDefinition> items, std::vector<ItemResult>& results) override {
        const std::lock_guard hold(network_->mutex_);
        if (!Answers()) return hr::kCallFailed;
        results.clear();
        // Results keep the order of the items, one entry each. An unknown item gets handle 0 and
        // turns the overall result into kFalse, which still counts as success, so a caller has to
        // look at the single errors too.
        Result overall = hr::kOk;
        for (const ItemDefinition& item : items) {
            if (server_->tags.count(item.itemId) == 0) {
                results.push_back({hr::kUnknownItemId, 0});
                overall = hr::kFalse;
                continue;
            }
            // Handles start at 1 and are not reused within the group, which leaves 0 free for the
            // items that were refused.
            const std::uint32_t handle = nextHandle_++;
            items_[handle] = Entry{item.itemId, item.clientHandle, item.active, {}, false};
            results.push_back({hr::kOk, handle});
        }
        return overall;
    }
    Result FindDataConnectionPoint() override {
        const std::lock_guard hold(network_->mutex_);
        if (!Answers()) return hr::kCallFailed;
        return server_->connection ? hr::kOk : hr::kNoInterface;
    }
    Result Advise(std::shared_ptr<DataCallback> callback, std::uint32_t& cookie) override {
        const std::lock_guard hold(network_->mutex_);
        if (!Answers()) return hr::kCallFailed;
        if (callback == nullptr) return hr::kInvalidArg;
        // A group has one receiver at a time: a second Advise replaces the first, and the earlier
        // cookie no longer matches in Unadvise.
        callback_ = std::move(callback);
        cookie = ++cookies_;
        // Makes the group due at the next pump instead of a full update period later.
        lastUpdate_ = -1;
        network_->EnsurePumping();
        return hr::kOk;
    }
    // Does not ask whether the server answers, so a client can drop its receiver even when the
    // host is down. A second call with the same cookie finds no receiver and returns kFail.
    Result Unadvise(std::uint32_t cookie) override {
        const std::lock_guard hold(network_->mutex_);
        if (cookie != cookies_ || callback_ == nullptr) return hr::kFail;
        callback_.reset();
        return hr::kOk;
    }
    bool Advised() const { return callback_ != nullptr; }
    bool Subscribed(const ServerState* server) const { return callback_ != nullptr && server_.get() == server; }
    bool HasSyncIo2() const override { return server_->syncIo2; }
    bool HasSyncIo() const override { return server_->syncIo; }

    // An unknown handle, or one whose tag is gone, marks only its own entry in errors. The call as
    // a whole still returns kOk, unlike Store, which reports kFalse in that case.
    Result Read(std::span<const std::uint32_t> handles, std::vector<ItemState>& states,
                std::vector<Result>& errors) override {
        const std::lock_guard hold(network_->mutex_);
        if (!Answers()) return hr::kCallFailed;
        if (server_->failed) return hr::kFail;
        states.assign(handles.size(), {});
        errors.assign(handles.size(), hr::kOk);
        for (std::size_t i = 0; i < handles.size(); ++i) {
            const Tag* tag = TagOf(handles[i]);
            if (tag == nullptr)
                errors[i] = hr::kInvalidHandle;
            else
                states[i] = StateOf(*tag);
        }
        return hr::kOk;
    }
    Result Write(std::span<const std::uint32_t> handles, std::span<const Variant> values,
                 std::vector<Result>& errors) override {
        // Wraps the plain values as states of good quality so that both forms of writing share
        // Store. The count comes from the values, which lets Store notice when it differs from the
        // number of handles.
        std::vector<ItemState> states(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            states[i].value = values[i];
            states[i].quality = quality::kGood;
        }
        return Store(handles, states, false, errors);
    }
    Result WriteVqt(std::span<const std::uint32_t> handles, std::span<const ItemState> states,
                    std::vector<Result>& errors) override {
        return Store(handles, states, true, errors);
    }

    // The changes since the last update, when an update is due.
    std::pair<std::shared_ptr<DataCallback>, std::vector<ItemChange>> Due(Clock::Ms now) {
        if (callback_ == nullptr || !parameters_.active || !Answers() || server_->failed) return {};
        // The pace is bounded below by the pump period: with a rate of 250 ms and a pump every 100
        // ms, updates come at 0, 300 and 600 ms.
        if (lastUpdate_ >= 0 && now - lastUpdate_ < static_cast<Clock::Ms>(parameters_.updateRateMs)) return {};
        // Set even when no item turns out to have changed, so the next comparison waits a full
        // period.
        lastUpdate_ = now;
        std::vector<ItemChange> changes;
        for (auto& [handle, entry] : items_) {
            const auto found = server_->tags.find(entry.itemId);
            if (found == server_->tags.end() || !entry.active) continue;
            ItemState state = StateOf(found->second);
            // The time stamp is left out of the comparison on purpose of the pace: a stored tag
            // without a time gets a new stamp at each look and would otherwise be sent every
            // period. An item not yet sent goes out whatever its value.
            if (entry.sent && state.value == entry.last.value && state.quality == entry.last.quality) continue;
            entry.last = state;
            entry.sent = true;
            changes.push_back({entry.clientHandle, std::move(state)});
        }
        return {callback_, std::move(changes)};
    }

private:
    struct Entry {
        QString itemId;
        std::uint32_t clientHandle = 0;
        bool active = true;
        ItemState last;
        bool sent = false;
    };

    bool Answers() const { return host_->up && server_->answering; }
    // Null both for a handle the group never gave out and for an item whose tag no longer exists.
    // The pointer is good only while the mutex is held.
    Tag* TagOf(std::uint32_t handle) {
        const auto entry = items_.find(handle);
        if (entry == items_.end()) return nullptr;
        const auto tag = server_->tags.find(entry->second.itemId);
        return tag == server_->tags.end() ? nullptr : &tag->second;
    }
    Result Store(std::span<const std::uint32_t> handles, std::span<const ItemState> states, bool withQuality,
                 std::vector<Result>& errors) {
        const std::lock_guard hold(network_->mutex_);
        if (!Answers()) return hr::kCallFailed;
        if (server_->failed) return hr::kFail;
        // Different counts refuse the whole call before anything is written.
        if (handles.size() != states.size()) return hr::kInvalidArg;
        errors.assign(handles.size(), hr::kOk);
        Result overall = hr::kOk;
        for (std::size_t i = 0; i < handles.size(); ++i) {
            Tag* tag = TagOf(handles[i]);
            // The value is converted to the tag's own type first, so a write cannot change the
            // type that a tag has. An empty optional stands for a failed conversion and becomes
            // kBadType below.
            std::optional<Variant> value =
                tag != nullptr ? states[i].value.Deref().ChangeType(tag->type) : std::nullopt;
            if (tag == nullptr)
                errors[i] = hr::kInvalidHandle;
            else if (!tag->writable)
                errors[i] = hr::kBadRights;
            else if (!value)
                errors[i] = hr::kBadType;
            // Each item stands alone: with three handles of which the second is read-only, the
            // first and third are stored, errors[1] is kBadRights and the call returns kFalse.
            if (errors[i] != hr::kOk) {
                overall = hr::kFalse;
                continue;
            }
            tag->value = *value;
            tag->quality = withQuality ? states[i].quality : quality::kGood;
            tag->timeStamp = Clock::WallNow();
            // Only writes that took effect are logged, with the converted value. TagOf has found
            // the handle, so the index into items_ cannot add an entry here.
            server_->writes.push_back({items_[handles[i]].itemId, *value, states[i].quality, withQuality});
        }
        return overall;
    }

    std::shared_ptr<SimulatedNetwork> network_;
    std::shared_ptr<HostState> host_;
    std::shared_ptr<ServerState> server_;
    GroupParameters parameters_;
    std::map<std::uint32_t, Entry> items_;
    std::uint32_t nextHandle_ = 1;
    std::shared_ptr<DataCallback> callback_;
    std::uint32_t cookies_ = 0;
    Clock::Ms lastUpdate_ = -1;
};

// One client's connection to a server. It holds the host and server states themselves, so it stays
// attached to them even if the network later replaces or clears its entries. The browse position
// belongs to the connection and is not shared with other clients.
class SimulatedNetwork::Connection final : public Server {
public:
    Connection(std::shared_ptr<SimulatedNetwork> network, std::shared_ptr<HostState> host,
               std::shared_ptr<ServerState> server)
        : network_(std::move(network)), host_(std::move(host)), server_(std::move(server)) {}

    Result GetStatus(opc::ServerState& state) override {
        const std::lock_guard hold(network_->mutex_);
        if (!Answers()) return hr::kCallFailed;
        state = server_->failed ? opc::ServerState::Failed : opc::ServerState::Running;
        return hr::kOk;
    }
    bool SetClientName(const QString& name) override {
        const std::lock_guard hold(network_->mutex_);
        clientName_ = name;
        return true;
    }
    Result AddGroup(const GroupParameters& parameters, std::shared_ptr<Group>& group,
                    std::uint32_t& serverHandle) override {
        const std::lock_guard hold(network_->mutex_);
        if (!Answers()) return hr::kCallFailed;
        auto made = std::make_shared<SimGroup>(network_, host_, server_, parameters);
        // The network keeps only a weak pointer for the pump. The group lives through the
        // connection's map and the client's own pointer.
        network_->groups_.push_back(made);
        serverHandle = ++nextGroup_;
        groups_[serverHandle] = made;
        group = std::move(made);
        return hr::kOk;
    }
    Result RemoveGroup(std::uint32_t serverHandle, bool) override {
        const std::lock_guard hold(network_->mutex_);
        // Gives up the connection's share of the group; a group that the client still holds lives
        // on.
        return groups_.erase(serverHandle) != 0 ? hr::kOk : hr::kInvalidHandle;
    }

    Result BrowseTo(const QString& path) override {
        const std::lock_guard hold(network_->mutex_);
        if (!Answers()) return hr::kCallFailed;
        // The path counts from the root, not from the current position, and must have something
        // below it. "Plant.Tank1" is accepted, but "Plant.Tank1.Level" is an item with nothing
        // under it and gives kUnknownPath, leaving the position unchanged.
        if (!path.isEmpty() && Branches(path + u'.').empty() && Leaves(path + u'.').empty()) return hr::kUnknownPath;
        position_ = path;
        return hr::kOk;
    }
    Result BrowseNames(BrowseType type, std::vector<QString>& names) override {
        const std::lock_guard hold(network_->mutex_);
        if (!Answers()) return hr::kCallFailed;
        const QString prefix = position_.isEmpty() ? QString() : position_ + u'.';
        const std::set<QString> found = type == BrowseType::Branch ? Branches(prefix) : Leaves(prefix);
        names.assign(found.begin(), found.end());
        // An empty level is not a failure: kFalse passes hr::Succeeded.
        return names.empty() ? hr::kFalse : hr::kOk;
    }
    Result GetItemId(const QString& name, QString& itemId) override {
        const std::lock_guard hold(network_->mutex_);
        if (!Answers()) return hr::kCallFailed;
        // Joins the name to the position without looking it up; an id that does not exist is
        // noticed only when it is used.
        itemId = position_.isEmpty() ? name : position_ + u'.' + name;
        return hr::kOk;
    }
    Result GetItemProperties(const QString& itemId, std::span<const std::uint32_t> ids, std::vector<Variant>& values,
                             std::vector<Result>& errors) override {
        const std::lock_guard hold(network_->mutex_);
        if (!Answers()) return hr::kCallFailed;
        const auto found = server_->tags.find(itemId);
        if (found == server_->tags.end()) return hr::kUnknownItemId;
        const Tag& tag = found->second;
        // Taken once for all the numbers asked for, so that value, quality and time of a live tag
        // come from the same look at it.
        const ItemState state = StateOf(tag);
        values.assign(ids.size(), Variant());
        errors.assign(ids.size(), hr::kOk);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            switch (ids[i]) {
                case property::kDataType:
                    values[i] = Variant(static_cast<std::int16_t>(tag.type));
                    break;
                case property::kValue:
                    values[i] = state.value;
                    break;
                case property::kQuality:
                    values[i] = Variant(static_cast<std::int16_t>(state.quality));
                    break;
                case property::kTimeStamp:
                    values[i] = Variant(OleDate(state.timeStamp));
                    break;
                case property::kAccessRights:
                    // A bit mask: 1 for readable and 2 for writable, so 3 is both.
                    values[i] = Variant(std::int32_t{tag.writable ? 3 : 1});
                    break;
                case property::kDescription:
                    values[i] = Variant(tag.description);
                    break;
                default:
                    // An unknown number fails only its own entry, while an unknown item fails the
                    // whole call above.
                    errors[i] = hr::kInvalidPid;
            }
        }
        return hr::kOk;
    }

private:
    bool Answers() const { return host_->up && server_->answering; }
    // The names one level below a dotted prefix that have further levels (branches) or none (leaves).
    std::set<QString> Branches(const QString& prefix) const { return Names(prefix, true); }
    std::set<QString> Leaves(const QString& prefix) const { return Names(prefix, false); }
    // With the standard tags, the prefix "Plant." gives the branches Pump and Tank1, and
    // "Plant.Tank1." the leaves Level and Valve. The set merges the two tags under Tank1 into one
    // name and sorts the result. The prefix has to end in a dot, or "Plant" would also match ids
    // such as "Plant2.X".
    std::set<QString> Names(const QString& prefix, bool branches) const {
        std::set<QString> names;
        for (const auto& [id, tag] : server_->tags) {
            if (!id.startsWith(prefix)) continue;
            const QString rest = id.mid(prefix.size());
            const qsizetype dot = rest.indexOf(u'.');
            if (branches && dot > 0) names.insert(rest.left(dot));
            if (!branches && dot < 0 && !rest.isEmpty()) names.insert(rest);
        }
        return names;
    }

    std::shared_ptr<SimulatedNetwork> network_;
    std::shared_ptr<HostState> host_;
    std::shared_ptr<ServerState> server_;
    std::map<std::uint32_t, std::shared_ptr<SimGroup>> groups_;
    std::uint32_t nextGroup_ = 0;
    QString position_;
    QString clientName_;
};

SimulatedNetwork::SimulatedNetwork() {
    Reset();
}

SimulatedNetwork::~SimulatedNetwork() {
    // While the start is still only posted there is no timer to stop; the task then finds its weak
    // pointer expired and does nothing.
    if (pumpTimer_ != kPumpStarting) Clock::Stop(pumpTimer_);
}

// The caller holds the mutex. pumpTimer_ is 0 with no timer, kPumpStarting while a start is
// posted, and otherwise the running timer, so repeated subscriptions do not start a second one.
void SimulatedNetwork::EnsurePumping() {
    if (pumpTimer_ != 0) return;
    QCoreApplication* app = QCoreApplication::instance();
    const auto start = [](SimulatedNetwork& network) {
        network.pumpTimer_ = Clock::Start(kPumpPeriodMs, true, [&network] { network.Pump(); });
    };
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        start(*this);
        return;
    }
    // Timers belong to the GUI thread: a subscription made on a host thread starts the pace there, as a posted task,
    // so that a test that steps the clock delivers it.
    pumpTimer_ = kPumpStarting;
    // A weak pointer, so that a task still waiting in the queue does not keep the network alive.
    std::weak_ptr<SimulatedNetwork> weak = weak_from_this();
    PostGuiTask([weak, start] {
        if (auto network = weak.lock()) {
            const std::lock_guard hold(network->mutex_);
            if (network->pumpTimer_ == kPumpStarting) start(*network);
        }
    });
}

std::shared_ptr<SimulatedNetwork> SimulatedNetwork::Instance() {
    static const std::shared_ptr<SimulatedNetwork> network = std::make_shared<SimulatedNetwork>();
    return network;
}

// The id is a name-based UUID, so a ProgID has the same class id on each host and in each run.
// Changing the namespace UUID would change the ids of all simulated servers.
QUuid SimulatedNetwork::ClassIdOf(const QString& progId) {
    static const QUuid ns(QStringLiteral("{6b8d2a10-31c4-4f6e-9a57-0c1d2e3f4a5b}"));
    return QUuid::createUuidV5(ns, progId);
}

QString SimulatedNetwork::HostKey(const QString& host) {
    QString name = host.trimmed().toLower();
    static const QString self = [] {
        // The zeroed extra byte is not offered to gethostname, so the name stays terminated even
        // if it is cut off.
        char name[HOST_NAME_MAX + 1] = {};
        return ::gethostname(name, sizeof name - 1) == 0 ? QString::fromLocal8Bit(name).toLower() : QString();
    }();
    if (name.isEmpty() || name == u"localhost" || name == u"127.0.0.1" || name == u"." ||
        (!self.isEmpty() && name == self))
        return QStringLiteral("localhost");
    return name;
}

// Returns a bare pointer into hosts_, so the mutex must be held for as long as it is used.
SimulatedNetwork::HostState* SimulatedNetwork::FindHost(const QString& host) {
    const auto found = hosts_.find(HostKey(host));
    return found == hosts_.end() ? nullptr : found->second.get();
}

SimulatedNetwork::ServerState* SimulatedNetwork::FindServer(const QString& host, const QString& progId) {
    HostState* state = FindHost(host);
    if (state == nullptr) return nullptr;
    const auto found = state->servers.find(progId);
    return found == state->servers.end() ? nullptr : found->second.get();
}

Result SimulatedNetwork::CreateServerList(const QString& host, std::shared_ptr<ServerList>& list) {
    const std::lock_guard hold(mutex_);
    HostState* state = FindHost(host);
    if (state == nullptr || !state->up) return hr::kServerUnavailable;
    // shared_from_this needs the network to be owned by a shared_ptr, as Instance() makes it. The
    // list then keeps the network alive.
    list = std::make_shared<List>(shared_from_this(), host);
    return hr::kOk;
}

Result SimulatedNetwork::CreateServer(const QString& host, const QUuid& classId, std::shared_ptr<Server>& server) {
    const std::lock_guard hold(mutex_);
    const auto found = hosts_.find(HostKey(host));
    if (found == hosts_.end() || !found->second->up) return hr::kServerUnavailable;
    for (const auto& [progId, state] : found->second->servers) {
        // A class id cannot be turned back into a ProgID, so the id of each server on the host is
        // computed and compared.
        if (ClassIdOf(progId) != classId) continue;
        if (!state->answering) return hr::kServerUnavailable;
        server = std::make_shared<Connection>(shared_from_this(), found->second, state);
        return hr::kOk;
    }
    return hr::kClassNotRegistered;
}

void SimulatedNetwork::AddHost(const QString& host) {
    const std::lock_guard hold(mutex_);
    auto& state = hosts_[HostKey(host)];
    if (state == nullptr) state = std::make_shared<HostState>();
}

void SimulatedNetwork::AddServer(const QString& host, const QString& progId, bool standardTags) {
    const std::lock_guard hold(mutex_);
    // AddHost locks mutex_ again on the same thread, as this method does when Reset calls it, so
    // mutex_ has to allow nested locking.
    AddHost(host);
    auto server = std::make_shared<ServerState>();
    server->progId = progId;
    if (standardTags) AddStandardTags(*server);
    // Replaces a server of the same ProgID, with its tags and write log. Connections made earlier
    // stay with the old state.
    hosts_[HostKey(host)]->servers[progId] = std::move(server);
}

void SimulatedNetwork::AddStandardTags(ServerState& server) {
    using std::numbers::pi;
    auto& tags = server.tags;
    // A quarter of the period gives the peak: at t = 2.5 the value is sin(pi / 2) = 1.
    tags[QStringLiteral("Signals.Sine")] = Live(
        VarType::R8, [](double t) { return Variant(std::sin(2 * pi * t / 10)); }, QStringLiteral("Синус, период 10 с"));
    // Whole seconds modulo 100: t = 123.4 gives 23.
    tags[QStringLiteral("Signals.Ramp")] = Live(
        VarType::I4, [](double t) { return Variant(static_cast<std::int32_t>(std::fmod(std::floor(t), 100))); },
        QStringLiteral("Пила 0..99, шаг 1 с"));
    // False for the first five seconds and true for the next five: t = 7 gives floor(1.4) = 1,
    // which is odd.
    tags[QStringLiteral("Signals.Square")] = Live(
        VarType::Bool, [](double t) { return Variant(static_cast<std::int64_t>(std::floor(t / 5)) % 2 == 1); },
        QStringLiteral("Меандр, период 10 с"));
    tags[QStringLiteral("Signals.Noise")] = Live(
        VarType::R4,
        [](double t) {
            // A fixed hash of the tenth of a second: the same time gives the same value.
            auto x = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::floor(t * 10)) * 2654435761u);
            x ^= x >> 15;
            x *= 2246822519u;
            x ^= x >> 13;
            // The remainder lies in 0..20000, which maps to -1..1: 15000 gives 0.5.
            return Variant(static_cast<float>(x % 20001) / 10000.0f - 1.0f);
        },
        QStringLiteral("Шум -1..1, новое значение каждые 0,1 с"));
    // Held at zero, because converting a negative double to an unsigned integer is undefined.
    tags[QStringLiteral("Signals.Seconds")] = Live(
        VarType::UI4, [](double t) { return Variant(static_cast<std::uint32_t>(std::max(0.0, std::floor(t)))); },
        QStringLiteral("Секунды"));
    // Swings between 10 and 90: 90 at t = 15 and 10 at t = 45.
    tags[QStringLiteral("Plant.Tank1.Level")] = Live(
        VarType::R8, [](double t) { return Variant(50 + 40 * std::sin(2 * pi * t / 60)); },
        QStringLiteral("Уровень, %, период 60 с"));
    tags[QStringLiteral("Plant.Tank1.Valve")] = Stored(Variant(false), QStringLiteral("Клапан"));
    // The explicit type of the initial value matters here and below, since it decides what the tag
    // converts later writes to.
    tags[QStringLiteral("Plant.Pump.Speed")] = Stored(Variant(std::int16_t{0}), QStringLiteral("Обороты насоса"));
    tags[QStringLiteral("Setpoints.Level")] = Stored(Variant(0.0f), QStringLiteral("Уставка, число"));
    tags[QStringLiteral("Setpoints.Count")] = Stored(Variant(std::int32_t{0}), QStringLiteral("Уставка, целое"));
    tags[QStringLiteral("Setpoints.Limit")] = Stored(Variant(std::uint32_t{0}), QStringLiteral("Уставка, без знака"));
    tags[QStringLiteral("Setpoints.Enable")] = Stored(Variant(false), QStringLiteral("Разрешение"));
    tags[QStringLiteral("Setpoints.Message")] = Stored(Variant(QString()), QStringLiteral("Текст"));
    tags[QStringLiteral("Device.Name")] =
        Stored(Variant(QStringLiteral("Simulated OPC device")), QStringLiteral("Имя устройства"), false);
}

void SimulatedNetwork::SetTag(const QString& host, const QString& progId, const QString& itemId, Tag tag) {
    const std::lock_guard hold(mutex_);
    if (ServerState* server = FindServer(host, progId)) {
        // A stored tag given without a type takes that of its value, because writes are converted
        // to tag.type. A live tag is left as it is, since its type cannot be read from the unused
        // value.
        if (tag.type == VarType::Empty && !tag.live) tag.type = tag.value.Type();
        server->tags[itemId] = std::move(tag);
    }
}

void SimulatedNetwork::SetHostUp(const QString& host, bool up) {
    const std::lock_guard hold(mutex_);
    if (HostState* state = FindHost(host)) state->up = up;
}

void SimulatedNetwork::SetServerFailed(const QString& host, const QString& progId, bool failed) {
    const std::lock_guard hold(mutex_);
    if (ServerState* server = FindServer(host, progId)) server->failed = failed;
}

void SimulatedNetwork::SetServerAnswering(const QString& host, const QString& progId, bool answering) {
    const std::lock_guard hold(mutex_);
    if (ServerState* server = FindServer(host, progId)) server->answering = answering;
}

void SimulatedNetwork::SetGroupInterfaces(const QString& host, const QString& progId, bool syncIo2, bool syncIo,
                                          bool connection) {
    const std::lock_guard hold(mutex_);
    if (ServerState* server = FindServer(host, progId)) {
        server->syncIo2 = syncIo2;
        server->syncIo = syncIo;
        server->connection = connection;
    }
}

// An unknown server or item gives a default state, with uncertain quality, rather than an error.
ItemState SimulatedNetwork::TagState(const QString& host, const QString& progId, const QString& itemId) {
    const std::lock_guard hold(mutex_);
    ServerState* server = FindServer(host, progId);
    if (server == nullptr) return {};
    const auto found = server->tags.find(itemId);
    return found == server->tags.end() ? ItemState{} : StateOf(found->second);
}

// Returns a copy, so the caller can go through it without the mutex while further writes are
// logged.
std::vector<SimulatedNetwork::WriteRecord> SimulatedNetwork::Writes(const QString& host, const QString& progId) {
    const std::lock_guard hold(mutex_);
    ServerState* server = FindServer(host, progId);
    return server != nullptr ? server->writes : std::vector<WriteRecord>{};
}

// Counts groups with a receiver by the identity of the server state, so groups of a server that
// was since replaced under the same ProgID are left out. An unknown server matches no group and
// gives 0.
int SimulatedNetwork::Subscribers(const QString& host, const QString& progId) {
    const std::lock_guard hold(mutex_);
    ServerState* server = FindServer(host, progId);
    int count = 0;
    for (const auto& weak : groups_)
        if (auto group = weak.lock(); group != nullptr && group->Subscribed(server)) ++count;
    return count;
}

void SimulatedNetwork::Reset() {
    const std::lock_guard hold(mutex_);
    hosts_.clear();
    groups_.clear();
    // Leaves the network with the local host and one server, the same state that the constructor
    // sets up.
    AddServer(QStringLiteral("localhost"), QString::fromLatin1(kSimulatedProgId));
}

void SimulatedNetwork::Pump() {
    // Holds its own pointers to the receivers, so each one lives until its call is done even if
    // Unadvise drops the group's pointer meanwhile. For the same reason an update collected before
    // an Unadvise can still arrive after it.
    std::vector<std::pair<std::shared_ptr<DataCallback>, std::vector<ItemChange>>> due;
    {
        const std::lock_guard hold(mutex_);
        const Clock::Ms now = Clock::Now();
        std::erase_if(groups_, [](const std::weak_ptr<SimGroup>& g) { return g.expired(); });
        bool advised = false;
        for (const auto& weak : groups_) {
            auto group = weak.lock();
            if (group == nullptr) continue;
            // Asked separately from Due, since a group that is merely not due yet must still keep
            // the timer running.
            advised = advised || group->Advised();
            auto update = group->Due(now);
            if (update.first != nullptr && !update.second.empty()) due.push_back(std::move(update));
        }
        // Without subscriptions nothing needs the pace; the next one starts it again.
        if (!advised && pumpTimer_ != 0 && pumpTimer_ != kPumpStarting) {
            Clock::Stop(pumpTimer_);
            pumpTimer_ = 0;
        }
    }
    // Outside the lock: a receiver may call the server again.
    for (const auto& [callback, changes] : due)
        callback->OnDataChange(changes);
}

}  // namespace tv::opc
