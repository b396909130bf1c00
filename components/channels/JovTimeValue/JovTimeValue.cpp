// Instantaneous value: reads one server channel at the moment that arrives on the time pin and sends the value.
// A moment a little ahead of the data is waited for, in at most ten tries spaced by half the distance to it; the
// wait is a timer, so the GUI thread goes on meanwhile and each request still gets exactly one answer, in order.
#include "components/channels/common/polled_server.h"

#include <deque>

namespace ch = jov::channels;

class CJovTimeValueCtrl final : public ch::CPolledServerCtrl {
public:
    static void Describe(tv::Members<CJovTimeValueCtrl>& m) {
        using C = CJovTimeValueCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "TimeWait", "Наибольшее ожидание данных, с", &C::GetTimeWait, &C::SetTimeWait);
    }

    CJovTimeValueCtrl() { EnableConnectToServer(); }

    float GetTimeWait() const { return static_cast<float>(timeWait_); }
    void SetTimeWait(float seconds) {
        if (seconds > 0) timeWait_ = seconds;
    }

private:
    enum Pin { kChannel = 1, kTime, kValue };
    static constexpr std::uint32_t kRetryTimer = 1;
    static constexpr int kAttempts = 10;

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Мгновенное значение"));
        AddPin(jov::Input(kChannel, jov::PinType::IN_POLYSIGNAL, "Канал", "Имя канала")
                   .At(0, 1.0f / 3)
                   .Kind(jov::kind::kInteger)
                   .Flags(false, false));
        AddPin(jov::Input(kTime, jov::PinType::IN_SIGNAL, "Время", "Время сервера")
                   .At(0, 2.0f / 3)
                   .Kind(jov::kind::kFloat)
                   .Flags(false, false));
        AddPin(jov::Output(kValue, jov::PinType::OUT_SIGNAL, "Число(Yn)", "На выходе получаем значение")
                   .Kind(jov::kind::kFloat));
        ConnectServer();
        timeWait_ = 0.2;
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        ClearExchangeBaseFlag();
    }

    void OnClose() override {
        KillTimer(kRetryTimer);
        pending_.clear();
        CPolledServerCtrl::OnClose();
    }

    void OnPoll() override { server_.KeepChannelInUse(index_); }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kChannel) {
            const auto& channels = ChannelLists().newChannels;
            const auto parsed = ch::ParseChannelText(in.label, channels);
            if (!parsed.empty() && !channels.empty()) {
                if (auto at = ch::LastPositionById(channels, parsed.front().id)) index_ = *at;
            }
        } else if (in.pin == kTime) {
            Request(in.AsFloat());
        }
        CJovBasicOle::RefreshData(in);
    }

    // A request waits behind those already waiting, so that answers leave in the order of the requests.
    void Request(double t) {
        pending_.push_back(t);
        if (pending_.size() == 1) Start();
    }

    void Start() {
        while (!pending_.empty()) {
            const double t = pending_.front();
            server_.KeepChannelInUse(index_);
            const double now = server_.GetChannelTime(index_);
            if (now >= t) {
                server_.GetOneValue(index_, t, value_);
            } else if (timeWait_ >= t - now) {
                attempts_ = 0;
                SetTimer(kRetryTimer, std::max(1, static_cast<int>((t - now) * 500)));
                return;
            } else {
                server_.GetOneValue(index_, now, value_);
            }
            if (!Answer()) return;
        }
    }

    void OnTimer(std::uint32_t id) override {
        if (id != kRetryTimer) return CJovBasicOle::OnTimer(id);
        if (pending_.empty()) return KillTimer(kRetryTimer);
        const double t = pending_.front();
        server_.KeepChannelInUse(index_);
        server_.GetChannelTime(index_);
        if (server_.GetOneValue(index_, t, value_) != 0) {
            if (++attempts_ < kAttempts) return;
            value_ = 0;
        }
        KillTimer(kRetryTimer);
        if (Answer()) Start();
    }

    // Sends the value for the oldest request; false when a receiver closed this component meanwhile.
    bool Answer() {
        pending_.pop_front();
        const tv::WindowHandle own = Handle();
        SendValue(kValue, HelpString(), value_);
        return tv::IsWindow(own);
    }

    std::int32_t index_ = 0;
    double timeWait_ = 0.2;
    float value_ = 0;
    std::deque<double> pending_;  // requested times, the oldest first
    int attempts_ = 0;
};

JOV_COMPONENT(CJovTimeValueCtrl, {.progId = "JOV.TimeValue.1",
                                  .name = "Мгновенное значение",
                                  .group = jov::Group::Channel,
                                  .icon = "⊙",
                                  .help = "Значение канала сервера в заданный момент времени",
                                  .classId = "{A37B2DA8-4F01-42E3-9FCC-81BF8E4952E3}"})
