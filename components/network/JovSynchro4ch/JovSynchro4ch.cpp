// Four-channel synchroniser: reads four server channels on the clock of the first and, for each channel and each
// block, sends the time of the first sample whose ten-sample sum reaches the level.
#include "components/channels/common/polled_server.h"
#include "components/network/JovSynchro4ch/ten_sample_sums.h"
#include "components/network/common/switch_pin.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace jov::network {

// Looks for level crossings in four channels, block by block, with two timers. Names arriving on
// the channel pin are only stored; the resolve timer turns them into list positions, and once all
// four are found it gives way to the block timer. Each ReadBlock covers the span from last_ to the
// clock channel's present, fetches that many samples from each channel and sends at most one time
// per channel. The first entry of channels_ sets the pace for all four, so without it no block is
// read. The switch pin gates the reading through enabled_.
class CJovCompareCtrl final : public channels::CPolledServerCtrl {
public:
    static void Describe(tv::Members<CJovCompareCtrl>& m) {
        using C = CJovCompareCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Method(1, "Синхроимпульс", "Послать импульс синхронизации", &C::SynchroImpulse).Alias("SynchroImpulse");
        m.Property(2, "ABSInputData", "Брать входные данные по модулю", &C::GetAbs, &C::SetAbs);
        m.Property(3, "JustFirstValue", "Только первое значение", &C::GetJustFirst, &C::SetJustFirst);
        m.Property(4, "RequestTime", "Время запроса", &C::GetRequestTime, &C::SetRequestTime);
    }

    CJovCompareCtrl() { EnableConnectToServer(); }

    void SynchroImpulse() {
        if (channels_[0] < 0) return;
        // The time is read before the pulse goes out, so work done by the pulse's receivers does
        // not delay it. It leaves on the same pin as the first channel's detected times.
        const double now = server_.GetChannelTime(channels_[0]);
        SendValue(kPulse, HelpString(), 1, kind::kInteger);
        SendValue(kFirstTime, HelpString(), static_cast<float>(now));
    }
    tv::VBool GetAbs() const { return tv::VBool(absolute_); }
    void SetAbs(tv::VBool v) {
        absolute_ = v.raw != 0;
        SetModifiedFlag();
    }
    // Kept and saved; the series does not look at it.
    tv::VBool GetJustFirst() const { return tv::VBool(justFirst_); }
    void SetJustFirst(tv::VBool v) {
        justFirst_ = v.raw != 0;
        SetModifiedFlag();
    }
    std::int32_t GetRequestTime() const { return 0; }
    void SetRequestTime(std::int32_t) { SetModifiedFlag(); }

private:
    // The four time pins take the numbers from kFirstTime to kFirstTime + 3, that is 6 to 9, which
    // is why kData is set to 10. A further time pin would collide with it.
    enum Pin { kChannel = 1, kLevel, kWidth, kSwitch, kPulse, kFirstTime, kData = 10, kDataTimes };
    static constexpr std::size_t kChannels = 4;
    static constexpr std::int32_t kMaxBlock = 500000;
    enum Timer : std::uint32_t { kResolveTimer = 1, kBlockTimer = 3 };
    static constexpr tv::Clock::Ms kResolveMs = 20, kBlockMs = 100, kFirstBlockMs = 200;
    static constexpr std::int32_t kIgnoredChannelValue = 65535;

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Синхронизатор 4-х канальный"));
        for (const jov::PinSpec& pin : jov::network::BandInputs(kChannel, kLevel, kWidth))
            AddPin(pin);
        AddPin(Input(kSwitch, PinType::IN_BOOL, "Вкл/выкл", "Включение компаратора")
                   .At(0, 0.8f)
                   .Kind(kind::kInteger)
                   .Flags(false, false));
        AddPin(Output(kPulse, PinType::OUT_BOOL, "Импульс", "На выходе получаем импульс\nДа - больше.\nНет - меньше.")
                   .At(1, 0.125f)
                   .Kind(kind::kInteger));
        for (std::int32_t k = 0; k < static_cast<std::int32_t>(kChannels); ++k)
            AddPin(Output(kFirstTime + k, PinType::OUT_SIGNAL, "Время", "Время импульса")
                       .At(1, 0.25f + 0.125f * static_cast<float>(k))
                       .Kind(kind::kFloat));
        AddPin(Output(kData, PinType::OUT_PARRAY, "Данные", "Массив данных").At(1, 0.75f).Kind(kind::kFloatArray));
        AddPin(
            Output(kDataTimes, PinType::OUT_PARRAY, "t данных", "Размерность").At(1, 0.875f).Kind(kind::kFloatArray));
        ConnectServer();
        AddPropertyManagerPin();
    }

    void OnClose() override {
        KillTimer(kResolveTimer);
        KillTimer(kBlockTimer);
        CPolledServerCtrl::OnClose();
    }

    void OnPoll() override {
        for (const std::int32_t channel : channels_)
            if (channel >= 0) server_.KeepChannelInUse(channel);
        server_.KeepChannelInUse(0);
    }

    void RefreshData(const tv::Arrival& in) override {
        switch (in.pin) {
            case kChannel:
                // This value leaves the current names and positions untouched, whatever the label
                // holds.
                if (in.AsInt() == kIgnoredChannelValue) break;
                named_.clear();
                for (const auto& entry : channels::ParseChannelText(in.label, ChannelLists().newChannels))
                    named_.push_back(entry.name);
                // The old positions belong to the old names, so they are dropped and block reading
                // stops until Resolve has found the new ones. Outside run mode the names just
                // wait, as SetRunMode starts the resolve timer itself.
                if (RunFlag()) {
                    channels_.fill(-1);
                    SetTimer(kResolveTimer, kResolveMs);
                    KillTimer(kBlockTimer);
                }
                break;
            case kLevel:
                level_ = in.AsFloat();
                break;
            case kWidth:
                // The pin carries the full width and the member half of it: 0.1 is stored as 0.05.
                halfWidth_ = in.AsFloat() * 0.5f;
                break;
            case kSwitch:
                enabled_ = in.AsInt();
                // Switching on moves last_ to the present, so samples from the time spent switched
                // off are not searched. Switching off needs no call here, because ReadBlock
                // returns at once while enabled_ is 0.
                if (RunFlag() && enabled_ != 0) StartBlocks(kBlockMs);
                break;
            default:
                break;
        }
        CJovBasicOle::RefreshData(in);
    }

    // Blocks begin at the clock channel's present; without a clock channel there are none.
    void StartBlocks(tv::Clock::Ms period) {
        if (channels_[0] < 0) {
            KillTimer(kBlockTimer);
            return;
        }
        SetTimer(kBlockTimer, period);
        last_ = static_cast<float>(server_.GetChannelTime(channels_[0]));
    }

    void UnlinkPeer(tv::WindowHandle peer, std::int32_t ownPin) override {
        CJovBasicOle::UnlinkPeer(peer, ownPin);
        // Once no link is left on the switch pin, a last 0 received there must not keep the
        // reading off, so the default state returns.
        if (ownPin == kSwitch && !PinLinked(Links(), kSwitch)) enabled_ = 1;
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (run) {
            SetTimer(kResolveTimer, kResolveMs);
            // Positions known from before are used at once, with a longer first period. Resolve
            // still runs and sets the same timer to kBlockMs when all four names are found.
            if (enabled_ != 0 && channels_[0] >= 0) StartBlocks(kFirstBlockMs);
        } else if (enabled_ != 0) {
            KillTimer(kBlockTimer);
        }
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kResolveTimer) return Resolve();
        if (id == kBlockTimer) return ReadBlock();
        CJovBasicOle::OnTimer(id);
    }

    // Each of the first four names finds its channel by exact name; only all four complete the resolution.
    void Resolve() {
        const auto& list = ChannelLists().newChannels;
        // Without a list or names another try is pointless, so the timer stops; new names in run
        // mode start it again.
        if (list.empty() || named_.empty()) return KillTimer(kResolveTimer);
        // The whole list is walked, so if a name occurs twice in it the later position wins. With
        // fewer than four names the remaining entries stay -1 and the timer keeps trying.
        for (std::size_t i = 0; i < list.size(); ++i)
            for (std::size_t k = 0; k < kChannels && k < named_.size(); ++k)
                if (list[i].name == named_[k]) channels_[k] = static_cast<std::int32_t>(i);
        if (std::all_of(channels_.begin(), channels_.end(), [](std::int32_t c) { return c >= 0; })) {
            KillTimer(kResolveTimer);
            if (enabled_ != 0) SetTimer(kBlockTimer, kBlockMs);
        }
    }

    void ReadBlock() {
        if (!RunFlag() || enabled_ == 0 || channels_[0] < 0) return;
        const float now = static_cast<float>(server_.GetChannelTime(channels_[0]));
        // The channel's clock has gone back, for instance because it began again from zero, so the
        // block starts at 0 instead of having a negative length.
        if (last_ > now) last_ = 0;
        const auto& list = ChannelLists().newChannels;
        if (static_cast<std::size_t>(channels_[0]) >= list.size()) {
            last_ = now;
            return;
        }
        const double frequency = list[static_cast<std::size_t>(channels_[0])].frequency;
        const double wanted = frequency * (static_cast<double>(now) - last_);
        // Whole samples only: 1000 samples per second over 0.25 s give 250. A NaN, infinite or
        // negative product becomes 0 before the cast, and a long gap is cut to kMaxBlock, which
        // keeps the newest samples because the block ends at now.
        const std::int32_t size =
            std::isfinite(wanted) && wanted >= 1 ? static_cast<std::int32_t>(std::min(wanted, double(kMaxBlock))) : 0;
        last_ = now;
        if (size <= 0) return;
        // Taken before anything is sent, since after a send the component may no longer be there
        // to ask for its handle.
        const tv::WindowHandle own = Handle();
        std::vector<float> sums(static_cast<std::size_t>(size));
        for (std::size_t k = 0; k < kChannels; ++k) {
            const tv::ArrayView data = tv::ArrayView::NewFloats(static_cast<std::size_t>(size));
            // A block the server did not deliver holds nothing to look at.
            if (server_.GetData(channels_[k], 0, now, size, data) != 0) continue;
            const std::span<float> samples = data.WritableFloats().first(static_cast<std::size_t>(size));
            // Applied before summing, so that opposite signs do not cancel: -3 and 3 add up to 6
            // instead of 0.
            if (absolute_)
                for (float& v : samples)
                    v = std::fabs(v);
            TenSampleSums(samples, sums);
            const auto first = std::find_if(sums.begin(), sums.end(), [this](float s) { return s >= level_; });
            if (first == sums.end()) continue;
            const auto i = static_cast<double>(first - sums.begin());
            // Sample i lies size - i periods before the block's end. With now 20, 100 samples at
            // 1000 per second and i = 40, the result is 20 - 0.06 = 19.94. The clock channel's
            // frequency is used for all four channels.
            const float t = static_cast<float>(now - (size - i) / frequency);
            SendValue(kFirstTime + static_cast<std::int32_t>(k), HelpString(), t);
            // Sending runs the receivers' code, which may destroy this object; from here on no
            // member may be touched without this check.
            if (!tv::IsWindow(own)) return;  // a receiver closed this component
        }
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        // When loading, projects of an older version skip the block and the members keep their
        // initial values. The two options further down need a later version still.
        if (LoadedVersion() >= 0x10000) {
            px.Exchange(QStringLiteral("Центральное значение полосы"), level_, 0.0f);
            px.Exchange(QStringLiteral("Ширина полосы"), halfWidth_, 0.05f);
            px.Exchange(QStringLiteral("Тип фронта"), front_, 0);
            px.Exchange(QStringLiteral("Состояние"), enabled_, 1);
        }
        if (LoadedVersion() >= 0x10001) {
            px.Exchange(QStringLiteral("Брать входные данные по модулю"), absolute_, false);
            // Stored under a name of its own, so that it no longer overwrites the option before it.
            px.Exchange(QStringLiteral("Только первое значение"), justFirst_, false);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    std::array<std::int32_t, kChannels> channels_{-1, -1, -1, -1};  // positions in the list; the first is the clock
    // Kept after resolution, so that every start of run mode can look the names up again in the
    // list of that moment.
    std::vector<QString> named_;
    // The end of the last block in the clock channel's seconds, and so the start of the next one.
    float last_ = 0;
    float level_ = 0;
    float halfWidth_ = 0.05f;  // kept and saved; only the level acts
    std::int32_t front_ = 0;   // kept and saved
    std::int32_t enabled_ = 1;
    bool absolute_ = false;
    bool justFirst_ = false;
};

}  // namespace jov::network

JOV_COMPONENT(jov::network::CJovCompareCtrl,
              {.progId = "JOV.Synchro4ch.1",
               .name = "Синхронизатор 4-х канальный",
               .group = jov::Group::Network,
               .icon = "⎍",
               .help = "Время первого превышения уровня суммой десяти отсчётов по каждому из четырёх каналов"})
