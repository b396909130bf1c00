// The records the base keeps: pins, link ends, script objects, channels and devices.
#pragma once

#include "base/contract.h"
#include "platform/automation/receiver.h"
#include "platform/automation/variant.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace jov {

struct PinRecord {
    // What sends, resends and run-mode changes read comes first, so that a visit to a pin touches one or two cache
    // lines rather than the whole record: a project of thousands of components walks every pin several times.
    PinSide side = PinSide::Left;
    bool connected = false;
    bool hasValue = false;
    bool flagA = false;
    bool flagB = false;
    bool linkedToAnotherPage = false;
    std::int32_t number = 0;
    PinType type = PinType::IN_SIGNAL;
    std::int32_t kind = 0;
    // The last value, as it was sent or received.
    float lastFloat = 0;
    std::int32_t lastInt = 0;
    double lastDouble = 0;
    QString label;
    float x = 0;  // fraction of the block width, 0 left
    float y = 0;  // fraction of the block height, 0 top
    QString shortName;
    QString description;
    QString lastText;

    bool IsInput() const { return side == PinSide::Left; }
};

// One end of a link, in the order of wiring. The receiver was resolved when the link was wired.
struct LinkRecord {
    tv::WindowHandle peerWindow = 0;
    tv::DispatchRef peerDispatch;
    std::int32_t ownPin = 0;
    std::int32_t peerPin = 0;
    tv::ValueReceiver* receiver = nullptr;
    tv::LiveHandle peerLiveness;  // of peerWindow, tested on every send

    // An end unlinked while a send walks the list: it stays in place, empty, until the send is over.
    bool IsBlank() const { return peerWindow == 0 && ownPin == 0; }
    // A peer that can still be called: it has a window, a dispatch interface, and the window lives.
    bool IsLive() const { return peerDispatch.object != nullptr && peerLiveness.IsAlive(); }
};

struct ScriptObjectRecord {
    QString name;
    tv::DispatchRef dispatch;
    tv::WindowHandle window = 0;
};

struct ChannelRecord {
    QString name;
    std::int32_t id = 0;  // its high 16 bits identify the device
    float frequency = 1.0f;
    QString unit;
    float fifthValue = 0.1f;
    std::int32_t type = 0;
};

struct DeviceRecord {
    std::int32_t type = 0;
    std::int32_t number = 0;
    std::int32_t idHighWord = 0;
    bool operator==(const DeviceRecord&) const = default;
};

// Whether a channel or a device entered the server's list or left it, as one comparison of two pushes found.
enum class ListChange { Added, Removed };

struct ChannelDeviceLists {
    std::vector<ChannelRecord> newChannels, previousChannels;
    std::vector<DeviceRecord> newDevices, previousDevices;
};

// A pin as a component declares it. Input() and Output() give the usual placement and flags; the setters adjust.
struct PinSpec {
    std::int32_t number;
    QString shortName;
    QString description;
    float x;
    float y;
    PinSide side;
    PinType type;
    std::int32_t kind;
    bool flagA;
    bool flagB;

    PinSpec& At(float fy) {
        y = fy;
        return *this;
    }
    PinSpec& At(float fx, float fy) {
        x = fx;
        y = fy;
        return *this;
    }
    PinSpec& Kind(std::int32_t k) {
        kind = k;
        return *this;
    }
    PinSpec& Flags(bool a, bool b) {
        flagA = a;
        flagB = b;
        return *this;
    }
    PinSpec& Side(PinSide s) {
        side = s;
        return *this;
    }
};

// The value kind that usually travels on a pin type.
std::int32_t DefaultKind(PinType type);

// A pin's name or description from UTF-8 text, decoded once in each library: the pins of every instance of a class
// then share one string instead of each holding a copy.
QString PinText(const char* utf8);

// An input on the left edge, centred, flags (1, 0).
inline PinSpec Input(std::int32_t number, PinType type, const char* shortName, const char* description) {
    return {number, PinText(shortName), PinText(description), 0.0f, 0.5f, PinSide::Left, type, DefaultKind(type), true,
            false};
}

// An output on the right edge, centred, flags (1, 1).
inline PinSpec Output(std::int32_t number, PinType type, const char* shortName, const char* description) {
    return {number, PinText(shortName), PinText(description), 1.0f, 0.5f, PinSide::Right, type, DefaultKind(type), true,
            true};
}

}  // namespace jov
