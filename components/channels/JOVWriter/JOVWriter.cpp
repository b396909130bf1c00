// Channel recording: tells the suite's recorder which server channels to record (every channel hears once whether it
// is recorded or not), for how long and with how much preamble, and switches recording on and off from a pin or a
// property. The wish to record survives a run stop, so the next run records again.
#include "base/component.h"
#include "components/channels/common/activated_unit.h"
#include "suite/clients/ostrel.h"

#include <algorithm>
#include <vector>

// Drives a hosted recorder unit through numbered parameters and takes its results back as child
// events. A setter stores its value first and sends it on while the unit is active; StartUnit
// later sends the whole stored set, so a value given to an idle unit still takes effect. The
// channel lists stay as text and are turned into numbers against the component's own server
// control each time Select runs. When a recording ends, TakeResult may switch the component off
// through the inherited SetActivate.
class CJOVWriterCtrl final : public jov::channels::CActivatedUnitCtrl {
public:
    static void Describe(tv::Members<CJOVWriterCtrl>& m) {
        using C = CJOVWriterCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Duration", "Длительность записи, с (не меньше 10)", &C::GetDuration, &C::SetDuration);
        m.Property(2, "ChannelList", "Записываемые каналы через \";\"; пусто - все каналы сервера", &C::GetChannelList,
                   &C::SetChannelList);
        m.Property(3, "ExcludeList", "Части имён каналов через \";\", которые не записываются", &C::GetExcludeList,
                   &C::SetExcludeList);
        m.Property(4, "Infinite", "Записывать запись за записью без конца", &C::GetInfinite, &C::SetInfinite);
        m.Property(5, "UnitVisible", "Показывать окно программы записи", &C::GetUnitVisible, &C::SetUnitVisible);
        m.Property(6, "Activate", "Запись включена", &C::GetActivate, &C::SetActivate);
        m.Property(7, "Preamble", "Предыстория записи, мс (от 0 до 1250)", &C::GetPreamble, &C::SetPreamble);
    }

    // The base is told which parameter number carries the endless mode; the accessors of Infinite,
    // UnitVisible and Activate are inherited.
    CJOVWriterCtrl() : CActivatedUnitCtrl(kInfiniteParam) {}

    float GetDuration() const { return duration_; }
    void SetDuration(float seconds) {
        // There is a lower bound only: 3 s is stored as 10 s, while 3600 s stays as it is.
        duration_ = std::max(seconds, kMinDuration);
        if (UnitActive()) unit_.SetParam(kDurationParam, duration_);
        SetModifiedFlag();
    }
    QString GetChannelList() const { return channelList_; }
    void SetChannelList(QString list) {
        channelList_ = std::move(list);
        // The whole selection goes out again rather than the difference, so a channel dropped from
        // the list is told as not recorded.
        if (UnitActive()) Select();
        SetModifiedFlag();
    }
    QString GetExcludeList() const { return excludeList_; }
    void SetExcludeList(QString list) {
        excludeList_ = std::move(list);
        if (UnitActive()) Select();
        SetModifiedFlag();
    }
    float GetPreamble() const { return preamble_; }
    void SetPreamble(float ms) {
        // 2000 ms is stored as 1250 and -5 as 0, so the property reads back the value that the
        // unit is given.
        preamble_ = std::clamp(ms, 0.0f, kMaxPreamble);
        if (UnitActive()) unit_.SetParam(kPreambleParam, preamble_);
        SetModifiedFlag();
    }

private:
    enum Pin { kOnOff = 1, kChannels };
    // These numbers are what the unit receives. On and off are two parameters, not two values of
    // one: both are sent with 0.0, and the number alone tells them apart.
    enum Param : std::int32_t {
        kPreambleParam = 1,
        kDurationParam = 2,
        kChannelParam = 3,
        kInfiniteParam = 5,
        kOnParam = 255,
        kOffParam = 127,
    };
    enum ResultKind : std::int32_t { kRecordEnded = 1, kSelectAgain = 2 };
    static constexpr int kServerControlId = 1002;
    static constexpr float kMinDuration = 10, kMaxPreamble = 1250;
    static inline const QString kUnitName = QStringLiteral("SignalRecorder");

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Запись каналов"));
        AddPin(jov::Input(kOnOff, jov::PinType::IN_BOOL, "Вкл\\выкл", "Включение и выключение записи сигналов")
                   .At(0, 2.0f / 3)
                   .Kind(jov::kind::kInteger)
                   .Flags(false, false));
        AddPin(jov::Input(kChannels, jov::PinType::IN_POLYSIGNAL, "Каналы", "Список записываемых каналов")
                   .At(0, 1.0f / 3)
                   .Kind(jov::kind::kInteger)
                   .Flags(false, false));
        AddPropertyManagerPin();
        CreateUnit();
        server_.Create(this, this, kServerControlId, {}, false);
        server_.Connect();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30001);
        ClearExchangeBaseFlag();
    }

    // The recorder unit is left running: it stops with its control.
    void OnClose() override {
        if (server_.HasWindow()) server_.Disconnect();
        server_.Destroy();
        unit_.Destroy();
        CJovBasicOle::OnClose();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kOnOff) {
            SwitchFromPin(in);
        } else if (in.pin == kChannels) {
            // Going through the setter stores a list from the pin, sends it to an active unit and
            // marks the change, just as the property does.
            SetChannelList(in.label);
        }
        CJovBasicOle::RefreshData(in);
    }

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        if (IsUnit(child)) {
            if (event == tv::CDUnit::kResultReady) TakeResult();
            // A lost program is brought back only while recording is wanted.
            if (event == tv::CDUnit::kProgramLost && Activated()) Restart();
        }
        CJovBasicOle::OnChildEvent(child, event, args);
    }

    void TakeResult() {
        float value = 0;
        std::int32_t count = 0, kind = 0;
        // There is room for one value; a result whose read returns non-zero is dropped.
        if (unit_.ReadResult(count, std::span<float>(&value, 1), kind) != 0) return;
        // In the endless mode the end of one recording leaves the component switched on; otherwise
        // the Activate property is brought back to off here.
        if (kind == kRecordEnded && value == 0 && !Infinite()) SetActivate(tv::VBool(false));
        // The same text is set again for the sake of the Select it leads to. The setter takes its
        // argument by value, so what it moves into channelList_ is a copy and the list cannot be
        // emptied.
        if (kind == kSelectAgain && value == 0) SetChannelList(channelList_);
    }

    // The program is started before anything is sent to it, and the on parameter goes last, so
    // that recording begins with channels, preamble, duration and mode already set.
    void StartUnit() override {
        unit_.Start(kUnitName);
        ShowUnit();
        Select();
        unit_.SetParam(kPreambleParam, preamble_);
        unit_.SetParam(kDurationParam, duration_);
        WriteInfinite();
        unit_.SetParam(kOnParam, 0.0);
    }

    void StopUnit() override {
        // Sent before Stop, while the program is still there to receive it.
        unit_.SetParam(kOffParam, 0.0);
        unit_.Stop();
    }

    // Every server channel is told to the recorder once: those not recorded as -n first, then the recorded as n.
    void Select() {
        std::vector<std::int32_t> recorded, others;
        BuildLists(recorded, others);
        // Numbers start at 1 so that the sign can carry the meaning; 0 and -0 would be the same.
        // With three channels of which the second is recorded, the unit gets -1, -3, 2.
        for (std::int32_t n : others)
            unit_.SetParam(kChannelParam, -n);
        for (std::int32_t n : recorded)
            unit_.SetParam(kChannelParam, n);
    }

    // A channel is recorded when an entry of the channel list (all channels when it is empty) names it exactly and
    // holds none of the exclude entries.
    void BuildLists(std::vector<std::int32_t>& recorded, std::vector<std::int32_t>& others) {
        const std::vector<QString> excludes = Entries(excludeList_);
        std::vector<QString> entries = Entries(channelList_);
        const std::int32_t count = server_.GetChannelCount();
        // The text is tested, not the entries: a list of ";" is not empty but yields no entries,
        // so it records nothing instead of everything.
        if (channelList_.isEmpty()) {
            for (std::int32_t i = 0; i < count; ++i)
                entries.push_back(server_.GetChannelName(i));
        }
        for (std::int32_t n = 1; n <= count; ++n) {
            const QString name = server_.GetChannelName(n - 1);
            // The loop runs over the server's channels, so an entry given twice does not list a
            // channel twice. Both comparisons respect case, and spaces count: "A; B" does not name
            // channel "B". With the list "A;B1;B2" and the exclude list "B", only A is recorded.
            const bool record = std::any_of(entries.begin(), entries.end(), [&](const QString& entry) {
                return entry == name && std::none_of(excludes.begin(), excludes.end(),
                                                     [&](const QString& x) { return entry.contains(x); });
            });
            (record ? recorded : others).push_back(n);
        }
    }

    // Dropping empty pieces matters for the exclude list: every string contains the empty one, so
    // a trailing ";" would otherwise exclude every channel.
    static std::vector<QString> Entries(const QString& text) {
        std::vector<QString> entries;
        for (const QString& piece : text.split(u';', Qt::SkipEmptyParts))
            entries.push_back(piece);
        return entries;
    }

    tv::CDOstrel server_;
    QString channelList_, excludeList_;
    float duration_ = 100, preamble_ = 0;
};

JOV_COMPONENT(CJOVWriterCtrl, {.progId = "JOV.WriterCtrl.1",
                               .name = "Запись каналов",
                               .group = jov::Group::Channel,
                               .icon = "●",
                               .help = "Записывает выбранные каналы сервера в архив сигналов на заданное время",
                               .classId = "{F5F2AE2D-A225-47BF-88C7-FF3FE05C7FEA}"})
