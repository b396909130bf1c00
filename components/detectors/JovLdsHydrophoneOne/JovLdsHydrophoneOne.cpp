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

namespace {

namespace lds = jov::detectors::lds;
using jov::detectors::CThreadOstrelmultiSelf;
using jov::detectors::HydroDetection;

constexpr int kServerControlId = 1700;
constexpr int kPathControlId = 1701;
constexpr std::uint32_t kWatchTimer = 1;
constexpr std::uint32_t kRefreshTimer = 2;
constexpr tv::Clock::Ms kWatchPeriod = 20;
constexpr tv::Clock::Ms kRefreshDelay = 500;

// What the block routine posts to the window besides the block result.
enum DetectionMessage : tv::Message { kStartModeCheck = 1533, kFaultWord = 1535 };

// Events of the server control.
enum ServerEvent : tv::DispId { kListChanged = 1, kDevicePaused = 2, kTimeJumped = 3, kTimeRestarted = 4 };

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
        if (!RunFlag() && id > 0) {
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
        if (lds::ParamHdr* p = Params()) p->on = static_cast<bool>(value);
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
        worker_.reset();
        server_.Disconnect();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (run) {
            if (!config_.Load()) {
                OnFaultWord(lds::kFaultConfiguration);
                return;
            }
            server_.Connect();
            SetTimer(kWatchTimer, kWatchPeriod);
            StartCold();
        } else {
            StopThread();
            server_.Disconnect();
            KillTimer(kWatchTimer);
            KillTimer(kRefreshTimer);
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
        Trace(Now(), QStringLiteral("Start_Cold"));
        const std::int32_t sign = eventRecord_.sign;
        eventRecord_ = lds::EventRecord{.header = eventRecord_.header, .sign = sign};
        WriteHeaders();
        if (worker_ != nullptr) worker_->Hold();
        detection_.Bind(nullptr, nullptr);
        const lds::ParamSS* sensor = SensorRecord();
        if (sensor == nullptr) {
            channelPresent_ = false;
            return;
        }
        detection_.Bind(sensor, &config_.line.constants);
        if (worker_ == nullptr || worker_->Ended()) {
            worker_ = std::make_unique<CThreadOstrelmultiSelf>();
            worker_->Create({}, Handle(), &server_, 1, [this](const jov::detectors::BlockCall& call) {
                return detection_.Process(call.slot, levelScale_, *this,
                                          [this, &call] { return RefineEventStart(server_, call.slot); });
            });
            worker_->SetReadAll(true);
            worker_->Hold();
        }
        std::int32_t channel = channel_;
        if (channel == -1 &&
            !config_.FindSensorChannel(&server_, static_cast<std::uint32_t>(sensor_), false, channel)) {
            channelPresent_ = false;
            return;
        }
        jov::detectors::ChannelSlot& slot = worker_->Slot(worker_->CurrentSlot());
        slot.timing = {};
        channelPresent_ = worker_->SetChannel(channel);
        if (!channelPresent_) return;
        detection_.Prepare(server_.GetChannelFrequency(channel), slot);
        average_.Resize(detection_.blocksPerSecond);
        levelScale_ = server_.GetChannelMaxLevel(channel);
        if (RunFlag() && active_) StartHot(true);
    }

    // Detection from the start without a new analysis: with a restart the reader is resumed and the start mode
    // reported; without one the thresholds are renewed at the next block.
    void StartHot(bool restart) {
        if (worker_ == nullptr) return;
        Trace(Now(), QStringLiteral("Start_Hot(%1)").arg(restart ? 1 : 0));
        worker_->Hold();
        detection_.Restart(restart);
        average_.Clear();
        refreshPending_ = false;
        if (restart) {
            // Resumed whether or not it has reached the pause that a stop just asked for.
            SetNewTimeOstrel();
            Trace(Now(), QStringLiteral("Thread start"));
            worker_->Resume();
            OnStartModeCheck(lds::kStartModeDegraded);
        }
        worker_->SetConsumed();
    }

    void StopThread() {
        if (worker_ == nullptr) return;
        Trace(Now(), QStringLiteral("Thread stop"));
        worker_->RequestPause();
        StartHot(false);
        // Held from here until the next hot start, so that the reader is outside the block routine while the
        // analysis goes.
        worker_->Hold();
        detection_.Release();
    }

    void SetNewTimeOstrel() {
        jov::detectors::ChannelSlot& slot = worker_->Slot(worker_->CurrentSlot());
        server_.KeepChannelInUse(slot.channel);
        jov::detectors::AlignBlockTime(slot.timing, server_.GetChannelTime(slot.channel), false);
        Trace(Now(), QStringLiteral("SetNewTimeOstrel -> time = %1").arg(tv::FormatFixed(slot.timing.next, 1)));
    }

    // Changes what the block routine uses while the reader is outside it.
    template <class F>
    void WithReaderHeld(F&& change) {
        if (worker_ != nullptr) worker_->Hold();
        change();
        if (worker_ != nullptr) worker_->SetConsumed();
    }

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        if (&child == server_.GetControl() && worker_ != nullptr) {
            if (event == kListChanged) {
                OnModifyOstrel();
            } else if (event == kDevicePaused) {
                worker_->RequestPause();
            } else if (event == kTimeJumped || event == kTimeRestarted) {
                WithReaderHeld([this] { SetNewTimeOstrel(); });
            }
        }
        CJovBasicOle::OnChildEvent(child, event, args);
    }

    // The channel list changed: the reader holds until the channels are followed, half a second after the last
    // change.
    void OnModifyOstrel() {
        if (!RunFlag()) return;
        Trace(Now(), QStringLiteral("OnModifyOstrel, SetTimer"));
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
        } else if (RunFlag() && id == kRefreshTimer) {
            KillTimer(kRefreshTimer);
            RefreshChannel();
        }
        CJovBasicOle::OnTimer(id);
    }

    void RefreshChannel() {
        if (worker_ == nullptr) {
            refreshPending_ = false;
            return;
        }
        worker_->RefreshChannels();
        const std::int32_t type = server_.GetChannelType(worker_->Slot(worker_->CurrentSlot()).channel);
        bool returned = false;
        if (UsableType(type) && !channelPresent_) {
            channelPresent_ = returned = true;
            OnFaultWord(lds::kFaultChannelUsable);
        } else if (UnusableType(type) && channelPresent_) {
            channelPresent_ = false;
            OnFaultWord(lds::kFaultChannelUnusable);
        }
        worker_->SetConsumed();
        refreshPending_ = false;
        // A reader that ended when its channel went is replaced once the channel is back.
        if (returned && worker_->Ended() && active_) StartCold();
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        switch (message) {
            case jov::detectors::kBlockResult:
                OnBlockResult();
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
        if (worker_ == nullptr) return;
        const std::optional<jov::detectors::HydroBlockResult> result = detection_.TakeResult();
        worker_->SetConsumed();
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
                Trace(Now(), QStringLiteral("Pin_OnOff = %1").arg(in.AsInt()));
                SetActivate(tv::VBool(in.bits != 0));
            } else if (in.pin == kRestart && in.kind == jov::kind::kInteger &&
                       lds::AddressedTo(in.AsInt(), lds::SensorKind::Hydrophone, static_cast<std::uint8_t>(sensor_))) {
                Trace(Now(), QStringLiteral("Pin_ReStart = %1").arg(in.AsInt()));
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
                Trace(Now(), QStringLiteral("bPumpStart = true"));
                OnStartModeCheck(lds::kStartModeDegraded);
                break;
            }
        }
    }

    // HydroDetectionSink, on the reader's thread: what the window has to report travels as a posted message.
    void Fault(std::uint32_t flags, double time) override {
        Trace(time, QStringLiteral("WM_FAULT flags Fault = %1").arg(flags));
        tv::PostMessage(Handle(), kFaultWord, 0, static_cast<tv::LParam>(flags));
    }
    void ThresholdsRenewed(double time) override {
        // Written also without the debug mode: a renewal is rare and worth seeing.
        qDebug().noquote() << TraceText(time, QStringLiteral("GlobalFunctionCalc. New thresholds"));
    }
    void StartModeCheck() override { tv::PostMessage(Handle(), kStartModeCheck, 0, lds::kStartModeNormal); }

    double Now() { return server_.GetServerTime(); }

    QString TraceText(double time, const QString& text) const {
        return QString::asprintf("LDS - Hdr = %2d: time = %.1f: ", sensor_, time) + text;
    }
    void Trace(double time, const QString& text) const {
        if (debug_) qDebug().noquote() << TraceText(time, text);
    }

    bool active_ = false;
    bool refreshPending_ = false;
    bool channelPresent_ = false;
    std::int32_t channel_ = -1;  // chosen on the channel input by id; -1: by the sensor's name in lds.xml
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
