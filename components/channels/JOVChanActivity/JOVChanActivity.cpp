// Channel parameter poll: reads the parameters of one server channel (times, frequency, unit, levels, reference,
// offset, information file, sensitivity, name) and sends them on request, or once a second while the channel's time
// advances; its status tells whether the channel is alive. While it lives it keeps every server channel in use.
#include "components/channels/common/polled_server.h"

#include <bit>
#include <cmath>

namespace ch = jov::channels;

// Turns a channel label arriving on an input pin into twelve outputs read from the server.
// RefreshData parses the label into parsed_, SelectChannel turns that into index_, and ReadAndSend
// reads at that position and sends everything but the status. A new label triggers a read in
// either mode, a pulse does so on request, and in Auto OnPoll does it when the channel's time has
// moved on by a second. OnPoll also counts the polls without such progress in stalls_, from which
// the status follows. A separate timer keeps the channels in use.
class CJOVChanActivityCtrl final : public ch::CPolledServerCtrl {
public:
    static void Describe(tv::Members<CJOVChanActivityCtrl>& m) {
        using C = CJOVChanActivityCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Время работы JOVServer", "Время работы сервера, с", &C::GetServerTime, nullptr);
        m.Property(2, "Время по каналу", "Время последнего отсчёта канала, с", &C::GetChannelTime, nullptr);
        m.Property(3, "SynchroType", "Выдача: Upon request или Auto (1 s)", &C::GetSynchroType, &C::SetSynchroType);
        m.Property(4, "Timeout", "Число секунд без новых данных, после которого канал считается неработающим",
                   &C::GetTimeout, &C::SetTimeout);
        m.Method(5, "Обновить данные по каналу", "Прочитать и выдать параметры канала", &C::Refresh);
    }

    CJOVChanActivityCtrl() { EnableConnectToServer(); }

    // Gives the time stored by the last read without asking the server, so it is 0 after a change
    // of run mode until the next read.
    float GetServerTime() const { return static_cast<float>(serverTime_); }
    float GetChannelTime() const { return static_cast<float>(channelTime_); }
    QString GetSynchroType() const { return mode_ == kAuto ? kAutoText : kOnRequestText; }
    void SetSynchroType(QString text) {
        // The comparison is exact and any other text selects Auto, even "upon request" with a
        // small first letter.
        mode_ = text == kOnRequestText ? kOnRequest : kAuto;
        Invalidate();
        SetModifiedFlag();
    }
    float GetTimeout() const { return static_cast<float>(timeout_); }
    void SetTimeout(float v) {
        // The value is taken as it is: with 5 the fifth stalled poll in a row reports a dead
        // channel, with 1 or less the first one does.
        timeout_ = v;
        SetModifiedFlag();
    }
    void Refresh() {
        if (RunFlag()) ReadAndSend();
    }

private:
    // The numbers also place the outputs in OnCreate, so inserting a pin in the middle shifts
    // those after it.
    enum Pin {
        kChannel = 1,
        kPulse,
        kServerTimeOut,
        kChannelTimeOut,
        kFrequency,
        kUnit,
        kMaxLevel,
        kMinLevel,
        kReference,
        kOffset,
        kInfoFile,
        kSensitivity,
        kStatus,
        kName
    };
    // DoPropExchange stores these numbers, so changing them would change the meaning of saved
    // settings.
    enum Mode : std::int32_t { kOnRequest = 0, kAuto = 1 };
    static inline const QString kOnRequestText = QStringLiteral("Upon request");
    static inline const QString kAutoText = QStringLiteral("Auto (1 s)");
    // stalls_ counts polls while timeout_ is in seconds; the two agree because a poll takes 1000
    // ms.
    static constexpr tv::Clock::Ms kPollMs = 1000, kKeepAliveMs = 100;
    static constexpr std::uint32_t kKeepAliveTimer = 1;

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Опрос параметров канала"));
        AddPin(jov::Input(kChannel, jov::PinType::IN_POLYSIGNAL, "Канал", "Измерительный канал")
                   .At(0, 1.0f / 3)
                   .Kind(jov::kind::kInteger)
                   .Flags(false, false));
        AddPin(jov::Input(kPulse, jov::PinType::IN_BOOL, "Импульс", "Синхронизация")
                   .At(0, 2.0f / 3)
                   .Kind(jov::kind::kInteger));
        struct OutputPin {
            Pin pin;
            const char *name, *description;
            jov::PinType type;
            std::int32_t kind;
        };
        const OutputPin outputs[] = {
            {kServerTimeOut, "T общее", "Общее время", jov::PinType::OUT_SIGNAL, jov::kind::kFloat},
            {kChannelTimeOut, "T канала", "Время канала", jov::PinType::OUT_SIGNAL, jov::kind::kFloat},
            {kFrequency, "Частота", "Частота дискретизации по каналу", jov::PinType::OUT_SIGNAL, jov::kind::kFloat},
            {kUnit, "Ед. измер.", "Единица измерения канала", jov::PinType::OUT_STRING, jov::kind::kText},
            {kMaxLevel, "Макс. ур.", "Максимально допустимый уровень по каналу", jov::PinType::OUT_SIGNAL,
             jov::kind::kFloat},
            {kMinLevel, "Мин. ур.", "Минимально допустимый уровень по каналу", jov::PinType::OUT_SIGNAL,
             jov::kind::kFloat},
            {kReference, "Опора", "Значение опоры для расчета уровней в децибелах для канала", jov::PinType::OUT_SIGNAL,
             jov::kind::kFloat},
            {kOffset, "Смещ.", "Смещение постоянной составляющей в канале", jov::PinType::OUT_SIGNAL,
             jov::kind::kFloat},
            {kInfoFile, "Файл",
             "Имя файла, в котором может храниться пользовательская информация о канале, например, "
             "частотно-зависимые поправки АЧХ тракта",
             jov::PinType::OUT_STRING, jov::kind::kText},
            {kSensitivity, "Чувствит.", "Чувствительность преобразования канала", jov::PinType::OUT_SIGNAL,
             jov::kind::kFloat},
            {kStatus, "Статус", "Работает ли канал", jov::PinType::OUT_BOOL, jov::kind::kInteger},
            {kName, "Название", "Название канала в сервере", jov::PinType::OUT_STRING, jov::kind::kText},
        };
        // The pin number gives the height: kServerTimeOut is 3 and lands at 1/13, kName is 14 and
        // lands at 12/13. A thirteenth output would land at 13/13, so the divisor has to grow with
        // the list.
        for (const OutputPin& o : outputs)
            AddPin(jov::Output(o.pin, o.type, o.name, o.description)
                       .At(1, static_cast<float>(o.pin - 2) / 13)
                       .Kind(o.kind));
        AddPropertyManagerPin();
        ConnectServer(kPollMs);
        SetTimer(kKeepAliveTimer, kKeepAliveMs);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        ClearExchangeBaseFlag();
        // Data older than 0x10001 holds no mode and data older than 0x10002 no timeout; the
        // members then keep the values they had.
        if (LoadedVersion() >= 0x10001) {
            std::int32_t mode = mode_;
            px.Exchange(QStringLiteral("Тип выдачи информации"), mode, 0);
            // Passing through an integer keeps mode_ within its enum: a stored 7, for example,
            // becomes kAuto.
            mode_ = mode == kOnRequest ? kOnRequest : kAuto;
        }
        if (LoadedVersion() >= 0x10002) px.Exchange(QStringLiteral("Таймаут"), timeout_, 5.0);
    }

    // The keep-alive timer dies here, before the server control does; the other instances stay polled.
    void OnClose() override {
        KillTimer(kKeepAliveTimer);
        CPolledServerCtrl::OnClose();
    }

    void OnTimer(std::uint32_t id) override {
        if (id != kKeepAliveTimer) return CJovBasicOle::OnTimer(id);
        // The count is asked for on each tick, so channels added later are kept in use too, not
        // just the selected one.
        const std::int32_t count = server_.GetChannelCount();
        for (std::int32_t i = 0; i < count; ++i)
            server_.KeepChannelInUse(i);
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        // With previousTime_ at 0, a channel already at 57.3 s passes the one-second test on the
        // first Auto poll and is sent without further waiting.
        channelTime_ = previousTime_ = serverTime_ = 0;
        stalls_ = 0;
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kChannel) {
            channelTime_ = serverTime_ = 0;
            // The label must be parsed before ReadAndSend, which selects the channel from parsed_.
            parsed_ = ch::ParseChannelText(in.label, ChannelLists().newChannels);
            ReadAndSend();
        } else if (in.pin == kPulse && in.bits == 1 && mode_ == kOnRequest) {
            // Just the value 1 counts as a pulse, so the return to 0 sends nothing. In Auto pulses
            // are ignored, since OnPoll paces the output.
            ReadAndSend();
        }
        CJovBasicOle::RefreshData(in);
    }

    void SelectChannel() {
        if (parsed_.empty()) {
            index_ = -1;
            name_.clear();
            return;
        }
        // The position is looked up by name at each poll and read, because it can shift when the
        // server's list changes.
        if (auto at = ch::LastPositionByName(ChannelLists().newChannels, parsed_.front().name)) {
            index_ = *at;
            name_ = parsed_.front().name;
        }
    }

    void OnPoll() override {
        // A stopped component reports status 0 on each poll, whatever the mode.
        if (!RunFlag()) return SendValue(kStatus, HelpString(), 0, jov::kind::kInteger);
        SelectChannel();
        if (mode_ != kAuto || index_ == -1) return;
        const double t = server_.GetChannelTime(index_);
        channelTime_ = t;
        // The handle is kept because sending runs other components' code, after which this window
        // may be gone.
        const tv::WindowHandle own = Handle();
        std::int32_t status = 1;
        // Time running backwards means the channel's clock started anew. Counting resumes from the
        // new time: after a fall from 90 to 2.5 the next read comes at 3.5 or later.
        if (t < previousTime_) {
            previousTime_ = t;
            stalls_ = 0;
        } else if (t >= previousTime_ + 1) {
            // Rounding down keeps the sends on whole seconds: at 7.4 after 6 both times become 7,
            // and the next read is due from 8 on, not from 8.4.
            channelTime_ = previousTime_ = std::floor(t);
            ReadAndSend();
            stalls_ = 0;
        } else {
            // Progress of less than a second counts as a stall too. With a timeout of 5 the first
            // four stalls leave the last status standing, and from the fifth on each poll sends 0.
            if (++stalls_ < timeout_) return;
            status = 0;
        }
        if (tv::IsWindow(own)) SendValue(kStatus, HelpString(), status, jov::kind::kInteger);
    }

    void ReadAndSend() {
        SelectChannel();
        // The position comes from the pushed list and the limit from the server, so it is checked
        // again here; outside the range nothing is sent.
        if (index_ < 0 || index_ >= server_.GetChannelCount()) return;
        // In Auto the whole second that OnPoll stored is sent instead.
        if (mode_ == kOnRequest) channelTime_ = server_.GetChannelTime(index_);
        serverTime_ = server_.GetServerTime();
        // All parameters are copied into locals before the first send, so a receiver that causes
        // another read cannot mix two channels in them.
        const float frequency = server_.GetChannelFrequency(index_);
        const QString unit = server_.GetChannelUnit(index_);
        const QString name = server_.GetChannelName(index_);
        const float maxLevel = server_.GetChannelMaxLevel(index_), minLevel = server_.GetChannelMinLevel(index_);
        const float reference = server_.GetChannelReference(index_), offset = server_.GetChannelOffset(index_);
        const QString infoFile = server_.GetChannelInfoFile(index_);
        const float sensitivity = server_.GetChannelSensitivity(index_);

        const tv::WindowHandle own = Handle();
        // The window is tested before each value, so the sending stops as soon as a receiver has
        // closed this component.
        const auto value = [&](std::int32_t pin, double v) {
            if (tv::IsWindow(own)) SendValue(pin, HelpString(), static_cast<float>(v));
        };
        const auto text = [&](std::int32_t pin, const QString& v) {
            if (!tv::IsWindow(own)) return;
            // The string travels in payload; the numeric field carries the bits of the double
            // -1.0, not a number converted from the text.
            const tv::TypedValue typed{
                .kind = jov::kind::kText, .aux = 0, .value = std::bit_cast<std::uint64_t>(-1.0), .payload = v};
            SendTypedValue(pin, HelpString(), &typed);
        };
        value(kServerTimeOut, serverTime_);
        value(kChannelTimeOut, channelTime_);
        value(kFrequency, frequency);
        text(kUnit, unit);
        value(kMaxLevel, maxLevel);
        value(kMinLevel, minLevel);
        value(kReference, reference);
        value(kOffset, offset);
        text(kInfoFile, infoFile);
        value(kSensitivity, sensitivity);
        text(kName, name);
    }

    std::vector<ch::ParsedChannel> parsed_;
    // -1 stands for no channel; OnPoll and ReadAndSend both stop on it.
    std::int32_t index_ = -1;
    QString name_;
    // channelTime_ is the time that is sent, previousTime_ the point from which OnPoll measures
    // the next second.
    double channelTime_ = 0, previousTime_ = 0, serverTime_ = 0;
    Mode mode_ = kOnRequest;
    double timeout_ = 5;
    double stalls_ = 0;
};

JOV_COMPONENT(CJOVChanActivityCtrl, {.progId = "JOV.ChanActivity.1",
                                     .name = "Опрос параметров канала",
                                     .group = jov::Group::Channel,
                                     .icon = "ⓘ",
                                     .help = "Параметры канала сервера по запросу или раз в секунду, и его состояние",
                                     .classId = "{DE8BB5BD-38F3-455E-BB36-ED04EF43E4F2}"})
