// Value range: on each time that arrives, reads the block of one server channel that ends then and lasts `Interval`,
// optionally decimated by a power of ten, and sends it with the times of its samples. A read that fails sends
// nothing, so a peer never takes an old block for a new one.
#include "base/host_buffer.h"
#include "components/channels/common/polled_server.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ch = jov::channels;

// The channel pin binds a channel and keeps its text, the interval pin sets the length, and the
// time pin triggers Read, which sends the values first and then the matching times. Both arrays
// live in buffers obtained from the host in OnCreate and are reused for each read. While index_ is
// -1 no channel is bound and times are ignored. The text is kept so that applyChannels can find
// the channel again once the list has changed.
class CJovTimeArrayCtrl final : public ch::CPolledServerCtrl {
public:
    static void Describe(tv::Members<CJovTimeArrayCtrl>& m) {
        using C = CJovTimeArrayCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Interval", "Длительность считываемого диапазона, с", &C::GetInterval, &C::SetInterval);
        m.Property(2, "FreqRange", "Частота дискретизации после прореживания, Гц", &C::GetFreqRange, &C::SetFreqRange);
        m.Method(jov::dispid::kApplyChannels, "applyChannels", "Применить каналы", &C::applyChannels);
    }

    CJovTimeArrayCtrl() { EnableConnectToServer(); }

    float GetInterval() const { return interval_; }
    void SetInterval(float seconds) {
        interval_ = seconds;
        SetModifiedFlag();
    }
    // A stored decade outside 0 to 4 has no rate: the text is empty then.
    QString GetFreqRange() {
        const auto texts = RateTexts();
        return decade_ >= 0 && decade_ < kDecades ? texts[static_cast<std::size_t>(decade_)] : QString();
    }
    // The text must equal one of the current rate texts exactly, otherwise decade 0 is taken. With
    // channel 0 at 1000 Hz the texts are 1000.000, 100.000, 10.000, 1.000 and 0.100, so "10.000"
    // selects decade 2 while "10" selects decade 0. What is kept is the decade, not the text, so
    // the text read back follows the server's rate.
    void SetFreqRange(QString text) {
        const auto texts = RateTexts();
        const auto at = std::find(texts.begin(), texts.end(), text);
        decade_ = at == texts.end() ? 0 : static_cast<std::int32_t>(at - texts.begin());
        SetModifiedFlag();
    }

    // The channels are bound again by name, then the base compares the lists as usual.
    void applyChannels() {
        BindChannel();
        CJovBasicOle::applyChannels();
    }

private:
    // The numbers are the identities of the pins: RefreshData tells arrivals apart by them, and
    // Read addresses its outputs with them.
    enum Pin { kChannel = 1, kTime, kInterval, kValues, kTimes };
    static constexpr int kDecades = 5;

    std::array<QString, kDecades> RateTexts() {
        // Takes the rate of channel 0, which can be asked for even while no channel is bound. Read
        // uses the rate of the bound channel instead.
        const double f = server_.GetChannelFrequency(0);
        std::array<QString, kDecades> texts;
        for (int k = 0; k < kDecades; ++k)
            texts[static_cast<std::size_t>(k)] = QString::asprintf("%.3f", f / std::pow(10.0, k));
        return texts;
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Диапазон значений"));
        AddPin(Input(kChannel, jov::PinType::IN_POLYSIGNAL, "Канал", "Имя канала", 0.25f, jov::kind::kInteger));
        AddPin(Input(kTime, jov::PinType::IN_SIGNAL, "Время(c)", "Время сервера", 0.5f, jov::kind::kFloat));
        AddPin(Input(kInterval, jov::PinType::IN_SIGNAL, "Диап (c)", "Значение диапазона", 0.75f, jov::kind::kFloat));
        AddPin(jov::Output(kValues, jov::PinType::OUT_PARRAY, "{ Y }", "На выходе получаем диапазон значений")
                   .At(1, 1.0f / 3)
                   .Kind(jov::kind::kFloat));
        AddPin(jov::Output(kTimes, jov::PinType::OUT_PARRAY, "{ X }", "Размерность массива")
                   .At(1, 2.0f / 3)
                   .Kind(jov::kind::kFloatArray));
        ConnectServer();
        // Both buffers are asked for at full capacity once, so that Read does not allocate per
        // request. Read still goes by what Count reports.
        for (tv::ArrayView* buffer : {&values_, &times_})
            jov::RequestHostBuffer(*this, jov::event::kGetFloatBuffer, jov::kArrayCapacity, *buffer);
        AddPropertyManagerPin();
    }

    static jov::PinSpec Input(std::int32_t number, jov::PinType type, const char* name, const char* description,
                              float y, std::int32_t kind) {
        return jov::Input(number, type, name, description).At(0, y).Kind(kind).Flags(false, false);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000)
            px.Exchange(QStringLiteral("Значение диапазона"), interval_, 1.0f);
        // The decade came with 0x10001. Data of version 0x10000 restores the interval and leaves
        // the decade at 0, the undecimated rate.
        if (LoadedVersion() >= 0x10001 && DefaultVersion() >= 0x10001)
            px.Exchange(QStringLiteral("Декада"), decade_, 0);
        ClearExchangeBaseFlag();
    }

    // An unbound index of -1 is not a position, so channel 0 stands in for it; its rate is also
    // what RateTexts shows.
    void OnPoll() override { server_.KeepChannelInUse(index_ == -1 ? 0 : index_); }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        // The settings request is answered here without opening anything and without reaching the
        // base; interval and rate are set as properties.
        if (message == jov::message::kOpenSettings) return 1;
        return CPolledServerCtrl::WindowProc(message, wParam, lParam);
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kChannel) {
            // Unbinds first, so a text that matches no channel, or the ignored marker, stops the
            // output instead of leaving the former channel in use.
            index_ = -1;
            if (in.bits != jov::channels::kIgnoredChannel) {
                channelText_ = in.label;
                BindChannel();
            }
        } else if (in.pin == kTime) {
            const auto& channels = ChannelLists().newChannels;
            // The list may have become shorter since the channel was bound, so the index is
            // checked against its present size at each request, and nothing is read outside run
            // mode.
            if (RunFlag() && index_ != -1 && static_cast<std::size_t>(index_) < channels.size()) {
                const double t = in.AsFloat();
                const double now = server_.GetChannelTime(index_);
                // A time ahead of the data is pulled back to the newest moment: t = 12 with now =
                // 11.5 reads the block that ends at 11.5.
                Read(now >= t ? t : now);
            }
        } else if (in.pin == kInterval) {
            interval_ = in.AsFloat();
        }
        CJovBasicOle::RefreshData(in);
    }

    // Binds the stored channel text by exact name; the index stays when nothing matches.
    void BindChannel() {
        const auto& channels = ChannelLists().newChannels;
        const auto parsed = ch::ParseChannelText(channelText_, channels);
        // What a failed lookup leaves depends on the caller: after a channel arrival index_ is
        // already -1, whereas from applyChannels the previous position stays.
        if (parsed.empty() || channels.empty()) return;
        if (auto at = ch::LastPositionByName(channels, parsed.front().name)) index_ = *at;
    }

    void Read(double end) {
        if (decade_ < 0 || decade_ >= kDecades) return;
        const double step = std::pow(10.0, decade_);
        const double f = server_.GetChannelFrequency(index_);
        // Samples in the interval after decimation: 1 s at 1000 Hz and decade 1 gives 1 * 1000 /
        // 10 = 100.
        const double wanted = std::floor(static_cast<double>(interval_) * f / step);
        const auto room = static_cast<double>(std::min(values_.Count(), times_.Count()));
        // A negative interval, no server or a failed read leaves the peers with nothing rather than stale samples.
        if (!(wanted >= 1)) return;
        // The same count serves both arrays, so it may not exceed the smaller buffer. Taking the
        // minimum in double keeps a huge request from overflowing the integer.
        const auto count = static_cast<std::int32_t>(std::min({wanted, room, double(jov::kArrayCapacity)}));
        if (server_.GetData(index_, decade_, end, count, values_) != 0) return;
        // Taken before the first send, because a receiver may close this component during it and
        // the handle must then still be at hand for the test.
        const tv::WindowHandle own = Handle();
        SendArray(kValues, HelpString(), values_, count, jov::kind::kFloatArray);
        // The times are worked out only when a live link will take them, and only if the component
        // outlived the first send.
        if (!tv::IsWindow(own) || !Linked(kTimes)) return;
        const std::span<float> times = times_.WritableFloats();
        // The times start at end - interval_ and advance by step / f. With end 20, interval 1,
        // 1000 Hz and decade 1 they run from 19.00 to 19.99 in steps of 0.01.
        for (std::int32_t i = 0; i < count; ++i)
            times[static_cast<std::size_t>(i)] = static_cast<float>(i * step / f + end - interval_);
        SendArray(kTimes, HelpString(), times_, count, jov::kind::kFloatArray);
    }

    bool Linked(std::int32_t pin) const {
        // One live link on the pin is enough; a record that is no longer live does not count.
        return std::ranges::any_of(Links(), [pin](const jov::LinkRecord& l) { return l.ownPin == pin && l.IsLive(); });
    }

    // -1 means that no channel is bound.
    std::int32_t index_ = -1;
    float interval_ = 1.0f;
    std::int32_t decade_ = 0;
    QString channelText_;
    tv::ArrayView values_, times_;
};

JOV_COMPONENT(CJovTimeArrayCtrl, {.progId = "JOV.TimeArray.1",
                                  .name = "Диапазон значений",
                                  .group = jov::Group::Channel,
                                  .icon = "⟦⟧",
                                  .help = "Отсчёты канала сервера за интервал, оканчивающийся в заданный момент",
                                  .classId = "{8D50EA81-65B9-4D2A-99F8-12A6BEACDCCA}"})
