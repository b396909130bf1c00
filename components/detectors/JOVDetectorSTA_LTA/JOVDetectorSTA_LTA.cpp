// The STA/LTA detector: one server channel (scalar mode) or the three axes of a sensor (vector mode), read in blocks
// of 0.5 s, band-filtered and watched by an STA/LTA trigger. The channels' amplitude goes back to the server as a
// channel of the detector's own; at a trigger start the event flag rises, and once the time after the start has
// been read the event window is cut out of the trigger's windows and handed to a worker, which finds the onset and
// sends its time and the event's samples.
#include "base/component.h"
#include "components/channels/common/float_buffer.h"
#include "components/channels/common/server_client.h"
#include "components/detectors/common/calc_worker.h"
#include "components/detectors/common/channel_choice.h"
#include "components/detectors/common/date_time_text.h"
#include "components/detectors/common/event_window.h"
#include "components/detectors/common/seismic_sensor.h"
#include "components/detectors/common/sensor_server.h"
#include "components/detectors/common/sta_lta.h"
#include "platform/files/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

namespace det = jov::detectors;

constexpr int kServerControlId = 1700;
constexpr std::uint32_t kReadTimer = 1;
constexpr std::uint32_t kVitalityTimer = 2;
constexpr std::uint32_t kAlignTimer = 3;  // the pause before the read time follows the server's new times
constexpr tv::Clock::Ms kReadPeriod{20};
constexpr int kCapacity = 25000;  // the trigger's windows, for the life of the component
constexpr double kBlockTime = 0.5;
constexpr float kSpreadLimit = 1.0f;
constexpr double kLowestFrequency = 100;
constexpr int kLeastStaLength = 10;
constexpr int kAxes = 3;

const QString kScalarMode = QStringLiteral("Скалярный");
const QString kVectorMode = QStringLiteral("Векторный 3D");

}  // namespace

class CJOVDetectorSTA_LTACtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVDetectorSTA_LTACtrl>& m) {
        using C = CJOVDetectorSTA_LTACtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Activate", "Включение детектора", &C::GetActivate, &C::SetActivate);
        m.Property(2, "Signal", "Вид сигнала: Скалярный; Векторный 3D;", &C::GetSignal, &C::SetSignal);
        m.Property(3, "PeriodVitality", "Период сигнала живучести, с", &C::GetPeriodVitality, &C::SetPeriodVitality);
        m.Property(4, "Fmin", "Нижняя частота полосового фильтра, Гц", &C::GetFmin, &C::SetFmin);
        m.Property(5, "Fmax", "Верхняя частота полосового фильтра, Гц", &C::GetFmax, &C::SetFmax);
        m.Property(6, "TimeSTA", "Длина короткого окна, с", &C::GetTimeSta, &C::SetTimeSta);
        m.Property(7, "TimeLTA", "Длина длинного окна, с", &C::GetTimeLta, &C::SetTimeLta);
        m.Property(8, "Threshold", "Порог срабатывания", &C::GetThreshold, &C::SetThreshold);
        m.Property(9, "TimeBefore", "Время до события, с", &C::GetTimeBefore, &C::SetTimeBefore);
        m.Property(10, "TimeAfter", "Время после события, с", &C::GetTimeAfter, &C::SetTimeAfter);
    }

    CJOVDetectorSTA_LTACtrl() { EnableConnectToServer(); }

    tv::VBool GetActivate() const { return tv::VBool(active_); }
    void SetActivate(tv::VBool value) {
        active_ = static_cast<bool>(value);
        SetModifiedFlag();
        if (RunFlag() && active_)
            StartDetection();
        else
            StopDetection();
    }

    QString GetSignal() const { return channels_ == 1 ? kScalarMode : kVectorMode; }
    void SetSignal(QString text) {
        SetModifiedFlag();
        if (RunFlag()) return;
        const int count = text == kScalarMode ? 1 : kAxes;
        if (count == channels_) return;
        channels_ = count;
        trigger_.SetChannelCount(count);
    }

    float GetPeriodVitality() const { return vitality_; }
    void SetPeriodVitality(float x) {
        if (x > 0) vitality_ = x;
        SetModifiedFlag();
    }

    // Each cut-off is taken on its own, whatever the other and the rate it was last started at: a project restores
    // them one by one before any start. The start checks the pair against the channels' rate and fails on a band
    // that cannot be designed; until then the filters keep the last band that could.
    float GetFmin() const { return lower_; }
    void SetFmin(float x) {
        SetModifiedFlag();
        if (RunFlag() || !(x > 0) || !std::isfinite(x)) return;
        lower_ = x;
        DesignFilters(channels_);
    }
    float GetFmax() const { return upper_; }
    void SetFmax(float x) {
        SetModifiedFlag();
        if (RunFlag() || !(x > 0) || !std::isfinite(x)) return;
        upper_ = x;
        DesignFilters(channels_);
    }

    float GetTimeSta() const { return staTime_; }
    void SetTimeSta(float x) {
        if (!RunFlag() && x > 0) staTime_ = x;
        SetModifiedFlag();
    }
    float GetTimeLta() const { return ltaTime_; }
    void SetTimeLta(float x) {
        if (!RunFlag() && x > 0) ltaTime_ = x;
        SetModifiedFlag();
    }

    float GetThreshold() const { return trigger_.Threshold(); }
    void SetThreshold(float x) {
        if (x > 1.5f) trigger_.SetThreshold(x);
        SetModifiedFlag();
    }

    float GetTimeBefore() const { return before_; }
    void SetTimeBefore(float x) {
        if (x >= 0) before_ = x;
        SetModifiedFlag();
    }
    float GetTimeAfter() const { return after_; }
    void SetTimeAfter(float x) {
        if (x > 0) after_ = x;
        SetModifiedFlag();
    }

private:
    enum Pin {
        kChannelX = 1,
        kChannelY,
        kChannelZ,
        kOnOff,
        kRestart,
        kVitality,
        kSync,
        kEvent,
        kTime,
        kDataX,
        kDataY,
        kDataZ,
        kDataAmplitude,
        kAmplitudeChannel,
    };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Детектор STA/LTA"));
        const auto in = [this](Pin pin, jov::PinType type, const char* name, const char* text, float y, bool a) {
            AddPin(pin, QString::fromUtf8(name), QString::fromUtf8(text), 0.0f, y, jov::PinSide::Left, type,
                   jov::kind::kInteger, a, false);
        };
        const auto out = [this](Pin pin, jov::PinType type, const char* name, const char* text, std::int32_t kind) {
            AddPin(pin, QString::fromUtf8(name), QString::fromUtf8(text), 1.0f,
                   static_cast<float>(pin - kRestart) / 10.0f, jov::PinSide::Right, type, kind, true, true);
        };
        using T = jov::PinType;
        in(kChannelX, T::IN_POLYSIGNAL, "Канал X", "Имя канала компоненты X", 1.0f / 6, false);
        in(kChannelY, T::IN_POLYSIGNAL, "Канал Y", "Имя канала компоненты Y", 1.0f / 3, false);
        in(kChannelZ, T::IN_POLYSIGNAL, "Канал Z", "Имя канала компоненты Z", 0.5f, false);
        in(kOnOff, T::IN_BOOL, "Вкл/выкл", "Включение/выключение компонента", 2.0f / 3, true);
        in(kRestart, T::IN_BOOL, "ReStart", "Перезапуск компонента", 5.0f / 6, true);
        out(kVitality, T::OUT_SIGNAL, "Живучесть", "Сигнал живучести компонента", jov::kind::kFloat);
        out(kSync, T::OUT_SIGNAL, "Синхронизация", "Разница времён по каналам", jov::kind::kFloat);
        out(kEvent, T::OUT_BOOL, "Да/нет", "Есть или нет событие", jov::kind::kInteger);
        out(kTime, T::OUT_STRING, "Time", "Время первого кадра", jov::kind::kText);
        out(kDataX, T::OUT_PARRAY, "Данные X", "Данные события по компоненте X", jov::kind::kFloatArray);
        out(kDataY, T::OUT_PARRAY, "Данные Y", "Данные события по компоненте Y", jov::kind::kFloatArray);
        out(kDataZ, T::OUT_PARRAY, "Данные Z", "Данные события по компоненте Z", jov::kind::kFloatArray);
        out(kDataAmplitude, T::OUT_PARRAY, "Данные Ampl", "Данные события по амплитуде", jov::kind::kFloatArray);
        out(kAmplitudeChannel, T::OUT_POLYSIGNAL, "Канал амплитуды", "ID канала амплитуды", jov::kind::kInteger);
        AddPropertyManagerPin();

        for (tv::ArrayView& buffer : hostBuffers_)
            buffer = jov::channels::RequestFloatBuffer(*this, jov::kArrayCapacity);
        jov::channels::CreateServerControl(*this, server_, this, this, kServerControlId);

        blockLength_ = static_cast<int>(kBlockTime * frequency_);
        for (auto& filter : filters_) {
            filter = std::make_unique<det::CIirFiltrBandDouble>();
            filter->SetSampleRate(&frequency_);
            filter->Init(lower_, upper_);
        }
        trigger_.Create(kAxes, kCapacity, blockLength_, static_cast<int>(staTime_ * frequency_),
                        static_cast<int>(ltaTime_ * frequency_), Handle());
        trigger_.SetThreshold(3.0f);
        worker_.Create(QStringLiteral("Поток Extract"), Handle(),
                       [this](std::stop_token stop) { return det::ExtractEvent(event_, stop); });
    }

    // Only the common properties are exchanged; the host keeps the component's own by their names.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void OnClose() override {
        worker_.Stop();
        StopTimers();
        if (server_.HasWindow()) server_.RemoveVirtualChannels();
        server_.Disconnect();
        CJovBasicOle::OnClose();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (RunFlag() && active_)
            StartDetection();
        else
            StopDetection();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin >= kChannelX && in.pin <= kChannelZ) {
            SelectChannel(in.pin - kChannelX, in.label);
        } else if (in.pin == kOnOff) {
            if (RunFlag()) SetActivate(tv::VBool(in.bits != 0));
        } else if (in.pin == kRestart) {
            if (RunFlag() && active_) {
                StopTimers();
                StartDetection();
            }
        }
    }

    // A channel named on an axis pin; a found channel whose server id differs from the one that axis had at the
    // last start restarts a running detection.
    void SelectChannel(int axis, const QString& text) {
        const det::ChannelChoice choice = det::ChooseChannel(text, ChannelLists().newChannels);
        index_[axis] = choice.position;
        if (choice.position == -1) return;
        std::int32_t id = 0;
        server_.GetChannelId(choice.position, id);
        if (id != id_[axis] && RunFlag() && active_) StartDetection();
    }

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        if (&child == server_.GetControl() && (event == 1 || event == 3 || event == 4) && started_) {
            if (event == 1)
                det::FollowChannels(server_, std::span(index_).first(static_cast<std::size_t>(channels_)), id_);
            Resync();
        }
        CJovBasicOle::OnChildEvent(child, event, args);
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kReadTimer) {
            if (!aligning_) ReadCycle();
        } else if (id == kVitalityTimer) {
            Vitality();
        } else if (id == kAlignTimer) {
            KillTimer(kAlignTimer);
            aligning_ = false;
            if (started_) AlignReadTime();
        } else {
            CJovBasicOle::OnTimer(id);
        }
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        switch (message) {
            case det::CDetectorShiftSTA_LTA::kStartMessage:
                OnTriggerStart();
                return 0;
            case det::CDetectorShiftSTA_LTA::kEndMessage:
                SendInt(kEvent, 0);
                return 0;
            case det::kCalculationDone:
                OnEventData();
                return 0;
            case det::kCalculationFailed:
                OnEventFailed();
                return 0;
            default:
                return CJovBasicOle::WindowProc(message, wParam, lParam);
        }
    }

    // --- Start and stop ---------------------------------------------------------------------------------------

    void StopTimers() {
        KillTimer(kReadTimer);
        KillTimer(kVitalityTimer);
        KillTimer(kAlignTimer);
        aligning_ = false;
        started_ = false;
    }

    void StopDetection() {
        if (serverOpen_) server_.RemoveVirtualChannels();
        serverOpen_ = amplitudeChannel_ = false;
        StopTimers();
    }

    void StartDetection() {
        // A busy worker finishes its event, whose results are sent when they come; the record stays its own until
        // then, so no new event is taken.
        extractionPending_ = false;
        SendValue(kVitality, HelpString(), 0.0f);
        SendValue(kSync, HelpString(), 0.0f);
        lastSpread_ = 0;
        SendInt(kEvent, 0);
        SendText(QString());
        if (!serverOpen_) {
            amplitudeChannel_ = false;
            if (server_.InitVirtualChannels(1) != 0) return;
            serverOpen_ = true;
        }
        if (!CheckChannels() || !DesignFilters(kAxes) || !FitWindows()) return FailStart();
        if (!RunFlag() || !active_) return;

        trigger_.Reset();
        double earliest = 0;
        for (int c = 0; c < channels_; ++c) {
            server_.KeepChannelInUse(index_[c]);
            channelTimes_[c] = server_.GetChannelTime(index_[c]);
            earliest = c == 0 ? channelTimes_[c] : std::min(earliest, channelTimes_[c]);
        }
        readTime_ = std::trunc(earliest * 10 + 0.5) * 0.1 + kBlockTime;
        if (!(readTime_ >= 0)) return FailStart();
        if (serverOpen_ && !amplitudeChannel_) MakeAmplitudeChannel();
        Resync();
        SetTimer(kReadTimer, kReadPeriod);
        const std::int32_t period = std::max(1, tv::TruncateToInt32Saturated(static_cast<double>(vitality_) * 1000.0));
        SetTimer(kVitalityTimer, tv::Clock::Ms{period});
        started_ = true;
    }

    void FailStart() {
        SendValue(kVitality, HelpString(), -1.0f);
        server_.RemoveVirtualChannels();
        serverOpen_ = amplitudeChannel_ = false;
    }

    // Every channel in use selected, of one frequency and at least 100 Hz; their ids are kept for the channel
    // texts to come and for a channel list that moves.
    bool CheckChannels() {
        int passed = 0;
        bool same = true;
        for (int c = 0; c < channels_; ++c) {
            if (index_[c] == -1) continue;
            server_.GetChannelId(index_[c], id_[c]);
            const double f = server_.GetChannelFrequency(index_[c]);
            if (passed == 0)
                frequency_ = f;
            else
                same = same && f == frequency_;
            ++passed;
        }
        return same && passed == channels_ && frequency_ >= kLowestFrequency;
    }

    // The band of the first filter for the first `count` filters, at the sampling frequency as it stands.
    bool DesignFilters(int count) {
        if (!(lower_ > 0) || !(lower_ <= upper_) || !(upper_ <= frequency_ * 0.5)) return false;
        bool ok = true;
        for (int c = 0; c < count; ++c)
            ok = filters_[static_cast<std::size_t>(c)]->Init(lower_, upper_) && ok;
        return ok;
    }

    // The windows fitted into the trigger's capacity, and the properties showing what was fitted.
    bool FitWindows() {
        const det::FittedWindows w =
            det::FitWindowsToBuffer(staTime_, ltaTime_, before_, after_, frequency_, trigger_.Capacity());
        trigger_.SetStaLength(w.sta);
        trigger_.SetLtaLength(w.lta);
        staTime_ = static_cast<float>(w.sta / frequency_);
        ltaTime_ = static_cast<float>(w.lta / frequency_);
        event_.staTime = w.sta / frequency_;
        before_ = static_cast<float>(w.before / frequency_);
        after_ = static_cast<float>(w.after / frequency_);
        event_.timeBefore = before_;
        event_.timeAfter = after_;
        blockLength_ = static_cast<int>(std::floor(kBlockTime * frequency_));
        trigger_.SetBlockSize(blockLength_);
        // A block that leaves no room for both sums in the windows could never be processed.
        return trigger_.StaLength() >= kLeastStaLength && trigger_.CanProcess();
    }

    // The server's virtual channel 0 of this detector, with the unit and levels of pin 3's channel, or of X's where
    // none is chosen there (as in scalar mode, normally).
    void MakeAmplitudeChannel() {
        const std::int32_t source = index_[2] != -1 ? index_[2] : index_[0];
        QString name = CaptionText() + QStringLiteral(" - Амплитуда");
        QString unit = server_.GetChannelUnit(source);
        const float reference = server_.GetChannelReference(source);
        const float minimum = server_.GetChannelMinLevel(source);
        const float maximum = server_.GetChannelMaxLevel(source);
        if (server_.CreateVirtualChannel(0, name, unit, static_cast<float>(frequency_), maximum, minimum, reference) !=
            0)
            return;
        amplitudeChannel_ = true;
        std::int32_t id = 0;
        server_.GetVirtualChannelId(0, id);
        // The label carries the unit, as the peers that show the channel have always read it.
        SendValue(kAmplitudeChannel, unit + u';', id, jov::kind::kInteger);
    }

    // The read time just after the newest second that every channel in use has reached.
    // Waits kResyncDelay, then AlignReadTime; no block is read meanwhile.
    void Resync() {
        aligning_ = true;
        SetTimer(kAlignTimer, det::kResyncDelay);
    }

    void AlignReadTime() {
        double earliest = 0;
        for (int c = 0; c < channels_; ++c) {
            server_.KeepChannelInUse(index_[c]);
            const double t = server_.GetChannelTime(index_[c]);
            earliest = c == 0 ? t : std::min(earliest, t);
        }
        readTime_ = std::ceil(earliest) + kBlockTime;
    }

    // --- Read cycle -------------------------------------------------------------------------------------------

    void ReadCycle() {
        for (int c = 0; c < channels_; ++c) {
            if (server_.HasWindow()) server_.KeepChannelInUse(index_[c]);
            if (!(server_.GetChannelTime(index_[c]) >= readTime_)) return;
        }
        if (blockLength_ > blockCapacity_) {
            for (int c = 0; c < kAxes; ++c)
                blocks_[static_cast<std::size_t>(c)] = tv::ArrayView::NewFloats(static_cast<std::size_t>(blockLength_));
            amplitude_ = tv::ArrayView::NewFloats(static_cast<std::size_t>(blockLength_));
            blockCapacity_ = blockLength_;
        }
        if (ReadBlocks()) ProcessBlocks();
        // What a block holds: half a second, or a sample less where the rate leaves half a sample over.
        readTime_ += blockLength_ / frequency_;
    }

    // Every channel's block read and filtered; a block that the server did not deliver, or that holds what no
    // filter can take, is passed over.
    bool ReadBlocks() {
        const auto n = static_cast<std::size_t>(blockLength_);
        for (int c = 0; c < channels_; ++c) {
            const tv::ArrayView& block = blocks_[static_cast<std::size_t>(c)];
            if (server_.GetData(index_[c], 0, readTime_, blockLength_, block) != 0) return false;
            if (!det::FilterBlock(*filters_[static_cast<std::size_t>(c)], block.WritableFloats().first(n), scratch_))
                return false;
        }
        return true;
    }

    void ProcessBlocks() {
        const auto n = static_cast<std::size_t>(blockLength_);
        std::array<std::span<const float>, kAxes> spans;
        for (int c = 0; c < channels_; ++c)
            spans[static_cast<std::size_t>(c)] = blocks_[static_cast<std::size_t>(c)].Floats().first(n);
        const std::span<const std::span<const float>> used(spans.data(), static_cast<std::size_t>(channels_));
        trigger_.Process(used);
        det::Amplitude(used, amplitude_.WritableFloats().first(n));
        if (server_.HasWindow()) {
            const std::int32_t written = server_.WriteVirtualData(0, readTime_, blockLength_, amplitude_);
            // A refusal repeats at every block: told once, and again only after a block was taken.
            if (written != 0 && !writeFailureTold_)
                ReportFailure(QStringLiteral("амплитуда не записана в виртуальный канал (код %1)").arg(written));
            writeFailureTold_ = written != 0;
        }
        if (extractionPending_ && readTime_ >= extractionTime_) Extract();
    }

    // The event window: the last N samples of each channel's trigger window, which end at the block just read.
    void Extract() {
        extractionPending_ = false;
        if (eventBusy_) return;
        extractionTime_ = readTime_;
        const int n = event_.length;
        event_.windowStart = det::SampleTime(readTime_, n - 1, frequency_);
        for (int c = 0; c < channels_; ++c) {
            const std::span<const float> window = trigger_.ChannelWindow(c);
            std::vector<float>& array = event_.arrays[static_cast<std::size_t>(c)];
            if (n <= 0 || window.size() < static_cast<std::size_t>(n) || array.size() < static_cast<std::size_t>(n))
                return;
            std::copy(window.end() - n, window.end(), array.begin());
        }
        eventBusy_ = worker_.Resume();
    }

    // --- Outputs of the trigger and the worker -----------------------------------------------------------------

    void OnTriggerStart() {
        SendInt(kEvent, 1);
        const double length = (std::max(3 * event_.staTime, static_cast<double>(before_)) + after_) * frequency_;
        if (!(length >= 1) || !(length < trigger_.Capacity())) {
            extractionPending_ = false;
            SendInt(kEvent, 0);
            return;
        }
        // The record belongs to the worker until its message has been handled: this event is passed over.
        if (eventBusy_) return;
        const int n = static_cast<int>(length);
        event_.arrays.assign(static_cast<std::size_t>(channels_) + 1, std::vector<float>(static_cast<std::size_t>(n)));
        event_.length = n;
        event_.channels = channels_;
        event_.frequency = static_cast<float>(frequency_);
        event_.staTime = trigger_.StaLength() / frequency_;
        event_.timeAfter = after_;
        event_.timeBefore = before_;
        extractionTime_ = after_ + readTime_;
        extractionPending_ = true;
    }

    void OnEventData() {
        if (!eventBusy_) return;  // no event was handed over
        eventBusy_ = false;
        extractionTime_ = 0;
        const double start = server_.GetServerStartTime();
        const double date = (start >= 0 ? det::LocalOleDate(std::floor(start)) : 0) + event_.onsetTime / 86400.0;
        SendText(det::FormatDateTime(date, 1.0 / frequency_));
        const auto count = static_cast<std::size_t>(std::clamp(event_.sendCount, 0, jov::kArrayCapacity));
        const auto first = static_cast<std::size_t>(event_.sendStart);
        for (int c = 0; c <= event_.channels; ++c) {
            const std::vector<float>& array = event_.arrays[static_cast<std::size_t>(c)];
            const tv::ArrayView& buffer = hostBuffers_[static_cast<std::size_t>(c)];
            const std::size_t n =
                std::min<std::size_t>({count, buffer.Count(), array.size() - std::min(first, array.size())});
            std::copy_n(array.begin() + static_cast<std::ptrdiff_t>(first), n, buffer.WritableFloats().begin());
            const int pin = c == event_.channels ? kDataAmplitude : kDataX + c;
            SendArray(pin, HelpString(), buffer, static_cast<std::int32_t>(n), jov::kind::kFloatArray);
        }
    }

    void OnEventFailed() {
        if (!eventBusy_) return;
        eventBusy_ = false;
        SendText(QString());
    }

    // --- Liveness ----------------------------------------------------------------------------------------------

    void Vitality() {
        const std::span<const float> detection = trigger_.Detection();
        const long long at = static_cast<long long>(trigger_.Capacity()) - trigger_.BlockSize() - trigger_.StaLength();
        if (at >= 0 && static_cast<std::size_t>(at) < detection.size())
            SendValue(kVitality, HelpString(), detection[static_cast<std::size_t>(at)]);
        if (channels_ == 1) return;
        for (int c = 0; c < channels_; ++c) {
            server_.KeepChannelInUse(index_[c]);
            channelTimes_[c] = server_.GetChannelTime(index_[c]);
        }
        const auto [low, high] = std::minmax_element(channelTimes_.begin(), channelTimes_.begin() + channels_);
        const auto spread = static_cast<float>(*high) - static_cast<float>(*low);
        if (spread > kSpreadLimit && tv::BeyondTolerance(lastSpread_, spread)) {
            lastSpread_ = spread;
            SendValue(kSync, HelpString(), spread);
        }
    }

    void SendInt(Pin pin, std::int32_t value) { SendValue(pin, HelpString(), value, jov::kind::kInteger); }
    void SendText(const QString& text) {
        tv::TypedValue value = tv::TypedValue::FromText(text, jov::kind::kText);
        value.SetDouble(-1.0);
        SendTypedValue(kTime, HelpString(), &value);
    }

    bool active_ = true;
    int channels_ = kAxes;
    float vitality_ = 1.0f;
    float lower_ = 0.5f;
    float upper_ = 10.0f;
    float staTime_ = 10.0f;
    float ltaTime_ = 190.0f;
    float before_ = 5.0f;
    float after_ = 10.0f;
    bool serverOpen_ = false;
    bool amplitudeChannel_ = false;
    bool started_ = false;   // the read cycle runs
    bool aligning_ = false;  // the align timer runs: no block is read
    bool extractionPending_ = false;
    bool eventBusy_ = false;         // the worker has the event record until its message has been handled
    bool writeFailureTold_ = false;  // a refused write of the amplitude channel was recorded
    double frequency_ = 100;         // the filters read it
    int blockCapacity_ = 0;
    int blockLength_ = 0;
    float lastSpread_ = 0;
    std::array<std::int32_t, kAxes> index_{-1, -1, -1};
    std::array<std::int32_t, kAxes> id_{};
    std::array<double, kAxes> channelTimes_{};
    double readTime_ = 0;
    double extractionTime_ = 0;
    det::StaLtaEvent event_;
    std::array<tv::ArrayView, 4> hostBuffers_;
    std::array<tv::ArrayView, kAxes> blocks_;
    tv::ArrayView amplitude_;
    std::vector<double> scratch_;
    std::array<std::unique_ptr<det::CIirFiltrBandDouble>, kAxes> filters_;
    det::CDetectorShiftSTA_LTA trigger_;
    tv::CDOstrel server_;
    det::CThreadCalc worker_;  // last: joined before the event record goes
};

JOV_COMPONENT(CJOVDetectorSTA_LTACtrl, {.progId = "JOV.DetectorSTA_LTA.1",
                                        .name = "Детектор STA/LTA",
                                        .group = jov::Group::Detector,
                                        .icon = "S/L",
                                        .help = "Обнаруживает события на одном или трёх каналах сервера по отношению "
                                                "средних в коротком и длинном окнах, пишет амплитуду в свой канал "
                                                "сервера и выдаёт время вступления и данные события",
                                        .classId = "{0417945E-D020-45AC-9A30-558D948317DF}"})
