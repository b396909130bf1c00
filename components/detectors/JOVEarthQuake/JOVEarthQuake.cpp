// The earthquake detector: it reads the three axes of one seismic sensor in half-second blocks, band-filters them,
// optionally turns the horizontal axes, and feeds an STA/LTA trigger; at an event's start it says so, at its end it
// hands the event's samples to the earthquake engine on its calculation thread and sends what the engine found.
// Several detectors of this library can decide as a group through a table that only they share.
#include "base/component.h"
#include "components/channels/common/server_client.h"
#include "components/detectors/common/calc_worker.h"
#include "components/detectors/common/date_time_text.h"
#include "components/detectors/common/iir_designs.h"
#include "components/detectors/common/quake_engine.h"
#include "components/detectors/common/rotate_system_2d.h"
#include "components/detectors/common/seismic_sensor.h"
#include "components/detectors/common/sensor_server.h"
#include "components/detectors/common/sta_lta.h"
#include "components/detectors/common/wavelets.h"
#include "platform/files/numbers.h"
#include "suite/clients/jov_path.h"

#include <QDateTime>

#include <cmath>
#include <deque>
#include <limits>
#include <mutex>
#include <vector>

namespace {

namespace dq = jov::detectors::quake;
using jov::detectors::CDetectorShiftSTA_LTA;
using jov::detectors::CIirFiltrBand;

constexpr int kServerControlId = 1700;
constexpr int kPathControlId = 1701;
constexpr std::uint32_t kDataTimer = 1;
constexpr std::uint32_t kWatchTimer = 2;
constexpr tv::Clock::Ms kTimerPeriod{20};
constexpr double kBlockDuration = 0.5;
constexpr int kCapacity = 50000;
constexpr double kNoEnd = 77788.0;  // a date far ahead that stands for "none"
constexpr double kOpenEnd = std::numeric_limits<double>::max();

enum EntryState : int { kIdle, kInEvent, kCalculating, kResultReady, kCalculationFailed, kTooShort, kTooLong };

// One detector's line in the library's group table.
struct QuakeGroupEntry {
    bool ready = false;
    bool started = false;
    bool member = false;
    bool sensorOk = false;
    int state = kIdle;
    int eventType = 0;
    float magnitude = 0;
    float distance = 0;
    double startDate = 0, endDate = kNoEnd, pDate = 0, sDate = kNoEnd, originDate = 0;
    float periods[3] = {0, 0, 0};

    bool Counts() const { return member && ready && sensorOk; }
};

// The detectors of this library and the event flag of those that work as a group.
struct GroupTable : jov::detectors::GroupTable<QuakeGroupEntry> {
    bool groupEvent = false;
};
GroupTable& Group() {
    static GroupTable table;
    return table;
}

// The rank of event types when a group merges them: 4, 3, 2, 1, 5; anything else gives way.
int MergeEventType(int a, int b) {
    switch (a) {
        case 4:
            return 4;
        case 3:
            return b == 4 ? 4 : 3;
        case 2:
            return b == 3 || b == 4 ? b : 2;
        case 1:
            return b >= 2 && b <= 4 ? b : 1;
        case 5:
            return b >= 1 && b <= 4 ? b : 5;
        default:
            return b;
    }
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

}  // namespace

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

    void OnCreate() override {
        EnableConnectToServer();
        SetNumberedCaption(QStringLiteral("Детектор землетрясений"));
        const auto in = [this](Pin pin, jov::PinType type, const char* name, const char* text, bool flag) {
            AddPin(pin, QString::fromUtf8(name), QString::fromUtf8(text), 0.0f, static_cast<float>(pin) / 5.0f,
                   jov::PinSide::Left, type, 0, flag, false);
        };
        const auto out = [this](Pin pin, float row, jov::PinType type, const char* name, const char* text, int kind) {
            AddPin(pin, QString::fromUtf8(name), QString::fromUtf8(text), 1.0f, row / 18.0f, jov::PinSide::Right, type,
                   kind, true, true);
        };
        using T = jov::PinType;
        in(kChannelX, T::IN_POLYSIGNAL, "Канал X", "Имя канала компоненты X", false);
        in(kChannelY, T::IN_POLYSIGNAL, "Канал Y", "Имя канала компоненты Y", false);
        in(kChannelZ, T::IN_POLYSIGNAL, "Канал Z", "Имя канала компоненты Z", false);
        in(kOnOff, T::IN_BOOL, "Вкл/Выкл", "Включение/выключение детектора землетрясений", true);
        out(kEvent, 1, T::OUT_BOOL, "Да/нет", "Есть или нет событие", 0);
        out(kType, 2, T::OUT_SIGNAL, "Тип", "Тип события", 1);
        out(kMagnitude, 3, T::OUT_SIGNAL, "Магнитуда", "Магнитуда", 1);
        out(kPText, 4, T::OUT_STRING, "Р-фаза, tp", "Время вступления Р-фазы", 4);
        out(kSText, 5, T::OUT_STRING, "S-фаза, ts", "Время вступления S-фазы", 4);
        out(kDistance, 6, T::OUT_SIGNAL, "Дистанция", "Расстояние до гипоцентра", 1);
        out(kBearing, 7, T::OUT_SIGNAL, "Пеленг", "Пеленг, от 0 до 360 град.", 1);
        out(kDataX, 8, T::OUT_PARRAY, "Данные X", "Данные события по компоненте X", 101);
        out(kDataY, 9, T::OUT_PARRAY, "Данные Y", "Данные события по компоненте Y", 101);
        out(kDataZ, 10, T::OUT_PARRAY, "Данные Z", "Данные события по компоненте Z", 101);
        AddPropertyManagerPin();
        out(kOriginText, 11, T::OUT_STRING, "Начало, t0", "Начало события в очаге", 4);
        out(kPDate, 12, T::OUT_DOUBLE, "Р-фаза, tp", "Время вступления Р-фазы", 14);
        out(kSDate, 13, T::OUT_DOUBLE, "S-фаза, ts", "Время вступления S-фазы", 14);
        out(kOriginDate, 14, T::OUT_DOUBLE, "Начало, t0", "Начало события в очаге", 14);
        out(kPeriodX, 15, T::OUT_SIGNAL, "Tx", "Основной период по X", 1);
        out(kPeriodY, 16, T::OUT_SIGNAL, "Ty", "Основной период по Y", 1);
        out(kPeriodZ, 17, T::OUT_SIGNAL, "Tz", "Основной период по Z", 1);

        settings_.sampleRate = static_cast<float>(rate_);
        settings_.dt = 1 / rate_;
        settings_.ThresholdZigZag = static_cast<int>(rate_);
        jov::channels::CreateServerControl(*this, server_, this, this, kServerControlId);
        settings_.server = &serverReads_;

        block_ = static_cast<int>(rate_ * kBlockDuration);
        for (int c = 0; c < 3; ++c) {
            bands_[c].SetSampleRate(&rate_);
            bandReady_[c] = bands_[c].Init(fmin_, fmax_);
            blocks_[c] = tv::ArrayView::NewFloats(static_cast<std::size_t>(block_));
        }
        trigger_.SetThreshold(3.0f);
        trigger_.SetEndFactor(0.8f);
        const int sta = static_cast<int>(rate_ * 10), lta = static_cast<int>(rate_ * 190);
        (void)trigger_.Create(3, kCapacity, block_, sta, lta);
        settings_.staLength = sta;
        settings_.PreHistory = static_cast<int>(sta * 2.0);
        settings_.TimeAverage = static_cast<int>(sta * 0.2);

        groupIndex_ = Group().Join({.member = groupWork_, .sensorOk = sensorOk_});
    }

    // Only the common properties are exchanged; the host keeps the component's own by their names.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void OnClose() override {
        KillTimer(kDataTimer);
        KillTimer(kWatchTimer);
        calc_.reset();
        server_.Disconnect();
        CJovBasicOle::OnClose();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (run) {
            server_.Connect();
            SetTimer(kWatchTimer, kTimerPeriod);
            if (activate_) Start();
        } else {
            server_.Disconnect();
            KillTimer(kWatchTimer);
            KillTimer(kDataTimer);
        }
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin >= kChannelX && in.pin <= kChannelZ && in.bits != jov::channels::kIgnoredChannel) {
            const auto& list = ChannelLists().newChannels;
            const int axis = in.pin - kChannelX;
            channels_[axis] = jov::detectors::FirstChannelPosition(in.label, list);
            ids_[axis] = channels_[axis] >= 0 ? list[static_cast<std::size_t>(channels_[axis])].id : 0;
            if (activate_ && RunFlag() && std::ranges::all_of(channels_, [](int c) { return c >= 0; })) Start();
        } else if (in.pin == kOnOff && RunFlag()) {
            SetActivate(tv::VBool(in.AsInt() != 0));
        }
        CJovBasicOle::RefreshData(in);
    }

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        if (&child == server_.GetControl()) {
            if (event == 1) FollowChannels();
            if (event == 1 || event == 3 || event == 4) SyncStartTime();
            return;
        }
        CJovBasicOle::OnChildEvent(child, event, args);
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::detectors::kCalculationDone || message == jov::detectors::kCalculationFailed) {
            OnResult(message == jov::detectors::kCalculationDone);
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kDataTimer) OnDataTimer();
        if (id == kWatchTimer) {
            if (std::ranges::all_of(channels_, [](int c) { return c < 0; }))
                server_.KeepChannelInUse(0);
            else
                for (int c : channels_)
                    if (c >= 0) server_.KeepChannelInUse(c);
        }
        CJovBasicOle::OnTimer(id);
    }

    // After the server's list changed: the axes keep their channels by id, at their new positions, and the
    // detection goes on. While one of them is gone no block is read; when it is back, detection starts again.
    void FollowChannels() {
        const auto [moved, wasGone, gone] = jov::detectors::FollowChannelIds(server_, ids_, channels_);
        if (!moved) return;
        if (gone) {
            KillTimer(kDataTimer);
            Entry().ready = false;
        } else if (wasGone) {
            if (activate_ && RunFlag()) Start();
        } else {
            settings_.channelX = channels_[0];
            settings_.channelY = channels_[1];
            settings_.channelZ = channels_[2];
        }
    }

    void Start() {
        KillTimer(kDataTimer);
        ResetOutputs(true);
        warming_ = true;
        EventFlag() = false;
        QuakeGroupEntry& entry = Entry();
        entry = {.member = groupWork_, .sensorOk = sensorOk_};
        std::vector<int> set;
        for (int c : channels_)
            if (c >= 0) set.push_back(c);
        if (set.size() < 3) return;
        settings_.channelX = set[0];
        settings_.channelY = set[1];
        settings_.channelZ = set[2];
        trigger_.Reset();
        const double rate = server_.GetChannelFrequency(set[0]);
        const double rateY = server_.GetChannelFrequency(set[1]), rateZ = server_.GetChannelFrequency(set[2]);
        const auto same = [](double a, double b) { return std::fabs(a - b) <= 5e-5 * std::fabs(a + b); };
        // The rate is kept only once it has passed its checks, so that the next start rescales from a real one.
        if (!(rate <= 400 && rate >= 10) || !same(rate, rateY) || !same(rate, rateZ) || !same(rateY, rateZ)) return;
        if (!same(rate, rate_)) ChangeRate(static_cast<float>(rate));
        SyncStartTime();
        eventStart_ = 0;
        SetTimer(kDataTimer, kTimerPeriod);
    }

    void ChangeRate(float rate) {
        const double ratio = rate / rate_;
        const double oldRate = rate_;
        rate_ = rate;
        block_ = static_cast<int>(rate_ * kBlockDuration);
        for (int c = 0; c < 3; ++c) {
            if (bandReady_[c]) bandReady_[c] = bands_[c].Init(fmin_, fmax_);
            blocks_[c] = tv::ArrayView::NewFloats(static_cast<std::size_t>(std::max(block_, 1)));
        }
        (void)trigger_.SetBufferLength(std::max(static_cast<int>(trigger_.Capacity() * ratio), 1));
        trigger_.SetBlockSize(block_);
        trigger_.SetStaLength(std::max(static_cast<int>(trigger_.StaLength() * ratio), 1));
        trigger_.SetLtaLength(std::max(static_cast<int>(trigger_.LtaLength() * ratio), 1));
        settings_.sampleRate = rate_;
        settings_.dt = 1 / rate_;
        settings_.ThresholdZigZag = static_cast<int>(settings_.ThresholdZigZag / oldRate * rate_);
    }

    void SyncStartTime() {
        double smallest = std::numeric_limits<double>::infinity();
        for (int c : {settings_.channelX, settings_.channelY, settings_.channelZ}) {
            server_.KeepChannelInUse(c);
            smallest = std::min(smallest, server_.GetChannelTime(c));
        }
        nextBlock_ = std::ceil(smallest) + kBlockDuration;
    }

    void OnDataTimer() {
        const std::int32_t axes[3] = {settings_.channelX, settings_.channelY, settings_.channelZ};
        for (std::int32_t c : axes) {
            server_.KeepChannelInUse(c);
            if (!(server_.GetChannelTime(c) >= nextBlock_)) return;  // tried again on the next tick
        }
        bool read = block_ > 0;
        for (int c = 0; c < 3 && read; ++c)
            read = server_.GetData(axes[c], 0, nextBlock_, block_, blocks_[c]) == 0;
        if (read) ProcessBlock();
        nextBlock_ += kBlockDuration;  // a block that failed is lost
    }

    void ProcessBlock() {
        rotation_.Rotate(blocks_[0].WritableFloats().data(), blocks_[1].WritableFloats().data(),
                         static_cast<std::size_t>(block_));
        std::span<const float> spans[3];
        for (int c = 0; c < 3; ++c) {
            const std::span<float> data = blocks_[c].WritableFloats().first(static_cast<std::size_t>(block_));
            // A sample that is not a number would stay in the filters' state for ever: it counts as 0.
            for (float& v : data)
                if (!std::isfinite(v)) v = 0;
            bands_[c].Filtration(data.data(), block_);
            spans[c] = data;
        }
        int transition = -1;
        const int result = trigger_.Process(spans, &transition);
        if (result == CDetectorShiftSTA_LTA::kStarted && sensorOk_) OnEventStart(transition);
        if (result == CDetectorShiftSTA_LTA::kEnded && sensorOk_) OnEventEnd(transition);
        if (eventStart_ != 0) eventStart_ -= block_;
        if (warming_ && trigger_.Channel(0) != nullptr && trigger_.Channel(0)->ReadyFlag()) {
            warming_ = false;
            Entry().ready = true;
        }
    }

    // The server time of a window position: the window's last sample is the newest of the block just read, and a
    // block read at a time ends with the sample of that time. So a position lies capacity - 1 - position samples
    // before the next-block time, one sample later than (capacity - position) / rate before it, and the engine's
    // re-read at readTime, which ends at the event's last sample, finds the same samples.
    double PositionTime(int position) const {
        return nextBlock_ - static_cast<double>(trigger_.Capacity() - 1 - position) / rate_;
    }

    void OnEventStart(int position) {
        QuakeGroupEntry& entry = Entry();
        entry.started = true;
        entry.state = kInEvent;
        eventStart_ = position - settings_.PreHistory - settings_.staLength;
        settings_.startSec = PositionTime(eventStart_);
        const double start = server_.GetServerStartTime();
        const double d0 = start > 0 ? jov::detectors::LocalOleDate(std::floor(start)) : 0;
        settings_.startDate = settings_.startSec / 86400.0 + d0;
        entry.startDate = settings_.startDate;
        entry.endDate = kOpenEnd;
        entry.pDate = 0;
        entry.sDate = kNoEnd;
        bool declare;
        {
            GroupTable& group = Group();
            std::lock_guard lock(group.lock);
            declare = GroupStartCheckLocked();
            if (declare) EventFlag() = true;
        }
        if (declare) {
            SendValue(kEvent, HelpString(), 1, jov::kind::kInteger);
            ResetOutputs(false);
        }
    }

    // Under the lock.
    bool GroupStartCheckLocked() {
        if (!groupWork_) return true;
        if (!sensorOk_) return false;
        return std::ranges::all_of(Group().entries, [](const QuakeGroupEntry& e) { return !e.Counts() || e.started; });
    }

    // `position` is -1 for an event that the trigger ended by its length rule.
    void OnEventEnd(int position) {
        QuakeGroupEntry& entry = Entry();
        if (entry.state == kInEvent && EventFlag()) {
            const int length = position - eventStart_;
            // The checks go in this order, so an event both short and too long for the buffer counts as short.
            if (position < 0 || eventStart_ < 0)
                entry.state = kTooLong;  // NOLINT(bugprone-branch-clone)
            else if (length < settings_.PreHistory + settings_.staLength)
                entry.state = kTooShort;
            else if (trigger_.Capacity() < length)
                entry.state = kTooLong;
            else
                HandOver(position, length);
        }
        entry.started = false;
        EventFlag() = false;
        if (groupWork_) {
            GroupTable& group = Group();
            std::lock_guard lock(group.lock);
            if (std::ranges::any_of(group.entries, [](const QuakeGroupEntry& e) { return e.Counts() && e.started; })) {
                group.groupEvent = true;
                return;
            }
        }
        SendValue(kEvent, HelpString(), 0, jov::kind::kInteger);
        if (groupWork_) {
            const auto& entries = Group().entries;
            const auto all = [&entries](int state) {
                return std::ranges::all_of(
                    entries, [state](const QuakeGroupEntry& e) { return !e.Counts() || e.state == state; });
            };
            if (all(kTooShort))
                SendValue(kType, HelpString(), 5.0f);
            else if (all(kTooLong))
                SendValue(kType, HelpString(), 6.0f);
        } else if (sensorOk_ && (entry.state == kTooShort || entry.state == kTooLong)) {
            SendValue(kType, HelpString(), static_cast<float>(entry.state));
        }
    }

    void HandOver(int position, int length) {
        HeldEvent event;
        event.readTime = nextBlock_ - static_cast<double>(trigger_.Capacity() - position) / rate_;
        event.startSec = settings_.startSec;
        event.startDate = settings_.startDate;
        for (int c = 0; c < 3; ++c) {
            const auto window = trigger_.Channel(c)->Window().Samples();
            event.axes[c].assign(window.begin() + eventStart_, window.begin() + eventStart_ + length);
        }
        Entry().endDate = Entry().startDate + length / 86400.0 / rate_;
        Entry().state = kCalculating;
        // One calculation at a time: events that end during another wait, in order, until those results are sent.
        if (calc_ != nullptr) {
            held_.push_back(std::move(event));
            return;
        }
        StartCalculation(std::move(event));
    }

    void StartCalculation(HeldEvent event) {
        if (Entry().state != kInEvent) Entry().state = kCalculating;
        settings_.DirResult.clear();
        if (settings_.NeedDTU) {
            tv::CDJovPath paths;
            if (paths.Create(this, this, kPathControlId))
                settings_.DirResult = paths.GetPath(QStringLiteral("DirResult"));
            paths.Destroy();
        }
        work_ = settings_;
        for (int c = 0; c < 3; ++c)
            eventAxes_[c] = tv::ArrayView::FromFloats(event.axes[c]);
        work_.n = static_cast<int>(event.axes[0].size());
        work_.readTime = event.readTime;
        work_.startSec = event.startSec;
        work_.startDate = event.startDate;
        for (int c = 0; c < 3; ++c)
            work_.xyz[static_cast<std::size_t>(c)] = eventAxes_[c].WritableFloats();
        calc_ = std::make_unique<jov::detectors::CThreadCalc>();
        calc_->Create(QStringLiteral("Поток Calc"), Handle(),
                      [this](std::stop_token) { return dq::AnalyseQuakeBlock(work_); });
        calc_->Resume();
    }

    void OnResult(bool done) {
        QuakeGroupEntry& entry = Entry();
        // An event that opened during the calculation keeps its state, or its end would find it gone.
        if (entry.state != kInEvent) entry.state = done ? kResultReady : kCalculationFailed;
        entry.eventType = work_.eventType;
        entry.magnitude = work_.magnitude;
        entry.distance = work_.distance;
        entry.pDate = work_.tpDate;
        entry.sDate = work_.tsDate;
        entry.originDate = work_.t0Date;
        entry.periods[0] = work_.periodX;
        entry.periods[1] = work_.periodY;
        entry.periods[2] = work_.periodZ;
        SendEventOutputs();
    }

    void SendEventOutputs() {
        if (GroupMerge()) {
            if (work_.eventType != -1) {
                SendValue(kType, HelpString(), static_cast<float>(work_.eventType));
                if (work_.eventType == dq::kWeakEvent || work_.eventType == dq::kStrongEvent) {
                    SendValue(kMagnitude, HelpString(), work_.magnitude);
                    SendValue(kDistance, HelpString(), work_.distance);
                    SendArray(kDataX, HelpString(), eventAxes_[0], work_.nOut, 101);
                    SendArray(kDataY, HelpString(), eventAxes_[1], work_.nOut, 101);
                    SendArray(kDataZ, HelpString(), eventAxes_[2], work_.nOut, 101);
                } else {
                    SendValue(kMagnitude, HelpString(), -1.0f);
                    SendValue(kDistance, HelpString(), -1.0f);
                }
                SendDate(kPText, kPDate, work_.tpDate, work_.dt);
                SendDate(kSText, kSDate, work_.tsDate, work_.dt);
                SendDate(kOriginText, kOriginDate, work_.t0Date, 0.1);
                SendValue(kPeriodX, HelpString(), work_.periodX);
                SendValue(kPeriodY, HelpString(), work_.periodY);
                SendValue(kPeriodZ, HelpString(), work_.periodZ);
            }
            // A detector outside the group clears only its own entry, and an entry whose next event is already
            // open keeps it, with its start position, so that its end is still analysed.
            const auto clear = [](QuakeGroupEntry& e) {
                if (e.state != kInEvent) e.state = kIdle;
            };
            if (groupWork_) {
                for (QuakeGroupEntry& e : Group().entries)
                    if (e.Counts() || &e == &Entry()) clear(e);
            } else {
                clear(Entry());
            }
        }
        if (Entry().state != kInEvent) eventStart_ = 0;
        calc_.reset();
        if (!held_.empty()) {
            HeldEvent event = std::move(held_.front());
            held_.pop_front();
            StartCalculation(std::move(event));
        }
    }

    void SendDate(Pin textPin, Pin datePin, double date, double resolution) {
        const bool valid = date > 0 && date < kOpenEnd;
        tv::TypedValue text =
            tv::TypedValue::FromText(valid ? jov::detectors::FormatDateTime(date, resolution) : QString(), 4);
        SendTypedValue(textPin, HelpString(), &text);
        SendDouble(datePin, HelpString(), 14, valid ? date : 0.0);
    }

    bool GroupMerge() {
        if (!groupWork_) return true;
        GroupTable& group = Group();
        std::lock_guard lock(group.lock);
        std::vector<const QuakeGroupEntry*> members;
        for (const QuakeGroupEntry& e : group.entries)
            if (e.Counts()) members.push_back(&e);
        const auto in = [](const QuakeGroupEntry* e, std::initializer_list<int> states) {
            return std::ranges::find(states, e->state) != states.end();
        };
        if (std::ranges::any_of(members, [&](auto e) { return in(e, {kInEvent, kCalculating}); })) return false;
        if (std::ranges::none_of(members, [&](auto e) { return in(e, {kResultReady, kCalculationFailed}); }))
            return false;
        int type = 0;
        double p = 0, s = 0, origin = 0;
        float magnitude = 0;
        double distanceSum = 0, periodSum[3] = {0, 0, 0};
        int distances = 0, periodCounts[3] = {0, 0, 0}, done = 0;
        const auto earliest = [](double& running, double value, double ceiling) {
            if (!(running > 0) || (value > 0 && value <= running && value < ceiling)) running = value;
        };
        for (const QuakeGroupEntry* e : members) {
            type = MergeEventType(type, e->eventType);
            earliest(p, e->pDate, std::numeric_limits<double>::infinity());
            earliest(s, e->sDate, kOpenEnd);
            if (e->state != kResultReady) continue;
            ++done;
            earliest(origin, e->originDate, std::numeric_limits<double>::infinity());
            magnitude = std::max(magnitude, e->magnitude);
            if (e->distance > 0) {
                distanceSum += e->distance;
                ++distances;
            }
            for (int c = 0; c < 3; ++c)
                if (e->periods[c] > 0) {
                    periodSum[c] += e->periods[c];
                    ++periodCounts[c];
                }
        }
        work_.eventType = type;
        work_.tpDate = p;
        work_.tsDate = s;
        work_.t0Date = done > 0 ? origin : 0;
        work_.magnitude = done > 0 ? magnitude : -1;
        work_.distance = distances > 0 ? static_cast<float>(distanceSum / distances) : -1;
        for (int c = 0; c < 3; ++c)
            work_.Period(c) = periodCounts[c] > 0 ? static_cast<float>(periodSum[c] / periodCounts[c]) : 0;
        return true;
    }

    void ResetOutputs(bool withEvent) {
        if (withEvent) SendValue(kEvent, HelpString(), 0, jov::kind::kInteger);
        for (Pin pin : {kType, kMagnitude, kDistance, kPeriodX, kPeriodY, kPeriodZ})
            SendValue(pin, HelpString(), 0.0f);
        tv::TypedValue empty = tv::TypedValue::FromText(QString(), 4);
        for (Pin pin : {kPText, kSText, kOriginText})
            SendTypedValue(pin, HelpString(), &empty);
        for (Pin pin : {kPDate, kSDate, kOriginDate})
            SendDouble(pin, HelpString(), 14, 0.0);
    }

    void SetBandEdge(float& edge, float v) {
        const float lower = std::max(rate_ / 25000.0f, 0.2f / rate_);
        edge = !(v > 0) ? 0.0f : std::clamp(v, lower, rate_ / 2 - lower);
        for (int c = 0; c < 3; ++c)
            bandReady_[c] = bands_[c].Init(fmin_, fmax_);
        SetModifiedFlag();
    }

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
    std::unique_ptr<jov::detectors::CThreadCalc> calc_;  // last: joined before what it reads goes
};

JOV_COMPONENT(CJOVEarthQuakeCtrl, {.progId = "JOV.EarthQuakeCtrl.1",
                                   .name = "Детектор землетрясений",
                                   .group = jov::Group::Detector,
                                   .icon = "≋",
                                   .help = "Детектор землетрясений по трём осям сейсмического датчика: вступления P- "
                                           "и S-волн, время в очаге, расстояние, магнитуда и основные периоды",
                                   .classId = "{87BEFD84-3CEC-46B6-BF37-BDCFE1599B8F}"})
