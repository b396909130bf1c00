// Peak detector: on each time t that arrives, finds the largest and the smallest sample of one server channel in the
// window that starts `Delay` after t and lasts `Interval` (or the part of it that exists yet), and sends the peaks
// with their times. The decimation is chosen from a menu; a read that fails sends nothing.
#include "components/channels/common/polled_server.h"
#include "platform/window/questions.h"

#include <QCursor>

#include <cmath>
#include <new>

namespace ch = jov::channels;

// Arrivals on the pins drive everything. Channel, delay and interval are stored as they come, and
// a time starts Detect, which reads the server at once and passes its result to Send. Nothing is
// queued: a time whose window has not begun yet is dropped, and a window still running is searched
// as far as the server's clock has got. The menu and the properties change the same fields the
// pins do, so a change shows at the next time that arrives.
class CJovPeakCtrl final : public ch::CPolledServerCtrl {
public:
    static void Describe(tv::Members<CJovPeakCtrl>& m) {
        using C = CJovPeakCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Maximum", "Искать максимальное пиковое значение", &C::GetMaximum, &C::SetMaximum);
        m.Property(2, "Minimum", "Искать минимальное пиковое значение", &C::GetMinimum, &C::SetMinimum);
        m.Property(3, "Delay", "Задержка начала поиска после заданного времени, с", &C::GetDelay, &C::SetDelay);
        m.Property(4, "Interval", "Длительность интервала поиска, с", &C::GetInterval, &C::SetInterval);
    }

    CJovPeakCtrl() { EnableConnectToServer(); }

    tv::VBool GetMaximum() const { return tv::VBool((mode_ & kMaximumBit) != 0); }
    // Maximum and Minimum share mode_, one bit each. With both switched off mode_ is 0, and Send
    // then matches none of its cases and sends nothing.
    void SetMaximum(tv::VBool on) { SetModeBit(kMaximumBit, static_cast<bool>(on)); }
    tv::VBool GetMinimum() const { return tv::VBool((mode_ & kMinimumBit) != 0); }
    void SetMinimum(tv::VBool on) { SetModeBit(kMinimumBit, static_cast<bool>(on)); }
    float GetDelay() const { return delay_; }
    // Storing the delay starts no new search; it counts from the next arrival on the time pin. The
    // delay pin writes the same field but does not mark the component as modified.
    void SetDelay(float seconds) {
        delay_ = seconds;
        SetModifiedFlag();
    }
    float GetInterval() const { return interval_; }
    void SetInterval(float seconds) {
        interval_ = seconds;
        SetModifiedFlag();
    }

private:
    enum Pin { kChannel = 1, kTime, kDelay, kInterval, kMinimum, kMaximum, kMinimumTime, kMaximumTime };
    static constexpr std::int32_t kMaximumBit = 1, kMinimumBit = 2;
    // Menu command ids are this base plus the decade, 1000 to 1004, so ChooseDecade gets the
    // decade back by subtraction.
    static constexpr int kFirstDecadeCommand = 1000, kDecades = 5;

    void SetModeBit(std::int32_t bit, bool on) {
        // Changes one bit and leaves the other: from 3, switching the maximum off gives 3 & ~1 =
        // 2, minimum alone.
        mode_ = on ? (mode_ | bit) : (mode_ & ~bit);
        SetModifiedFlag();
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Пиковый обнаружитель"));
        AddPin(Input(kChannel, jov::PinType::IN_POLYSIGNAL, "Канал", "Имя канала", 0.2f, jov::kind::kInteger));
        AddPin(Input(kTime, jov::PinType::IN_SIGNAL, "Время", "Время сервера", 0.4f, jov::kind::kFloat));
        AddPin(Input(kDelay, jov::PinType::IN_SIGNAL, "Задержка", "Задержка поиска пикового значения", 0.6f,
                     jov::kind::kFloat));
        AddPin(Input(kInterval, jov::PinType::IN_SIGNAL, "Интервал", "Интервал поиска пикового значения", 0.8f,
                     jov::kind::kFloat));
        AddPin(Output(kMinimum, "Минимум", "На выходе получаем минимальное пиковое значение", 0.2f));
        AddPin(Output(kMaximum, "Максимум", "На выходе получаем максимальное пиковое значение", 0.6f));
        AddPin(Output(kMinimumTime, "t мин.", "Время минимального пикового значения", 0.4f));
        AddPin(Output(kMaximumTime, "t макс.", "Время максимального пикового значения", 0.8f));
        AddPropertyManagerPin();
        ConnectServer();
    }

    static jov::PinSpec Input(std::int32_t number, jov::PinType type, const char* name, const char* description,
                              float y, std::int32_t kind) {
        return jov::Input(number, type, name, description).At(0, y).Kind(kind).Flags(false, false);
    }
    static jov::PinSpec Output(std::int32_t number, const char* name, const char* description, float y) {
        return jov::Output(number, jov::PinType::OUT_SIGNAL, name, description).At(1, y).Kind(jov::kind::kFloat);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        ClearExchangeBaseFlag();
        // Data stored before version 0x10000 has none of the values below, so the fields keep
        // their initial values.
        if (LoadedVersion() < 0x10000) return;
        px.Exchange(QStringLiteral("Декада"), decade_, 0);
        // The default 3 is both bits, the same as the initial value of mode_; the two have to be
        // kept alike.
        px.Exchange(QStringLiteral("Обнаружение"), mode_, 3);
        px.Exchange(QStringLiteral("Задержка"), delay_, 0.0f);
        px.Exchange(QStringLiteral("Интервал"), interval_, 0.1f);
    }

    // Called for the bound channel, which is position 0 until a channel arrives.
    void OnPoll() override { server_.KeepChannelInUse(index_); }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kOpenSettings) {
            // The settings request opens the decade menu. Returning 1 here means the base does not
            // see the message.
            ChooseDecade();
            return 1;
        }
        return CPolledServerCtrl::WindowProc(message, wParam, lParam);
    }

    // The effective rate of each decade, checked at the one in use, opened under the component's block.
    void ChooseDecade() {
        const double f = server_.GetChannelFrequency(index_);
        // Entry k is f divided by 10^k, in the unit that reads best. For f = 50000 Hz the entries
        // are 50.0 kHz, 5.00 kHz, 500.0 Hz, 50.00 Hz and 5.000 Hz. The order must follow the
        // decades, because the position in this table becomes decade_.
        const QString texts[kDecades] = {
            QString::asprintf("%5.1f кГц", f / 1000), QString::asprintf("%5.2f кГц", f / 10000),
            QString::asprintf("%5.1f Гц", f / 100), QString::asprintf("%5.2f Гц", f / 1000),
            QString::asprintf("%5.3f Гц", f / 10000)};
        std::vector<tv::MenuItem> items;
        items.reserve(kDecades);
        for (int k = 0; k < kDecades; ++k)
            items.push_back({.id = kFirstDecadeCommand + k, .text = texts[k], .checked = k == decade_});
        // The menu answers a click on the block, so it opens where the pointer is.
        const QPoint at = QCursor::pos();
        const int chosen = tv::Questions::Current().PopupMenu(Handle(), items, at.x(), at.y());
        if (chosen >= kFirstDecadeCommand - 1 && chosen <= kFirstDecadeCommand + 60) {
            const int k = chosen - kFirstDecadeCommand;
            // This test decides what is stored: command 1002 gives decade 2, and a result outside
            // 1000 to 1004 leaves the decade and the modified flag as they were.
            if (k >= 0 && k < kDecades) {
                decade_ = k;
                SetModifiedFlag();
            }
        }
    }

    // Delay and interval have to arrive before the time they are meant for, because Detect runs as
    // soon as the time comes. The base gets the arrival after this component has dealt with it.
    void RefreshData(const tv::Arrival& in) override {
        switch (in.pin) {
            case kChannel:
                // The ignored marker leaves the earlier binding in place.
                if (in.bits != jov::channels::kIgnoredChannel) BindChannel(in.label);
                break;
            case kDelay:
                delay_ = in.AsFloat();
                break;
            case kInterval:
                interval_ = in.AsFloat();
                break;
            case kTime:
                Detect(in.AsFloat());
                break;
            default:
                break;
        }
        CJovBasicOle::RefreshData(in);
    }

    void BindChannel(const QString& text) {
        const auto& channels = ChannelLists().newChannels;
        const auto parsed = ch::ParseChannelText(text, channels);
        // Text that yields no channel, or an empty channel list, keeps the previous index, so
        // detection goes on with the old channel.
        if (parsed.empty() || channels.empty()) return;
        if (auto at = ch::LastPositionById(channels, parsed.front().id)) index_ = *at;
    }

    void Detect(double t) {
        // decade_ can come from stored data, so it is checked before it is used as an exponent and
        // passed to the server.
        if (decade_ < 0 || decade_ >= kDecades) return;
        const double now = server_.GetChannelTime(index_);
        // Rate after decimation: 50000 Hz at decade 2 gives 500 samples a second.
        const double f = server_.GetChannelFrequency(index_) / std::pow(10.0, decade_);
        const double start = t + delay_;
        // True while the window is not over on the channel's own clock. With t = 10, delay 0.5 and
        // interval 0.5 the window is 10.5 to 11; at now = 10.75 the span shrinks to 0.25 s and the
        // end to 10.75, which at 1000 Hz makes 250 samples. If now is before the start, the span
        // is negative and the count test below ends the search.
        const bool incomplete = start + interval_ >= now;
        const double span = incomplete ? now - start : static_cast<double>(interval_);
        const double end = incomplete ? now : start + interval_;
        const double wanted = std::floor(f * span);
        // A window longer than the server holds could never be read: it is not even allocated.
        if (!(wanted >= 1) || wanted > server_.GetBufferLength(decade_)) return;
        const auto count = static_cast<std::int32_t>(wanted);
        tv::ArrayView block;
        try {
            block = tv::ArrayView::NewFloats(static_cast<std::size_t>(count));
        } catch (const std::bad_alloc&) {
            // Failing to get memory is treated like a failed read: this time gets no answer.
            return;
        }
        // The block is addressed by its end and its length, so the end must be the shortened one
        // when the window is incomplete. A non-zero result is a failure.
        if (server_.GetData(index_, decade_, end, count, block) != 0) return;
        const std::span<const float> samples = block.Floats();
        // Seeding from the first sample, which exists because the count is at least 1, makes the
        // peaks real samples even when all values are negative or all positive.
        float maximum = samples[0], minimum = samples[0];
        double maximumTime = start, minimumTime = start;
        for (std::int32_t i = 0; i < count; ++i) {
            const float x = samples[static_cast<std::size_t>(i)];
            // Samples are spread evenly over the span from its start. With start 10.5, span 0.25
            // and 250 samples, sample 100 lies at 10.6.
            const double at = start + i * span / count;
            // The strict comparisons here and for the minimum keep the earliest of several equal
            // peaks.
            if (x > maximum) {
                maximum = x;
                maximumTime = at;
            }
            if (x < minimum) {
                minimum = x;
                minimumTime = at;
            }
        }
        Send(minimum, static_cast<float>(minimumTime), maximum, static_cast<float>(maximumTime));
    }

    void Send(float minimum, float minimumTime, float maximum, float maximumTime) {
        // A receiver may close this component while a value is being sent. The handle is therefore
        // copied to a local first and tested before each send, ahead of any use of the component
        // itself.
        const tv::WindowHandle own = Handle();
        const auto send = [&](std::int32_t pin, float value) {
            if (tv::IsWindow(own)) SendValue(pin, HelpString(), value);
        };
        // Each peak goes out before its time, and with both bits set the minimum pair goes before
        // the maximum pair.
        if (mode_ == kMaximumBit) {
            send(kMaximum, maximum);
            send(kMaximumTime, maximumTime);
        } else if (mode_ == kMinimumBit) {
            send(kMinimum, minimum);
            send(kMinimumTime, minimumTime);
        } else if (mode_ == (kMaximumBit | kMinimumBit)) {
            send(kMinimum, minimum);
            send(kMinimumTime, minimumTime);
            send(kMaximum, maximum);
            send(kMaximumTime, maximumTime);
        }
    }

    // The index is a position in the server's channel list and is not stored with the properties;
    // the channel pin sets it.
    std::int32_t index_ = 0;
    std::int32_t decade_ = 0;
    std::int32_t mode_ = kMaximumBit | kMinimumBit;
    float delay_ = 0, interval_ = 0.1f;
};

// The name repeats the caption given in OnCreate as a separate literal, so renaming the component
// means changing both.
JOV_COMPONENT(CJovPeakCtrl, {.progId = "JOV.Peak.1",
                             .name = "Пиковый обнаружитель",
                             .group = jov::Group::Channel,
                             .icon = "⋀",
                             .help = "Наибольшее и наименьшее значения канала сервера в окне поиска и их время",
                             .classId = "{96A06239-6FAA-418F-91AC-4C256BBF5B2B}"})
