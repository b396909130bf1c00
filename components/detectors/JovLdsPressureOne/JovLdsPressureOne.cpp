// The leak-detection pressure sensor, one for each pressure sensor of a line: a reader follows the sensor's server
// channel in one-second blocks, the detection judges each block against the learnt pressure band, and the component
// sends what it found to the line's top level as records (events, faults, stationarity, start mode) and as the
// block's absolute and relative pressure. The top level's command words come back on the restart input.
#include "components/detectors/common/lds_sensor.h"
#include "components/detectors/common/pressure_detection.h"
#include "components/detectors/common/sensor_server.h"

#include "platform/window/post.h"

#include <algorithm>
#include <utility>

namespace {

namespace lds = jov::detectors::lds;
using jov::detectors::BlockCall;
using jov::detectors::ChannelSlot;
using jov::detectors::LdsSensor;
using jov::detectors::PressureBand;
using jov::detectors::PressureDetection;

}  // namespace

class CJovLdsPressureOneCtrl final : public LdsSensor, private jov::detectors::PressureDetectionSink {
public:
    CJovLdsPressureOneCtrl()
        : LdsSensor({.caption = "СОУ - датчик давления",
                     .kind = lds::SensorKind::Pressure,
                     .eventType = lds::RecordType::PressureEvent,
                     .traceTag = "Prs",
                     .oddSeparator = u',',
                     .runNeedsServer = true,
                     .startModePin = kStartMode,
                     .channelPin = kChannel}) {}
    ~CJovLdsPressureOneCtrl() override { worker_.reset(); }

    static void Describe(tv::Members<CJovLdsPressureOneCtrl>& m) {
        using C = CJovLdsPressureOneCtrl;
        DescribeCommon(m, "Номер датчика (1..255)");
        m.Property(5, "SensorsOk", "Обработка давления включена", &C::GetSensorsOk, &C::SetSensorsOk);
        m.Property(6, "FreqFiltrLowPass", "Частота фильтра нижних частот, Гц", &C::GetLowPass, &C::SetLowPass);
        m.Property(7, "DeltaPress", "Полуширина полосы давления, МПа", &C::GetDeltaPress, &C::SetDeltaPress);
    }

    // The sensor's settings of the loaded configuration; before a run has loaded it, their defaults, and setters
    // that change nothing.
    tv::VBool GetSensorsOk() const { return tv::VBool(Pressure().on); }
    void SetSensorsOk(tv::VBool value) {
        if (config_.Loaded() && sensor_ != nullptr)
            Change([this, value] { sensor_->pressure.on = static_cast<bool>(value); });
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

    void AddPins() override {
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
    }

    lds::RecordHeader* OwnHeader() override { return &stationarity_.header; }

    void UnbindConfig() override {
        sensor_ = nullptr;
        detection_.Bind(nullptr, nullptr);
    }

    bool TakesChannelInput() const override { return config_.Loaded() && sensor_ != nullptr; }

    // The sensor's record of the configuration: that of its number, or the first when the number has none. Null
    // when the configuration holds no sensor at all.
    lds::ParamSS* SensorRecord() {
        std::vector<lds::ParamSS>& sensors = config_.line.sensors;
        if (sensors.empty()) return nullptr;
        const auto index = static_cast<std::size_t>(sensorId_ - 1);
        return index < sensors.size() ? &sensors[index] : &sensors.front();
    }

    void ColdStart() override {
        Trace(QStringLiteral("Start_Cold"));
        ClearEvent();
        RefreshHeaders();

        lds::ParamSS* sensor = SensorRecord();
        if (sensor == nullptr) {
            // Without a sensor there is nothing to read.
            channelAvailable_ = false;
            return;
        }
        if (worker_ == nullptr || worker_->Ended()) MakeWorker();

        Hold();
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
        Release();
        if (channelAvailable_ && RunFlag() && active_) HotStart(true);
    }

    void RestartDetection(bool fromCold) override { detection_.Restart(!fromCold); }

    // The next block ends at the second after the channel's newest sample.
    void AlignToServer() override {
        ChannelSlot& slot = worker_->Slot(0);
        server_.KeepChannelInUse(slot.channel);
        jov::detectors::AlignBlockTime(slot.timing, server_.GetChannelTime(slot.channel), true);
        Trace(QStringLiteral("SetNewTimeOstrel -> time = %1").arg(QString::asprintf("%.1f", slot.timing.next)));
    }

    // On the reader's thread.
    std::int32_t OnBlock(const BlockCall& call) override {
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
        if (debug_) Trace(QStringLiteral("WM_FAULT flags Fault = %1").arg(flags), OddSeparator());
        tv::PostMessage(own_, jov::detectors::kFaultFound, 0, static_cast<tv::LParam>(flags));
    }
    void StationarityChanged(int state) override {
        tv::PostMessage(own_, jov::detectors::kStationarityChanged, 0, state);
    }
    // The start mode is over.
    void BandRenewed() override { tv::PostMessage(own_, jov::detectors::kStartModeChanged, 0, lds::kStartModeNormal); }
    void NewThresholds(const PressureBand& band) override {
        if (debug_)
            Trace(QString::asprintf("GlobalFunctionCalc. New thresholds: mean = %f, half = %f", band.mean, band.half));
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message != jov::detectors::kStationarityChanged) return LdsSensor::WindowProc(message, wParam, lParam);
        ReportStationarity(static_cast<std::int32_t>(lParam));
        return 0;
    }

    void OnBlockResult() override {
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
        Release();

        if (report) {
            if (debug_)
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

    void OnCommand(std::int32_t word) override {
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
                if (active_) HotStart(false);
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

    void OnChannelsSettled() override {
        worker_->RefreshChannels();
        const std::int32_t channel = worker_->Slot(0).channel;
        // A slot that no cold start bound to a channel has no type to tell.
        const std::int32_t type = worker_->Slot(0).found ? server_.GetChannelType(channel) : -1;
        if (jov::detectors::UsableChannelType(type) && !channelAvailable_) {
            channelAvailable_ = true;
            // What the server holds of the channel begins again now: blocks of the time it was away were never
            // made, so the reader goes on from the channel's newest sample.
            if (!worker_->Ended()) Change([this] { AlignToServer(); });
            ReportFault(lds::kFaultChannelUsable);
        } else if (jov::detectors::UnusableChannelType(type) && channelAvailable_) {
            channelAvailable_ = false;
            ReportFault(lds::kFaultChannelUnusable);
        }
        modifyPending_ = false;
        Release();
        // A reader that ended when its channel went cannot read again: the channel back, a new one starts.
        if (channelAvailable_ && worker_->Ended() && RunFlag() && active_) {
            if (chosenChannel_ >= 0) chosenChannel_ = channel;
            ColdStart();
        }
    }

    void ReportStationarity(std::int32_t value) {
        if (value == stationarity_.value) return;
        SendRecord(kStationarity, stationarity_, value, "Pin_Stationary");
    }

    std::int32_t pressureState_ = 0;  // -1 below the stop pressure, 1 above the start pressure, 0 neither yet
    double blockEnd_ = 0;             // the record time of the posted result; written by the reader
    lds::ValueRecord stationarity_{.header = {.type = lds::RecordType::Stationarity, .kind = lds::SensorKind::Pressure},
                                   .value = lds::kStationarityUnknown};
    lds::ParamSS* sensor_ = nullptr;  // into config_
    PressureDetection detection_;
};

JOV_COMPONENT(CJovLdsPressureOneCtrl, {.progId = "JOV.LdsPressureOne.1",
                                       .name = "СОУ - датчик давления",
                                       .group = jov::Group::Detector,
                                       .icon = "◉",
                                       .help = "Датчик давления системы обнаружения утечек: следит за давлением в "
                                               "точке трубопровода, обнаруживает его падение и сообщает о событиях, "
                                               "неисправностях и стационарности верхнему уровню",
                                       .classId = "{FA4A967C-789E-4DEE-B254-D0E0D2006103}"})
