// Components made for the hosting tests, beside the real ones: a probe with an input, an output and an ALL input
// that writes what the host does to it into a journal, and variants of it under the ProgIDs that the run order
// treats apart, with an operator appearance, asking for array buffers or announcing itself to the server.
#pragma once

#include "base/component.h"

#include <QString>

#include <string>
#include <vector>

namespace hostprobe {

// What happened to a probe, in order.
struct Entry {
    std::string what;  // "run", "stop", "post", "level", "publish", "genparam", "service"
    QString progId;
    std::int32_t queue = 0;
    bool operatorInstance = false;
    std::int64_t value = 0;
    double number = 0;
};
std::vector<Entry>& Journal();
std::vector<Entry> JournalOf(const std::string& what);

inline constexpr const char* kProbe = "Test.HostProbe.1";
inline constexpr const char* kTwin = "Test.HostTwin.1";  // has an operator appearance
inline constexpr const char* kArrays = "Test.HostArrays.1";
inline constexpr const char* kServerClient = "Test.HostServerClient.1";
inline constexpr const char* kOldServerClient = "Test.HostOldServerClient.1";  // refuses fillDevices
inline constexpr const char* kScript = "JOV.Script.1";
inline constexpr const char* kInitialization = "JOV.Initialization.1";
inline constexpr const char* kAssistant = "JOV.Assistant.1";

class Probe : public CJovBasicOle {
public:
    enum Pin { kIn = 1, kOut, kAll, kManager };

    static void Describe(tv::Members<Probe>& m);

    using CJovBasicOle::SendValue;
    using CJovBasicOle::SetReportMode;

    // Buffers handed to a kArrays probe at creation, and the indexes that came with them.
    tv::ArrayView floats, moreFloats, strings, doubles;
    std::int32_t floatsIndex = -1, moreFloatsIndex = -1;
    // What an assistant was given: (window, caption) pairs.
    std::vector<std::pair<std::int32_t, QString>> neighbours;
    int neighbourResets = 0;
    std::int32_t FillNeighbourList(std::int32_t window, QString caption, tv::DispatchRef dispatch);
    // The poll method that the frame calls for the components of the poll list.
    std::int32_t Poll() { return ++polls; }
    int polls = 0;

protected:
    void OnCreate() override;
    void SetRunMode(bool run) override;
    void PostRunFromScada(std::int32_t unused) override;
    std::int32_t OnChangeGenParam(std::int32_t parameter, float value, QString text) override;
    void RefreshData(const tv::Arrival& in) override;
    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override;

    void Note(std::string what, std::int64_t value = 0);
};

class ServerClientProbe : public Probe {
public:
    ServerClientProbe() { EnableConnectToServer(); }
};

// A client built before devices were pushed: its fillDevices fails.
class OldServerClientProbe final : public ServerClientProbe {
public:
    static void Describe(tv::Members<OldServerClientProbe>& m);
    std::int32_t RefuseDevices(std::int32_t, std::int32_t, std::int32_t);
};

// Registers the probes' factories once for the test program.
void RegisterProbes();

}  // namespace hostprobe
