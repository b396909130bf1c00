// Event channel: the events that an event sensor of the network recorded, followed in its ring of the device
// server's event area by the board's serial number and the sensor's node. Every new event goes out as its time (a
// text and a number) and one value per channel, optionally with each channel's activity; optionally the sensor's
// last event window is read from the measurement server once a second and sent as an array with its time.
#include "base/component.h"
#include "components/channels/common/server_client.h"
#include "components/sensors/common/device_memory.h"
#include "components/sensors/common/serial_text.h"
#include "platform/files/numbers.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace sensors = jov::sensors;

// Two window timers drive the work: the fast one calls Deliver while the project runs, the slow
// one calls SendWindow while the window output is switched on. Deliver finds the board and the
// sensor's slot, walks the event numbers after delivered_ and hands each readable record to Send.
// Output pin numbers are computed from window_, status_ and channels_ through W and ValuePin, so
// RebuildPins, which creates the pins, and the sending methods must use the same formulas. A new
// serial number or node set as a property restarts delivered_, and the start of a run limits the
// backlog to previous_.
class CJov7000EventChanCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJov7000EventChanCtrl>& m) {
        using C = CJov7000EventChanCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        // Scripts know the serial by its name with a blank; the type information (and so the project file) by the
        // name without it.
        m.Property(1, "Serial number", "Серийный номер интерфейсной платы (шестнадцатеричный)", &C::GetSerial,
                   &C::SetSerial)
            .Alias("SerialNumber");
        m.Property(2, "Node", "Номер ноды событийного датчика", &C::GetNode, &C::SetNode);
        m.Property(3, "Quan", "Количество параметрических каналов", &C::GetQuan, &C::SetQuan);
        m.Property(4, "WinSignal", "Выдавать окно события", &C::GetWinSignal, &C::SetWinSignal);
        m.Property(5, "ChannelsStatus", "Выдавать активность каналов", &C::GetChannelsStatus, &C::SetChannelsStatus);
        m.Property(6, "NumPrevEvents", "Сколько записанных событий выдать при запуске", &C::GetPrevious,
                   &C::SetPrevious);
    }

    QString GetSerial() const { return sensors::SerialText(serial_); }
    void SetSerial(QString text) {
        serial_ = sensors::ParseSerialText(text);
        // delivered_ is a position in one sensor's numbering and means nothing for another. From
        // 0, the next Deliver begins at the oldest event it can still take from the ring.
        delivered_ = 0;
        SetModifiedFlag();
    }
    float GetNode() const { return static_cast<float>(node_); }
    void SetNode(float v) {
        // Adding 0.5 before truncation rounds to the nearest node: 2.6 becomes 3 and 2.4 becomes
        // 2.
        node_ = tv::TruncateToInt32OrZero(v + 0.5f);
        delivered_ = 0;
        SetModifiedFlag();
    }
    float GetQuan() const { return static_cast<float>(channels_); }
    void SetQuan(float v) {
        const std::int32_t count = std::clamp(tv::TruncateToInt32OrZero(v + 0.5f), 0, kMaxChannels);
        // RebuildPins removes and adds every pin again, so an unchanged count skips it.
        const bool rebuild = count != channels_;
        channels_ = count;
        if (rebuild) RebuildPins();
        SetModifiedFlag();
    }
    tv::VBool GetWinSignal() const { return tv::VBool(window_); }
    void SetWinSignal(tv::VBool on) { SetFlag(window_, static_cast<bool>(on)); }
    tv::VBool GetChannelsStatus() const { return tv::VBool(status_); }
    void SetChannelsStatus(tv::VBool on) { SetFlag(status_, static_cast<bool>(on)); }
    std::int32_t GetPrevious() const { return previous_; }
    // The number is stored as given; Deliver treats a negative one as 0.
    void SetPrevious(std::int32_t n) {
        previous_ = n;
        SetModifiedFlag();
    }

private:
    // Inputs hold numbers 1 to 3, which is why the output formulas start at 4.
    enum Pin { kSerialIn = 1, kNodeIn, kCountIn, kFirstOutput };
    static constexpr std::uint32_t kEventTimer = 1, kWindowTimer = 2;
    static constexpr int kServerControlId = 1000;
    static constexpr std::int32_t kWindowCapacity = 2000;
    static constexpr std::int32_t kMaxChannels = static_cast<std::int32_t>(sensors::kMaxEventChannels);

    void SetFlag(bool& flag, bool on) {
        const bool rebuild = flag != on;
        flag = on;
        if (rebuild) RebuildPins();
        SetModifiedFlag();
    }

    // The window's two pins take numbers 4 and 5 when they exist, so every later output moves up
    // by 2 * W().
    std::int32_t W() const { return window_ ? 1 : 0; }
    // Must equal the number of output() calls in RebuildPins, which spaces the pins and sets the
    // height by it. With the window, the activity and three channels it is 2 + 2 + 6 = 10.
    std::int32_t OutputCount() const { return 2 + 2 * W() + (status_ ? 2 : 1) * channels_; }

    void AddInputs() {
        AddPin(kSerialIn, QStringLiteral("Сер. номер"), QStringLiteral("Серийный номер интерфейсной платы"), 0, 0.25f,
               jov::PinSide::Left, jov::PinType::IN_STRING, jov::kind::kText, false, false);
        AddPin(kNodeIn, QStringLiteral("Нода"), QStringLiteral("Номер ноды подключаемого устройства"), 0, 0.5f,
               jov::PinSide::Left, jov::PinType::IN_SIGNAL, jov::kind::kInteger, false, false);
        AddPin(kCountIn, QStringLiteral("Кол-во каналов"), QStringLiteral("Количество событийных каналов"), 0, 0.75f,
               jov::PinSide::Left, jov::PinType::IN_SIGNAL, jov::kind::kInteger, false, false);
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Событийный канал"));
        AddInputs();
        AddPropertyManagerPin();
        jov::channels::CreateServerControl(*this, server_, this, this, kServerControlId);
        // The results can be ignored here, because Deliver and SendWindow call Ensure again before
        // they use an area.
        data_.Ensure();
        events_.Ensure();
        SetTimer(kEventTimer, 20);
        SetTimer(kWindowTimer, 1000);
    }

    // The outputs follow the count and the two switches; the host is told which old pin numbers are gone.
    void RebuildPins() {
        // Taken before the pins are removed, since the loop at the end needs the old size.
        const std::int32_t before = static_cast<std::int32_t>(Pins().size());
        RemoveAllPins();
        AddInputs();
        const std::int32_t d = OutputCount();
        std::int32_t k = 0;
        // Counts its own calls in k to spread the pins evenly down the right side: with ten
        // outputs the first sits at 1/11 and the last at 10/11.
        const auto output = [&](std::int32_t number, const char* name, const char* description, jov::PinType type,
                                std::int32_t kind) {
            ++k;
            AddPin(number, QString::fromUtf8(name), QString::fromUtf8(description), 1.0f,
                   static_cast<float>(k) / static_cast<float>(d + 1), jov::PinSide::Right, type, kind, true, false);
        };
        if (window_) {
            output(4, "Время О", "Время окна", jov::PinType::OUT_STRING, jov::kind::kText);
            output(5, "Окно", "Окно события", jov::PinType::OUT_PARRAY, jov::kind::kFloatArray);
        }
        output(4 + 2 * W(), "Время С", "Время события", jov::PinType::OUT_STRING, jov::kind::kText);
        output(5 + 2 * W(), "Время С", "Время события", jov::PinType::OUT_SIGNAL, jov::kind::kFloat);
        for (std::int32_t i = 0; i < channels_; ++i) {
            output(ValuePin(i), "Пар. канал", "Параметрический канал", jov::PinType::OUT_SIGNAL, jov::kind::kFloat);
            if (status_)
                output(ValuePin(i) + 1, "Акт. канала", "Активность канала", jov::PinType::OUT_BOOL,
                       jov::kind::kInteger);
        }
        AddPropertyManagerPin();
        // The height grows by 16 for each output: ten outputs give 180.
        SetHeight(static_cast<std::uint32_t>(16 * d + 20));
        const std::int32_t after = static_cast<std::int32_t>(Pins().size());
        // Pin numbers are taken to run from 1 to the size. If it falls from 9 to 7, numbers 8 and
        // 9 are announced with empty data; a list that grows announces none. Without an identity
        // nothing is announced.
        if (UniqueIdent() != 0)
            for (std::int32_t n = after + 1; n <= before; ++n)
                tv::Fire(*this, jov::event::kContactPinInformation, UniqueIdent(), n, QString(), QString(), 0.0f, 0.0f,
                         std::int32_t{0}, std::int32_t{0}, std::int32_t{0}, tv::VBool(false), tv::VBool(false));
        PublishPins();
    }

    // With the window and the activity on, channel 2 has its value at 6 + 2 + 4 = 12 and its
    // activity at 13. With both off its value is at 8.
    std::int32_t ValuePin(std::int32_t i) const { return 6 + 2 * W() + (status_ ? 2 * i : i); }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void OnClose() override {
        // The timers stop before the server is disconnected, so that no tick starts a query on a
        // closed connection.
        KillTimer(kEventTimer);
        KillTimer(kWindowTimer);
        server_.Disconnect();
        CJovBasicOle::OnClose();
    }

    // Pins 2 and 3 are declared as integers but read floats, as stored schemes send them.
    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kNodeIn) node_ = tv::TruncateToInt32OrZero(in.AsFloat());
        // The same limits as in SetQuan hold here, because Send loops over this count and computes
        // pin numbers from it.
        if (in.pin == kCountIn) channels_ = std::clamp(tv::TruncateToInt32OrZero(in.AsFloat()), 0, kMaxChannels);
        CJovBasicOle::RefreshData(in);
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        // An arrival of another kind, or one without text, leaves the serial number unchanged.
        if (in.pin == kSerialIn && in.value != nullptr && in.value->kind == jov::kind::kText &&
            in.value->Text() != nullptr)
            serial_ = sensors::ParseSerialText(*in.value->Text());
        CJovBasicOle::RefreshDataU(in);
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        // RunFlag is asked after the base class has handled the switch. Only this call catches up;
        // the timer's calls pass false.
        if (RunFlag()) Deliver(true);
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kEventTimer && RunFlag()) Deliver(false);
        if (id == kWindowTimer && window_) SendWindow();
        CJovBasicOle::OnTimer(id);
    }

    // Every number after the last delivered one up to the newest, from the oldest still in the ring: at most one
    // ring's worth, so a damaged counter or ring costs one bounded walk and nothing more.
    void Deliver(bool catchUp) {
        if (!data_.Ensure() || !events_.Ensure()) return;
        const std::int32_t board = sensors::FindInterfaceRecord(data_, serial_);
        // Returning before delivered_ is touched keeps the position while the board or the slot
        // cannot be found, so delivery resumes from there.
        if (board < 0 || sensors::FindEventSlot(events_, board, node_) < 0) return;
        const std::int64_t newest = sensors::GetLastEventNumber(events_, board, node_);
        // With newest at 120, delivered_ at 0 and previous_ at 5, delivered_ becomes 115 and
        // events 116 to 120 go out. A backlog no longer than previous_ goes out from where it
        // stopped.
        if (catchUp && newest - delivered_ > previous_) delivered_ = newest - std::max(0, previous_);
        const std::int64_t oldest = sensors::OldestEventNumber(events_, board, node_);
        if (newest > delivered_ && oldest >= 0 && newest >= oldest) {
            const std::int64_t ring = static_cast<std::int64_t>(sensors::kRingLength);
            // The highest of three lower bounds wins. For a ring of 100 with delivered_ at 10,
            // oldest at 300 and newest at 500, the walk starts at 401 and covers 100 numbers.
            const std::int64_t from = std::max({delivered_ + 1, oldest, newest - (ring - 1)});
            // Counting the offset instead of the event number lets the loop end even when newest
            // is the largest 64-bit value.
            for (std::int64_t k = 0; k <= newest - from; ++k) {
                const sensors::EventCopy e = sensors::ReadEvent(events_, board, node_, from + k);
                // A record with a negative number is skipped and not tried again, because
                // delivered_ moves to newest after the walk.
                if (e.number >= 0) Send(board, e);
            }
        }
        // Set even when newest is lower than before, so that a counter that has started again is
        // followed from its new position.
        delivered_ = newest;
    }

    void Send(std::int32_t board, const sensors::EventCopy& e) {
        // A record too short for the channel count is dropped before its time goes out: three
        // channels need a length of at least 20.
        if (e.length < 4 * channels_ + 8) return;
        // Local time to the second, then the fraction of a second: 250000 microseconds add "
        // 0.250000".
        const QString time = QDateTime::fromSecsSinceEpoch(e.seconds).toString(QStringLiteral("yyyy_MM_dd HH_mm_ss")) +
                             QString::asprintf(" %f", e.microseconds / 1000000.0);
        SendValue(4 + 2 * W(), time, 0, jov::kind::kText);
        SendValue(5 + 2 * W(), CaptionText(), static_cast<float>(e.seconds));
        for (std::int32_t i = 0; i < channels_ && static_cast<std::size_t>(i) < e.values.size(); ++i) {
            SendValue(ValuePin(i), CaptionText(), e.values[static_cast<std::size_t>(i)]);
            if (status_)
                SendValue(ValuePin(i) + 1, CaptionText(), sensors::GetEventStatus(events_, board, node_, i),
                          jov::kind::kInteger);
        }
    }

    // The event window of the sensor's channel, at most as many samples as the buffer holds; a failed query sends
    // nothing.
    void SendWindow() {
        if (!data_.Ensure()) return;
        std::int32_t base = 0;
        bool found = false;
        for (std::size_t e = 0; e < sensors::kDeviceCount && !found; ++e) {
            const sensors::DeviceEntry entry = sensors::ReadDeviceEntry(data_, e);
            // The property counts nodes from 1 and the entries from 0, so node 3 looks for
            // entry.node 2. A serial number of 0 matches no entry, even if a board reports 0.
            if (entry.node != node_ - 1 || entry.board < 0 ||
                sensors::BoardSerial(data_, static_cast<std::size_t>(entry.board)) != serial_ || serial_ == 0)
                continue;
            // Built with channel 0 as the common part of the sensor's ids. The search below masks
            // the low byte, so a base of 0x1200 matches 0x1205, and the first match in the
            // server's list is taken.
            base = sensors::MakeDeviceChannelId(entry.type, entry.serial, 0);
            found = true;
        }
        if (!found) return;
        std::int32_t channel = -1;
        for (std::int32_t j = 0; j < server_.GetChannelCount() && channel < 0; ++j) {
            std::int32_t id = 0;
            if (server_.GetChannelId(j, id) == 0 && (id & ~0xFF) == base) channel = j;
        }
        if (channel < 0) return;
        double time = 0;
        std::int32_t count = 0, key = 0;
        // A key of 0 counts as no window, even when the query succeeds. The time, count and key
        // obtained here are passed on to ReadEventWindow.
        if (server_.GetEventWindow(channel, time, count, key) != 0 || key == 0) return;
        // The buffer is reused for every window, so it is cleared to keep samples of an earlier,
        // longer one from remaining in it.
        std::fill(windowBuffer_.WritableFloats().begin(), windowBuffer_.WritableFloats().end(), 0.0f);
        if (server_.ReadEventWindow(channel, key, time, count, windowBuffer_) != 0) return;
        // The count has been through the server calls, so it is limited to the buffer's size
        // before SendArray uses it.
        count = std::clamp(count, 0, kWindowCapacity);
        const double start = server_.GetServerStartTime();
        // The window's time is added to the server's start time. A time of 12.75 with a start of
        // 1000 gives second 1012, and the text ends in " 750.000000", the fraction in thousandths.
        const auto seconds = static_cast<std::int64_t>(std::trunc(time)) + static_cast<std::int64_t>(std::trunc(start));
        const QString text = QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy_MM_dd HH_mm_ss")) +
                             QString::asprintf(" %f", (time - std::trunc(time)) * 1000);
        // The numbers can be fixed, because this method runs only while window_ is set, and then
        // the window's pins are 4 and 5.
        SendArray(5, CaptionText(), windowBuffer_, count, jov::kind::kFloatArray);
        SendValue(4, text, 0, jov::kind::kText);
    }

    std::uint64_t serial_ = 0;
    std::int32_t node_ = 0, channels_ = 0, previous_ = 0;
    bool window_ = false, status_ = false;
    // The newest event number that Deliver has dealt with, whether or not its record could be
    // sent.
    std::int64_t delivered_ = 0;
    sensors::AreaView data_{sensors::kDeviceAreaName};
    sensors::AreaView events_{sensors::kEventAreaName};
    // Allocated once at full capacity, so the reading every second needs no new buffer.
    tv::ArrayView windowBuffer_ = tv::ArrayView::NewFloats(kWindowCapacity);
    tv::CDOstrel server_;
};

JOV_COMPONENT(CJov7000EventChanCtrl, {.progId = "JOV.7000EC.1",
                                      .name = "Событийный датчик",
                                      .group = jov::Group::Sensor,
                                      .icon = "⚡",
                                      .help = "Выдаёт события, записанные событийным датчиком сети JOV7xxx"})
