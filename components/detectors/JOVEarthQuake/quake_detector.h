// The earthquake detector's control as one class: its properties, pins and state, for the files that carry out
// its creation and run (JOVEarthQuake.cpp), its reading of blocks with the trigger's events
// (quake_reading.cpp) and the analysis of an event with the outputs it sends (quake_results.cpp).
#pragma once

#include "base/component.h"
#include "components/channels/common/server_client.h"
#include "components/detectors/common/calc_worker.h"
#include "components/detectors/common/date_time_text.h"
#include "components/detectors/common/iir_designs.h"
#include "components/detectors/common/quake_engine.h"
#include "components/detectors/common/quake_group.h"
#include "components/detectors/common/rotate_system_2d.h"
#include "components/detectors/common/seismic_sensor.h"
#include "components/detectors/common/sensor_server.h"
#include "components/detectors/common/sta_lta.h"
#include "components/detectors/common/wavelets.h"
#include "platform/files/numbers.h"
#include "suite/clients/jov_path.h"

#include <QDateTime>

#include <atomic>
#include <cmath>
#include <deque>
#include <limits>
#include <mutex>
#include <vector>

namespace quake_detector {

namespace dq = jov::detectors::quake;
using jov::detectors::CDetectorShiftSTA_LTA;
using jov::detectors::CIirFiltrBand;

constexpr int kServerControlId = 1700;
constexpr int kPathControlId = 1701;
constexpr std::uint32_t kDataTimer = 1;
constexpr std::uint32_t kWatchTimer = 2;
constexpr std::uint32_t kSyncTimer = 3;  // the wait before the channels' times are read again
constexpr tv::Clock::Ms kTimerPeriod{20};
constexpr double kBlockDuration = 0.5;
constexpr int kCapacity = 50000;
using dq::kCalculating;
using dq::kCalculationFailed;
using dq::kIdle;
using dq::kInEvent;
using dq::kNoEnd;
using dq::kOpenEnd;
using dq::kResultReady;
using dq::kTooLong;
using dq::kTooShort;
using dq::QuakeGroupEntry;

// The detectors of this library and the event flag of those that work as a group.
struct GroupTable : jov::detectors::GroupTable<QuakeGroupEntry> {
    bool groupEvent = false;
};
inline GroupTable& Group() {
    static GroupTable table;
    return table;
}

// The engine's questions to the server, from the calculation thread.
class ServerReads final : public dq::QuakeServer {
public:
    explicit ServerReads(tv::CDOstrel& server) : server_(server) {}
    QString ChannelName(std::int32_t channel) override { return server_.GetChannelName(channel); }
    QString ChannelUnit(std::int32_t channel) override { return server_.GetChannelUnit(channel); }
    std::int32_t GetData(std::int32_t channel, double time, std::span<float> out) override {
        const tv::ArrayView buffer = tv::ArrayView::NewFloats(out.size());
        const std::int32_t result = server_.GetData(channel, 0, time, static_cast<std::int32_t>(out.size()), buffer);
        if (result == 0) std::ranges::copy(buffer.Floats(), out.begin());
        return result;
    }

private:
    tv::CDOstrel& server_;
};

// An event that ended while the previous one was still being analysed: its samples and where they lie.
struct HeldEvent {
    std::vector<float> axes[3];
    double readTime = 0;
    double startSec = 0;
    double startDate = 0;
};

class CJOVEarthQuakeCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVEarthQuakeCtrl>& m) {
        using C = CJOVEarthQuakeCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(3, "Fmin", "Нижняя частота полосового фильтра, Гц", &C::GetFmin, &C::SetFmin);
        m.Property(4, "Fmax", "Верхняя частота полосового фильтра, Гц", &C::GetFmax, &C::SetFmax);
        m.Property(5, "PreHistory", "Предыстория события, в длинах STA", &C::GetPreHistory, &C::SetPreHistory);
        m.Property(6, "ThresholdSTA", "Порог STA/LTA", &C::GetThresholdSta, &C::SetThresholdSta);
        m.Property(7, "ThresholdAccelEvent", "Порог ускорения сильного события", &C::GetAccel, &C::SetAccel);
        m.Property(8, "LevelWavelet", "Уровень вейвлет-разложения", &C::GetLevel, &C::SetLevel);
        m.Property(9, "TimeSTA", "Длина STA, с", &C::GetTimeSta, &C::SetTimeSta);
        m.Property(10, "TimeLTA", "Длина LTA, с", &C::GetTimeLta, &C::SetTimeLta);
        m.Property(11, "TypeWavelet",
                   "Тип вейвлета: Haar; db1; db2; db3; db4; db5; db6; db7; db8; db9; db10; sym1; sym2; sym3; sym4;"
                   " sym5; sym6; sym7; coif1; coif2; coif3; coif4; coif5;",
                   &C::GetWavelet, &C::SetWavelet);
        m.Property(12, "Activate", "Включение детектора", &C::GetActivate, &C::SetActivate);
        m.Property(13, "TimeAverage", "Окно поляризации, в длинах STA", &C::GetTimeAverage, &C::SetTimeAverage);
        m.Property(14, "SpeedPhaseP", "Скорость P-волны", &C::GetSpeedP, &C::SetSpeedP);
        m.Property(15, "RatioSpeedPSpeedS", "Отношение скоростей P- и S-волн", &C::GetRatio, &C::SetRatio);
        m.Property(16, "BearingY", "Поворот горизонтальных осей, град.", &C::GetBearing, &C::SetBearing);
        m.Property(17, "GroupWork", "Работа в группе", &C::GetGroupWork, &C::SetGroupWork);
        m.Property(18, "FminForMag", "Нижняя частота перемещения, Гц", &C::GetFminMag, &C::SetFminMag);
        m.Property(19, "FmaxForMag", "Верхняя частота перемещения, Гц", &C::GetFmaxMag, &C::SetFmaxMag);
        m.Property(20, "ThresholdZigZag", "Окно подтверждения экстремумов, с", &C::GetZigZag, &C::SetZigZag);
        m.Property(21, "NeedDTU", "Запись отладочных файлов", &C::GetNeedDtu, &C::SetNeedDtu);
        m.Property(22, "SeismicSensorOk", "Датчик исправен", &C::GetSensorOk, &C::SetSensorOk);
        m.Property(23, "Magn_A", "Коэффициент магнитуды A", &C::GetMagnA, &C::SetMagnA);
        m.Property(24, "Magn_B", "Коэффициент магнитуды B", &C::GetMagnB, &C::SetMagnB);
        m.Property(25, "Magn_C", "Коэффициент магнитуды C", &C::GetMagnC, &C::SetMagnC);
        m.Property(26, "TimeAverageForMainPeriod", "Сглаживание при поиске основного периода, с", &C::GetPeriodTime,
                   &C::SetPeriodTime);
        m.Property(27, "AmplitudeRation", "Допуск на различие размахов осей", &C::GetRation, &C::SetRation);
    }

    ~CJOVEarthQuakeCtrl() override {
        calc_.reset();
        Group().Leave(groupIndex_);
    }

    float GetFmin() const { return fmin_; }
    void SetFmin(float v) { SetBandEdge(fmin_, v); }
    float GetFmax() const { return fmax_; }
    void SetFmax(float v) { SetBandEdge(fmax_, v); }
    float GetPreHistory() const { return static_cast<float>(settings_.PreHistory) / Sta(); }
    void SetPreHistory(float v) {
        if (!(v > 2 && v < 5)) v = 2;
        settings_.PreHistory = static_cast<int>(Sta() * v);
        SetModifiedFlag();
    }
    float GetThresholdSta() const { return trigger_.Threshold(); }
    void SetThresholdSta(float v) {
        if (v >= 1.5f) trigger_.SetThreshold(v);
        SetModifiedFlag();
    }
    float GetAccel() const { return settings_.ThresholdAccelEvent; }
    void SetAccel(float v) { Accept(settings_.ThresholdAccelEvent, v, Positive(v)); }
    std::int32_t GetLevel() const { return settings_.LevelWavelet; }
    void SetLevel(std::int32_t v) {
        settings_.LevelWavelet = v <= 1 ? 2 : v >= 8 ? 7 : v;
        SetModifiedFlag();
    }
    float GetTimeSta() const { return static_cast<float>(Sta() / rate_); }
    void SetTimeSta(float v) {
        // The length must fit in the trigger's window and leave PreHistory and TimeAverage a sample at least, so
        // that a later length can give them back their multiples.
        const double samples = static_cast<double>(rate_) * v;
        if (samples >= 1 && samples <= trigger_.Capacity()) {
            const int old = Sta();
            const int sta = static_cast<int>(samples);
            const int preHistory = static_cast<int>(static_cast<double>(settings_.PreHistory) / old * sta);
            const int average = static_cast<int>(static_cast<double>(settings_.TimeAverage) / old * sta);
            if (preHistory >= 1 && average >= 1) {
                trigger_.SetStaLength(sta);
                settings_.staLength = sta;
                settings_.PreHistory = preHistory;
                settings_.TimeAverage = average;
            }
        }
        SetModifiedFlag();
    }
    float GetTimeLta() const { return static_cast<float>(trigger_.LtaLength() / rate_); }
    void SetTimeLta(float v) {
        if (const double samples = static_cast<double>(rate_) * v; samples >= 1 && samples <= trigger_.Capacity())
            trigger_.SetLtaLength(static_cast<int>(samples));
        SetModifiedFlag();
    }
    QString GetWavelet() const {
        const auto& names = jov::detectors::kWaveletNames;
        if (settings_.TypeWavelet < 0 || settings_.TypeWavelet >= static_cast<int>(names.size()))
            return QStringLiteral("no");
        const std::string_view name = names[static_cast<std::size_t>(settings_.TypeWavelet)];
        return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    }
    void SetWavelet(QString name) {
        const auto& names = jov::detectors::kWaveletNames;
        settings_.TypeWavelet = 2;
        for (std::size_t i = 0; i < names.size(); ++i)
            if (name == QLatin1String(names[i].data(), static_cast<qsizetype>(names[i].size())))
                settings_.TypeWavelet = static_cast<int>(i);
        SetModifiedFlag();
    }
    tv::VBool GetActivate() const { return tv::VBool(activate_); }
    void SetActivate(tv::VBool v) {
        activate_ = static_cast<bool>(v);
        // Switching off leaves the data timer running, as stations have relied on.
        if (activate_ && RunFlag())
            Start();
        else
            Entry().ready = false;
        SetModifiedFlag();
    }
    float GetTimeAverage() const { return static_cast<float>(settings_.TimeAverage) / Sta(); }
    void SetTimeAverage(float v) {
        if (!(v > 0 && v < 1)) v = 0.2f;
        settings_.TimeAverage = static_cast<int>(Sta() * v);
        SetModifiedFlag();
    }
    float GetSpeedP() const { return settings_.SpeedPhaseP; }
    void SetSpeedP(float v) { Accept(settings_.SpeedPhaseP, v, Positive(v)); }
    float GetRatio() const { return settings_.RatioSpeedPSpeedS; }
    // The distance divides by k - 1: only a ratio above 1 gives one.
    void SetRatio(float v) { Accept(settings_.RatioSpeedPSpeedS, v, v > 1 && std::isfinite(v)); }
    float GetBearing() const { return rotation_.Angle(); }
    void SetBearing(float v) {
        rotation_.SetAngle(v);
        settings_.BearingY = rotation_.Angle();
        SetModifiedFlag();
    }
    tv::VBool GetGroupWork() const { return tv::VBool(groupWork_); }
    void SetGroupWork(tv::VBool v) {
        groupWork_ = static_cast<bool>(v);
        Entry().member = groupWork_;
        SetModifiedFlag();
    }
    float GetFminMag() const { return settings_.FminForMag; }
    void SetFminMag(float v) { Accept(settings_.FminForMag, v, Positive(v)); }
    float GetFmaxMag() const { return settings_.FmaxForMag; }
    void SetFmaxMag(float v) { Accept(settings_.FmaxForMag, v, Positive(v)); }
    float GetZigZag() const { return static_cast<float>(settings_.ThresholdZigZag / rate_); }
    void SetZigZag(float v) {
        v = std::clamp(std::isnan(v) ? 1.0f : v, 0.1f, 10.0f);
        settings_.ThresholdZigZag = static_cast<int>(rate_ * v);
        SetModifiedFlag();
    }
    tv::VBool GetNeedDtu() const { return tv::VBool(settings_.NeedDTU); }
    void SetNeedDtu(tv::VBool v) {
        settings_.NeedDTU = static_cast<bool>(v);
        SetModifiedFlag();
    }
    tv::VBool GetSensorOk() const { return tv::VBool(sensorOk_); }
    void SetSensorOk(tv::VBool v) {
        sensorOk_ = static_cast<bool>(v);
        Entry().sensorOk = sensorOk_;
        SetModifiedFlag();
    }
    float GetMagnA() const { return settings_.Magn_A; }
    void SetMagnA(float v) { Accept(settings_.Magn_A, v, true); }
    float GetMagnB() const { return settings_.Magn_B; }
    void SetMagnB(float v) { Accept(settings_.Magn_B, v, true); }
    float GetMagnC() const { return settings_.Magn_C; }
    void SetMagnC(float v) { Accept(settings_.Magn_C, v, true); }
    float GetPeriodTime() const { return settings_.TimeAverageForMainPeriod; }
    void SetPeriodTime(float v) { Accept(settings_.TimeAverageForMainPeriod, v, v > 0.1f && std::isfinite(v)); }
    float GetRation() const { return settings_.AmplitudeRation; }
    void SetRation(float v) { Accept(settings_.AmplitudeRation, v, v > 0 && v < 1); }

private:
    enum Pin {
        kChannelX = 1,
        kChannelY,
        kChannelZ,
        kOnOff,
        kEvent,
        kType,
        kMagnitude,
        kPText,
        kSText,
        kDistance,
        kBearing,
        kDataX,
        kDataY,
        kDataZ,
        kOriginText = 16,
        kPDate,
        kSDate,
        kOriginDate,
        kPeriodX,
        kPeriodY,
        kPeriodZ,
    };

    // N1, the trigger's STA length in samples.
    int Sta() const { return std::max(trigger_.StaLength(), 1); }
    // "Above 0" of a setting: an infinity is no value either.
    static bool Positive(float v) { return v > 0 && std::isfinite(v); }
    void Accept(float& field, float v, bool ok) {
        if (ok) field = v;
        SetModifiedFlag();
    }
    QuakeGroupEntry& Entry() { return Group().entries[static_cast<std::size_t>(groupIndex_)]; }
    bool& EventFlag() { return groupWork_ ? Group().groupEvent : ownEvent_; }

    void OnCreate() override;

    // Only the common properties are exchanged; the host keeps the component's own by their names.
    void DoPropExchange(tv::PropExchange& px) override;
    void OnClose() override;
    void SetRunMode(bool run) override;
    void RefreshData(const tv::Arrival& in) override;
    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override;
    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override;
    void OnTimer(std::uint32_t id) override;

    // After the server's list changed: the axes keep their channels by id, at their new positions, and the
    // detection goes on. While one of them is gone no block is read; when it is back, detection starts again.
    void FollowChannels();
    void Start();
    void ChangeRate(float rate);
    // Waits kResyncDelay, then ReadStartTime; no block is read meanwhile.
    void SyncStartTime();
    void ReadStartTime();

    // The blocks and the trigger's events (quake_reading.cpp).
    void OnDataTimer();
    void ProcessBlock();

    // The server time of a window position: the window's last sample is the newest of the block just read, and a
    // block read at a time ends with the sample of that time. So a position lies capacity - 1 - position samples
    // before the next-block time, one sample later than (capacity - position) / rate before it, and the engine's
    // re-read at readTime, which ends at the event's last sample, finds the same samples.
    double PositionTime(int position) const;
    void OnEventStart(int position);

    // Under the lock.
    bool GroupStartCheckLocked();

    // `position` is -1 for an event that the trigger ended by its length rule.
    void OnEventEnd(int position);
    void HandOver(int position, int length);

    // The analysis and the outputs (quake_results.cpp).
    void StartCalculation(HeldEvent event);
    void OnResult(bool done);
    void SendEventOutputs();
    void SendDate(Pin textPin, Pin datePin, double date, double resolution);
    bool GroupMerge();
    void ResetOutputs(bool withEvent);

    void SetBandEdge(float& edge, float v) {
        const float lower = std::max(rate_ / 25000.0f, 0.2f / rate_);
        edge = !(v > 0) ? 0.0f : std::clamp(v, lower, rate_ / 2 - lower);
        for (int c = 0; c < 3; ++c)
            bandReady_[c] = bands_[c].Init(fmin_, fmax_);
        SetModifiedFlag();
    }

    bool syncing_ = false;  // the sync timer runs
    float rate_ = 100.0f;
    int block_ = 50;
    double nextBlock_ = 0;
    float fmin_ = 1.0f, fmax_ = 10.0f;
    bool activate_ = false, groupWork_ = false, sensorOk_ = true, warming_ = false, ownEvent_ = false;
    jov::detectors::CRotateSystem_2D rotation_;
    std::int32_t channels_[3] = {-1, -1, -1};
    std::int32_t ids_[3] = {0, 0, 0};  // the channels' ids, which stay with them when the list is renumbered
    int eventStart_ = 0;
    int groupIndex_ = -1;
    CIirFiltrBand bands_[3];
    bool bandReady_[3] = {false, false, false};
    tv::ArrayView blocks_[3];
    CDetectorShiftSTA_LTA trigger_;
    tv::CDOstrel server_;
    ServerReads serverReads_{server_};
    dq::QuakeCalcParams settings_;
    dq::QuakeCalcParams work_;
    tv::ArrayView eventAxes_[3];
    std::deque<HeldEvent> held_;
    std::atomic<bool> dumpFailureTold_ = false;          // set on the calculation thread
    std::unique_ptr<jov::detectors::CThreadCalc> calc_;  // last: joined before what it reads goes
};

}  // namespace quake_detector
