// Imbalance: the rotation speed of a rotor and the imbalance (g·cm) with the angles of its maximum and minimum, from
// a once-per-revolution tacho channel and an accelerometer channel of the server.
//
// The component reads both channels itself, a tenth of a second at a time, into sliding windows of the averaging
// time; each full window is reduced to one set of outputs. Reading stops when the channels vanish or a read fails;
// the component stays in place and measures again at its next start.
#include "base/component.h"
#include "components/channels/common/server_client.h"
#include "components/meters/JOVImBalance/imbalance_math.h"
#include "components/meters/common/shift_buffer.h"

#include "platform/automation/array.h"
#include "platform/files/numbers.h"
#include "platform/window/window.h"
#include "suite/ipp/jov_ipp.h"

#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace ch = jov::channels;
namespace meters = jov::meters;

namespace {

constexpr int kServerControlId = 1700;
constexpr std::uint32_t kAcquisitionTimer = 1;
constexpr tv::Clock::Ms kAcquisitionPeriod = 20;
constexpr int kChannelPins = 2;
constexpr std::int32_t kNone = -1;
constexpr std::int32_t kGone = -1;
constexpr double kBlockTime = 0.1;

// The server control's events.
enum ServerEvent : tv::DispId {
    kChannelsChanged = 1,
    kAcquisitionStopped = 2,
    kAcquisitionStarted = 3,
    kReadPosition = 4,
};

// GetData: the first sample asked for is older than the history; the block counts as read.
constexpr std::int32_t kTooOld = -14;

// Whole tenths and whole blocks: a quotient a rounding error short of a whole number counts as that number, so that
// 0.3 s stays 0.3 s (and three blocks) through every save and load.
double TruncTolerant(double x) {
    return std::trunc(x + 1e-9 * std::max(1.0, std::abs(x)));
}

class CJOVImBalanceCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVImBalanceCtrl>& m) {
        using C = CJOVImBalanceCtrl;
        m.Property(1, "TimeAverage", "Время усреднения, с (десятые доли)", &C::GetTimeAverage, &C::SetTimeAverage);
        m.Property(2, "FreqBalance", "Частота балансировки, об/мин", &C::GetFreqBalance, &C::SetFreqBalance);
        m.Property(3, "Activate", "Измерение при запуске схемы", &C::GetActivate, &C::SetActivate);
        m.Property(4, "MultiFactor", "Множитель пересчёта перемещения в дисбаланс", &C::GetMultiFactor,
                   &C::SetMultiFactor);
        m.Property(5, "DegreFactor", "Показатель степени частоты балансировки в пересчёте", &C::GetDegreFactor,
                   &C::SetDegreFactor);
    }

    CJOVImBalanceCtrl() {
        ippInit();
        EnableConnectToServer();
        requested_.fill(kNone);
        ids_.fill(kNone);
    }

    QString GetTimeAverage() const { return tv::FormatFixed(averaging_, 1); }
    // A text that holds no number leaves the time as it was.
    void SetTimeAverage(QString text) {
        if (const auto scanned = tv::ScanNumber(text); scanned && std::isfinite(scanned->value)) {
            const double v = scanned->value;
            averaging_ = v > 0.1 ? TruncTolerant(v / 0.1) * 0.1 : 0.1;
        }
        SetModifiedFlag();
    }
    float GetFreqBalance() const { return balancing_ * 60; }
    void SetFreqBalance(float revPerMinute) {
        if (revPerMinute > 0) balancing_ = revPerMinute / 60;
        SetModifiedFlag();
    }
    std::int32_t GetActivate() const { return activate_ ? 1 : 0; }
    void SetActivate(std::int32_t v) {
        activate_ = v != 0;
        SetModifiedFlag();
    }
    float GetMultiFactor() const { return multiFactor_; }
    void SetMultiFactor(float v) {
        multiFactor_ = v;
        SetModifiedFlag();
    }
    float GetDegreFactor() const { return degreFactor_; }
    void SetDegreFactor(float v) {
        degreFactor_ = v;
        SetModifiedFlag();
    }

private:
    enum Pin { kTachoPin = 1, kAccelerometerPin, kOnOffPin, kSpeedPin, kImbalancePin, kMaxAnglePin, kMinAnglePin };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Параметры дисбаланса"));
        using enum jov::PinSide;
        using jov::PinType;
        AddPin(kTachoPin, "Канал ДО", "Имя канала датчика оборотов", 0, 0.25f, Left, PinType::IN_POLYSIGNAL,
               jov::kind::kInteger, false, false);
        AddPin(kAccelerometerPin, "Канал А1", "Имя канала акселерометра №1", 0, 0.5f, Left, PinType::IN_POLYSIGNAL,
               jov::kind::kInteger, false, false);
        AddPin(kOnOffPin, "Вкл/выкл", "Включение/выключение", 0, 0.75f, Left, PinType::IN_BOOL, jov::kind::kInteger,
               true, false);
        AddPin(kSpeedPin, "Скорость", "Скорость вращения, об/мин", 1, 0.2f, Right, PinType::OUT_SIGNAL,
               jov::kind::kFloat, true, true);
        AddPin(kImbalancePin, "Дисбаланс", "Величина дисбаланса, г*см", 1, 0.4f, Right, PinType::OUT_SIGNAL,
               jov::kind::kFloat, true, true);
        AddPin(kMaxAnglePin, "Угол Max", "Угол максимума, град. от 0 до 360", 1, 0.6f, Right, PinType::OUT_SIGNAL,
               jov::kind::kFloat, true, true);
        AddPin(kMinAnglePin, "Угол Min", "Угол минимума, град. от 0 до 360", 1, 0.8f, Right, PinType::OUT_SIGNAL,
               jov::kind::kFloat, true, true);
        AddPropertyManagerPin();
        // Connected only when a measurement starts.
        server_.Create(this, this, kServerControlId, {}, false);
        MakeWindows(kChannelPins, static_cast<int>(meters::CRevolutionAnalyser::kDefaultRate),
                    static_cast<int>(meters::CRevolutionAnalyser::kDefaultRate * kBlockTime));
    }

    // Only the version is stored: the settings travel as properties.
    void DoPropExchange(tv::PropExchange& px) override {
        ClearExchangeBaseFlag();
        ExchangeBaseProperties(px, 0x10000);
        SetModifiedFlag();
    }

    void OnClose() override {
        KillTimer(kAcquisitionTimer);
        measuring_ = false;
        windows_.clear();
        server_.Disconnect();
        server_.Destroy();
        CJovBasicOle::OnClose();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (RunFlag() && activate_)
            Start();
        else
            Stop();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kTachoPin || in.pin == kAccelerometerPin) {
            ChooseChannel(in.pin - 1, in.label);
        } else if (in.pin == kOnOffPin && RunFlag()) {
            if (in.AsInt() == 1)
                Start();
            else
                Stop();
        }
        CJovBasicOle::RefreshData(in);
    }

    void ChooseChannel(int c, const QString& text) {
        const auto& channels = ChannelLists().newChannels;
        const auto parsed = ch::ParseChannelText(text, channels);
        requested_[c] = kNone;
        if (parsed.empty() || channels.empty()) return;
        for (std::size_t i = 0; i < channels.size(); ++i) {
            if (channels[i].id != parsed.front().id) continue;
            requested_[c] = static_cast<std::int32_t>(i);
            std::int32_t id = kNone;
            server_.GetChannelId(requested_[c], id);
            ids_[c] = id;
            if (measuring_) Start();
            return;
        }
    }

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        if (&child == server_.GetControl()) {
            const double argument = args.empty() ? 0.0 : args[0].ToDouble().value_or(0.0);
            switch (event) {
                case kChannelsChanged:
                    OnChannelsChanged();
                    break;
                case kAcquisitionStopped:
                    nextRead_ = 0;
                    break;
                case kAcquisitionStarted:
                    if (argument != 0) nextRead_ = 0;
                    break;
                case kReadPosition:
                    nextRead_ = argument;
                    break;
                default:
                    break;
            }
        }
        CJovBasicOle::OnChildEvent(child, event, args);
    }

    // The channels are found again by their server ids; a measurement goes on only when all of them still exist.
    void OnChannelsChanged() {
        const bool wasMeasuring = measuring_;
        Stop();
        bool found = true;
        const std::int32_t count = server_.GetChannelCount();
        for (int c = 0; c < kChannelPins; ++c) {
            if (requested_[c] == kNone) continue;
            requested_[c] = kNone;
            for (std::int32_t j = 0; j < count; ++j) {
                std::int32_t id = kNone;
                if (server_.GetChannelId(j, id) == 0 && id == ids_[c]) {
                    requested_[c] = j;
                    break;
                }
            }
            found = found && requested_[c] != kNone;
        }
        if (wasMeasuring && found) Start();
    }

    void Stop() {
        KillTimer(kAcquisitionTimer);
        measuring_ = false;
        server_.Disconnect();
    }

    void Start() {
        KillTimer(kAcquisitionTimer);
        blocksRead_ = 0;
        measuring_ = false;
        if (requested_[0] == kNone) return;
        used_.assign(1, requested_[0]);
        for (int c = 1; c < kChannelPins; ++c)
            if (requested_[c] != kNone) used_.push_back(requested_[c]);
        if (used_.size() < 2) return;

        ch::ReportConnectError(*this, server_.Connect());
        const float fs = server_.GetChannelFrequency(used_[0]);
        for (std::size_t i = 1; i < used_.size(); ++i)
            if (server_.GetChannelFrequency(used_[i]) != fs) return;

        // A rate below 10 Hz gives no block, a balancing frequency above the rate no point per revolution: neither
        // can be measured. The window is a whole number of blocks, so that every sample of it is read.
        const float block = std::trunc(fs * static_cast<float>(kBlockTime));
        const float points = std::trunc(fs / balancing_);
        const double blocksPerWindow = TruncTolerant(averaging_ / kBlockTime);
        if (!(block >= 1) || !(points >= 1) || !(block * blocksPerWindow <= INT_MAX)) return;
        const int blockSamples = static_cast<int>(block);
        const int windowSamples = static_cast<int>(blocksPerWindow) * blockSamples;
        if (!MakeWindows(static_cast<int>(used_.size()), windowSamples, blockSamples)) return;
        if (readBuffer_.Count() != static_cast<std::size_t>(blockSamples))
            readBuffer_ = tv::ArrayView::NewFloats(static_cast<std::size_t>(blockSamples));
        analyser_.SetRate(fs);
        analyser_.SetPoints(static_cast<int>(points));
        analyser_.SetVibrationChannels(static_cast<int>(used_.size()) - 1);
        blocksPerWindow_ = static_cast<int>(blocksPerWindow);

        const double t = server_.GetChannelTime(used_[0]);
        measuring_ = true;
        nextRead_ = std::trunc(t * 10 + 0.5) * 0.1 + kBlockTime;
        SetTimer(kAcquisitionTimer, kAcquisitionPeriod);
    }

    // Windows for `count` channels of `size` samples in blocks of `block`; false when they cannot be had.
    bool MakeWindows(int count, int size, int block) {
        const auto n = static_cast<std::size_t>(count);
        if (windows_.size() != n) {
            windows_.clear();
            for (std::size_t i = 0; i < n; ++i) {
                windows_.push_back(std::make_unique<meters::CShiftBuffer<float>>());
                windows_.back()->Create(size, block);
            }
        } else if (windows_.front()->Size() != size || windows_.front()->Block() != block) {
            for (auto& w : windows_) {
                if (w->Size() != size) w->SetSize(size);
                if (w->Block() != block) w->SetBlockSize(block);
            }
        }
        return std::ranges::all_of(windows_, [&](const auto& w) {
            return w->Buffer() != nullptr && w->Size() == size && w->Block() == block;
        });
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kAcquisitionTimer && measuring_ && !Acquire()) return;
        CJovBasicOle::OnTimer(id);
    }

    // One tick: a block of every channel once all of them hold data past the next read time. False when the
    // measurement had to stop or the component went away meanwhile.
    bool Acquire() {
        bool gone = true, ready = true;
        for (const std::int32_t position : used_) {
            // Every used channel is kept in use, whatever the ones before it answered.
            const bool vanished = server_.KeepChannelInUse(position) == kGone;
            gone = gone && vanished;
            if (ready) ready = server_.GetChannelTime(position) > nextRead_;
        }
        if (gone) {
            Stop();
            return false;
        }
        if (!ready) return true;
        const auto block = static_cast<std::int32_t>(windows_.front()->Block());
        for (std::size_t i = 0; i < used_.size(); ++i) {
            const std::int32_t r = server_.GetData(used_[i], 0, nextRead_, block, readBuffer_);
            if (!server_.HasWindow() || (r != 0 && r != kTooOld)) {
                Stop();
                return false;
            }
            // A block too old for the history leaves the window's last block as it was.
            windows_[i]->Advance(r == 0 ? readBuffer_.Floats() : std::span<const float>());
        }
        if (++blocksRead_ >= blocksPerWindow_) {
            blocksRead_ = 0;
            const tv::WindowHandle own = Handle();
            ProcessWindow();
            if (!tv::IsWindow(own)) return false;
        }
        nextRead_ += kBlockTime;
        return true;
    }

    void ProcessWindow() {
        std::vector<std::span<float>> vibration;
        for (std::size_t i = 1; i < windows_.size(); ++i)
            vibration.push_back(windows_[i]->Window());
        analyser_.Process(windows_.front()->Window(), vibration);

        const meters::RevolutionComponent& first = analyser_.Result(0);
        float imbalance = first.amplitude * 1000 * multiFactor_ * std::pow(balancing_, degreFactor_);
        if (server_.GetChannelUnit(used_[1]) == u"g") imbalance *= 9.807f;
        const tv::WindowHandle own = Handle();
        for (const auto& [pin, value] :
             {std::pair{kSpeedPin, analyser_.Speed()}, std::pair{kImbalancePin, imbalance},
              std::pair{kMaxAnglePin, first.maxAngle}, std::pair{kMinAnglePin, first.minAngle}}) {
            if (!tv::IsWindow(own)) return;
            SendValue(pin, HelpString(), value);
        }
    }

    tv::CDOstrel server_;
    meters::CRevolutionAnalyser analyser_;
    bool activate_ = true;
    bool measuring_ = false;
    std::array<std::int32_t, kChannelPins> requested_{};  // positions in the host's list, tacho first
    std::array<std::int32_t, kChannelPins> ids_{};        // the server's ids of those channels
    std::vector<std::int32_t> used_;                      // the positions being read, tacho first
    std::vector<std::unique_ptr<meters::CShiftBuffer<float>>> windows_;
    tv::ArrayView readBuffer_;
    float balancing_ = 200.0f;  // Hz
    double averaging_ = 1.0;    // s
    double nextRead_ = 0;       // server time, s
    int blocksRead_ = 0;
    int blocksPerWindow_ = 10;
    float multiFactor_ = 0.00013f;
    float degreFactor_ = 3.5f;
};

}  // namespace

JOV_COMPONENT(CJOVImBalanceCtrl, {.progId = "JOV.ImBalance.1",
                                  .name = "Дисбаланс",
                                  .group = jov::Group::Analysis,
                                  .icon = "г·см",
                                  .help = "Скорость вращения ротора, величина дисбаланса и углы его максимума и "
                                          "минимума по каналам датчика оборотов и акселерометра",
                                  .compInfoProgId = "JOV.InBalance.1"})
