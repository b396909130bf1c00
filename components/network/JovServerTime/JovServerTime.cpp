// The server time: the time of one server channel, in seconds since the server started (as a float and a double) and
// as date and time, on a 1 on its sync input or at every period mark the channel passes; and the server's start time
// as date and time on request.
#include "base/component.h"
#include "components/channels/common/poll_list.h"
#include "components/channels/common/server_client.h"
#include "components/detectors/common/channel_slot.h"
#include "components/detectors/common/date_time_text.h"
#include "components/detectors/common/sensor_server.h"

#include <algorithm>
#include <cmath>

namespace ch = jov::channels;
namespace det = jov::detectors;

// Turns the clock of one server channel into pin values, either on demand or at regular marks.
// Choose resolves a name to a list position and an id, SetRunMode opens the connection, and from
// then on poll messages reach OnPollTick, which sends the marks in automatic mode; in manual mode
// a 1 on the sync pin sends the current time. The position is what the server calls take, while
// the id serves to find the channel again after the server control raises its event. Output
// depends on connected_, so nothing is sent outside run mode.
class CJovServerTimeCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovServerTimeCtrl>& m) {
        using C = CJovServerTimeCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Auto", "Автоматический вывод времени", &C::GetAuto, &C::SetAuto);
        m.Property(2, "Frequency", "Частота вывода времени в автоматическом режиме, 1/с", &C::GetFrequency,
                   &C::SetFrequency);
        m.Method(jov::dispid::kApplyChannels, "applyChannels", "Применить каналы", &C::ApplyChannels);
    }

    CJovServerTimeCtrl() { EnableConnectToServer(); }

    tv::VBool GetAuto() const { return tv::VBool::FromRaw(auto_); }
    void SetAuto(tv::VBool on) {
        auto_ = on.raw;
        // Restarts the marks at the channel's current whole second. Otherwise the time spent in
        // manual mode would count as passed periods, and the next poll would send them all at
        // once.
        if (auto_ != 0 && RunFlag() && connected_) channelTime_ = mark_ = std::trunc(server_.GetChannelTime(index_));
        SetModifiedFlag();
    }
    std::int32_t GetFrequency() const { return frequency_; }
    void SetFrequency(std::int32_t frequency) {
        // The lower bound keeps the division below away from zero, and the range gives periods
        // from 1 s down to 0.001 s. The mark is not moved, so a new period counts on from the last
        // mark sent.
        frequency_ = std::clamp(frequency, 1, 1000);
        period_ = 1.0 / frequency_;
        SetModifiedFlag();
    }

    // Resolves the stored name again against the current list. Passing true refreshes the id and
    // the marks even when the component is not connected.
    void ApplyChannels() {
        Choose(channelName_, true);
        KillTimer(kChannelWatchTimer);
        SetTimer(kChannelWatchTimer, 1000);
    }

private:
    enum Pin {
        kChannelPin = 1,
        kSyncPin,
        kTimePin,
        kManagerPin,
        kStartPin,
        kTimeDoublePin,
        kTimeTextPin,
        kStartTextPin
    };
    static constexpr std::uint32_t kChannelWatchTimer = 100;
    static constexpr int kServerId = 1001;

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Время сервера"));
        using jov::PinType;
        AddPin(jov::Input(kChannelPin, PinType::IN_POLYSIGNAL, "Канал", "Имя измерительного канала")
                   .At(0, 0.25f)
                   .Kind(jov::kind::kLabelledText)
                   .Flags(false, false));
        AddPin(jov::Input(kSyncPin, PinType::IN_BOOL, "Синхро", "Синхронизация вывода времени по каналу")
                   .At(0, 0.5f)
                   .Kind(jov::kind::kInteger));
        AddPin(jov::Output(kTimePin, PinType::OUT_SIGNAL, "Время", "Время по измерительному каналу, сек")
                   .At(1, 0.2f)
                   .Kind(jov::kind::kFloat));
        // Stored projects know the manager pin as number 4, amid the others.
        AddPropertyManagerPin();
        AddPin(jov::Input(kStartPin, PinType::IN_BOOL, "Старт", "Синхронизация вывода времени старта сервера")
                   .At(0, 0.75f)
                   .Kind(jov::kind::kInteger));
        AddPin(jov::Output(kTimeDoublePin, PinType::OUT_DOUBLE, "Время", "Время по измерительному каналу, сек")
                   .At(1, 0.4f)
                   .Kind(jov::kind::kDouble));
        AddPin(jov::Output(kTimeTextPin, PinType::OUT_STRING, "Время", "Дата и время по измерительному каналу")
                   .At(1, 0.6f)
                   .Kind(jov::kind::kText));
        AddPin(jov::Output(kStartTextPin, PinType::OUT_STRING, "Т старта", "Дата и время старта сервера")
                   .At(1, 0.8f)
                   .Kind(jov::kind::kText));
        server_.Create(this, this, kServerId);
        // The registration is by window handle, the same one by which WindowProc recognises its
        // polls and OnClose withdraws.
        ch::RegisterForPolls(Handle());
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30001);
        ClearExchangeBaseFlag();
    }

    void OnClose() override {
        // Withdrawn before the base closes the component, so the poll list does not keep its
        // handle.
        ch::UnregisterFromPolls(Handle());
        CJovBasicOle::OnClose();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (run) {
            connected_ = server_.Connect() == 0;
            server_.GetChannelId(index_, channelId_);
            // Rounding down aligns the marks to whole seconds. Starting at 12.7 with a period of 1
            // s sets the mark to 12, and the first output is 13; with a period of 0.25 s the first
            // poll sends 12.25 and 12.5 at once.
            channelTime_ = mark_ = std::trunc(server_.GetChannelTime(index_));
        } else {
            // Cleared first, so that a poll or server event arriving during the disconnection is
            // ignored.
            connected_ = false;
            server_.Disconnect();
        }
    }

    // A channel name from pin 1, or the stored one when the host pushes a new list.
    void Choose(const QString& name, bool always) {
        channelName_ = name;
        const auto& channels = ChannelLists().newChannels;
        const auto parsed = ch::ParseChannelText(name + u';', channels);
        if (parsed.empty()) {
            // An empty name deselects the channel: sync requests and automatic output stop until
            // another name is chosen.
            index_ = -1;
            return;
        }
        // A name that is not in the list has no id: the channel stays, as the synchroniser's does.
        if (parsed.front().id == 0) return;
        const auto found = std::find_if(channels.begin(), channels.end(),
                                        [&](const jov::ChannelRecord& r) { return r.id == parsed.front().id; });
        if (found == channels.end()) return;
        // The position in the list is the index that the server calls expect. It holds only for
        // this list, which is why the id is kept beside it.
        index_ = static_cast<std::int32_t>(found - channels.begin());
        // When neither holds, the id and marks are left alone, since SetRunMode reads both for the
        // current index after connecting.
        if (always || connected_) {
            server_.GetChannelId(index_, channelId_);
            channelTime_ = mark_ = std::trunc(server_.GetChannelTime(index_));
        }
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kChannelPin) {
            // Only the first name counts: from "A;B" the channel A is taken.
            Choose(in.label.section(u';', 0, 0), false);
        } else if (in.pin == kSyncPin) {
            // Exactly 1 triggers an output; other values do nothing. In automatic mode the input
            // is ignored, so requested times do not mix with the regular marks.
            if (auto_ == 0 && in.kind == 0 && in.AsInt() == 1 && index_ >= 0 && connected_) {
                channelTime_ = server_.GetChannelTime(index_);
                OutputChannelTime(channelTime_);
            }
        } else if (in.pin == kStartPin) {
            if (in.AsInt() == 1 && connected_) {
                // The text is formatted to the channel's sample period: at 1000 samples per second
                // the resolution passed is 0.001 s.
                const double resolution = 1.0 / server_.GetChannelFrequency(index_);
                startValue_ = tv::TypedValue::FromText(det::FormatDateTime(StartDate(), resolution));
                SendTypedValue(kStartTextPin, HelpString(), &startValue_);
            }
        }
        CJovBasicOle::RefreshData(in);
    }

    void OutputChannelTime(double t) {
        SendValue(kTimePin, HelpString(), static_cast<float>(t));
        SendDouble(kTimeDoublePin, HelpString(), 14, t);
        const double frequency = server_.HasWindow() ? server_.GetChannelFrequency(index_) : -101.0;
        // The date counts in days, hence the division by the seconds of a day: 43200 s after the
        // start adds 0.5, half a day. With no usable start, StartDate gives 0 and only the elapsed
        // time remains.
        const double date = StartDate() + t / 86400;
        dateValue_ = tv::TypedValue::FromText(det::FormatDateTime(date, 1 / frequency));
        SendTypedValue(kTimeTextPin, HelpString(), &dateValue_);
    }

    // The server's start, in whole seconds, as a local date; 0 when it cannot be one.
    double StartDate() {
        const double start = server_.GetServerStartTime();
        return start > 0 ? det::LocalOleDate(std::floor(start)) : 0;
    }

    void OnPollTick() {
        if (!connected_) return;
        if (index_ < 0) {
            server_.KeepChannelInUse(0);
            return;
        }
        server_.KeepChannelInUse(index_);
        if (auto_ == 0) return;
        channelTime_ = server_.GetChannelTime(index_);
        // Polls need not coincide with the marks, so every mark passed since the last poll is
        // sent, and with its own time rather than the poll's. With a period of 0.25, a mark of 10
        // and a channel time of 10.6 it sends 10.25 and 10.5; the remaining 0.1 counts towards the
        // next mark. If the channel time falls back, nothing is sent until it passes the mark
        // again.
        while (channelTime_ >= mark_ + period_) {
            mark_ += period_;
            OutputChannelTime(mark_);
        }
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == ch::kServerPoll) {
            // The message is consumed even when it is meant for another component.
            if (ch::IsPollFor(wParam, Handle())) OnPollTick();
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        if (&child == server_.GetControl() && event == 1) {
            // The channel may now stand at another position, so it is looked up again by its id.
            // Keeping the old index could silently read a different channel.
            if (connected_) index_ = det::FindChannelById(server_, channelId_);
            return;
        }
        CJovBasicOle::OnChildEvent(child, event, args);
    }

    QString channelName_;
    std::int32_t index_ = -1;
    std::int32_t channelId_ = 0;
    bool connected_ = false;
    double channelTime_ = 0;
    // The last mark sent, or the whole second at which counting began; the next output is due one
    // period_ later.
    double mark_ = 0;
    // Held as the raw 16-bit value, so the property reads back exactly what was written.
    std::int16_t auto_ = 0;
    std::int32_t frequency_ = 1;
    double period_ = 1.0;
    // Separate members for the two text pins, because each send passes an address: a start time
    // sent on request does not overwrite the last channel time.
    tv::TypedValue dateValue_ = tv::TypedValue::FromText({});
    tv::TypedValue startValue_ = tv::TypedValue::FromText({});
    tv::CDOstrel server_;
};

JOV_COMPONENT(CJovServerTimeCtrl, {.progId = "JOV.ServerTime.1",
                                   .name = "Время сервера",
                                   .group = jov::Group::Network,
                                   .icon = "⏱",
                                   .help = "Время измерительного канала от старта сервера, по запросу или с заданной "
                                           "частотой, и время старта сервера",
                                   .classId = "{8217B6E2-7743-4A32-BB49-3FE550F432F8}"})
