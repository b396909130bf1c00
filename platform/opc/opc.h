// The small interface through which the program speaks to OPC DA servers: a server list on a host that tells the
// class ids of its servers, a server with its status and its groups, a group with items, a data-change subscription
// and synchronous reads and writes, and the browsing of a server's address space and item properties. Results are
// HRESULT-style codes (negative = failure). Which servers a host offers is decided by the activation that is
// installed; without another, the simulated servers of this process answer (simulated_server.h).
#pragma once

#include "platform/automation/variant.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tv::opc {

using Result = std::int32_t;

namespace hr {
inline constexpr Result kOk = 0;
inline constexpr Result kFalse = 1;
inline constexpr Result kFail = static_cast<Result>(0x80004005);
inline constexpr Result kNoInterface = static_cast<Result>(0x80004002);
inline constexpr Result kInvalidArg = static_cast<Result>(0x80070057);
inline constexpr Result kClassNotRegistered = static_cast<Result>(0x80040154);
inline constexpr Result kServerUnavailable = static_cast<Result>(0x800706BA);  // the RPC server is unavailable
inline constexpr Result kCallFailed = static_cast<Result>(0x800706BE);         // the remote call failed
inline constexpr Result kInvalidItemId = static_cast<Result>(0xC0040007);
inline constexpr Result kUnknownItemId = static_cast<Result>(0xC0040008);
inline constexpr Result kBadRights = static_cast<Result>(0xC0040006);
inline constexpr Result kBadType = static_cast<Result>(0xC0040004);
inline constexpr Result kInvalidHandle = static_cast<Result>(0xC0040001);
inline constexpr Result kUnknownPath = static_cast<Result>(0xC004000A);
inline constexpr Result kInvalidPid = static_cast<Result>(0xC0040203);
constexpr bool Failed(Result r) {
    return r < 0;
}
constexpr bool Succeeded(Result r) {
    return r >= 0;
}
}  // namespace hr

// The system's text for a code, as the notices show it.
QString ErrorText(Result code);

// Qualities: the top two bits give the class.
namespace quality {
inline constexpr std::uint16_t kBad = 0;
inline constexpr std::uint16_t kUncertain = 64;
inline constexpr std::uint16_t kGood = 192;
constexpr bool IsGood(std::uint16_t q) {
    return (q & 0xC0) == 0xC0;
}
}  // namespace quality

enum class ServerState : std::uint32_t { Running = 1, Failed = 2, NoConfig = 3, Suspended = 4, Test = 5 };

// Item properties by their numbers.
namespace property {
inline constexpr std::uint32_t kDataType = 1;
inline constexpr std::uint32_t kValue = 2;
inline constexpr std::uint32_t kQuality = 3;
inline constexpr std::uint32_t kTimeStamp = 4;
inline constexpr std::uint32_t kAccessRights = 5;
inline constexpr std::uint32_t kDescription = 101;
}  // namespace property

struct ItemDefinition {
    QString itemId;
    bool active = true;
    std::uint32_t clientHandle = 0;
};

struct ItemResult {
    Result error = hr::kOk;
    std::uint32_t serverHandle = 0;
};

// One value as a server tells it.
struct ItemState {
    Variant value;
    std::uint16_t quality = quality::kUncertain;
    QDateTime timeStamp;
};

// One item of a subscription update, by the client handle it was added with.
struct ItemChange {
    std::uint32_t clientHandle = 0;
    ItemState state;
};

// The receiver of a group's updates. It may be called on any thread, never while the server holds a lock of its own.
class DataCallback {
public:
    virtual ~DataCallback() = default;
    virtual void OnDataChange(std::span<const ItemChange> changes) = 0;
};

struct GroupParameters {
    QString name;
    bool active = true;
    std::uint32_t updateRateMs = 1000;
    std::uint32_t clientHandle = 0;
    float deadBand = 0;
    std::uint32_t locale = 2048;
};

class Group {
public:
    virtual ~Group() = default;
    virtual Result AddItems(std::span<const ItemDefinition> items, std::vector<ItemResult>& results) = 0;
    // The group's connection point for data callbacks: kNoInterface when the group has no connection points at
    // all, another failure when it has none for data.
    virtual Result FindDataConnectionPoint() = 0;
    virtual Result Advise(std::shared_ptr<DataCallback> callback, std::uint32_t& cookie) = 0;
    virtual Result Unadvise(std::uint32_t cookie) = 0;
    // The synchronous I/O that the group offers: the newer form writes value, quality and time, the older values.
    virtual bool HasSyncIo2() const = 0;
    virtual bool HasSyncIo() const = 0;
    // Reads from the device; `states` and `errors` get one entry per handle when the call succeeds.
    virtual Result Read(std::span<const std::uint32_t> serverHandles, std::vector<ItemState>& states,
                        std::vector<Result>& errors) = 0;
    virtual Result Write(std::span<const std::uint32_t> serverHandles, std::span<const Variant> values,
                         std::vector<Result>& errors) = 0;
    virtual Result WriteVqt(std::span<const std::uint32_t> serverHandles, std::span<const ItemState> states,
                            std::vector<Result>& errors) = 0;
};

enum class BrowseType { Branch, Leaf };

class Server {
public:
    virtual ~Server() = default;
    virtual Result GetStatus(ServerState& state) = 0;
    // False when the server has no common interface to take a client name.
    virtual bool SetClientName(const QString& name) = 0;
    virtual Result AddGroup(const GroupParameters& parameters, std::shared_ptr<Group>& group,
                            std::uint32_t& serverHandle) = 0;
    virtual Result RemoveGroup(std::uint32_t serverHandle, bool force) = 0;

    // The address space: moving the browse position to a dotted path ("" is the root), the names at the position,
    // and the item id of a name there.
    virtual Result BrowseTo(const QString& path) = 0;
    virtual Result BrowseNames(BrowseType type, std::vector<QString>& names) = 0;
    virtual Result GetItemId(const QString& name, QString& itemId) = 0;
    // Item properties by number; one value and one error per number.
    virtual Result GetItemProperties(const QString& itemId, std::span<const std::uint32_t> ids,
                                     std::vector<Variant>& values, std::vector<Result>& errors) = 0;
};

struct ServerClass {
    QUuid classId;
    QString progId;
};

// The list of a host's OPC DA 2.0 servers.
class ServerList {
public:
    virtual ~ServerList() = default;
    virtual Result EnumerateClasses(std::vector<ServerClass>& classes) = 0;
};

// How servers on hosts are reached. Thread-safe.
class Activation {
public:
    virtual ~Activation() = default;
    virtual Result CreateServerList(const QString& host, std::shared_ptr<ServerList>& list) = 0;
    virtual Result CreateServer(const QString& host, const QUuid& classId, std::shared_ptr<Server>& server) = 0;
};

// The activation in use; the simulated one until another is installed. Installing null restores it.
Activation& CurrentActivation();
void InstallActivation(std::shared_ptr<Activation> activation);

// Whether the server list of a computer can be activated: its result.
Result TestRemoteActivation(const QString& computer);

}  // namespace tv::opc
