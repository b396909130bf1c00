// The measurement-server control Ostrel: a thin control over the one server of the process, one method per dispatch
// id that callers name, and the server's notices fired as events 1 to 4 on the GUI thread. Methods may be called from
// worker threads (the port and watchdog threads do); they touch only the server and this client's session, which
// lock for themselves.
#include "suite/sensors/simulated_sensor_server.h"
#include "suite/server/server.h"

#include "platform/automation/array.h"
#include "platform/automation/library.h"
#include "platform/window/post.h"

#include <bit>
#include <cmath>

namespace {

using tv::server::Server;

// Posted to the control's own window by the server's listener, so that events reach the site on the GUI thread.
constexpr tv::Message kServerNotice = tv::UserMessage(3101);
// Arguments above this are channel ids (their serial number is at least 1), below it positions.
constexpr std::int32_t kLowestId = 0x10000;
// A channel that is not there: the answer of the channel queries.
constexpr std::int32_t kGone = -1;
// GetChannelType answers this instead of kGone where there is no channel; the real types are zero
// or above, so it cannot be taken for one.
constexpr std::int32_t kTypeGone = -3;

class OstrelControl final : public tv::Control {
public:
    // The numbers are dispatch ids, which automation clients may have stored when they were built.
    // A new method therefore takes an unused number, and an existing one keeps its number even
    // when its neighbours go. An alias gives a second name to the same method, so callers using
    // either name reach the same code.
    static void Describe(tv::Members<OstrelControl>& m) {
        m.Method(2, "Connect", "Подключиться к серверу; 0 - подключено", &OstrelControl::Connect);
        m.Method(3, "Disconnect", "Отключиться от сервера", &OstrelControl::Disconnect).Alias("Detach");
        m.Method(4, "GetChannelFrequency", "Частота дискретизации канала, Гц", &OstrelControl::GetChannelFrequency);
        m.Method(5, "GetSampleLimit", "Наибольшее число отсчётов в одном блоке", &OstrelControl::GetSampleLimit);
        m.Method(7, "GetChannelCount", "Число каналов", &OstrelControl::GetChannelCount);
        m.Method(9, "GetChannelName", "Имя канала", &OstrelControl::GetChannelName);
        m.Method(10, "GetChannelUnit", "Единица измерения канала", &OstrelControl::GetChannelUnit);
        m.Method(11, "GetChannelMaxLevel", "Наибольший допустимый уровень", &OstrelControl::GetChannelMaxLevel);
        m.Method(12, "GetChannelMinLevel", "Наименьший допустимый уровень", &OstrelControl::GetChannelMinLevel);
        m.Method(13, "GetChannelReference", "Опорный уровень для децибел", &OstrelControl::GetChannelReference)
            .Alias("GetChannelAuxValue");
        m.Method(14, "GetChannelLevel", "Текущий уровень (СКЗ за 0,1 с)", &OstrelControl::GetChannelLevel);
        m.Method(24, "GetChannelDeviceType", "Тип устройства канала", &OstrelControl::GetChannelDeviceType);
        m.Method(25, "GetChannelDeviceNumber", "Номер устройства среди устройств его типа",
                 &OstrelControl::GetChannelDeviceNumber);
        m.Method(27, "KeepChannelInUse", "Держать канал; -1 - канала нет", &OstrelControl::KeepChannelInUse);
        m.Method(32, "GetChannelTime", "Время последнего отсчёта канала, с", &OstrelControl::GetChannelTime);
        m.Method(33, "GetData", "Отсчёты канала, последний - в заданное время", &OstrelControl::GetData);
        m.Method(36, "WriteVirtualData", "Дописать отсчёты в свой виртуальный канал", &OstrelControl::WriteVirtualData);
        m.Method(37, "RemoveVirtualChannels", "Удалить свои виртуальные каналы", &OstrelControl::RemoveVirtualChannels);
        m.Method(39, "InitVirtualChannels", "Место для своих виртуальных каналов", &OstrelControl::InitVirtualChannels);
        m.Method(40, "GetChannelOffset", "Постоянное смещение канала", &OstrelControl::GetChannelOffset);
        m.Method(41, "GetChannelInfoFile", "Файл сведений о канале", &OstrelControl::GetChannelInfoFile);
        m.Method(42, "CreateVirtualChannel", "Создать свой виртуальный канал", &OstrelControl::CreateVirtualChannel);
        m.Method(44, "SetPortOutputMask", "Маска выходных линий порта", &OstrelControl::SetPortOutputMask);
        m.Method(45, "GetPortOutputMask", "Маска выходных линий порта", &OstrelControl::GetPortOutputMask);
        m.Method(46, "GetPortInputs", "Состояние линий порта", &OstrelControl::GetPortInputs);
        m.Method(47, "GetPortOutputs", "Записанные выходы порта", &OstrelControl::GetPortOutputs);
        m.Method(48, "SetPortOutputs", "Записать выходы порта", &OstrelControl::SetPortOutputs);
        m.Method(51, "GetMaxQuanDac", "Число выходов генераторов", &OstrelControl::GetMaxQuanDac);
        m.Method(55, "GetConfigNumber", "Номер конфигурации", &OstrelControl::GetConfigNumber);
        m.Method(63, "GetChannelId", "Идентификатор канала", &OstrelControl::GetChannelId);
        m.Method(64, "GetVirtualChannelId", "Идентификатор своего виртуального канала",
                 &OstrelControl::GetVirtualChannelId);
        m.Method(70, "GetChannelSensitivity", "Чувствительность канала", &OstrelControl::GetChannelSensitivity);
        m.Method(78, "GetServerStartTime", "Время запуска сервера, с от 1970-01-01",
                 &OstrelControl::GetServerStartTime);
        m.Method(82, "GetServerTime", "Время сервера, с от запуска", &OstrelControl::GetServerTime);
        m.Method(83, "GetChannelNameById", "Имя канала по идентификатору или номеру",
                 &OstrelControl::GetChannelNameById)
            .Alias("GetChannelNameAt");
        m.Method(91, "GetPortLineCount", "Число линий порта", &OstrelControl::GetPortLineCount);
        m.Method(95, "GetChannelType", "Тип канала", &OstrelControl::GetChannelType);
        m.Method(96, "GetBufferLength", "Длина истории в отсчётах", &OstrelControl::GetBufferLength)
            .Alias("GetChannelBufferLength");
        m.Method(99, "SetIcpMode", "Питание датчика ICP: 2 - вкл., 0 - выкл.", &OstrelControl::SetIcpMode);
        m.Method(107, "GetEventWindow", "Последнее окно события канала", &OstrelControl::GetEventWindow);
        m.Method(109, "ReadEventWindow", "Отсчёты окна события", &OstrelControl::ReadEventWindow);
    }

    // Covers a control whose window was never destroyed through OnDestroy; after a normal
    // OnDestroy the token is already 0 and this does nothing.
    ~OstrelControl() override { Unsubscribe(); }

protected:
    // Subscribing waits until here because the listener needs the window handle, which does not
    // exist while the control is being constructed.
    int OnCreateWindow() override {
        const tv::WindowHandle self = Handle();
        // The listener holds only the handle: a notice after the window died is dropped by the post.
        token_ = server_.Subscribe([self](tv::server::Notice notice, double argument) {
            // The notice number travels in wParam and the bits of the double in lParam, so the
            // argument arrives exactly, with no memory to allocate or free. WindowProc must undo
            // it with the opposite bit_cast, and both types must have the same size for this to
            // compile.
            tv::PostMessage(self, kServerNotice, static_cast<tv::WParam>(notice), std::bit_cast<tv::LParam>(argument));
        });
        return 0;
    }

    // The subscription ends first, so that a notice raised while the virtual channels are being
    // removed is not posted to the window that is going away.
    void OnDestroy() override {
        Unsubscribe();
        session_.RemoveVirtualChannels();
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message != kServerNotice) return Control::WindowProc(message, wParam, lParam);
        const double argument = std::bit_cast<double>(lParam);
        // The notice value serves directly as the event's dispatch id, so the values of
        // tv::server::Notice and the events clients handle must stay equal.
        const auto event = static_cast<tv::DispId>(wParam);
        // Events 1 to 3 carry an I4, event 4 an R4 (the meanings: tv::server::Notice).
        if (event == static_cast<tv::DispId>(tv::server::Notice::TimeRestarted))
            tv::Fire(*this, event, static_cast<float>(argument));
        else
            tv::Fire(*this, event, static_cast<std::int32_t>(std::lround(argument)));
        return 0;
    }

private:
    // The token is set to 0 as it is handed over, so OnDestroy and the destructor can both call
    // this and the server sees one cancellation.
    void Unsubscribe() {
        if (token_ != 0) server_.Unsubscribe(std::exchange(token_, 0));
    }

    // There is no connection to open: the control already refers to the server of the process, and
    // this only reports that server's result.
    std::int32_t Connect() { return server_.ConnectResult(); }
    // Leaves the subscription and the session's virtual channels alone; they last until the window
    // is destroyed, or, for the channels, until RemoveVirtualChannels. Other methods keep working
    // after it.
    std::int32_t Disconnect() { return 0; }

    // Runs f on the channel at a position, or returns none if there is no channel. The type of
    // none fixes the result type, so -1.0f makes a float query and QString() a text one. The
    // channel is looked up anew on each call, so a position can answer differently once channels
    // come or go.
    template <class F, class R>
    R OfChannel(std::int32_t position, R none, F&& f) {
        auto channel = server_.ChannelAt(position);
        return channel != nullptr ? f(*channel) : none;
    }

    float GetChannelFrequency(std::int32_t c) {
        return OfChannel(c, -1.0f, [](auto& ch) { return static_cast<float>(ch.Spec().rate); });
    }
    std::int32_t GetSampleLimit() { return static_cast<std::int32_t>(tv::server::kHistoryLength); }
    std::int32_t GetChannelCount() { return server_.ChannelCount(); }
    QString GetChannelName(std::int32_t c) {
        return OfChannel(c, QString(), [](auto& ch) { return ch.Spec().name; });
    }
    QString GetChannelUnit(std::int32_t c) {
        return OfChannel(c, QString(), [](auto& ch) { return ch.Spec().unit; });
    }
    float GetChannelMaxLevel(std::int32_t c) {
        return OfChannel(c, -1.0f, [](auto& ch) { return ch.Spec().maxLevel; });
    }
    // The usual lower limit is negative, so -1 can be a real level here as well as the answer for
    // an empty position; KeepChannelInUse tells the two apart.
    float GetChannelMinLevel(std::int32_t c) {
        return OfChannel(c, -1.0f, [](auto& ch) { return ch.Spec().minLevel; });
    }
    float GetChannelReference(std::int32_t c) {
        return OfChannel(c, -1.0f, [](auto& ch) { return ch.Spec().reference; });
    }
    // More than a lookup: the channel first produces its samples up to the server's present time,
    // then averages the newest ones.
    float GetChannelLevel(std::int32_t c) {
        return OfChannel(c, -1.0f, [this](auto& ch) { return ch.Level(server_.NowMs()); });
    }
    float GetChannelOffset(std::int32_t c) {
        return OfChannel(c, -1.0f, [](auto& ch) { return ch.Spec().offset; });
    }
    float GetChannelSensitivity(std::int32_t c) {
        return OfChannel(c, -1.0f, [](auto& ch) { return ch.Spec().sensitivity; });
    }
    QString GetChannelInfoFile(std::int32_t c) {
        return OfChannel(c, QString(), [](auto& ch) { return ch.Spec().infoFile; });
    }
    std::int32_t GetChannelDeviceType(std::int32_t c) { return server_.DeviceTypeOf(c); }
    std::int32_t GetChannelDeviceNumber(std::int32_t c) { return server_.DeviceNumberOf(c); }
    // -1 for a position without a channel. The host's watchdog asks for channel 0, so with no channel at all it takes
    // the server for gone.
    std::int32_t KeepChannelInUse(std::int32_t c) { return server_.ChannelAt(c) != nullptr ? 0 : kGone; }
    // The answer -1 has two causes: no channel at the position, or a channel that has no sample
    // yet, such as a virtual one before its first write.
    double GetChannelTime(std::int32_t c) {
        return OfChannel(c, -1.0, [this](auto& ch) { return ch.Time(server_.NowMs()); });
    }
    std::int32_t GetChannelType(std::int32_t c) {
        return OfChannel(c, kTypeGone, [](auto& ch) { return static_cast<std::int32_t>(ch.Spec().type); });
    }

    // Takes a position, not a channel id. Decimation, count, buffer length and time are checked by
    // Channel::Read, whose ReadResult codes go back to the caller unchanged. At 1000 Hz, k = 1 and
    // a count of 50 fetch half a second of signal at 100 Hz, ending at time.
    std::int32_t GetData(std::int32_t c, std::int32_t k, double time, std::int32_t count, tv::ArrayView buffer) {
        auto channel = server_.ChannelAt(c);
        if (channel == nullptr) return tv::server::kNoChannel;
        return channel->Read(k, time, count, buffer.WritableFloats(), server_.NowMs());
    }

    // The history has one length at every decimation and for every channel, so the argument (a decimation, or a
    // channel as some callers pass it) only has to be a valid number.
    std::int32_t GetBufferLength(std::int32_t k) {
        // Only a negative argument is refused. There is no upper check against kLevels, because a
        // channel position passed here may well be larger.
        return k >= 0 ? static_cast<std::int32_t>(tv::server::kHistoryLength) : tv::server::kBadDecimation;
    }

    std::int32_t GetChannelId(std::int32_t c, std::int32_t& id) {
        auto channel = server_.ChannelAt(c);
        if (channel == nullptr) return kGone;
        // Written only on success, so the caller's variable keeps its old value when the answer is
        // kGone.
        id = channel->Id();
        return 0;
    }
    QString GetChannelNameById(std::int32_t idOrPosition) {
        // The border itself counts as an id: 65536 is looked up by id, 65535 by position.
        auto channel = idOrPosition >= kLowestId ? server_.ChannelById(idOrPosition) : server_.ChannelAt(idOrPosition);
        return channel != nullptr ? channel->Spec().name : QString();
    }

    // The indexes used by the virtual channel methods are this client's own, kept by its session,
    // and are not server positions. GetVirtualChannelId leads from such an index to the channel's
    // id.
    std::int32_t InitVirtualChannels(std::int32_t count) { return session_.InitVirtualChannels(count); }
    std::int32_t CreateVirtualChannel(std::int32_t index, QString& name, QString& unit, float rate, float maxLevel,
                                      float minLevel, float reference) {
        return session_.CreateVirtualChannel(index, name, unit, rate, maxLevel, minLevel, reference);
    }
    std::int32_t WriteVirtualData(std::int32_t index, double time, std::int32_t count, tv::ArrayView buffer) {
        // The range is checked before the conversion to size_t below, where a negative count would
        // turn into a huge one.
        if (count < 1 || count > tv::server::kHistoryLength) return tv::server::kBadCount;
        const std::span<const float> samples = buffer.Floats();
        if (samples.size() < static_cast<std::size_t>(count)) return tv::server::kNoBuffer;
        // A buffer longer than the count is allowed and its tail ignored. The time belongs to the
        // last sample passed on: 100 samples at 1000 Hz written with time 2.0 cover 1.901 s to 2.0
        // s.
        return session_.WriteVirtualData(index, time, samples.first(static_cast<std::size_t>(count)));
    }
    std::int32_t GetVirtualChannelId(std::int32_t index, std::int32_t& id) {
        return session_.VirtualChannelId(index, &id);
    }
    std::int32_t RemoveVirtualChannels() { return session_.RemoveVirtualChannels(); }

    // The port methods pass the device number and bits straight through; the control keeps no copy
    // of masks or outputs, so what it reports is the server's state and not what this client last
    // wrote.
    std::int32_t GetPortLineCount(std::int32_t d) { return server_.PortLineCount(d); }
    std::int32_t GetPortOutputMask(std::int32_t d) { return server_.PortOutputMask(d); }
    std::int32_t GetPortInputs(std::int32_t d) { return server_.PortInputs(d); }
    std::int32_t GetPortOutputs(std::int32_t d) { return server_.PortOutputs(d); }
    std::int32_t SetPortOutputMask(std::int32_t d, std::int32_t bits) { return server_.SetPortOutputMask(d, bits); }
    std::int32_t SetPortOutputs(std::int32_t d, std::int32_t bits) { return server_.SetPortOutputs(d, bits); }
    std::int32_t SetIcpMode(std::int32_t d, std::int32_t c, std::int32_t mode) {
        return server_.SetIcpMode(d, c, mode);
    }

    std::int32_t GetMaxQuanDac() { return server_.GeneratorCount(); }
    std::int32_t GetConfigNumber() { return server_.ConfigNumber(); }
    // Seconds since 1970, while GetServerTime counts from this moment. The times that GetData,
    // WriteVirtualData and the event methods use are on the GetServerTime scale, so add this value
    // to get calendar time.
    double GetServerStartTime() { return server_.StartTime(); }
    double GetServerTime() { return server_.Time(); }

    // 0 and the window; 1 with zeros while the channel has had no event.
    std::int32_t GetEventWindow(std::int32_t c, double& time, std::int32_t& count, std::int32_t& key) {
        auto channel = server_.ChannelAt(c);
        if (channel == nullptr) return kGone;
        const std::int64_t now = server_.NowMs();
        const tv::server::EventWindow event = channel->LastEvent(now);
        key = event.key;
        // Without an event LastEvent still fills in a time, that of sample 0, so count and time
        // are cleared by the key. For a missing channel the method has already returned and the
        // three outputs are untouched. A caller polls this, compares the key with the last one it
        // saw, and passes a new key to ReadEventWindow.
        count = event.key != 0 ? event.count : 0;
        time = event.key != 0 ? event.time : 0;
        return event.key != 0 ? 0 : 1;
    }
    std::int32_t ReadEventWindow(std::int32_t c, std::int32_t key, double& time, std::int32_t& count,
                                 tv::ArrayView buffer) {
        auto channel = server_.ChannelAt(c);
        if (channel == nullptr) return kGone;
        const std::span<float> out = buffer.WritableFloats();
        // Needed because ReadEvent shortens the window to the buffer: an empty buffer would
        // otherwise count as a successful read of no samples.
        if (out.empty()) return tv::server::kNoBuffer;
        double t = 0;
        std::int32_t n = 0;
        // One code stands for three cases: key 0, a key replaced by a newer event, and a window
        // whose samples have left the history. A buffer of 500 for a window of 1000 is no failure;
        // it receives the first 500, and count says so.
        if (!channel->ReadEvent(key, out, &t, &n, server_.NowMs())) return tv::server::kTooOld;
        time = t;
        count = n;
        return 0;
    }

    // Declared before session_, which is constructed from it. Members are destroyed in reverse
    // order, so the session goes first and the hold on the simulated sensors after it.
    Server& server_ = Server::Instance();
    // The simulated sensor network runs beside the server while a control lives, when the user turned it on.
    tv::sensors::SimulatedSensorsHold sensors_;
    tv::server::Session session_{server_};
    std::uint64_t token_ = 0;
};

}  // namespace

// COM clients create the control by this ProgID or class ID, so changing either cuts off programs
// and documents that already refer to it.
TV_CONTROL_LIBRARY(OstrelControl,
                   {.progId = "Ostrel.OstrelCtrl.1", .classId = "{F563E0CD-C570-411B-BE7E-8C45A1702895}"})
