// One hydrophone of a pipeline's leak detection: it reads its channel of the measurement server block by block on a
// reader of its own, detects acoustic events in it, and reports them, its faults and its start mode to the line's
// top level as records; the top level commands it back through the restart input.
#include "components/detectors/common/hydro_detection.h"
#include "components/detectors/common/lds_sensor.h"
#include "components/detectors/common/sensor_server.h"
#include "platform/files/debug_output.h"
#include "platform/files/numbers.h"
#include "platform/window/post.h"
#include "suite/ipp/jov_ipp.h"

#include <utility>

namespace {

namespace lds = jov::detectors::lds;
using jov::detectors::HydroDetection;
using jov::detectors::LdsSensor;

}  // namespace

class CJovLdsHydrophoneOneCtrl final : public LdsSensor, private jov::detectors::HydroDetectionSink {
public:
    CJovLdsHydrophoneOneCtrl()
        : LdsSensor({.caption = "СОУ - гидрофон",
                     .kind = lds::SensorKind::Hydrophone,
                     .eventType = lds::RecordType::HydrophoneEvent,
                     .traceTag = "Hdr",
                     .oddSeparator = u':',
                     .runNeedsServer = false,
                     .startModePin = kStartMode,
                     .channelPin = kChannel}) {
        static const bool ready = ippInit() == ippStsNoErr;
        (void)ready;
        event_.sign = 1;
    }
    ~CJovLdsHydrophoneOneCtrl() override { worker_.reset(); }

    static void Describe(tv::Members<CJovLdsHydrophoneOneCtrl>& m) {
        using C = CJovLdsHydrophoneOneCtrl;
        DescribeCommon(m, "Номер датчика в lds.xml");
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

    // The sensor's hydrophone parameters: read as their defaults while no configuration is loaded, and set in
    // memory only, for the next cold start, while the reader is paused (the switch whenever one is loaded).
    tv::VBool GetSensorOk() const { return tv::VBool(Params() == nullptr || Params()->on); }
    void SetSensorOk(tv::VBool value) {
        if (lds::ParamHdr* p = Params()) {
            // The block routine reads the switch: it changes while the reader waits outside the routine.
            Change([p, value] { p->on = static_cast<bool>(value); });
        }
        SetModifiedFlag();
    }
    tv::VBool GetFdwtOn() const { return tv::VBool(Params() == nullptr || Params()->fdwtOn); }
    void SetFdwtOn(tv::VBool value) { SetParam(&lds::ParamHdr::fdwtOn, static_cast<bool>(value)); }
    // Reads and writes the level, not the wavelet, as this property always has; projects store it by name.
    QString GetFdwtType() const { return QString::number(GetFdwtLevel()); }
    void SetFdwtType(QString text) { SetParam(&lds::ParamHdr::waveletLevel, tv::LeadingInteger(text)); }
    std::int32_t GetFdwtLevel() const { return Params() != nullptr ? Params()->waveletLevel : 0; }
    void SetFdwtLevel(std::int32_t level) { SetParam(&lds::ParamHdr::waveletLevel, level); }
    float GetFdwtAlfa() const { return Params() != nullptr ? Params()->fdwtAlfa : 0.0f; }
    void SetFdwtAlfa(float alfa) { SetParam(&lds::ParamHdr::fdwtAlfa, std::clamp(alfa, 0.0f, 2.0f)); }
    float GetFdwtPercent() const { return Params() != nullptr ? Params()->fdwtMinNumBandPercent : 0.0f; }
    void SetFdwtPercent(float v) { SetParam(&lds::ParamHdr::fdwtMinNumBandPercent, std::clamp(v, 0.0f, 100.0f)); }
    tv::VBool GetFftOn() const { return tv::VBool(Params() == nullptr || Params()->fftOn); }
    void SetFftOn(tv::VBool value) { SetParam(&lds::ParamHdr::fftOn, static_cast<bool>(value)); }
    QString GetFftType() const { return QString::number(Params() != nullptr ? Params()->fftWindow : 0); }
    void SetFftType(QString text) { SetParam(&lds::ParamHdr::fftWindow, tv::LeadingInteger(text)); }
    std::int32_t GetFftOrder() const { return Params() != nullptr ? Params()->fftOrder : 0; }
    void SetFftOrder(std::int32_t order) { SetParam(&lds::ParamHdr::fftOrder, order); }
    float GetFftAlfa() const { return Params() != nullptr ? Params()->fftAlfa : 0.0f; }
    void SetFftAlfa(float alfa) { SetParam(&lds::ParamHdr::fftAlfa, std::clamp(alfa, 0.0f, 2.0f)); }
    float GetFftPercent() const { return Params() != nullptr ? Params()->fftMinNumBandPercent : 0.0f; }
    void SetFftPercent(float v) { SetParam(&lds::ParamHdr::fftMinNumBandPercent, std::clamp(v, 0.0f, 100.0f)); }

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
    const lds::ParamSS* SensorRecord() const { return RecordIn(config_, sensorId_); }
    const lds::ParamHdr* Params() const {
        const lds::ParamSS* sensor = SensorRecord();
        return sensor != nullptr ? &sensor->hydrophone : nullptr;
    }
    lds::ParamHdr* Params() {
        lds::ParamSS* sensor = RecordIn(config_, sensorId_);
        return sensor != nullptr ? &sensor->hydrophone : nullptr;
    }

    template <class T, class V>
    void SetParam(T lds::ParamHdr::*field, V value) {
        lds::ParamHdr* p = Params();
        if (p != nullptr && worker_ != nullptr && worker_->IsPaused()) p->*field = static_cast<T>(value);
        SetModifiedFlag();
    }

    void AddPins() override {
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
    }

    void UnbindConfig() override { detection_.Bind(nullptr, nullptr); }
    bool TakesChannelInput() const override { return Params() != nullptr; }

    // Starts detection anew: the sensor's parameters, a reader (a new one when the last has ended), its channel and
    // the analysis, then a hot start with a restart while running.
    void ColdStart() override {
        Trace(QStringLiteral("Start_Cold"));
        ClearEvent();
        RefreshHeaders();
        // Without a sensor record the reader, if any, stays held: there is nothing to read.
        if (worker_ != nullptr) worker_->Hold();
        detection_.Bind(nullptr, nullptr);
        const lds::ParamSS* sensor = SensorRecord();
        if (sensor == nullptr) {
            channelAvailable_ = false;
            return;
        }
        if (worker_ == nullptr || worker_->Ended()) MakeWorker();
        Hold();
        detection_.Bind(sensor, &config_.line.constants);
        std::int32_t channel = chosenChannel_;
        if (channel == -1 &&
            !config_.FindSensorChannel(&server_, static_cast<std::uint32_t>(sensorId_), false, channel))
            channel = -1;
        jov::detectors::ChannelSlot& slot = worker_->Slot(worker_->CurrentSlot());
        slot.timing = {};
        // A channel not found leaves the slot unbound, so that no channel of an earlier start is read or checked.
        channelAvailable_ = worker_->SetChannel(channel);
        if (channelAvailable_) {
            detection_.Prepare(server_.GetChannelFrequency(channel), slot);
            average_.Resize(detection_.blocksPerSecond);
            levelScale_ = server_.GetChannelMaxLevel(channel);
        }
        Release();
        if (channelAvailable_ && RunFlag() && active_) HotStart(true);
    }

    std::int32_t OnBlock(const jov::detectors::BlockCall& call) override {
        return detection_.Process(call.slot, levelScale_, *this,
                                  [this, &call] { return RefineEventStart(server_, call.slot); });
    }

    // With a restart the reader is resumed and the start mode reported; without one the thresholds are renewed at
    // the next block. A result still pending is dropped.
    void RestartDetection(bool fromCold) override {
        detection_.Restart(fromCold);
        average_.Clear();
    }

    void AfterStop() override {
        // Held from here until the next hot start, so that the reader is outside the block routine while the
        // analysis goes.
        worker_->Hold();
        detection_.Release();
    }

    void AlignToServer() override {
        jov::detectors::ChannelSlot& slot = worker_->Slot(worker_->CurrentSlot());
        server_.KeepChannelInUse(slot.channel);
        jov::detectors::AlignBlockTime(slot.timing, server_.GetChannelTime(slot.channel), false);
        Trace(QStringLiteral("SetNewTimeOstrel -> time = %1").arg(tv::FormatFixed(slot.timing.next, 1)));
    }

    // Half a second after the list's last change, with the reader held since the first.
    void OnChannelsSettled() override {
        worker_->RefreshChannels();
        jov::detectors::ChannelSlot& slot = worker_->Slot(worker_->CurrentSlot());
        bool returned = false;
        // A slot that no cold start bound to a channel has no type to tell.
        if (slot.found) {
            const std::int32_t type = server_.GetChannelType(slot.channel);
            if (jov::detectors::UsableChannelType(type) && !channelAvailable_) {
                channelAvailable_ = returned = true;
                // The channel's samples begin again now: the reader goes on from its newest one.
                if (!worker_->Ended()) AlignToServer();
                ReportFault(lds::kFaultChannelUsable);
            } else if (jov::detectors::UnusableChannelType(type) && channelAvailable_) {
                channelAvailable_ = false;
                ReportFault(lds::kFaultChannelUnusable);
            }
        }
        modifyPending_ = false;
        Release();
        // A reader that ended when its channel went is replaced once the channel is back, on the channel's new
        // number when it was chosen on the channel input.
        if (returned && worker_->Ended() && active_) {
            if (chosenChannel_ >= 0) chosenChannel_ = slot.channel;
            ColdStart();
        }
    }

    void OnBlockResult() override {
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
        event_.sign = e.statistics.sign;
        event_.average = e.statistics.average;
        event_.extreme = e.statistics.extreme;
        event_.intensity = e.statistics.intensity;
        event_.blocks = static_cast<std::int32_t>(e.statistics.count);
        event_.status = static_cast<lds::EventStatus>(e.status);
        event_.start = e.start;
        event_.end = e.end;
        event_.hydrophone = {e.meanShare, e.meanLowest, e.meanHighest};
        Trace(result->time, QString::asprintf("Pin_Leak, Sign_Noice = %f, average = %f, counter = %d, intensity = %f, "
                                              "status = %d",
                                              sent.value_or(result->signalToNoise), event_.average, event_.blocks,
                                              event_.intensity, static_cast<int>(event_.status)));
        event_.header.time = jov::detectors::ServerTimeToDate(server_, result->time);
        const tv::TypedValue value = lds::ToTypedValue(event_);
        SendTypedValue(kEvent, HelpString(), &value);
        if (event_.status == lds::EventStatus::Started)
            SendValue(kEventFlag, HelpString(), 1, jov::kind::kInteger);
        else if (event_.status == lds::EventStatus::Ended)
            SendValue(kEventFlag, HelpString(), 0, jov::kind::kInteger);
    }

    void OnCommand(std::int32_t word) override {
        HydroDetection& d = detection_;
        switch (static_cast<lds::Command>(lds::CommandCode(word))) {
            case lds::Command::ClearBlockCounter:
                Change([&] { d.blockCounter = 0; });
                break;
            case lds::Command::RenewBand:
                Change([&] { d.renewThresholds = true; });
                break;
            case lds::Command::CountDuringEvents:
                Change([&] {
                    d.blockCounter = 0;
                    d.countDuringEvents = true;
                });
                break;
            case lds::Command::Restart:
                if (active_) HotStart(false);
                break;
            case lds::Command::PumpStopped:
                Change([&] {
                    d.startMode = false;
                    d.startModeCounter = 0;
                });
                break;
            case lds::Command::PumpStarted: {
                bool entered = false;
                Change([&] {
                    if (d.startMode) return;
                    d.blockCounter = d.startModeCounter = 0;
                    d.startMode = entered = true;
                });
                if (!entered) break;
                Trace(QStringLiteral("bPumpStart = true"));
                ReportStartMode(lds::kStartModeDegraded);
                break;
            }
        }
    }

    // HydroDetectionSink, on the reader's thread: what the window has to report travels as a posted message.
    void Fault(std::uint32_t flags, double time) override {
        Trace(time, QStringLiteral("WM_FAULT flags Fault = %1").arg(flags));
        tv::PostMessage(own_, jov::detectors::kFaultFound, 0, static_cast<tv::LParam>(flags));
    }
    void ThresholdsRenewed(double time) override {
        // Written also without the debug mode: a renewal is rare and worth seeing.
        tv::DebugOutput(TraceText(time, QStringLiteral("GlobalFunctionCalc. New thresholds")));
    }
    void StartModeCheck() override {
        tv::PostMessage(own_, jov::detectors::kStartModeChanged, 0, lds::kStartModeNormal);
    }

    float levelScale_ = 10000.0f;  // the channel's full scale; read by the block routine
    HydroDetection detection_;
    jov::detectors::SignalToNoiseAverage average_;
};

JOV_COMPONENT(CJovLdsHydrophoneOneCtrl, {.progId = "JOV.LdsHydrophoneOne.1",
                                         .name = "СОУ - гидрофон",
                                         .group = jov::Group::Detector,
                                         .icon = "∿",
                                         .help = "Гидрофон системы обнаружения утечек: находит акустические события "
                                                 "в своём канале и сообщает их верхнему уровню линии",
                                         .classId = "{8D32D10B-B719-4313-B485-97F0762FBEB5}"})
