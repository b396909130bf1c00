// Channel listening: plays one measurement-server channel on the sound output. One playback state serves every
// listener of the library: a worker reads the chosen channel in blocks of 0.1 s, scales them by the channel's
// allowed level, the volume and the gain, and pushes them as 16-bit mono sound. The worker and the library's server
// control live from the first listener's creation to the last one's close, which joins the worker before the control
// goes. Without a sound device the worker goes on reading and scaling, and nothing is heard.
#include "base/component.h"
#include "components/channels/JOVListener/sound_block.h"
#include "components/channels/common/server_client.h"
#include "components/channels/common/sound_output.h"
#include "platform/window/worker.h"

#include <QMediaDevices>

#include <array>
#include <atomic>

namespace ch = jov::channels;
namespace ls = jov::channels::listener;

namespace {

constexpr std::int32_t kNoChannel = -1;
constexpr std::int32_t kListedFrequencies = 40;
constexpr int kPassMs = 30;

// What the GUI thread sets and the worker reads on its next pass, each as a whole value.
struct Playback {
    std::atomic<bool> reconfigure{true};
    std::atomic<bool> running{false};
    std::atomic<bool> on{false};
    std::atomic<std::int32_t> volumeWord{ls::kVolumeHalf};
    std::atomic<double> gain{1.0};
    std::atomic<std::int32_t> index{kNoChannel};
    std::atomic<double> chosenFrequency{0};
    std::atomic<bool> silent{false};  // the worker's last opening of the sound output failed

    // The GUI thread's own.
    struct Site final : tv::ControlSite {
        void OnControlEvent(tv::Control&, tv::DispId event, std::span<tv::Variant>) override;
    } site;
    tv::CDOstrel server;
    std::int32_t chosenId = 0;  // the chosen channel's id, by which it is found again
    int listeners = 0;
    bool silenceTold = false;  // a listener recorded that nothing can be heard
    tv::Worker worker;         // joined before the server control goes
};

// Made once and kept for the life of the process, so that nothing of it is torn down after the application.
Playback& ThePlayback() {
    static Playback* playback = new Playback;
    return *playback;
}

// Chooses the channel at a position of the server's list (none for kNoChannel); the worker sets itself up anew.
void Select(Playback& p, std::int32_t position) {
    if (position == kNoChannel) {
        p.index = kNoChannel;
        return;
    }
    p.chosenFrequency = p.server.GetChannelFrequency(position);
    p.index = position;
    p.reconfigure = true;
}

// After the server's list changed the chosen channel is found again by its id; one that went is played no more.
void Playback::Site::OnControlEvent(tv::Control&, tv::DispId event, std::span<tv::Variant>) {
    constexpr tv::DispId kListChanged = 1;
    Playback& p = ThePlayback();
    if (event != kListChanged || p.chosenId == 0) return;
    std::int32_t found = kNoChannel;
    for (std::int32_t i = 0; i < p.server.GetChannelCount(); ++i) {
        std::int32_t id = 0;
        if (p.server.GetChannelId(i, id) == 0 && id == p.chosenId) found = i;
    }
    if (found != p.index) Select(p, found);
}

// The worker's own state: the channel it plays and its buffers.
class Player {
public:
    Player(Playback& p, QAudioDevice device) : p_(p), out_(std::move(device)) {}

    void Run(const std::stop_token& stop) {
        p_.silent = !out_.Open(ls::kOutputRate, 1);
        while (!stop.stop_requested()) {
            out_.Serve();
            if (p_.reconfigure.exchange(false)) Reconfigure();
            // A channel chosen since the last set-up waits for the next one.
            if (index_ != kNoChannel && p_.index.load() == index_) Pass(stop);
            if (!tv::Worker::Wait(stop, std::chrono::milliseconds(kPassMs))) break;
        }
        out_.Close();
    }

private:
    void Reconfigure() {
        index_ = p_.index.load();
        if (index_ == kNoChannel) return;
        tv::CDOstrel& server = p_.server;
        const std::int32_t known = std::clamp(server.GetChannelCount(), 0, kListedFrequencies);
        for (std::int32_t i = 0; i < known; ++i)
            frequencies_[static_cast<std::size_t>(i)] = server.GetChannelFrequency(i);
        maxLevel_ = server.GetChannelMaxLevel(index_);
        // The table holds the first channels only; those after them are asked for.
        const double frequency =
            index_ < known ? frequencies_[static_cast<std::size_t>(index_)] : server.GetChannelFrequency(index_);
        shape_ = ls::ShapeOf(p_.chosenFrequency.load(), frequency);
        if (!shape_.Playable()) {
            index_ = kNoChannel;
            return;
        }
        block_ = tv::ArrayView::NewFloats(static_cast<std::size_t>(shape_.n));
        sound_.assign(static_cast<std::size_t>(shape_.m), 0);
        p_.silent = !out_.Open(shape_.rate, shape_.m);
        next_ = server.GetChannelTime(index_);
    }

    // One block when the channel has data past the next block's end and the listener is running and switched on.
    void Pass(const std::stop_token& stop) {
        tv::CDOstrel& server = p_.server;
        const double now = server.GetChannelTime(index_);
        if (!(now > next_) || !p_.running.load() || !p_.on.load()) return;
        const std::span<float> samples = block_.WritableFloats();
        // A failed read plays silence rather than the previous block again.
        if (server.GetData(index_, 0, next_, shape_.n, block_) != 0) std::fill(samples.begin(), samples.end(), 0.0f);
        while (!out_.HasRoom()) {
            if (!tv::Worker::Wait(stop, std::chrono::milliseconds(1))) return;
            out_.Serve();
        }
        ls::MakeBlock(samples, shape_.step, maxLevel_, p_.volumeWord.load(), p_.gain.load(), sound_);
        out_.Write(sound_);
        next_ += ls::kBlockSeconds;
        if (now - next_ > 0.5) next_ = now;
    }

    Playback& p_;
    ch::SoundOutput out_;
    std::int32_t index_ = kNoChannel;
    std::array<float, kListedFrequencies> frequencies_{};
    double maxLevel_ = 0;
    ls::Shape shape_;
    tv::ArrayView block_;
    std::vector<std::int16_t> sound_;
    double next_ = 0;
};

}  // namespace

class CJovListenerCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovListenerCtrl>& m) {
        using C = CJovListenerCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Volume", "Громкость, % (0 - 100)", &C::GetVolume, &C::SetVolume);
        m.Property(2, "Gain", "Усиление, дБ (-50 - 100)", &C::GetGain, &C::SetGain);
        m.Property(3, "Activate", "Включение прослушивания", &C::GetActivate, &C::SetActivate);
    }

    CJovListenerCtrl() { EnableConnectToServer(); }

    float GetVolume() const { return ls::VolumePercent(ThePlayback().volumeWord); }
    void SetVolume(float percent) {
        ThePlayback().volumeWord = ls::VolumeWord(percent);
        SetModifiedFlag();
    }
    float GetGain() const { return ls::DecibelsOf(ThePlayback().gain); }
    void SetGain(float decibels) {
        ThePlayback().gain = ls::GainOf(decibels);
        SetModifiedFlag();
    }
    tv::VBool GetActivate() const { return tv::VBool(ThePlayback().on.load()); }
    void SetActivate(tv::VBool on) {
        ThePlayback().on = static_cast<bool>(on);
        if (on) TellSilence();
        SetModifiedFlag();
    }

private:
    enum Pin { kChannel = 1, kVolume, kGain, kOnOff };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Прослушивание канала"));
        AddPin(jov::Input(kChannel, jov::PinType::IN_POLYSIGNAL, "Канал", "ID сигнального канала")
                   .At(0, 0.2f)
                   .Kind(jov::kind::kInteger)
                   .Flags(false, false));
        AddPin(jov::Input(kVolume, jov::PinType::IN_SIGNAL, "Громкость", "Уровень громкости")
                   .At(0, 0.4f)
                   .Kind(jov::kind::kFloat));
        AddPin(jov::Input(kGain, jov::PinType::IN_SIGNAL, "Усиление", "Усиление").At(0, 0.6f).Kind(jov::kind::kFloat));
        AddPin(jov::Input(kOnOff, jov::PinType::IN_BOOL, "Вкл\\Выкл", "Включение\\Выключение")
                   .At(0, 0.8f)
                   .Kind(jov::kind::kInteger));
        AddPropertyManagerPin();

        Playback& p = ThePlayback();
        ++p.listeners;
        counted_ = true;
        if (!p.server.HasWindow()) {
            // The worker calls the control, so it pauses while a control is made for it.
            p.worker.Stop();
            ch::CreateServerControl(*this, p.server, nullptr, &p.site);
        } else {
            p.server.Connect();
        }
        p.reconfigure = true;
        p.volumeWord = ls::kVolumeHalf;
        p.gain = 1.0;
        p.running = false;
        p.on = false;
        if (!p.worker.Running()) {
            // Looked up here: the media devices belong to the GUI thread.
            QAudioDevice device = QMediaDevices::defaultAudioOutput();
            p.worker.Start([&p, device](std::stop_token stop) { Player(p, device).Run(stop); });
        }
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
    }

    // The last listener stops the worker and closes the library's server control.
    void OnClose() override {
        Playback& p = ThePlayback();
        if (counted_ && --p.listeners == 0) {
            p.worker.Stop();
            p.index = kNoChannel;
            p.chosenId = 0;
            p.silenceTold = false;  // the next worker opens the sound output anew
            p.server.Disconnect();
            p.server.Destroy();
        }
        counted_ = false;
        CJovBasicOle::OnClose();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        ThePlayback().running = RunFlag();
        if (run) TellSilence();
    }

    // Without a sound device the listener plays on unheard: recorded once while the worker lives, when a listener is
    // to be heard.
    void TellSilence() {
        Playback& p = ThePlayback();
        if (!p.silent || p.silenceTold) return;
        p.silenceTold = true;
        ReportFailure(QStringLiteral("канал не слышен: нет устройства вывода звука"));
    }

    void RefreshData(const tv::Arrival& in) override {
        Playback& p = ThePlayback();
        switch (in.pin) {
            case kChannel:
                Choose(in.label);
                break;
            case kVolume:
                p.volumeWord = ls::VolumeWord(Number(in));
                break;
            case kGain:
                p.gain = ls::GainOf(Number(in));
                break;
            case kOnOff:
                p.on = (in.bits & 0xFF) != 0;
                if (p.on) TellSilence();
                break;
            default:
                break;
        }
        CJovBasicOle::RefreshData(in);
    }

    static float Number(const tv::Arrival& in) {
        return jov::kind::IsFloat(in.kind) ? in.AsFloat() : static_cast<float>(in.AsInt());
    }

    // The first channel of the text, found by id in the pushed list (the last of several wins); none when absent.
    void Choose(const QString& text) {
        Playback& p = ThePlayback();
        const auto& channels = ChannelLists().newChannels;
        const auto parsed = ch::ParseChannelText(text, channels);
        p.chosenId = 0;
        Select(p, kNoChannel);
        if (parsed.empty() || channels.empty()) return;
        const auto at = ch::LastPositionById(channels, parsed.front().id);
        if (!at) return;
        p.chosenId = parsed.front().id;
        Select(p, *at);
    }

    bool counted_ = false;  // among the library's listeners
};

JOV_COMPONENT(CJovListenerCtrl, {.progId = "JOV.Listener.1",
                                 .name = "Прослушивание канала",
                                 .group = jov::Group::Channel,
                                 .icon = "♫",
                                 .help = "Воспроизводит канал сервера через звуковой выход компьютера",
                                 .classId = "{67A10FAE-C948-4449-A854-69F4855F71EE}"})
