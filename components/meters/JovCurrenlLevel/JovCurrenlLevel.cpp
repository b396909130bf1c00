// Current level: sends the level (the RMS of the last tenth of a second) of one server channel about ten times a
// second while the scheme runs.
//
// One thread of the library serves every instance: it keeps each instance's channel in use, watches its server time
// and posts a wake-up once that time has moved on by more than 0.1 s. The level itself is read and sent on the
// instance's GUI thread when the wake-up arrives. The thread starts with the first instance and ends by itself after
// the last one has closed.
#include "base/component.h"
#include "components/channels/common/server_client.h"

#include "platform/window/post.h"
#include "platform/window/worker.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace ch = jov::channels;

namespace {

// The wake-up posted to a component window, wParam = lParam = 0.
constexpr tv::Message kLevelTick = tv::UserMessage(248);
constexpr int kServerControlId = 1001;
constexpr double kTickSeconds = 0.1;
constexpr int kPassMs = 100;
constexpr std::int32_t kNoChannel = -1;

struct Record {
    tv::WindowHandle window = 0;
    tv::CDOstrel* server = nullptr;
    double lastTime = 0;     // server time of the last wake-up posted
    double currentTime = 0;  // server time read in the last pass
    std::int32_t position = kNoChannel;
};

// The library's registration list and the thread that serves it. Every access to the list goes through the lock;
// the thread calls a record's server outside it, and a closing instance waits until that call has returned before
// its server goes.
struct Registry {
    std::mutex lock;
    std::condition_variable released;
    std::vector<Record> records;
    const tv::CDOstrel* inUse = nullptr;  // the server the thread is calling now
    tv::Worker worker;
};

// Made once and kept for the life of the process, so that the thread never outlives its list.
Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

// One pass over the instances; false when there were none, which ends the thread.
bool Pass(Registry& r) {
    std::vector<tv::WindowHandle> windows;
    {
        std::lock_guard guard(r.lock);
        if (r.records.empty()) return false;
        for (const Record& record : r.records)
            windows.push_back(record.window);
    }
    for (const tv::WindowHandle window : windows) {
        tv::CDOstrel* server = nullptr;
        std::int32_t position = kNoChannel;
        {
            std::lock_guard guard(r.lock);
            const auto it = std::ranges::find(r.records, window, &Record::window);
            if (it == r.records.end()) continue;  // closed meanwhile
            server = it->server;
            position = it->position;
            r.inUse = server;
        }
        double now = 0;
        const bool served = server->HasWindow();
        if (served) {
            server->KeepChannelInUse(position < 0 ? 0 : position);
            now = server->GetServerTime();
        }
        bool wake = false;
        {
            std::lock_guard guard(r.lock);
            r.inUse = nullptr;
            const auto it = std::ranges::find(r.records, window, &Record::window);
            if (served && it != r.records.end()) {
                it->currentTime = now;
                if (it->currentTime - it->lastTime > kTickSeconds) {
                    it->lastTime = it->currentTime;
                    wake = true;
                }
            }
        }
        r.released.notify_all();
        if (wake && tv::IsWindow(window)) tv::PostMessage(window, kLevelTick);
    }
    return true;
}

void Serve(const std::stop_token& stop) {
    Registry& r = TheRegistry();
    while (!stop.stop_requested() && Pass(r))
        if (!tv::Worker::Wait(stop, std::chrono::milliseconds(kPassMs))) break;
}

void Register(tv::WindowHandle window, tv::CDOstrel* server, double time) {
    Registry& r = TheRegistry();
    bool first = false;
    {
        std::lock_guard guard(r.lock);
        r.records.push_back({window, server, time, time, kNoChannel});
        first = r.records.size() == 1;
    }
    // A thread that has not yet seen the list empty is stopped and joined before the new one starts.
    if (first) r.worker.Start(Serve);
}

void SetPosition(tv::WindowHandle window, std::int32_t position) {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    for (Record& record : r.records)
        if (record.window == window) record.position = position;
}

// Removes the window's first record and returns once the thread no longer calls its server; the last one out also
// waits for the thread to end.
void Unregister(tv::WindowHandle window, const tv::CDOstrel* server) {
    Registry& r = TheRegistry();
    bool last = false;
    {
        std::unique_lock guard(r.lock);
        const auto it = std::ranges::find(r.records, window, &Record::window);
        if (it != r.records.end()) r.records.erase(it);
        r.released.wait(guard, [&] { return r.inUse != server; });
        last = r.records.empty();
    }
    if (last) r.worker.Stop();
}

}  // namespace

class CJovCurrenlLevelCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovCurrenlLevelCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    CJovCurrenlLevelCtrl() { EnableConnectToServer(); }

private:
    enum Pin { kChannel = 1, kLevel };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Текущий уровень"));
        AddPin(jov::Input(kChannel, jov::PinType::IN_POLYSIGNAL, "Канал", "Текущий канал")
                   .At(0, 0.5f)
                   .Kind(jov::kind::kInteger)
                   .Flags(false, false));
        AddPin(jov::Output(kLevel, jov::PinType::OUT_SIGNAL, "Уровень", "Текущий уровень сигнала")
                   .At(1, 0.5f)
                   .Kind(jov::kind::kFloat)
                   .Flags(true, true));
        // The connect's answer is not looked at: without a server the instance is simply never woken.
        if (server_.Create(this, this, kServerControlId, {}, true)) server_.Connect();
        Register(Handle(), &server_, server_.GetServerTime());
        registered_ = true;
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
    }

    void OnClose() override {
        if (registered_) Unregister(Handle(), &server_);
        registered_ = false;
        server_.Disconnect();
        server_.Destroy();
        CJovBasicOle::OnClose();
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == kLevelTick) {
            OnTick();
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    void OnTick() {
        if (!RunFlag()) return;
        if (position_ >= 0) {
            SendValue(kLevel, HelpString(), server_.GetChannelLevel(position_));
        } else {
            SendValue(kLevel, HelpString(), std::bit_cast<std::int32_t>(0.0f), jov::kind::kFloat7);
        }
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kChannel) {
            position_ = kNoChannel;
            const auto& channels = ChannelLists().newChannels;
            const auto parsed = ch::ParseChannelText(in.label, channels);
            if (!parsed.empty() && !channels.empty()) {
                if (auto at = ch::LastPositionById(channels, parsed.front().id)) position_ = *at;
            }
            SetPosition(Handle(), position_);
        }
        CJovBasicOle::RefreshData(in);
    }

    tv::CDOstrel server_;
    std::int32_t position_ = kNoChannel;
    bool registered_ = false;
};

JOV_COMPONENT(CJovCurrenlLevelCtrl, {.progId = "JovCurrenlLevelCtrl.1",
                                     .name = "Текущий уровень",
                                     .group = jov::Group::Analysis,
                                     .icon = "≋",
                                     .help = "Текущий уровень (среднеквадратичное значение) канала сервера, около "
                                             "десяти раз в секунду во время работы схемы"})
