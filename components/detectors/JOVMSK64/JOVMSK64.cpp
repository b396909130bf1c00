// Earthquake intensity on the MSK-64 scale: once a second the component reads a second of the three axes of a
// seismic sensor, band-filters them (differentiating velocity into acceleration), and reports the peak acceleration
// of each axis and of the sensor with its intensity in points, and, while the "Event" input is on, the event's peaks
// and intensity, each with three threshold flags. An intensity counts once it has held for a number of seconds;
// several components of this library can decide as a group, by a majority without one or unanimously.
#include "base/component.h"
#include "components/channels/common/server_client.h"
#include "components/detectors/common/iir_designs.h"
#include "components/detectors/common/rotate_system_2d.h"
#include "components/detectors/common/seismic_sensor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using jov::detectors::CIirFiltrBandDouble;
using jov::detectors::CIirFiltrSimpleDouble;

constexpr int kServerControlId = 1700;
constexpr std::uint32_t kDataTimer = 1;
constexpr std::uint32_t kSyncTimer = 2;  // the wait before the channels' times are read again
// A block lasts a second, so most ticks find no new data. Each tick reads at most one block, so a
// backlog is worked off at up to 50 blocks a second.
constexpr tv::Clock::Ms kTimerPeriod{20};
constexpr double kBlockDuration = 1.0;
constexpr double kGravity = 9.81;
// The longest hold of an intensity: a day of one-second blocks.
constexpr std::int32_t kLongestReaction = 86400;

// These texts are property values, not just labels: the setters compare with them, so a setting
// stored under an old wording would no longer be recognised.
const QString kByAmplitude = QStringLiteral("По амплитуде");
const QString kByComponents = QStringLiteral("По компонентам");
const QString kMajorityLessOne = QStringLiteral("Мажоритарный без одного");
const QString kUnanimous = QStringLiteral("По всем");

// One component's line in the library's group table.
struct MskGroupEntry {
    bool member = false;
    bool ready = false;
    bool sensorOk = false;
    // The two updated flags make the group wait for all: each component sets its own after a
    // block, and the one that finds them set in every counting entry decides for the group and
    // clears them.
    bool eventUpdated = false;
    bool currentUpdated = false;
    bool decision = false;
    float eventPeak = 0;
    float currentAmplitude = 0;
    int currentPoints = 0;
    float eventMaxima[3] = {0, 0, 0};

    // An entry that does not count is left out of the group's decisions and does not hold them up,
    // so a sensor marked faulty cannot stall the others.
    bool Counts() const { return member && ready && sensorOk; }
};

using GroupTable = jov::detectors::GroupTable<MskGroupEntry>;
// The static is built at the first call and shared by all components of the library; its lock
// guards the decisions taken over several entries.
GroupTable& Group() {
    static GroupTable table;
    return table;
}

// The MSK-64 points of a peak acceleration in m/s^2; the first bound is compared in double precision.
int IntensityPoints(double a) {
    if (a < 0.01) return 0;
    const auto f = static_cast<float>(a);
    constexpr float kBounds[] = {0.02f, 0.04f, 0.075f, 0.15f, 0.3f, 0.6f, 1.2f, 2.4f, 4.8f, 9.6f, 19.2f};
    // Upper bounds are inclusive. For example, 0.05 is above 0.04 and within 0.075, found at i =
    // 2, so it gives 3 points; anything above 19.2 gives 12.
    for (int i = 0; i < 11; ++i)
        if (f <= kBounds[i]) return i + 1;
    return 12;
}

}  // namespace

// Start checks the channels and sets two timers: the sync timer fires once to fix nextBlock_, then
// the data timer passes each second to Measure, which filters, decides and sends. Properties,
// input pins and changes of the server's list all lead back to Start or Stop. With group_ on, the
// results of a block are sent by whichever component completes the round.
class CJOVMSK64Ctrl final : public CJovBasicOle {
public:
    // The host keeps the settings by these names, so a renamed property would lose its stored
    // value.
    static void Describe(tv::Members<CJOVMSK64Ctrl>& m) {
        using C = CJOVMSK64Ctrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Activate", "Включение", &C::GetActivate, &C::SetActivate);
        m.Property(2, "Fmin", "Нижняя частота полосового фильтра, Гц", &C::GetFmin, &C::SetFmin);
        m.Property(3, "Fmax", "Верхняя частота полосового фильтра, Гц", &C::GetFmax, &C::SetFmax);
        m.Property(4, "TypePeak", "Пиковое ускорение датчика", &C::GetTypePeak, &C::SetTypePeak);
        m.Property(5, "Group", "Работа в группе", &C::GetGroup, &C::SetGroup);
        m.Property(6, "SensorOk", "Датчик исправен", &C::GetSensorOk, &C::SetSensorOk);
        m.Property(7, "Correction", "Поправка интенсивности, баллы", &C::GetCorrection, &C::SetCorrection);
        m.Property(8, "Step1", "Первый порог, баллы", &C::GetStep1, &C::SetStep1);
        m.Property(9, "Step2", "Второй порог, баллы", &C::GetStep2, &C::SetStep2);
        m.Property(10, "Step3", "Третий порог, баллы", &C::GetStep3, &C::SetStep3);
        m.Property(11, "ChoiceReactionTime", "Время удержания интенсивности, с", &C::GetReaction, &C::SetReaction);
        m.Property(12, "PrincipleDecision", "Принцип группового решения", &C::GetPrinciple, &C::SetPrinciple);
        m.Property(13, "BearingY", "Поворот горизонтальных осей, град.", &C::GetBearing, &C::SetBearing);
    }

    // A line still counted after its component has gone would keep the group waiting for updates
    // that never come.
    ~CJOVMSK64Ctrl() override { Group().Leave(groupIndex_); }

    tv::VBool GetActivate() const { return tv::VBool(activate_); }
    // Outside run mode the setting is only stored, and SetRunMode starts the reading later. The
    // kOnOff input comes through here too.
    void SetActivate(tv::VBool v) {
        activate_ = static_cast<bool>(v);
        if (activate_ && RunFlag())
            Start();
        else
            Stop();
        SetModifiedFlag();
    }
    float GetFmin() const { return fmin_; }
    // The edge reads back as the first filter holds it: 0 while that half is off.
    void SetFmin(float v) {
        // Zero, a negative edge and NaN all fail the test and become 0, which turns the high-pass
        // half off.
        fmin_ = v > 0 ? v : 0.0f;
        DesignFilters();
        fmin_ =
            bands_[0].HighPass() != nullptr && fmin_ > 0 ? static_cast<float>(bands_[0].HighPass()->Frequency()) : 0.0f;
        SetModifiedFlag();
    }
    float GetFmax() const { return fmax_; }
    void SetFmax(float v) {
        fmax_ = v > 0 ? v : 0.0f;
        DesignFilters();
        fmax_ =
            bands_[0].LowPass() != nullptr && fmax_ > 0 ? static_cast<float>(bands_[0].LowPass()->Frequency()) : 0.0f;
        SetModifiedFlag();
    }
    QString GetTypePeak() const { return byAmplitude_ ? kByAmplitude : kByComponents; }
    void SetTypePeak(QString v) {
        // Any text other than kByAmplitude selects the components, unlike SetPrinciple, which
        // ignores a text it does not know.
        byAmplitude_ = v == kByAmplitude;
        SetModifiedFlag();
    }
    tv::VBool GetGroup() const { return tv::VBool(group_); }
    void SetGroup(tv::VBool v) {
        group_ = static_cast<bool>(v);
        Entry().member = group_;
        SetModifiedFlag();
    }
    tv::VBool GetSensorOk() const { return tv::VBool(sensorOk_); }
    void SetSensorOk(tv::VBool v) {
        // Tests the old value, before it is overwritten: no blocks went through the filters while
        // the sensor was marked faulty, so they must settle again before anything is sent.
        if (!sensorOk_) {
            settled_ = false;
            settleUntil_ = SettleUntil();
        }
        sensorOk_ = static_cast<bool>(v);
        Entry().sensorOk = sensorOk_;
        SetModifiedFlag();
    }
    std::int32_t GetCorrection() const { return correction_; }
    void SetCorrection(std::int32_t v) {
        if (v >= 1 && v <= 10) correction_ = v;
        SetModifiedFlag();
    }
    std::int32_t GetStep1() const { return steps_[0]; }
    void SetStep1(std::int32_t v) { SetStep(0, v); }
    std::int32_t GetStep2() const { return steps_[1]; }
    void SetStep2(std::int32_t v) { SetStep(1, v); }
    std::int32_t GetStep3() const { return steps_[2]; }
    void SetStep3(std::int32_t v) { SetStep(2, v); }
    std::int32_t GetReaction() const { return static_cast<std::int32_t>(history_.size()); }
    void SetReaction(std::int32_t v) {
        // The history's length is itself the setting, one place for each one-second block. It is
        // fixed during a run, and a new length starts with every place false.
        if (!RunFlag() && v > 0 && v <= kLongestReaction && v != static_cast<std::int32_t>(history_.size()))
            history_.assign(static_cast<std::size_t>(v), false);
        SetModifiedFlag();
    }
    QString GetPrinciple() const { return unanimous_ ? kUnanimous : kMajorityLessOne; }
    void SetPrinciple(QString v) {
        if (v == kMajorityLessOne) unanimous_ = false;
        if (v == kUnanimous) unanimous_ = true;
        SetModifiedFlag();
    }
    float GetBearing() const { return rotation_.Angle(); }
    void SetBearing(float v) {
        rotation_.SetAngle(v);
        SetModifiedFlag();
    }

private:
    // Besides naming the pins, the numbers are used in arithmetic: the axis is in.pin - kChannelX,
    // and outputs are addressed as kAx + c, kEventStep1 + i, kCurStep1 + i and kMaxX + c. Each of
    // these runs of three must stay consecutive and in order.
    enum Pin {
        kChannelX = 1,
        kChannelY,
        kChannelZ,
        kEventIn,
        kOnOff,
        kAx,
        kAy,
        kAz,
        kEventPeak,
        kEventPoints,
        kEventStep1,
        kEventStep2,
        kEventStep3,
        kCurPeak,
        kCurPoints,
        kCurStep1,
        kCurStep2,
        kCurStep3,
        kMaxX = 20,
        kMaxY,
        kMaxZ,
    };

    // Usable only after OnCreate has joined the table; until then groupIndex_ is -1, which is no
    // valid index.
    MskGroupEntry& Entry() { return Group().entries[static_cast<std::size_t>(groupIndex_)]; }

    void OnCreate() override {
        EnableConnectToServer();
        SetNumberedCaption(QStringLiteral("Интенсивность землетрясения по MSK-64"));
        const auto in = [this](Pin pin, jov::PinType type, const char* name, const char* text) {
            AddPin(pin, QString::fromUtf8(name), QString::fromUtf8(text), 0.0f, static_cast<float>(pin) / 6.0f,
                   jov::PinSide::Left, type, jov::kind::kInteger, false, false);
        };
        // The row is given apart from the pin number because the numbers have a gap before kMaxX;
        // rows 1 to 16 spread the outputs evenly at sixteen steps of 1/17.
        const auto out = [this](Pin pin, float row, jov::PinType type, const char* name, const char* text) {
            AddPin(pin, QString::fromUtf8(name), QString::fromUtf8(text), 1.0f, row / 17.0f, jov::PinSide::Right, type,
                   type == jov::PinType::OUT_BOOL ? 0 : 1, true, true);
        };
        using T = jov::PinType;
        in(kChannelX, T::IN_POLYSIGNAL, "Канал X", "Имя канала X");
        in(kChannelY, T::IN_POLYSIGNAL, "Канал Y", "Имя канала Y");
        in(kChannelZ, T::IN_POLYSIGNAL, "Канал Z", "Имя канала Z");
        in(kEventIn, T::IN_BOOL, "Event", "Событие есть/нет");
        in(kOnOff, T::IN_BOOL, "Вкл/выкл", "Включение/выключение");
        out(kAx, 1, T::OUT_SIGNAL, "Ax", "Текущее пиковое ускорение по X");
        out(kAy, 2, T::OUT_SIGNAL, "Ay", "Текущее пиковое ускорение по Y");
        out(kAz, 3, T::OUT_SIGNAL, "Az", "Текущее пиковое ускорение по Z");
        out(kEventPeak, 4, T::OUT_SIGNAL, "EventPeakA", "Пиковое ускорение за время события");
        out(kEventPoints, 5, T::OUT_SIGNAL, "EventPoints", "Интенсивность в баллах за время события");
        out(kEventStep1, 6, T::OUT_BOOL, "EventStep1", "Превышение первого порога за время события");
        out(kEventStep2, 7, T::OUT_BOOL, "EventStep2", "Превышение второго порога за время события");
        out(kEventStep3, 8, T::OUT_BOOL, "EventStep3", "Превышение третьего порога за время события");
        out(kCurPeak, 9, T::OUT_SIGNAL, "CurPeakA", "Текущее пиковое ускорение");
        out(kCurPoints, 10, T::OUT_SIGNAL, "CurPoints", "Текущая интенсивность в баллах");
        out(kCurStep1, 11, T::OUT_BOOL, "CurStep1", "Превышение текущим пиковым ускорением первого порога");
        out(kCurStep2, 12, T::OUT_BOOL, "CurStep2", "Превышение текущим пиковым ускорением второго порога");
        out(kCurStep3, 13, T::OUT_BOOL, "CurStep3", "Превышение текущим пиковым ускорением третьего порога");
        AddPropertyManagerPin();
        out(kMaxX, 14, T::OUT_SIGNAL, "Ax", "Максимальное ускорение по X за событие");
        out(kMaxY, 15, T::OUT_SIGNAL, "Ay", "Максимальное ускорение по Y за событие");
        out(kMaxZ, 16, T::OUT_SIGNAL, "Az", "Максимальное ускорение по Z за событие");

        for (int c = 0; c < 3; ++c) {
            // The filters get the address of rate_, not its value, so a rate that Start writes
            // there takes effect with the next DesignFilters and Reset.
            bands_[c].SetSampleRate(&rate_);
            differentiators_[c].SetSampleRate(&rate_);
            differentiators_[c].SetFilter(jov::array::iir::kFirstDerivative, 0);
        }
        DesignFilters();
        MakeBuffers();
        jov::channels::CreateServerControl(*this, server_, this, this, kServerControlId);
        RecomputeLowest();

        // ready stays false here, so the entry does not count in the group until Start has
        // accepted the channels.
        groupIndex_ = Group().Join({.member = group_, .sensorOk = sensorOk_});
    }

    // Only the common properties are exchanged; the host keeps the component's own by their names.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void OnClose() override {
        // The timers go first, so that no tick reads from a disconnected server.
        KillTimer(kDataTimer);
        KillTimer(kSyncTimer);
        server_.Disconnect();
        CJovBasicOle::OnClose();
    }

    // Init stands before && so that every band is designed even after one has failed. All three
    // get the same edges, which lets the setters and SettleUntil ask bands_[0] for all of them.
    bool DesignFilters() {
        bool ready = true;
        for (auto& band : bands_)
            ready = band.Init(fmin_ > 0 ? fmin_ : 0.0, fmax_ > 0 ? fmax_ : 0.0) && ready;
        return ready;
    }
    // floats_ receives the server's samples and doubles_ holds them while they are filtered in
    // double precision. At least one element is kept even for an empty block.
    void MakeBuffers() {
        for (int c = 0; c < 3; ++c) {
            floats_[c] = tv::ArrayView::NewFloats(static_cast<std::size_t>(std::max(block_, 1)));
            doubles_[c].assign(static_cast<std::size_t>(std::max(block_, 1)), 0.0);
        }
    }
    // Thresholds are in points, 0 to 12, and 0 switches one off. A value out of range leaves the
    // old threshold.
    void SetStep(int i, std::int32_t v) {
        if (v >= 0 && v <= 12) steps_[i] = v;
        RecomputeLowest();
        SetModifiedFlag();
    }
    // Finds the smallest threshold in use, from which the hold of an intensity is judged. Steps 4,
    // 6, 2 give 2, and 0, 6, 0 give 6. With none in use it is 0, which every block reaches.
    void RecomputeLowest() {
        lowest_ = 0;
        for (int step : steps_)
            if (step > 0) lowest_ = lowest_ > 0 ? std::min(lowest_, step) : step;
    }
    // While the high-pass is off nothing needs to settle.
    double SettleUntil() const {
        // Ten periods of the high-pass edge, counted from nextBlock_: 10 s at 1 Hz, 100 s at 0.1
        // Hz. nextBlock_ must therefore be set before this is called.
        const double f = bands_[0].HighPass() != nullptr ? bands_[0].HighPass()->Frequency() : 0.0;
        return fmin_ > 0 && f > 0 ? nextBlock_ + 10 / f : nextBlock_;
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (!run) {
            Stop();
            return;
        }
        // Zeroed even when the component is switched off, so no value of the previous run remains
        // on the outputs.
        ZeroOutputs();
        if (activate_) Start();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin >= kChannelX && in.pin <= kChannelZ && in.bits != jov::channels::kIgnoredChannel) {
            const auto& list = ChannelLists().newChannels;
            const int axis = in.pin - kChannelX;
            // The position is what the server is asked with; the id is kept beside it so that
            // FollowChannels can find the channel again after the list is renumbered.
            channels_[axis] = jov::detectors::FirstChannelPosition(in.label, list);
            ids_[axis] = channels_[axis] >= 0 ? list[static_cast<std::size_t>(channels_[axis])].id : 0;
            // The axes arrive one at a time. Until all three are known, Start fails its check of
            // the channels and leaves the reading off; the last one to arrive gets it going.
            if (activate_ && RunFlag())
                Start();
            else
                Stop();
        } else if (in.pin == kEventIn) {
            // The peak is cleared at both edges of the input, but the maxima only when the event
            // begins: at its end SendEventMaxima still has to send what the event gathered.
            eventPeak_ = 0;
            eventOn_ = in.AsInt() != 0;
            if (eventOn_) std::ranges::fill(Entry().eventMaxima, 0.0f);
            SendEventMaxima();
        } else if (in.pin == kOnOff) {
            SetActivate(tv::VBool(in.AsInt() != 0));
        }
        CJovBasicOle::RefreshData(in);
    }

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        if (&child == server_.GetControl()) {
            if (event == 1) FollowChannels();
            if (event == 3 || event == 4) SyncStartTime();
            return;
        }
        CJovBasicOle::OnChildEvent(child, event, args);
    }

    // After the server's list changed: the axes keep their channels by id at their new positions; while one is gone
    // nothing is read, and when it is back the component starts again.
    void FollowChannels() {
        const auto [moved, wasGone, gone] = jov::detectors::FollowChannelIds(server_, ids_, channels_);
        if (!moved) return;
        // If the channels have only moved, reading goes on at the new positions, without a restart
        // and without settling again.
        if (gone)
            KillTimer(kDataTimer);
        else if (wasGone && activate_ && RunFlag())
            Start();
    }

    void Stop() {
        KillTimer(kDataTimer);
        KillTimer(kSyncTimer);
        // The flag goes with its timer: left true after the timer is killed, it would hold back
        // every data tick.
        syncing_ = false;
        server_.Disconnect();
    }

    // Also serves as a restart, so the data timer stops first. If a check fails, the outputs are
    // zeroed and the timer stays off, while activate_ keeps its value, so that a later change of
    // channels can try again.
    void Start() {
        KillTimer(kDataTimer);
        server_.Connect();
        const std::int32_t count = server_.GetChannelCount();
        // An axis without a channel holds -1 and fails here, as does a position beyond the
        // server's list.
        bool ok = std::ranges::all_of(channels_, [count](int c) { return c >= 0 && c < count; });
        double rate = 0;
        if (ok) {
            rate = server_.GetChannelFrequency(channels_[0]);
            // One block length and one filter design serve all axes, so their rates must be equal,
            // and at least 100 Hz.
            ok = rate >= 100 && server_.GetChannelFrequency(channels_[1]) == static_cast<float>(rate) &&
                 server_.GetChannelFrequency(channels_[2]) == static_cast<float>(rate);
        }
        if (ok) {
            // Set before the filters are designed and reset, because they take the rate from this
            // member.
            rate_ = rate;
            ok = DesignFilters();
            for (auto& d : differentiators_)
                ok = d.Reset() && ok;
        }
        if (!ok) {
            server_.Disconnect();
            ZeroOutputs();
            return;
        }
        const QString unit = server_.GetChannelUnit(channels_[0]);
        // The unit of X stands for all three axes. Data in g are scaled by kGravity, velocity is
        // differentiated, and any other unit is taken as m/s^2 already.
        inG_ = unit == QStringLiteral("g");
        velocity_ = unit == QStringLiteral("м/с") || unit == QStringLiteral("m/s");
        const int block = static_cast<int>(kBlockDuration * rate_);
        if (block != block_) {
            block_ = block;
            MakeBuffers();
        }
        eventPeak_ = 0;
        if (group_) {
            MskGroupEntry& entry = Entry();
            // From here on the entry counts, and the group waits for this component's blocks.
            entry.member = entry.ready = true;
            entry.sensorOk = sensorOk_;
            entry.eventPeak = 0;
        }
        // Sets syncing_ before the data timer starts, so its ticks do nothing until ReadStartTime
        // has set nextBlock_.
        SyncStartTime();
        // An intensity held before the restart must not count towards the new hold.
        std::fill(history_.begin(), history_.end(), false);
        RecomputeLowest();
        SetTimer(kDataTimer, kTimerPeriod);
        ZeroOutputs();
    }

    // Waits kResyncDelay, then ReadStartTime; no block is read meanwhile.
    void SyncStartTime() {
        syncing_ = true;
        SetTimer(kSyncTimer, jov::detectors::kResyncDelay);
    }

    void ReadStartTime() {
        for (std::int32_t c : channels_)
            server_.KeepChannelInUse(c);
        double t = server_.GetChannelTime(channels_[0]);
        for (int c = 1; c < 3; ++c) {
            const double time = server_.GetChannelTime(channels_[c]);
            // Takes the earliest of the times above 0, so that the first block asked for is not
            // ahead of the slowest axis by more than needed; a channel without a time is passed
            // over.
            if (time > 0 && (time < t || !(t > 0))) t = time;
        }
        // Rounds up and adds a whole block: times of 41.3, 40.8 and 0 give 40.8, then 41, then 42,
        // so the first block is read once every channel has reached 42.
        nextBlock_ = std::ceil(t) + kBlockDuration;
        settled_ = false;
        settleUntil_ = SettleUntil();
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kDataTimer && !syncing_) OnDataTimer();
        if (id == kSyncTimer) {
            // Killed on its first tick, which makes it a single wait; another SyncStartTime sets
            // it again.
            KillTimer(kSyncTimer);
            syncing_ = false;
            ReadStartTime();
        }
        CJovBasicOle::OnTimer(id);
    }

    void OnDataTimer() {
        for (std::int32_t c : channels_) {
            server_.KeepChannelInUse(c);
            // All axes must have reached the block's time, or the tick ends here and a later one
            // tries again. Written with !, the test also holds back on NaN.
            if (!(server_.GetChannelTime(c) >= nextBlock_)) return;
        }
        // With the sensor marked faulty, or after a failed read, the block is skipped for good:
        // nextBlock_ moves on below all the same, so the reading keeps pace with the server.
        bool read = sensorOk_ && block_ > 0;
        for (int c = 0; c < 3 && read; ++c)
            read = server_.GetData(channels_[c], 0, nextBlock_, block_, floats_[c]) == 0;
        if (read) Measure();
        nextBlock_ += kBlockDuration;
        // The history moves towards its start; the newest place keeps its value until the next block overwrites it.
        if (history_.size() > 1) std::copy(history_.begin() + 1, history_.end(), history_.begin());
        // Judged after nextBlock_ has moved on. With a first block at 42 and an edge of 1 Hz,
        // settleUntil_ is 52; the block at 52 moves nextBlock_ to 53, so the block at 53 is the
        // first one sent.
        if (!settled_) settled_ = nextBlock_ > settleUntil_;
    }

    // Works through one block: turn, filter, find the peaks, judge the hold, then decide alone or
    // with the group. It runs in full while the filters settle, because they and the history need
    // every block; only the sending waits for settled_.
    void Measure() {
        const auto b = static_cast<std::size_t>(block_);
        // Turns the two horizontal axes before filtering, while both still hold raw samples of the
        // same moments; Z is left as it is.
        rotation_.Rotate(floats_[0].WritableFloats().data(), floats_[1].WritableFloats().data(), b);
        const double scale = inG_ ? kGravity : 1.0;
        float peaks[3];
        for (int c = 0; c < 3; ++c) {
            const std::span<float> f = floats_[c].WritableFloats().first(b);
            std::vector<double>& d = doubles_[c];
            // A sample that is not a number would stay in the filters' state for ever: it counts as 0.
            for (std::size_t i = 0; i < b; ++i)
                d[i] = std::isfinite(f[i]) ? f[i] : 0.0;
            // The filters carry their state from one block to the next, so each block must pass
            // through once and in order of time.
            bands_[c].Filtration(d.data(), block_);
            if (velocity_) differentiators_[c].Filtration(d.data(), block_);
            float peak = 0;
            for (std::size_t i = 0; i < b; ++i) {
                // The filtered magnitudes go back into floats_, where the amplitude branch below
                // reads them; their lost sign does not matter there, as they are squared.
                f[i] = static_cast<float>(std::fabs(static_cast<float>(d[i])));
                peak = std::max(peak, f[i]);
            }
            peaks[c] = static_cast<float>(peak * scale);
            if (settled_) SendValue(kAx + c, HelpString(), peaks[c]);
        }
        float a = 0;
        // The amplitude is the longest acceleration vector of any one sample: 3 and 4 on two axes
        // at the same moment give 5, where the components would give 4. floats_ is still unscaled,
        // so the scale is applied here, while peaks already has it.
        if (byAmplitude_) {
            const float* fx = floats_[0].WritableFloats().data();
            const float* fy = floats_[1].WritableFloats().data();
            const float* fz = floats_[2].WritableFloats().data();
            for (std::size_t i = 0; i < b; ++i)
                a = std::max(a, std::sqrt(fx[i] * fx[i] + fy[i] * fy[i] + fz[i] * fz[i]));
            a = static_cast<float>(a * scale);
        } else {
            a = *std::max_element(peaks, peaks + 3);
        }
        int g = IntensityPoints(a) + correction_;
        // The newest block goes into the last place, which OnDataTimer then shifts down. With
        // three places, blocks that reach lowest_ give F F T, F T T and T T T, so the decision
        // comes with the third in a row; one that falls short starts the count again.
        if (!history_.empty()) history_.back() = g >= lowest_;
        decision_ = std::all_of(history_.begin(), history_.end(), [](bool v) { return v; });

        if (!group_) {
            if (settled_) SendCurrent(a, g);
        } else {
            MskGroupEntry& own = Entry();
            own.decision = decision_;
            own.currentAmplitude = a;
            own.currentPoints = g;
            own.currentUpdated = true;
            GroupTable& group = Group();
            std::unique_lock lock(group.lock);
            std::vector<const MskGroupEntry*> members;
            for (const MskGroupEntry& e : group.entries)
                if (e.Counts()) members.push_back(&e);
            // The check for an empty list matters: all_of is true for no members, and the mean and
            // the index below need at least one.
            const bool allUpdated =
                !members.empty() && std::ranges::all_of(members, [](auto e) { return e->currentUpdated; });
            if (allUpdated) {
                // Cleared in every entry, counting or not, so the next round cannot start with a
                // leftover flag.
                for (MskGroupEntry& e : group.entries)
                    e.currentUpdated = false;
                const auto n = members.size();
                const auto k =
                    static_cast<std::size_t>(std::ranges::count_if(members, [](auto e) { return e->decision; }));
                std::vector<float> amplitudes;
                amplitudes.reserve(n);
                for (auto e : members)
                    amplitudes.push_back(e->currentAmplitude);
                std::ranges::sort(amplitudes);
                // Unanimously, all members must have held the intensity, and the group's
                // acceleration is their mean.
                if (unanimous_) {
                    decision_ = k == n;
                    double sum = 0;
                    for (float v : amplitudes)
                        sum += v;
                    a = static_cast<float>(sum / static_cast<double>(n));
                } else {
                    // One member may disagree. The second smallest acceleration is one that all
                    // but one of the sensors reached: 0.1, 0.3 and 0.4 give 0.3, and two decisions
                    // of three are enough.
                    decision_ = k + 1 >= n;
                    a = amplitudes[n > 1 ? 1 : 0];
                }
                g = IntensityPoints(a) + correction_;
                // Released before sending, so that the other components are not kept waiting while
                // the outputs are handled.
                lock.unlock();
                if (settled_) SendCurrent(a, g);
            }
        }

        if (!eventOn_) return;
        MskGroupEntry& own = Entry();
        for (int c = 0; c < 3; ++c)
            own.eventMaxima[c] = std::max(own.eventMaxima[c], peaks[c]);
        // a, g and decision_ are the group's if this component has just completed the round. Below
        // the lowest threshold a higher peak counts at once; from there on it must have held. With
        // lowest_ at 2 and a hold of 3 s, a single second of 5 points does not enter the event's
        // peak.
        if (a > eventPeak_ && (g < lowest_ || decision_)) eventPeak_ = a;
        if (!group_) {
            if (settled_) SendEvent(eventPeak_, IntensityPoints(eventPeak_) + correction_);
            return;
        }
        own.eventPeak = eventPeak_;
        own.eventUpdated = true;
        GroupTable& group = Group();
        std::unique_lock lock(group.lock);
        // The same wait as for the current values: the component whose update completes the round
        // sends the event's result for all.
        const bool all =
            std::ranges::all_of(group.entries, [](const MskGroupEntry& e) { return !e.Counts() || e.eventUpdated; });
        if (!all) return;
        float w = 0;
        for (MskGroupEntry& e : group.entries) {
            // The strongest member sets the group's event peak; no majority is needed here, as
            // each peak has already passed the hold in its own component.
            if (e.Counts()) w = std::max(w, e.eventPeak);
            e.eventUpdated = false;
        }
        lock.unlock();
        if (settled_) SendEvent(w, IntensityPoints(w) + correction_);
    }

    void SendCurrent(float a, int g) {
        // A flag needs both the held decision and its own threshold; the output of an unused
        // threshold is not sent at all.
        for (int i = 0; i < 3; ++i)
            if (steps_[i] > 0)
                SendValue(kCurStep1 + i, HelpString(), decision_ && g >= steps_[i] ? 1 : 0, jov::kind::kInteger);
        // The value is sent either way, but with kind 7 in place of kFloat while it reaches
        // lowest_ and has not yet held. The float is passed as its bits, and the kind goes with
        // it.
        const std::int32_t kind = g < lowest_ || decision_ ? jov::kind::kFloat : 7;
        SendValue(kCurPeak, HelpString(), std::bit_cast<std::int32_t>(a), kind);
        SendValue(kCurPoints, HelpString(), std::bit_cast<std::int32_t>(static_cast<float>(g)), kind);
    }

    void SendEvent(float w, int b) {
        // Without a peak so far nothing is sent here, and the output keeps its last value. The
        // flags below need no decision_, since the hold was applied when the peak was taken.
        if (w > 0) SendValue(kEventPeak, HelpString(), w);
        SendValue(kEventPoints, HelpString(), static_cast<float>(b));
        for (int i = 0; i < 3; ++i)
            if (steps_[i] > 0) SendValue(kEventStep1 + i, HelpString(), b >= steps_[i] ? 1 : 0, jov::kind::kInteger);
    }

    // Called at both edges of the event input. In a group, each axis gets its largest value among
    // the counting members, so the three may come from different sensors.
    void SendEventMaxima() {
        float maxima[3] = {0, 0, 0};
        if (group_) {
            GroupTable& group = Group();
            std::lock_guard lock(group.lock);
            for (const MskGroupEntry& e : group.entries)
                if (e.Counts())
                    for (int c = 0; c < 3; ++c)
                        maxima[c] = std::max(maxima[c], e.eventMaxima[c]);
        } else {
            std::copy(Entry().eventMaxima, Entry().eventMaxima + 3, maxima);
        }
        for (int c = 0; c < 3; ++c)
            SendValue(kMaxX + c, HelpString(), maxima[c]);
    }

    void ZeroOutputs() {
        for (Pin pin : {kAx, kAy, kAz, kEventPeak, kEventPoints, kCurPeak, kCurPoints, kMaxX, kMaxY, kMaxZ})
            SendValue(pin, HelpString(), 0.0f);
        for (Pin pin : {kEventStep1, kEventStep2, kEventStep3, kCurStep1, kCurStep2, kCurStep3})
            SendValue(pin, HelpString(), 0, jov::kind::kInteger);
    }

    double rate_ = 100.0;
    int block_ = 100;
    // Server time that all channels must reach before the next block is read, in seconds.
    double nextBlock_ = 0;
    bool settled_ = false;
    bool syncing_ = false;  // the sync timer runs
    double settleUntil_ = 0;
    float fmin_ = 1.0f, fmax_ = 10.0f;
    bool activate_ = false, byAmplitude_ = true, group_ = false, sensorOk_ = true, unanimous_ = false;
    bool inG_ = false, velocity_ = false, eventOn_ = false, decision_ = false;
    std::int32_t correction_ = 0;
    // The thresholds may stand in any order, as RecomputeLowest looks for the smallest; 0 means
    // unused.
    std::int32_t steps_[3] = {4, 6, 2};
    int lowest_ = 2;
    // One place for each second of the hold, oldest first, true where the intensity reached
    // lowest_.
    std::vector<bool> history_ = std::vector<bool>(3, false);
    float eventPeak_ = 0;
    jov::detectors::CRotateSystem_2D rotation_;
    std::int32_t channels_[3] = {-1, -1, -1};
    std::int32_t ids_[3] = {0, 0, 0};  // the channels' ids, which stay with them when the list is renumbered
    int groupIndex_ = -1;
    CIirFiltrBandDouble bands_[3];
    CIirFiltrSimpleDouble differentiators_[3];
    tv::ArrayView floats_[3];
    std::vector<double> doubles_[3];
    tv::CDOstrel server_;
};

JOV_COMPONENT(CJOVMSK64Ctrl, {.progId = "JOV.MSK64.1",
                              .name = "Интенсивность землетрясения по MSK-64",
                              .group = jov::Group::Detector,
                              .icon = "Ⅻ",
                              .help = "Пиковое ускорение грунта по трём осям сейсмического датчика и интенсивность "
                                      "землетрясения в баллах шкалы MSK-64 с тремя порогами",
                              .classId = "{837FDB35-A0C6-4CC1-8344-95335056E67A}"})
