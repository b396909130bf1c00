// The leak-detection pressure sensor, one for each pressure sensor of a line: a reader follows the sensor's server
// channel in one-second blocks, the detection judges each block against the learnt pressure band, and the component
// sends what it found to the line's top level as records (events, faults, stationarity, start mode) and as the
// block's absolute and relative pressure. The top level's command words come back on the restart input.
#include "base/component.h"
#include "components/channels/common/server_client.h"
#include "components/detectors/common/lds_config.h"
#include "components/detectors/common/lds_records.h"
#include "components/detectors/common/pressure_detection.h"
#include "components/detectors/common/reader_worker.h"
#include "components/detectors/common/sensor_server.h"
#include "suite/clients/jov_path.h"

#include "platform/window/post.h"

#include <QDebug>

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

namespace {

namespace lds = jov::detectors::lds;
using jov::detectors::BlockCall;
using jov::detectors::ChannelSlot;
using jov::detectors::CThreadOstrelmultiSelf;
using jov::detectors::PressureBand;
using jov::detectors::PressureDetection;

constexpr int kServerControlId = 1700;
constexpr int kPathControlId = 1701;

enum Timer : std::uint32_t {
    kKeepTimer = 1,     // keeps the channel in use while running
    kModifyTimer = 2,   // follows the channel once the server's list has settled
    kRealignTimer = 3,  // aligns the blocks to the server's time a little after it jumped
};
constexpr tv::Clock::Ms kKeepPeriod{20};
constexpr tv::Clock::Ms kModifyDelay{500};
constexpr tv::Clock::Ms kRealignDelay{100};

// What the detection posts from the reader's thread (wParam 0, lParam the value).
enum SensorMessage : tv::Message {
    kBandRenewed = 1533,  // the start mode is over
    kStationarityChanged = 1534,
    kFaultFound = 1535,
};

// The events of the server control.
enum ServerEvent : tv::DispId {
    kListChanged = 1,
    kAcquisitionStopped = 2,
    kAcquisitionStarted = 3,
    kTimeRestarted = 4
};

// The channel types that the sensor reports as lost and as back again.
constexpr bool UnusableType(std::int32_t type) {
    return type == 4 || type == 5 || type == 7 || type == -3;
}
constexpr bool UsableType(std::int32_t type) {
    return type == 0 || type == 3;
}

}  // namespace

class CJovLdsPressureOneCtrl final : public CJovBasicOle, private jov::detectors::PressureDetectionSink {
public:
    static void Describe(tv::Members<CJovLdsPressureOneCtrl>& m) {
        using C = CJovLdsPressureOneCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Activate", "Включение обнаружения", &C::GetActivate, &C::SetActivate);
        m.Property(2, "XmlFileName", "Файл конфигурации СОУ (lds.xml)", &C::GetXmlFileName, &C::SetXmlFileName);
        m.Property(3, "SensorID", "Номер датчика (1..255)", &C::GetSensorId, &C::SetSensorId);
        m.Property(4, "DebugMode", "Отладочный вывод", &C::GetDebugMode, &C::SetDebugMode);
        m.Property(5, "SensorsOk", "Обработка давления включена", &C::GetSensorsOk, &C::SetSensorsOk);
        m.Property(6, "FreqFiltrLowPass", "Частота фильтра нижних частот, Гц", &C::GetLowPass, &C::SetLowPass);
        m.Property(7, "DeltaPress", "Полуширина полосы давления, МПа", &C::GetDeltaPress, &C::SetDeltaPress);
    }

    tv::VBool GetActivate() const { return tv::VBool(activate_); }
    void SetActivate(tv::VBool value) {
        if (static_cast<bool>(value) != activate_) {
            activate_ = static_cast<bool>(value);
            if (RunFlag() && activate_)
                ColdStart();
            else
                StopWorker();
        }
        SetModifiedFlag();
    }

    QString GetXmlFileName() const { return config_.Path(); }
    void SetXmlFileName(QString path) {
        if (!RunFlag()) config_.SetPath(path);
        SetModifiedFlag();
    }

    std::int32_t GetSensorId() const { return sensorId_; }
    void SetSensorId(std::int32_t id) {
        // The number travels in one byte of every record.
        if (!RunFlag() && id > 0 && id <= 255) {
            sensorId_ = id;
            RefreshHeaders();
        }
        SetModifiedFlag();
    }

    tv::VBool GetDebugMode() const { return tv::VBool(tracing_.load()); }
    void SetDebugMode(tv::VBool value) {
        tracing_ = static_cast<bool>(value);
        SetModifiedFlag();
    }

    // The sensor's settings of the loaded configuration; before a run has loaded it, their defaults, and setters
    // that change nothing.
    tv::VBool GetSensorsOk() const { return tv::VBool(Pressure().on); }
    void SetSensorsOk(tv::VBool value) {
        if (config_.Loaded() && sensor_ != nullptr) {
            const bool unused = Hold();
            sensor_->pressure.on = static_cast<bool>(value);
            Release(unused);
        }
        SetModifiedFlag();
    }
    float GetLowPass() const { return Pressure().filterFrequency; }
    void SetLowPass(float hz) { SetWhileIdle(sensor_ != nullptr ? &sensor_->pressure.filterFrequency : nullptr, hz); }
    float GetDeltaPress() const { return Pressure().pressureStep; }
    void SetDeltaPress(float mpa) { SetWhileIdle(sensor_ != nullptr ? &sensor_->pressure.pressureStep : nullptr, mpa); }

private:
    enum Pin {
        kOnOff = 1,
        kRestart,
        kEvent,
        kFault,
        kStationarity,
        kStartMode,
        kAbsolute,
        kRelative,
        kEventFlag,
        kChannel = 11,  // after the property-manager pin
    };

    const lds::ParamPrs& Pressure() const {
        static const lds::ParamPrs defaults;
        return sensor_ != nullptr ? sensor_->pressure : defaults;
    }
    // The filter and the band take a new value at the next cold start, so it is taken only while the reader waits.
    void SetWhileIdle(float* field, float value) {
        if (field != nullptr && value > 0 && worker_ != nullptr && !worker_->IsRunning()) *field = value;
        SetModifiedFlag();
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("СОУ - датчик давления"));
        const auto pin = [this](Pin number, jov::PinType type, const char* name, const char* text, float x, float y,
                                jov::PinSide side, std::int32_t kind) {
            AddPin(number, QString::fromUtf8(name), QString::fromUtf8(text), x, y, side, type, kind, true,
                   number >= kEvent);
        };
        using T = jov::PinType;
        using S = jov::PinSide;
        pin(kOnOff, T::IN_BOOL, "Вкл/Выкл", "Включение/выключение датчика", 0, 0.25f, S::Left, 0);
        pin(kRestart, T::IN_BOOL, "Перезапуск", "Перезапуск датчика", 0, 0.5f, S::Left, 0);
        pin(kEvent, T::OUT_SIGNAL, "Событие", "Параметры события", 1, 0.125f, S::Right, 1);
        pin(kFault, T::OUT_SIGNAL, "Неисправн.", "Параметры неисправности", 1, 0.25f, S::Right, 1);
        pin(kStationarity, T::OUT_SIGNAL, "Стационарн.", "Параметры стационарности", 1, 0.375f, S::Right, 1);
        pin(kStartMode, T::OUT_SIGNAL, "Старт. режим", "Режим с ухудшенными характеристиками", 1, 0.5f, S::Right, 1);
        // Two blanks before the last word, as projects have always shown them.
        pin(kAbsolute, T::OUT_SIGNAL, "Абс. значен.", "Выдача абс. значения  давления", 1, 0.625f, S::Right, 1);
        pin(kRelative, T::OUT_SIGNAL, "Отн. значен.", "Выдача отн. значения  давления", 1, 0.75f, S::Right, 1);
        pin(kEventFlag, T::OUT_BOOL, "Событие", "Есть/нет событие", 1, 0.875f, S::Right, 0);
        // The property-manager pin keeps number 10, between the outputs and the channel input.
        AddPropertyManagerPin();
        pin(kChannel, T::IN_POLYSIGNAL, "Канал Ostrel", "Канал JOV-сервера", 0, 0.75f, S::Left, 5);

        tv::CDJovPath paths;
        if (paths.Create(this, this, kPathControlId))
            config_.SetPath(paths.GetPath(QStringLiteral("DirConfig")) + QStringLiteral("lds.xml"));
        paths.Destroy();
        activate_ = true;
        own_ = Handle();
        RefreshHeaders();
        jov::channels::CreateServerControl(*this, server_, this, this, kServerControlId);
    }

    // Only the common properties are exchanged; the host keeps the component's own by their names.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // The sensor's close has never run the base's: its peers are not told, and its window stays listed.
    void OnClose() override {
        KillTimer(kKeepTimer);
        KillTimer(kModifyTimer);
        KillTimer(kRealignTimer);
        worker_.reset();
        server_.Disconnect();
        server_.Destroy();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (!server_.HasWindow()) return;
        if (run) {
            StartRun();
            return;
        }
        StopWorker();
        server_.Disconnect();
        KillTimer(kKeepTimer);
        KillTimer(kModifyTimer);
        KillTimer(kRealignTimer);
    }

    void StartRun() {
        // A reader of an earlier run reads nothing while the file may change the sensors it points into.
        const bool unused = Hold();
        sensor_ = nullptr;
        detection_.Bind(nullptr, nullptr);
        const bool loaded = config_.Load();
        Release(unused);
        if (!loaded) {
            ReportFault(lds::kFaultConfiguration);
            return;
        }
        server_.Connect();
        SetTimer(kKeepTimer, kKeepPeriod);
        ColdStart();
    }

    // The sensor's record of the configuration: that of its number, or the first when the number has none. Null
    // when the configuration holds no sensor at all.
    lds::ParamSS* SensorRecord() {
        std::vector<lds::ParamSS>& sensors = config_.line.sensors;
        if (sensors.empty()) return nullptr;
        const auto index = static_cast<std::size_t>(sensorId_ - 1);
        return index < sensors.size() ? &sensors[index] : &sensors.front();
    }

    void ColdStart() {
        Trace(QStringLiteral("Start_Cold"));
        event_.average = event_.extreme = event_.intensity = 0;
        event_.blocks = 0;
        event_.status = lds::EventStatus::None;
        event_.start = event_.end = 0;
        RefreshHeaders();

        lds::ParamSS* sensor = SensorRecord();
        if (sensor == nullptr) {
            // Without a sensor there is nothing to read.
            channelAvailable_ = false;
            return;
        }
        if (worker_ == nullptr || worker_->Ended()) MakeWorker();

        const bool unused = Hold();
        sensor_ = sensor;
        detection_.Bind(sensor_, &config_.line.constants);
        std::int32_t channel = chosenChannel_;
        if (channel < 0 && !config_.FindSensorChannel(&server_, static_cast<std::uint32_t>(sensorId_), true, channel))
            channel = -1;
        channelAvailable_ = channel >= 0;
        ChannelSlot& slot = worker_->Slot(0);
        // A channel of an earlier start is read no more; without a channel the slot is unbound, so that the list's
        // changes check no channel that is not read.
        slot.enabled = false;
        if (!channelAvailable_) worker_->SetChannel(-1);
        if (channelAvailable_) {
            slot.timing.wholeSecond = true;
            slot.timing.startMode = 1;
            slot.timing.duration = 1.0;
            slot.timing.blocksPerSecond = 100;
            worker_->SetChannel(channel);
            slot.enabled = sensor_->pressure.on;
            detection_.Prepare(server_.GetChannelFrequency(channel), slot.blockLength);
        }
        Release(unused);
        if (channelAvailable_ && RunFlag() && activate_) HotStart(true);
    }

    // A reader that has ended (its channel was lost) is replaced: it would never read again.
    void MakeWorker() {
        worker_.reset();
        modifyPending_ = false;
        auto worker = std::make_unique<CThreadOstrelmultiSelf>();
        worker->Create(QString(), own_, &server_, 1, [this](const BlockCall& call) { return OnBlock(call); });
        worker->SetReadAll(true);
        worker_ = std::move(worker);
    }

    // Back to learning, after a stop, a restart command or (with `fromCold`) a cold start, which also starts the
    // reader. The reader has left the block routine before the detection changes.
    void HotStart(bool fromCold) {
        if (worker_ == nullptr) return;
        Trace(QStringLiteral("Start_Hot(%1)").arg(fromCold ? 1 : 0), u',');
        Hold();
        detection_.Restart(!fromCold);
        modifyPending_ = false;
        if (fromCold) {
            pausedByServer_ = false;
            if (!worker_->Ended()) {
                AlignToServer();
                Trace(QStringLiteral("Thread start"));
                worker_->Resume();
            }
            ReportStartMode(lds::kStartModeDegraded);
        }
        worker_->SetConsumed();
    }

    void StopWorker() {
        if (worker_ == nullptr) return;
        Trace(QStringLiteral("Thread stop"));
        if (!worker_->Ended()) worker_->RequestPause();
        HotStart(false);
    }

    // The reader waits outside its block routine from here until Release. True when a posted result is still
    // unused, so that Release leaves the reader waiting for its handler.
    bool Hold() {
        if (worker_ == nullptr) return false;
        worker_->Hold();
        return worker_->ResultPending();
    }
    void Release(bool resultUnused) {
        if (worker_ != nullptr && !resultUnused && !modifyPending_) worker_->SetConsumed();
    }

    // The next block ends at the second after the channel's newest sample.
    void AlignToServer() {
        ChannelSlot& slot = worker_->Slot(0);
        server_.KeepChannelInUse(slot.channel);
        jov::detectors::AlignBlockTime(slot.timing, server_.GetChannelTime(slot.channel), true);
        Trace(QStringLiteral("SetNewTimeOstrel -> time = %1").arg(QString::asprintf("%.1f", slot.timing.next)));
    }

    // On the reader's thread.
    std::int32_t OnBlock(const BlockCall& call) {
        ChannelSlot& slot = call.slot;
        const std::span<float> room = slot.buffer.WritableFloats();
        const auto n = std::min(room.size(), static_cast<std::size_t>(std::max(slot.blockLength, 0)));
        const std::int32_t result =
            detection_.Process({room.first(n), slot.lastResult, slot.timing.next, slot.timing.duration}, *this,
                               [this, &slot] { return jov::detectors::RefineEventStart(server_, slot); });
        // The record's time is the slot's next block time as the window finds it, the reader having moved on: the
        // end of the following block, as the hydrophone's.
        if ((result & jov::detectors::kPostNothing) == 0) blockEnd_ = jov::detectors::FollowingBlockEnd(slot.timing);
        return result;
    }

    // PressureDetectionSink, on the reader's thread.
    void Fault(std::uint32_t flags) override {
        if (tracing_) Trace(QStringLiteral("WM_FAULT flags Fault = %1").arg(flags), u',');
        tv::PostMessage(own_, kFaultFound, 0, static_cast<tv::LParam>(flags));
    }
    void StationarityChanged(int state) override { tv::PostMessage(own_, kStationarityChanged, 0, state); }
    void BandRenewed() override { tv::PostMessage(own_, kBandRenewed, 0, 0); }
    void NewThresholds(const PressureBand& band) override {
        if (tracing_)
            Trace(QString::asprintf("GlobalFunctionCalc. New thresholds: mean = %f, half = %f", band.mean, band.half));
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        switch (message) {
            case jov::detectors::kBlockResult:
                OnBlockResult();
                return 0;
            case jov::detectors::kChannelGone:
                OnChannelGone();
                return 0;
            case kBandRenewed:
                ReportStartMode(lds::kStartModeNormal);
                return 0;
            case kStationarityChanged:
                ReportStationarity(static_cast<std::int32_t>(lParam));
                return 0;
            case kFaultFound:
                ReportFault(static_cast<std::int32_t>(lParam));
                return 0;
            default:
                return CJovBasicOle::WindowProc(message, wParam, lParam);
        }
    }

    void OnBlockResult() {
        // What the block left is copied while the reader waits for it; it reads on once it is copied. A result that
        // a hot start dropped is not read, as the reader may have gone on.
        if (worker_ == nullptr || !worker_->ResultPending()) return;
        const bool report = std::exchange(detection_.reportPending, false);
        if (report) {
            const jov::detectors::EventStatistics& s = detection_.statistics;
            event_.sign = s.sign;
            event_.average = s.average;
            event_.extreme = s.extreme;
            event_.intensity = s.intensity;
            event_.blocks = static_cast<std::int32_t>(s.count);
            event_.status = static_cast<lds::EventStatus>(static_cast<std::int32_t>(detection_.status));
            event_.start = detection_.eventStart;
            event_.end = detection_.eventEnd;
        }
        const float mean = detection_.blockMean;
        const float relative = detection_.relative;
        const bool filled = detection_.window.filled;
        const double blockEnd = blockEnd_;
        worker_->ResultUsed();
        Release(false);

        if (report) {
            if (tracing_)
                Trace(QString::asprintf("Pin_Leak, average = %f, counter = %d, intensity = %f, status = %d",
                                        event_.average, event_.blocks, event_.intensity,
                                        static_cast<int>(event_.status)));
            event_.header.time = jov::detectors::ServerTimeToDate(server_, blockEnd);
            const tv::TypedValue value = lds::ToTypedValue(event_);
            SendTypedValue(kEvent, HelpString(), &value);
            if (event_.status == lds::EventStatus::Started) SendValue(kEventFlag, HelpString(), 1, jov::kind::kInteger);
            if (event_.status == lds::EventStatus::Ended) SendValue(kEventFlag, HelpString(), 0, jov::kind::kInteger);
        }
        SendValue(kAbsolute, HelpString(), mean);
        SendValue(kRelative, HelpString(), relative);

        if (!filled) return;
        const lds::ConstLine& line = config_.line.constants;
        if (mean < line.detectStopPressure) {
            if (std::exchange(pressureState_, -1) != -1) ReportFault(lds::kFaultBelowStopPressure);
        } else if (mean > line.detectStartPressure) {
            if (std::exchange(pressureState_, 1) != 1) ReportFault(lds::kFaultAboveStartPressure);
        }
    }

    void RefreshData(const tv::Arrival& in) override {
        if (RunFlag()) {
            if (in.pin == kOnOff) OnOffInput(in.AsInt());
            if (in.pin == kRestart && in.kind == jov::kind::kInteger &&
                lds::AddressedTo(in.AsInt(), lds::SensorKind::Pressure, static_cast<std::uint8_t>(sensorId_)))
                OnCommand(in.AsInt());
            if (in.pin == kChannel && config_.Loaded() && sensor_ != nullptr && worker_ != nullptr &&
                !worker_->IsRunning())
                chosenChannel_ = jov::detectors::FindChannelById(server_, in.AsInt());
        }
        CJovBasicOle::RefreshData(in);
    }

    void OnOffInput(std::int32_t value) {
        Trace(QStringLiteral("Pin_OnOff = %1").arg(value));
        SetActivate(tv::VBool(value != 0));
    }

    void OnCommand(std::int32_t word) {
        Trace(QStringLiteral("Pin_ReStart = %1").arg(word));
        switch (static_cast<lds::Command>(lds::CommandCode(word))) {
            case lds::Command::ClearBlockCounter:
                Change([this] { detection_.blockCounter = 0; });
                break;
            case lds::Command::RenewBand:
                Change([this] { detection_.renewBandNow = true; });
                break;
            case lds::Command::CountDuringEvents:
                Change([this] {
                    detection_.blockCounter = 0;
                    detection_.countBlocksDuringEvents = true;
                });
                break;
            case lds::Command::Restart:
                if (activate_) HotStart(false);
                break;
            case lds::Command::PumpStopped:
                Change([this] {
                    detection_.startMode = false;
                    detection_.renewals = 0;
                });
                break;
            case lds::Command::PumpStarted: {
                bool entered = false;
                Change([this, &entered] {
                    if (detection_.startMode) return;
                    detection_.blockCounter = 0;
                    detection_.renewals = 0;
                    detection_.startMode = entered = true;
                });
                if (!entered) break;
                Trace(QStringLiteral("bPumpStart = true"));
                ReportStartMode(lds::kStartModeDegraded);
                break;
            }
            default:
                break;
        }
    }

    // A change of what the block routine uses, made while the reader waits outside it.
    template <class F>
    void Change(F&& change) {
        const bool unused = Hold();
        change();
        Release(unused);
    }

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        if (&child != server_.GetControl()) {
            CJovBasicOle::OnChildEvent(child, event, args);
            return;
        }
        // Nothing to follow before a cold start has made the reader.
        if (worker_ == nullptr) return;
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

    // The channel list changed: the reader waits until the list has settled and its channel is found again.
    void OnModifyOstrel() {
        if (!RunFlag()) return;
        Trace(QStringLiteral("OnModifyOstrel, SetTimer"), u',');
        SetTimer(kModifyTimer, kModifyDelay);
        if (modifyPending_) return;
        modifyPending_ = true;
        worker_->Hold();
    }

    void OnTimer(std::uint32_t id) override {
        switch (id) {
            case kKeepTimer:
                if (RunFlag()) server_.KeepChannelInUse(worker_ != nullptr ? worker_->Slot(0).channel : 0);
                break;
            case kModifyTimer:
                KillTimer(kModifyTimer);
                if (worker_ != nullptr) OnChannelsSettled();
                break;
            case kRealignTimer:
                KillTimer(kRealignTimer);
                if (worker_ != nullptr) OnTimeJumped();
                break;
            default:
                CJovBasicOle::OnTimer(id);
        }
    }

    // The server's time jumped: the blocks follow it. A reader that the device's pause stopped reads on once the
    // device delivers again.
    void OnTimeJumped() {
        Change([this] { AlignToServer(); });
        const bool resume = std::exchange(resumeAfterAlign_, false) && std::exchange(pausedByServer_, false);
        if (resume && RunFlag() && activate_ && !worker_->Ended()) {
            Trace(QStringLiteral("Thread start"));
            worker_->Resume();
        }
    }

    void OnChannelsSettled() {
        worker_->RefreshChannels();
        const std::int32_t channel = worker_->Slot(0).channel;
        // A slot that no cold start bound to a channel has no type to tell.
        const std::int32_t type = worker_->Slot(0).found ? server_.GetChannelType(channel) : -1;
        if (UsableType(type) && !channelAvailable_) {
            channelAvailable_ = true;
            // What the server holds of the channel begins again now: blocks of the time it was away were never
            // made, so the reader goes on from the channel's newest sample.
            if (!worker_->Ended()) Change([this] { AlignToServer(); });
            ReportFault(lds::kFaultChannelUsable);
        } else if (UnusableType(type) && channelAvailable_) {
            channelAvailable_ = false;
            ReportFault(lds::kFaultChannelUnusable);
        }
        modifyPending_ = false;
        Release(worker_->ResultPending());
        // A reader that ended when its channel went cannot read again: the channel back, a new one starts.
        if (channelAvailable_ && worker_->Ended() && RunFlag() && activate_) {
            if (chosenChannel_ >= 0) chosenChannel_ = channel;
            ColdStart();
        }
    }

    // The reader ended because its channel went; a list change may not have told of it. The channel back, the
    // list's change starts a new reader.
    void OnChannelGone() {
        if (!channelAvailable_) return;
        channelAvailable_ = false;
        ReportFault(lds::kFaultChannelUnusable);
    }

    // The records' headers: this sensor and the configuration's line and pipe.
    void RefreshHeaders() {
        for (lds::RecordHeader* header : {&event_.header, &fault_.header, &stationarity_.header, &startMode_.header}) {
            header->sensor = static_cast<std::uint8_t>(sensorId_);
            header->kind = lds::SensorKind::Pressure;
            header->line = config_.line.id;
            header->pipe = config_.pipeId;
        }
    }

    void ReportFault(std::int32_t value) {
        Trace(QStringLiteral("Pin_Fault = %1").arg(value));
        SendRecord(kFault, fault_, value);
    }
    void ReportStationarity(std::int32_t value) {
        if (value == stationarity_.value) return;
        Trace(QStringLiteral("Pin_Stationary = %1").arg(value));
        SendRecord(kStationarity, stationarity_, value);
    }
    void ReportStartMode(std::int32_t value) {
        if (value == startMode_.value) return;
        Trace(QStringLiteral("Pin_BadParam = %1").arg(value));
        SendRecord(kStartMode, startMode_, value);
    }
    void SendRecord(Pin pin, lds::ValueRecord& record, std::int32_t value) {
        record.value = value;
        record.header.time = jov::detectors::ServerTimeToDate(server_, server_.GetServerTime());
        const tv::TypedValue typed = lds::ToTypedValue(record);
        SendTypedValue(pin, HelpString(), &typed);
    }

    // "LDS - Prs = <sensor>: time = <server time>: <text>"; a few lines have always put a comma after the time.
    void Trace(const QString& text, char16_t separator = u':') {
        if (!tracing_) return;
        const QString head = QString::asprintf("LDS - Prs = %2d: time = %.1f", sensorId_, server_.GetServerTime());
        qDebug().noquote() << head + QChar(separator) + QLatin1Char(' ') + text;
    }

    bool activate_ = false;
    std::atomic<bool> tracing_{false};
    std::int32_t sensorId_ = 1;
    std::int32_t chosenChannel_ = -1;  // a channel number given on the channel input; -1 = by the configuration
    bool channelAvailable_ = false;
    std::int32_t pressureState_ = 0;  // -1 below the stop pressure, 1 above the start pressure, 0 neither yet
    bool modifyPending_ = false;
    bool pausedByServer_ = false;    // the reader was paused for a device that stopped delivering
    bool resumeAfterAlign_ = false;  // the device delivers again: go on after the next alignment
    double blockEnd_ = 0;            // the record time of the posted result; written by the reader
    tv::WindowHandle own_ = 0;
    lds::EventRecord event_{.header = {.type = lds::RecordType::PressureEvent}};
    lds::ValueRecord fault_{.header = {.type = lds::RecordType::Fault}};
    lds::ValueRecord stationarity_{.header = {.type = lds::RecordType::Stationarity},
                                   .value = lds::kStationarityUnknown};
    lds::ValueRecord startMode_{.header = {.type = lds::RecordType::StartMode}, .value = lds::kStartModeUnreported};
    lds::LdsConfig config_;
    lds::ParamSS* sensor_ = nullptr;  // into config_
    PressureDetection detection_;
    tv::CDOstrel server_;
    std::unique_ptr<CThreadOstrelmultiSelf> worker_;  // last: joined before everything its routine touches
};

JOV_COMPONENT(CJovLdsPressureOneCtrl, {.progId = "JOV.LdsPressureOne.1",
                                       .name = "СОУ - датчик давления",
                                       .group = jov::Group::Detector,
                                       .icon = "◉",
                                       .help = "Датчик давления системы обнаружения утечек: следит за давлением в "
                                               "точке трубопровода, обнаруживает его падение и сообщает о событиях, "
                                               "неисправностях и стационарности верхнему уровню",
                                       .classId = "{FA4A967C-789E-4DEE-B254-D0E0D2006103}"})
