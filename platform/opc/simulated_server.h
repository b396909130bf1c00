// The simulated OPC DA servers of this process: what the program reaches in place of servers on the network. The
// loopback names ("localhost", "127.0.0.1", ".", an empty name) and this computer's name reach one host that offers
// the server "Talvane.OpcSimulation.1", whose tags are computed from the clock or hold what was written to them
// (docs/simulated-opc.md lists them). Subscriptions are paced by a clock timer on the GUI thread, which runs only
// while some group is advised. Tests add hosts and servers of their own, take a host off the network, fail a server
// or let it stop answering.
#pragma once

#include "platform/opc/opc.h"

#include <functional>
#include <map>
#include <mutex>

namespace tv::opc {

inline constexpr char kSimulatedProgId[] = "Talvane.OpcSimulation.1";

class SimulatedNetwork final : public Activation, public std::enable_shared_from_this<SimulatedNetwork> {
public:
    // A tag: a value computed from the time in seconds, or a stored one.
    struct Tag {
        VarType type = VarType::Empty;
        std::function<Variant(double seconds)> live;  // empty for a stored tag
        Variant value;
        std::uint16_t quality = quality::kGood;
        QDateTime timeStamp;
        bool writable = false;
        QString description;
    };

    SimulatedNetwork();
    ~SimulatedNetwork() override;

    // The network of the process, made on first use.
    static std::shared_ptr<SimulatedNetwork> Instance();

    Result CreateServerList(const QString& host, std::shared_ptr<ServerList>& list) override;
    Result CreateServer(const QString& host, const QUuid& classId, std::shared_ptr<Server>& server) override;

    // Test controls. A host name is compared without case; the loopback names all mean the local host.
    void AddHost(const QString& host);
    // A server on a host, with the standard tags of the simulation when `standardTags` is set.
    void AddServer(const QString& host, const QString& progId, bool standardTags = true);
    void SetTag(const QString& host, const QString& progId, const QString& itemId, Tag tag);
    // A host off the network refuses every activation, and its servers' connections fail every call.
    void SetHostUp(const QString& host, bool up);
    // A failed server answers its status with the failed state; one that does not answer fails every call.
    void SetServerFailed(const QString& host, const QString& progId, bool failed);
    void SetServerAnswering(const QString& host, const QString& progId, bool answering);
    // Interfaces that the server's groups lack.
    void SetGroupInterfaces(const QString& host, const QString& progId, bool syncIo2, bool syncIo, bool connection);
    // A tag's value and quality as the server holds them now.
    ItemState TagState(const QString& host, const QString& progId, const QString& itemId);
    // The writes that reached a server, oldest first.
    struct WriteRecord {
        QString itemId;
        Variant value;
        std::uint16_t quality = 0;
        bool withQuality = false;
    };
    std::vector<WriteRecord> Writes(const QString& host, const QString& progId);
    // The connections (groups) of a server that are advised now.
    int Subscribers(const QString& host, const QString& progId);
    // Back to the standard local host alone.
    void Reset();

    // Gives every advised group whose update rate is due the items that changed since its last update.
    void Pump();

    static QUuid ClassIdOf(const QString& progId);

    struct ServerState;
    struct HostState;

private:
    class List;
    class Connection;
    class SimGroup;
    friend class Connection;
    friend class SimGroup;

    static constexpr std::uint64_t kPumpStarting = ~std::uint64_t{0};
    static QString HostKey(const QString& host);
    // Starts the pace of the subscriptions unless it runs; called with the lock held.
    void EnsurePumping();
    HostState* FindHost(const QString& host);
    ServerState* FindServer(const QString& host, const QString& progId);
    void AddStandardTags(ServerState& server);

    std::recursive_mutex mutex_;
    std::map<QString, std::shared_ptr<HostState>> hosts_;
    std::vector<std::weak_ptr<SimGroup>> groups_;
    std::uint64_t pumpTimer_ = 0;
};

}  // namespace tv::opc
