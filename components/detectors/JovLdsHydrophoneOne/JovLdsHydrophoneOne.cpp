// One hydrophone of a pipeline's leak detection: it reads its channel of the measurement server block by block on a
// reader of its own, detects acoustic events in it, and reports them, its faults and its start mode to the line's
// top level as records; the top level commands it back through the restart input.
#include "base/component.h"
#include "components/channels/common/server_client.h"
#include "components/detectors/common/hydro_detection.h"
#include "components/detectors/common/lds_records.h"
#include "components/detectors/common/reader_worker.h"
#include "components/detectors/common/sensor_server.h"
#include "platform/files/numbers.h"
#include "platform/window/post.h"
#include "suite/clients/jov_path.h"
#include "suite/ipp/jov_ipp.h"

#include <QDebug>

#include <atomic>
#include <memory>
#include <utility>

namespace {

namespace lds = jov::detectors::lds;
using jov::detectors::CThreadOstrelmultiSelf;
using jov::detectors::HydroDetection;

constexpr int kServerControlId = 1700;
constexpr int kPathControlId = 1701;
enum Timer : std::uint32_t {
    kWatchTimer = 1,    // keeps the channel in use while running
    kRefreshTimer = 2,  // follows the channel once the server's list has settled
    kRealignTimer = 3,  // aligns the blocks to the server's time a little after it jumped
};
constexpr tv::Clock::Ms kWatchPeriod = 20;
constexpr tv::Clock::Ms kRefreshDelay = 500;
constexpr tv::Clock::Ms kRealignDelay = 100;

// What the block routine posts to the window besides the block result.
enum DetectionMessage : tv::Message { kStartModeCheck = 1533, kFaultWord = 1535 };

// Events of the server control.
enum ServerEvent : tv::DispId {
    kListChanged = 1,
    kAcquisitionStopped = 2,
    kAcquisitionStarted = 3,
    kTimeRestarted = 4
};

// Channel types as the server tells them: readable, and gone or not read.
constexpr bool UsableType(std::int32_t type) {
    return type == 0 || type == 3;
}
constexpr bool UnusableType(std::int32_t type) {
    return type == 4 || type == 5 || type == 7 || type == -3;
}

}  // namespace

class CJovLdsHydrophoneOneCtrl final : public CJovBasicOle, private jov::detectors::HydroDetectionSink {
public:
    CJovLdsHydrophoneOneCtrl() {
        static const bool ready = ippInit() == ippStsNoErr;
        (void)ready;
    }

    static void Describe(tv::Members<CJovLdsHydrophoneOneCtrl>& m) {
        using C = CJovLdsHydrophoneOneCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Activate", "Включение обнаружения", &C::GetActivate, &C::SetActivate);
        m.Property(2, "XmlFileName", "Файл конфигурации СОУ (lds.xml)", &C::GetXmlFileName, &C::SetXmlFileName);
        m.Property(3, "SensorID", "Номер датчика в lds.xml", &C::GetSensorId, &C::SetSensorId);
        m.Property(4, "DebugMode", "Отладочный вывод", &C::GetDebugMode, &C::SetDebugMode);
        m.Property(5, "SensorOk", "Гидрофон включён", &C::GetSensorOk, &C::SetSensorOk);
        m.Property(6, "FDWT_OnOff", "Вейвлет-анализ включён", &C::GetFdwtOn, &C::SetFdwtOn);
        m.Property(7, "FDWT_type", "Уровень вейвлет-разложения, текстом", &C::GetFdwtType, &C::SetFdwtType);
        m.Property(8, "FDWT_level", "Уровень вейвлет-разложения", &C::GetFdwtLevel, &C::SetFdwtLevel);
        m.Property(9, "FDWT_alfa", "Множитель порога вейвлет-анализа, 0..2", &C::GetFdwtAlfa, &C::SetFdwtAlfa);
        m.Property(10, "FDWT_minNumBand_Percent", "Наименьшая доля полос вейвлет-анализа для события, %",
                   &C::GetFdwtPercent, &C::SetFdwtPercent);
        m.Property(11, "FFT_Onoff", "Спектральный анализ включён", &C::GetFftOn, &C::SetFftOn);
        m.Property(12, "FFT_type", "Окно БПФ: 0 - нет, 1 - Хэмминга, 2 - Ханна, 3 - Бартлетта", &C::GetFftType,
                   &C::SetFftType);
        m.Property(13, "FFT_order", "Порядок БПФ", &C::GetFftOrder, &C::SetFftOrder);
        m.Property(14, "FFT_alfa", "Множитель порога спектрального анализа, 0..2", &C::GetFftAlfa, &C::SetFftAlfa);
        m.Property(15, "FFT_minNumBand_Percent", "Наименьшая доля полос спектрального анализа для события, %",
                   &C::GetFftPercent, &C::SetFftPercent);
    }

    tv::VBool GetActivate() const { return tv::VBool(active_); }
    void SetActivate(tv::VBool value) {
        if (static_cast<bool>(value) != active_) {
            active_ = static_cast<bool>(value);
            if (RunFlag() && active_)
                StartCold();
            else
                StopThread();
        }
        SetModifiedFlag();
    }

    QString GetXmlFileName() const { return config_.Path(); }
    void SetXmlFileName(QString path) {
        if (!RunFlag()) config_.SetPath(path);
        SetModifiedFlag();
    }

    std::int32_t GetSensorId() const { return sensor_; }
    void SetSensorId(std::int32_t id) {
        // The number travels in one byte of every record.
        if (!RunFlag() && id > 0 && id <= 255) {
            sensor_ = id;
            WriteHeaders();
        }
        SetModifiedFlag();
    }

    tv::VBool GetDebugMode() const { return tv::VBool(debug_.load()); }
    void SetDebugMode(tv::VBool value) {
        debug_ = static_cast<bool>(value);
        SetModifiedFlag();
    }

    // The sensor's hydrophone parameters: read as their defaults while no configuration is loaded, and set in
    // memory only, for the next cold start, while the reader is paused (the switch whenever one is loaded).
    tv::VBool GetSensorOk() const { return tv::VBool(Params() == nullptr || Params()->on); }
    void SetSensorOk(tv::VBool value) {
        if (lds::ParamHdr* p = Params()) {
            // The block routine reads the switch: it changes while the reader waits outside the routine.
            Hold();
            p->on = static_cast<bool>(value);
            Release();
        }
        SetModifiedFlag();
    }
    tv::VBool GetFdwtOn() const { return tv::VBool(Params() == nullptr || Params()->fdwtOn); }
    void SetFdwtOn(tv::VBool value) { Change(&lds::ParamHdr::fdwtOn, static_cast<bool>(value)); }
    // Reads and writes the level, not the wavelet, as this property always has; projects store it by name.
    QString GetFdwtType() const { return QString::number(GetFdwtLevel()); }
    void SetFdwtType(QString text) { Change(&lds::ParamHdr::waveletLevel, tv::LeadingInteger(text)); }
    std::int32_t GetFdwtLevel() const { return Params() != nullptr ? Params()->waveletLevel : 0; }
    void SetFdwtLevel(std::int32_t level) { Change(&lds::ParamHdr::waveletLevel, level); }
    float GetFdwtAlfa() const { return Params() != nullptr ? Params()->fdwtAlfa : 0.0f; }
    void SetFdwtAlfa(float alfa) { Change(&lds::ParamHdr::fdwtAlfa, std::clamp(alfa, 0.0f, 2.0f)); }
    float GetFdwtPercent() const { return Params() != nullptr ? Params()->fdwtMinNumBandPercent : 0.0f; }
    void SetFdwtPercent(float v) { Change(&lds::ParamHdr::fdwtMinNumBandPercent, std::clamp(v, 0.0f, 100.0f)); }
    tv::VBool GetFftOn() const { return tv::VBool(Params() == nullptr || Params()->fftOn); }
    void SetFftOn(tv::VBool value) { Change(&lds::ParamHdr::fftOn, static_cast<bool>(value)); }
    QString GetFftType() const { return QString::number(Params() != nullptr ? Params()->fftWindow : 0); }
    void SetFftType(QString text) { Change(&lds::ParamHdr::fftWindow, tv::LeadingInteger(text)); }
    std::int32_t GetFftOrder() const { return Params() != nullptr ? Params()->fftOrder : 0; }
    void SetFftOrder(std::int32_t order) { Change(&lds::ParamHdr::fftOrder, order); }
    float GetFftAlfa() const { return Params() != nullptr ? Params()->fftAlfa : 0.0f; }
    void SetFftAlfa(float alfa) { Change(&lds::ParamHdr::fftAlfa, std::clamp(alfa, 0.0f, 2.0f)); }
    float GetFftPercent() const { return Params() != nullptr ? Params()->fftMinNumBandPercent : 0.0f; }
    void SetFftPercent(float v) { Change(&lds::ParamHdr::fftMinNumBandPercent, std::clamp(v, 0.0f, 100.0f)); }

private:
    enum Pin {
        kOnOff = 1,
        kRestart,
        kEvent,
        kFault,
        kStartMode,
        kSignalToNoise,
        kUnused,
        kEventFlag,
        kChannel = 10,  // after the property-manager pin
    };

    // The sensor's record: the one of its number, or the first when the number is beyond the list; none while no
    // configuration is loaded or it holds no sensor.
    template <class Config>
    static auto RecordIn(Config& config, std::int32_t sensor) -> decltype(&config.line.sensors[0]) {
        auto& sensors = config.line.sensors;
        if (!config.Loaded() || sensors.empty()) return nullptr;
        const auto index = static_cast<std::size_t>(sensor - 1);
        return &sensors[index < sensors.size() ? index : 0];
    }
    const lds::ParamSS* SensorRecord() const { return RecordIn(config_, sensor_); }
    const lds::ParamHdr* Params() const {
        const lds::ParamSS* sensor = SensorRecord();
        return sensor != nullptr ? &sensor->hydrophone : nullptr;
    }
    lds::ParamHdr* Params() {
        lds::ParamSS* sensor = RecordIn(config_, sensor_);
        return sensor != nullptr ? &sensor->hydrophone : nullptr;
    }

    template <class T, class V>
    void Change(T lds::ParamHdr::*field, V value) {
        lds::ParamHdr* p = Params();
        if (p != nullptr && worker_ != nullptr && worker_->IsPaused()) p->*field = static_cast<T>(value);
        SetModifiedFlag();
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("СОУ - гидрофон"));
        const auto pin = [this](Pin number, float x, float y, jov::PinType type, std::int32_t kind, const char* name,
                                const char* text) {
            AddPin(number, QString::fromUtf8(name), QString::fromUtf8(text), x, y,
                   x == 0 ? jov::PinSide::Left : jov::PinSide::Right, type, kind, true,
                   number != kOnOff && number != kRestart);
        };
        using T = jov::PinType;
        pin(kOnOff, 0, 0.25f, T::IN_BOOL, 0, "Вкл/Выкл", "Включение/выключение датчика");
        pin(kRestart, 0, 0.5f, T::IN_BOOL, 0, "Перезапуск", "Перезапуск датчика");
        pin(kEvent, 1, 1.0f / 7, T::OUT_SIGNAL, 1, "Событие", "Параметры события");
        pin(kFault, 1, 2.0f / 7, T::OUT_SIGNAL, 1, "Неисправн.", "Параметры неисправности");
        pin(kStartMode, 1, 3.0f / 7, T::OUT_SIGNAL, 1, "Старт. режим", "Режим с ухудшенными характеристиками");
        pin(kSignalToNoise, 1, 4.0f / 7, T::OUT_SIGNAL, 1, "Сигнал/шум", "Отношение величин сигнала к шуму, дБ");
        pin(kUnused, 1, 5.0f / 7, T::OUT_SIGNAL, 1, " ", "Не используется");
        pin(kEventFlag, 1, 6.0f / 7, T::OUT_BOOL, 0, "Событие", "Есть/нет событие");
        AddPropertyManagerPin();
        pin(kChannel, 0, 0.75f, T::IN_POLYSIGNAL, 5, "Канал Ostrel", "Канал JOV-сервера");

        tv::CDJovPath paths;
        if (paths.Create(this, this, kPathControlId))
            config_.SetPath(paths.GetPath(QStringLiteral("DirConfig")) + QStringLiteral("lds.xml"));
        paths.Destroy();
        active_ = true;
        channel_ = -1;
        own_ = Handle();
        eventRecord_.header = {.type = lds::RecordType::HydrophoneEvent, .kind = lds::SensorKind::Hydrophone};
        eventRecord_.sign = 1;
        faultRecord_.header = {.type = lds::RecordType::Fault, .kind = lds::SensorKind::Hydrophone};
        startModeRecord_.header = {.type = lds::RecordType::StartMode, .kind = lds::SensorKind::Hydrophone};
        startModeRecord_.value = lds::kStartModeUnreported;
        WriteHeaders();
        jov::channels::CreateServerControl(*this, server_, this, this, kServerControlId);
    }

    // Only the common properties are exchanged; the host keeps the component's own by their names.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // The base's close is not run, as this component has never run it.
    void OnClose() override {
        KillTimers();
        worker_.reset();
        server_.Disconnect();
        server_.Destroy();
    }

    void KillTimers() {
        KillTimer(kWatchTimer);
        KillTimer(kRefreshTimer);
        KillTimer(kRealignTimer);
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (run) {
            // A reader of an earlier run reads nothing while the file may change the sensors it points into.
            Hold();
            detection_.Bind(nullptr, nullptr);
            const bool loaded = config_.Load();
            Release();
            if (!loaded) {
                OnFaultWord(lds::kFaultConfiguration);
                return;
            }
            server_.Connect();
            SetTimer(kWatchTimer, kWatchPeriod);
            StartCold();
        } else {
            StopThread();
            server_.Disconnect();
            KillTimers();
        }
    }

    void WriteHeaders() {
        for (lds::RecordHeader* header : {&eventRecord_.header, &faultRecord_.header, &startModeRecord_.header}) {
            header->sensor = static_cast<std::uint8_t>(sensor_);
            header->line = config_.line.id;
            header->pipe = config_.pipeId;
        }
    }

    // Starts detection anew: the sensor's parameters, a reader (a new one when the last has ended), its channel and
    // the analysis, then a hot start with a restart while running.
    void StartCold() {
        Trace(QStringLiteral("Start_Cold"));
        const std::int32_t sign = eventRecord_.sign;
        eventRecord_ = lds::EventRecord{.header = eventRecord_.header, .sign = sign};
        WriteHeaders();
        // Without a sensor record the reader, if any, stays held: there is nothing to read.
        if (worker_ != nullptr) worker_->Hold();
        detection_.Bind(nullptr, nullptr);
        const lds::ParamSS* sensor = SensorRecord();
        if (sensor == nullptr) {
            channelPresent_ = false;
            return;
        }
        if (worker_ == nullptr || worker_->Ended()) MakeWorker();
        Hold();
        detection_.Bind(sensor, &config_.line.constants);
        std::int32_t channel = channel_;
        if (channel == -1 && !config_.FindSensorChannel(&server_, static_cast<std::uint32_t>(sensor_), false, channel))
            channel = -1;
        jov::detectors::ChannelSlot& slot = worker_->Slot(worker_->CurrentSlot());
        slot.timing = {};
        // A channel not found leaves the slot unbound, so that no channel of an earlier start is read or checked.
        channelPresent_ = worker_->SetChannel(channel);
        if (channelPresent_) {
            detection_.Prepare(server_.GetChannelFrequency(channel), slot);
            average_.Resize(detection_.blocksPerSecond);
            levelScale_ = server_.GetChannelMaxLevel(channel);
        }
        Release();
        if (channelPresent_ && RunFlag() && active_) StartHot(true);
    }

    // A reader that has ended (its channel was lost) is replaced: it would never read again.
    void MakeWorker() {
        worker_.reset();
        refreshPending_ = false;
        auto worker = std::make_unique<CThreadOstrelmultiSelf>();
        worker->Create({}, own_, &server_, 1, [this](const jov::detectors::BlockCall& call) {
            return detection_.Process(call.slot, levelScale_, *this,
                                      [this, &call] { return RefineEventStart(server_, call.slot); });
        });
        worker->SetReadAll(true);
        worker_ = std::move(worker);
    }

    // Detection from the start without a new analysis: with a restart the reader is resumed and the start mode
    // reported; without one the thresholds are renewed at the next block. A result still pending is dropped.
    void StartHot(bool restart) {
        if (worker_ == nullptr) return;
        Trace(QStringLiteral("Start_Hot(%1)").arg(restart ? 1 : 0));
        worker_->Hold();
        detection_.Restart(restart);
        average_.Clear();
        refreshPending_ = false;
        if (restart) {
            pausedByServer_ = false;
            // Resumed also when it has not yet reached the pause that a stop just asked for: that request goes.
            if (!worker_->Ended()) {
                AlignToServer();
                Trace(QStringLiteral("Thread start"));
                worker_->Resume();
            }
            OnStartModeCheck(lds::kStartModeDegraded);
        }
        worker_->SetConsumed();
    }

    void StopThread() {
        if (worker_ == nullptr) return;
        Trace(QStringLiteral("Thread stop"));
        if (!worker_->Ended()) worker_->RequestPause();
        StartHot(false);
        // Held from here until the next hot start, so that the reader is outside the block routine while the
        // analysis goes.
        worker_->Hold();
        detection_.Release();
    }

    // The next block ends after the channel's newest sample. Only while the reader is held or not reading.
    void AlignToServer() {
        jov::detectors::ChannelSlot& slot = worker_->Slot(worker_->CurrentSlot());
        server_.KeepChannelInUse(slot.channel);
        jov::detectors::AlignBlockTime(slot.timing, server_.GetChannelTime(slot.channel), false);
        Trace(QStringLiteral("SetNewTimeOstrel -> time = %1").arg(tv::FormatFixed(slot.timing.next, 1)));
    }

    // The reader waits outside its block routine from Hold until Release. Release lets it go unless a posted
    // result still waits for its handler or a channel refresh is pending: those let it go in their turn.
    void Hold() {
        if (worker_ != nullptr) worker_->Hold();
    }
    void Release() {
        if (worker_ != nullptr && !worker_->ResultPending() && !refreshPending_) worker_->SetConsumed();
    }
    template <class F>
    void WithReaderHeld(F&& change) {
        Hold();
        change();
        Release();
    }

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        // Nothing to follow before a cold start has made the reader.
        if (&child == server_.GetControl() && worker_ != nullptr) {
            if (event == kListChanged) OnModifyOstrel();
            if (event == kAcquisitionStopped && !worker_->Ended()) {
                worker_->RequestPause();
                pausedByServer_ = true;
            }
            if (event == kAcquisitionStarted || event == kTimeRestarted) {
                resumeAfterAlign_ = resumeAfterAlign_ || event == kAcquisitionStarted;
                SetTimer(kRealignTimer, kRealignDelay);
            }
        }
        CJovBasicOle::OnChildEvent(child, event, args);
    }

    // The channel list changed: the reader holds until the channels are followed, half a second after the last
    // change.
    void OnModifyOstrel() {
        if (!RunFlag()) return;
        Trace(QStringLiteral("OnModifyOstrel, SetTimer"));
        SetTimer(kRefreshTimer, kRefreshDelay);
        if (!refreshPending_) {
            refreshPending_ = true;
            worker_->Hold();
        }
    }

    void OnTimer(std::uint32_t id) override {
        if (RunFlag() && id == kWatchTimer) {
            if (worker_ == nullptr || worker_->SlotCount() == 0) {
                server_.KeepChannelInUse(0);
            } else {
                for (int i = 0; i < worker_->SlotCount(); ++i)
                    server_.KeepChannelInUse(worker_->Slot(i).channel);
            }
        } else if (id == kRefreshTimer) {
            KillTimer(kRefreshTimer);
            if (RunFlag() && worker_ != nullptr) RefreshChannel();
        } else if (id == kRealignTimer) {
            KillTimer(kRealignTimer);
            if (worker_ != nullptr) OnTimeJumped();
        }
        CJovBasicOle::OnTimer(id);
    }

    // The server's time jumped: the blocks follow it. A reader that the device's pause stopped reads on once the
    // device delivers again.
    void OnTimeJumped() {
        WithReaderHeld([this] { AlignToServer(); });
        const bool resume = std::exchange(resumeAfterAlign_, false) && std::exchange(pausedByServer_, false);
        if (resume && RunFlag() && active_ && !worker_->Ended()) {
            Trace(QStringLiteral("Thread start"));
            worker_->Resume();
        }
    }

    // Half a second after the list's last change, with the reader held since the first.
    void RefreshChannel() {
        worker_->RefreshChannels();
        jov::detectors::ChannelSlot& slot = worker_->Slot(worker_->CurrentSlot());
        bool returned = false;
        // A slot that no cold start bound to a channel has no type to tell.
        if (slot.found) {
            const std::int32_t type = server_.GetChannelType(slot.channel);
            if (UsableType(type) && !channelPresent_) {
                channelPresent_ = returned = true;
                // The channel's samples begin again now: the reader goes on from its newest one.
                if (!worker_->Ended()) AlignToServer();
                OnFaultWord(lds::kFaultChannelUsable);
            } else if (UnusableType(type) && channelPresent_) {
                channelPresent_ = false;
                OnFaultWord(lds::kFaultChannelUnusable);
            }
        }
        refreshPending_ = false;
        Release();
        // A reader that ended when its channel went is replaced once the channel is back, on the channel's new
        // number when it was chosen on the channel input.
        if (returned && worker_->Ended() && active_) {
            if (channel_ >= 0) channel_ = slot.channel;
            StartCold();
        }
    }

    // The reader ended because its channel went; a list change may not have told of it.
    void OnChannelGone() {
        if (!channelPresent_) return;
        channelPresent_ = false;
        OnFaultWord(lds::kFaultChannelUnusable);
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        switch (message) {
            case jov::detectors::kBlockResult:
                OnBlockResult();
                return 0;
            case jov::detectors::kChannelGone:
                OnChannelGone();
                return 0;
            case kStartModeCheck:
                OnStartModeCheck(static_cast<std::int32_t>(lParam));
                return 0;
            case kFaultWord:
                OnFaultWord(static_cast<std::int32_t>(lParam));
                return 0;
            default:
                return CJovBasicOle::WindowProc(message, wParam, lParam);
        }
    }

    void OnBlockResult() {
        // The reader waits while its result is pending; one that a hot start dropped is not read, as the reader
        // may have gone on.
        if (worker_ == nullptr || !worker_->ResultPending()) return;
        const std::optional<jov::detectors::HydroBlockResult> result = detection_.TakeResult();
        worker_->ResultUsed();
        Release();
        if (!result) return;
        const std::optional<float> sent = average_.Add(result->signalToNoise, result->time);
        if (sent) SendValue(kSignalToNoise, HelpString(), *sent);
        if (!result->send) return;
        const jov::detectors::HydroEventState& e = result->event;
        eventRecord_.sign = e.statistics.sign;
        eventRecord_.average = e.statistics.average;
        eventRecord_.extreme = e.statistics.extreme;
        eventRecord_.intensity = e.statistics.intensity;
        eventRecord_.blocks = static_cast<std::int32_t>(e.statistics.count);
        eventRecord_.status = static_cast<lds::EventStatus>(e.status);
        eventRecord_.start = e.start;
        eventRecord_.end = e.end;
        eventRecord_.hydrophone = {e.meanShare, e.meanLowest, e.meanHighest};
        Trace(result->time,
              QString::asprintf("Pin_Leak, Sign_Noice = %f, average = %f, counter = %d, intensity = %f, "
                                "status = %d",
                                sent.value_or(result->signalToNoise), eventRecord_.average, eventRecord_.blocks,
                                eventRecord_.intensity, static_cast<int>(eventRecord_.status)));
        eventRecord_.header.time = jov::detectors::ServerTimeToDate(server_, result->time);
        const tv::TypedValue value = lds::ToTypedValue(eventRecord_);
        SendTypedValue(kEvent, HelpString(), &value);
        if (eventRecord_.status == lds::EventStatus::Started)
            SendValue(kEventFlag, HelpString(), 1, jov::kind::kInteger);
        else if (eventRecord_.status == lds::EventStatus::Ended)
            SendValue(kEventFlag, HelpString(), 0, jov::kind::kInteger);
    }

    // Every fault report is sent, a repeated one too.
    void OnFaultWord(std::int32_t word) {
        faultRecord_.value = word;
        const double now = Now();
        faultRecord_.header.time = jov::detectors::ServerTimeToDate(server_, now);
        Trace(now, QStringLiteral("Pin_Fault = %1").arg(word));
        const tv::TypedValue value = lds::ToTypedValue(faultRecord_);
        SendTypedValue(kFault, HelpString(), &value);
    }

    // The start mode is sent only when it changes.
    void OnStartModeCheck(std::int32_t mode) {
        if (mode == startModeRecord_.value) return;
        startModeRecord_.value = mode;
        const double now = Now();
        startModeRecord_.header.time = jov::detectors::ServerTimeToDate(server_, now);
        Trace(now, QStringLiteral("Pin_BadParam = %1").arg(mode));
        const tv::TypedValue value = lds::ToTypedValue(startModeRecord_);
        SendTypedValue(kStartMode, HelpString(), &value);
    }

    void RefreshData(const tv::Arrival& in) override {
        if (RunFlag()) {
            if (in.pin == kOnOff) {
                Trace(QStringLiteral("Pin_OnOff = %1").arg(in.AsInt()));
                SetActivate(tv::VBool(in.AsInt() != 0));
            } else if (in.pin == kRestart && in.kind == jov::kind::kInteger &&
                       lds::AddressedTo(in.AsInt(), lds::SensorKind::Hydrophone, static_cast<std::uint8_t>(sensor_))) {
                Trace(QStringLiteral("Pin_ReStart = %1").arg(in.AsInt()));
                OnCommand(lds::CommandCode(in.AsInt()));
            } else if (in.pin == kChannel && Params() != nullptr && worker_ != nullptr && !worker_->IsRunning()) {
                channel_ = jov::detectors::FindChannelById(server_, in.AsInt());
            }
        }
        CJovBasicOle::RefreshData(in);
    }

    void OnCommand(std::int32_t code) {
        HydroDetection& d = detection_;
        switch (static_cast<lds::Command>(code)) {
            case lds::Command::ClearBlockCounter:
                WithReaderHeld([&] { d.blockCounter = 0; });
                break;
            case lds::Command::RenewBand:
                WithReaderHeld([&] { d.renewThresholds = true; });
                break;
            case lds::Command::CountDuringEvents:
                WithReaderHeld([&] {
                    d.blockCounter = 0;
                    d.countDuringEvents = true;
                });
                break;
            case lds::Command::Restart:
                if (active_) StartHot(false);
                break;
            case lds::Command::PumpStopped:
                WithReaderHeld([&] {
                    d.startMode = false;
                    d.startModeCounter = 0;
                });
                break;
            case lds::Command::PumpStarted: {
                bool entered = false;
                WithReaderHeld([&] {
                    if (d.startMode) return;
                    d.blockCounter = d.startModeCounter = 0;
                    d.startMode = entered = true;
                });
                if (!entered) break;
                Trace(QStringLiteral("bPumpStart = true"));
                OnStartModeCheck(lds::kStartModeDegraded);
                break;
            }
        }
    }

    // HydroDetectionSink, on the reader's thread: what the window has to report travels as a posted message.
    void Fault(std::uint32_t flags, double time) override {
        Trace(time, QStringLiteral("WM_FAULT flags Fault = %1").arg(flags));
        tv::PostMessage(own_, kFaultWord, 0, static_cast<tv::LParam>(flags));
    }
    void ThresholdsRenewed(double time) override {
        // Written also without the debug mode: a renewal is rare and worth seeing.
        qDebug().noquote() << TraceText(time, QStringLiteral("GlobalFunctionCalc. New thresholds"));
    }
    void StartModeCheck() override { tv::PostMessage(own_, kStartModeCheck, 0, lds::kStartModeNormal); }

    double Now() { return server_.GetServerTime(); }

    QString TraceText(double time, const QString& text) const {
        return QString::asprintf("LDS - Hdr = %2d: time = %.1f: ", sensor_, time) + text;
    }
    void Trace(double time, const QString& text) const {
        if (debug_) qDebug().noquote() << TraceText(time, text);
    }
    // At the server's time, which is asked only when the line is written.
    void Trace(const QString& text) {
        if (debug_) qDebug().noquote() << TraceText(Now(), text);
    }

    bool active_ = false;
    bool refreshPending_ = false;
    bool channelPresent_ = false;
    bool pausedByServer_ = false;    // the reader was paused for a device that stopped delivering
    bool resumeAfterAlign_ = false;  // the device delivers again: go on after the next alignment
    tv::WindowHandle own_ = 0;       // the window, for the reader's thread
    std::int32_t channel_ = -1;      // chosen on the channel input by id; -1: by the sensor's name in lds.xml
    std::int32_t sensor_ = 1;
    std::atomic<bool> debug_{false};
    float levelScale_ = 10000.0f;  // the channel's full scale; read by the block routine
    lds::EventRecord eventRecord_;
    lds::ValueRecord faultRecord_;
    lds::ValueRecord startModeRecord_;
    lds::LdsConfig config_;
    HydroDetection detection_;
    jov::detectors::SignalToNoiseAverage average_;
    tv::CDOstrel server_;
    std::unique_ptr<CThreadOstrelmultiSelf> worker_;  // last: joined before what its routine touches goes
};

JOV_COMPONENT(CJovLdsHydrophoneOneCtrl, {.progId = "JOV.LdsHydrophoneOne.1",
                                         .name = "СОУ - гидрофон",
                                         .group = jov::Group::Detector,
                                         .icon = "∿",
                                         .help = "Гидрофон системы обнаружения утечек: находит акустические события "
                                                 "в своём канале и сообщает их верхнему уровню линии",
                                         .classId = "{8D32D10B-B719-4313-B485-97F0762FBEB5}"})
