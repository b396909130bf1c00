// Synchroniser: watches one server channel against a band (centre ± half width) and sends an event each time the
// signal crosses the whole band, upwards (1) or downwards (0), with the server time of the crossing sample.
#include "components/channels/common/polled_server.h"
#include "components/network/JovCompare/band_crossing.h"
#include "components/network/common/switch_pin.h"
#include "platform/window/questions.h"

#include <QCursor>

#include <algorithm>
#include <cmath>

namespace jov::network {

// OnPoll drives the work: ReadBlock fetches the samples since last_, FindBandCrossings turns them
// into crossings, and Emit sends those that match front_ unless the dead time is running. Reading
// needs run mode, the switch on and a chosen channel, and each way of switching on goes through
// Restart so that the idle stretch is not searched.
class CJovCompareCtrl final : public channels::CPolledServerCtrl {
public:
    static void Describe(tv::Members<CJovCompareCtrl>& m) {
        using C = CJovCompareCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Method(1, "Синхроимпульс", "Послать импульс синхронизации", &C::SynchroImpulse).Alias("SynchroImpulse");
        m.Property(2, "Level", "Центральное значение полосы", &C::GetLevel, &C::SetLevel);
        m.Property(3, "LevelWidth", "Половина ширины полосы", &C::GetLevelWidth, &C::SetLevelWidth);
        m.Property(4, "Front", "Фронт: Восходящий; Нисходящий; Оба;", &C::GetFront, &C::SetFront).Alias("FrontType");
        m.Property(5, "Active", "Синхронизатор включён", &C::GetActive, &C::SetActive);
        m.Property(6, "Module", "Обработка данных по модулю", &C::GetModule, &C::SetModule);
        // Works together with property 8: the time has an effect only while this option is on.
        m.Property(7, "Unsensetivity", "Нечувствительность после срабатывания", &C::GetDeadOption, &C::SetDeadOption);
        m.Property(8, "UnsensetivityTime", "Время нечувствительности, с", &C::GetDeadTime, &C::SetDeadTime);
    }

    CJovCompareCtrl() { EnableConnectToServer(); }

    // A manual pulse at the channel's present time. It bypasses Emit, so it is sent when the
    // synchroniser is off or insensitive and starts no dead time itself.
    void SynchroImpulse() {
        const double now = server_.GetChannelTime(index_);
        SendValue(kSynchro, HelpString(), 1, kind::kInteger);
        SendValue(kTime, HelpString(), static_cast<float>(now));
    }

    float GetLevel() const { return band_.centre; }
    void SetLevel(float v) {
        band_.centre = v;
        SetModifiedFlag();
    }
    float GetLevelWidth() const { return band_.halfWidth; }
    // Takes the half width as it is, unlike the width pin: 0.1 here and 0.2 on the pin give the
    // same band.
    void SetLevelWidth(float v) {
        band_.halfWidth = v;
        SetModifiedFlag();
    }
    // The clamp keeps the array index valid, since front_ is loaded from stored properties without
    // a range check.
    QString GetFront() const { return QString::fromUtf16(kFrontNames[std::clamp(front_, 0, 2)]); }
    void SetFront(QString text) {
        // Any text other than the first two names, an empty one included, selects both directions.
        front_ = text == QStringView(kFrontNames[0]) ? 0 : text == QStringView(kFrontNames[1]) ? 1 : 2;
        SetModifiedFlag();
    }
    tv::VBool GetActive() const { return tv::VBool(enabled_ != 0); }
    void SetActive(tv::VBool v) {
        enabled_ = v.raw != 0 ? 1 : 0;
        // Writing true restarts even if the synchroniser was already on, whereas the switch pin
        // restarts only when its value changes.
        if (enabled_ && RunFlag()) Restart();
        SetModifiedFlag();
    }
    tv::VBool GetModule() const { return tv::VBool(band_.absolute); }
    void SetModule(tv::VBool v) {
        band_.absolute = v.raw != 0;
        SetModifiedFlag();
    }
    tv::VBool GetDeadOption() const { return tv::VBool(deadOption_ != 0); }
    void SetDeadOption(tv::VBool v) {
        deadOption_ = v.raw != 0 ? 1 : 0;
        SetModifiedFlag();
    }
    float GetDeadTime() const { return deadTime_; }
    void SetDeadTime(float seconds) {
        deadTime_ = seconds;
        SetModifiedFlag();
    }

private:
    // RefreshData receives the first four as inputs; the last two are outputs, sent in pairs with
    // the pulse before its time.
    enum Pin { kChannel = 1, kCentre, kWidth, kSwitch, kSynchro, kTime };
    static constexpr const char16_t* kFrontNames[] = {u"Восходящий", u"Нисходящий", u"Оба"};
    static constexpr std::uint32_t kDeadTimer = 1;
    static constexpr tv::Message kCommand = 0x0111;  // a menu command, its number in the low word
    static constexpr int kFirstDecadeCommand = 1000;
    static constexpr std::int32_t kMaxDecade = 4;
    // A block reads at most the newest this many samples, whatever time passed since the last one.
    static constexpr double kMaxBlock = 500000;

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Синхронизатор"));
        // The shared helper builds the three band inputs from these numbers, which must stay the
        // ones that RefreshData switches on.
        for (const jov::PinSpec& pin : jov::network::BandInputs(kChannel, kCentre, kWidth))
            AddPin(pin);
        AddPin(
            Input(kSwitch, PinType::IN_BOOL, "Вкл/выкл", "Включение синхронизатора").At(0, 0.8f).Kind(kind::kInteger));
        AddPin(Output(kSynchro, PinType::OUT_BOOL, "Синхро", "Импульс синхронизации")
                   .At(1, 1.0f / 3)
                   .Kind(kind::kInteger));
        AddPin(Output(kTime, PinType::OUT_SIGNAL, "Время", "Время импульса синхронизации, с")
                   .At(1, 2.0f / 3)
                   .Kind(kind::kFloat));
        AddPropertyManagerPin();
        ConnectServer();
    }

    void OnClose() override {
        KillTimer(kDeadTimer);
        CPolledServerCtrl::OnClose();
    }

    void RefreshData(const tv::Arrival& in) override {
        switch (in.pin) {
            case kChannel:
                ChooseChannel(in.label);
                break;
            case kCentre:
                band_.centre = in.AsFloat();
                break;
            case kWidth:
                // A full width of 0.2 on the pin becomes 0.1 on either side of the centre.
                band_.halfWidth = in.AsFloat() * 0.5f;  // the pin carries the full width
                break;
            case kSwitch: {
                const std::int32_t on = in.AsInt();
                // A repeated value is ignored, so a sender that keeps writing 1 does not reset the
                // band state each time. The raw number is stored, and anything but 0 counts as on.
                if (on != enabled_) {
                    enabled_ = on;
                    if (RunFlag() && on != 0) Restart();
                }
                break;
            }
            default:
                break;
        }
        CJovBasicOle::RefreshData(in);
    }

    // Text that names no channel clears channelName_, which stops reading in OnPoll. An id of 0,
    // or one absent from the list, leaves the former channel in place.
    void ChooseChannel(const QString& text) {
        const auto& channels = ChannelLists().newChannels;
        const auto named = channels::ParseChannelText(text, channels);
        if (named.empty()) {
            channelName_.clear();
            return;
        }
        if (named.front().id == 0) return;
        if (auto at = channels::LastPositionById(channels, named.front().id)) {
            index_ = *at;
            channelName_ = channels[static_cast<std::size_t>(*at)].name;
        }
    }

    // A new start: the next block with samples sets the band state, and reading begins at the channel's time.
    void Restart() {
        state_.first = true;
        last_ = server_.GetChannelTime(index_);
    }

    // The host took the last link off the switch: the synchroniser is on again.
    void UnlinkPeer(tv::WindowHandle peer, std::int32_t ownPin) override {
        CJovBasicOle::UnlinkPeer(peer, ownPin);
        // Asked after the base class has handled the removal, so that Links() is read in its new
        // state. A switch that was left at 0 would otherwise keep the component off with nothing
        // linked to turn it on.
        if (ownPin == kSwitch && !PinLinked(Links(), kSwitch) && enabled_ == 0) {
            enabled_ = 1;
            if (RunFlag()) Restart();
        }
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (run && enabled_) Restart();
        // Cleared on start and on stop alike, so a dead time begun in one run cannot swallow the
        // first crossing of the next.
        insensitive_ = false;
        KillTimer(kDeadTimer);
    }

    void OnPoll() override {
        // Called on each poll, also while stopped or switched off; only the reading depends on
        // those states.
        server_.KeepChannelInUse(index_);
        if (RunFlag() && enabled_ && !channelName_.isEmpty()) ReadBlock();
    }

    void ReadBlock() {
        double now = server_.GetChannelTime(index_);
        // The channel's time went backwards, so the old mark is useless; counting starts from 0
        // and the block limit below cuts the stretch if it is too long.
        if (last_ > now) last_ = 0;
        const auto& channels = ChannelLists().newChannels;
        if (index_ < 0 || static_cast<std::size_t>(index_) >= channels.size()) {
            // The mark still moves on without a valid channel, so the time spent without one is
            // not read later.
            last_ = now;
            return;
        }
        // Each decade divides the rate by ten: 50000 Hz at decade 1 gives 5000 samples a second,
        // so 0.1 s asks for 500 samples.
        const double rate = channels[static_cast<std::size_t>(index_)].frequency / std::pow(10.0, decade_);
        double wanted = rate * (now - last_);
        // After a long pause or a backward step only the newest stretch is read, and times fall within it.
        if (wanted > kMaxBlock) {
            wanted = kMaxBlock;
            // Moving the start along with the size keeps the crossing times right: at 50000 Hz a
            // pause of 60 s wants 3000000 samples, is cut to 500000, and the block then begins 10
            // s before now.
            last_ = now - kMaxBlock / rate;
        }
        // The finite test comes before the cast, because converting NaN or infinity to an integer
        // is undefined.
        const std::int32_t size = std::isfinite(wanted) && wanted >= 1 ? static_cast<std::int32_t>(wanted) : 0;
        const double from = last_;
        last_ = now;
        if (size <= 0) return;
        const tv::ArrayView block = tv::ArrayView::NewFloats(static_cast<std::size_t>(size));
        // A block the server did not deliver holds nothing to compare.
        if (server_.GetData(index_, decade_, now, size, block) != 0) return;
        const std::span<const float> samples = block.Floats().first(static_cast<std::size_t>(size));
        // Copied before the loop, so the check after a send does not have to read the handle from
        // a component that may be gone.
        const tv::WindowHandle own = Handle();
        for (const Crossing& c : FindBandCrossings(samples, band_, state_)) {
            // Spreads the samples evenly over the block: from 10 to 10.1 s with 500 samples, index
            // 250 gives 10.05 s.
            const double t = from + (now - from) * static_cast<double>(c.index) / size;
            crossingTime_ = t;
            // Direction is filtered after detection, so crossings of the unwanted direction still
            // pass through state_.
            const bool sent = c.upward ? (front_ == 0 || front_ == 2) : (front_ == 1 || front_ == 2);
            if (sent) Emit(c.upward ? 1 : 0, t);
            if (!tv::IsWindow(own)) return;  // a receiver closed this component
        }
    }

    // Crossings inside the dead time are dropped, not queued. With deadTime_ at 0.5 the timer runs
    // 500 ms, and a negative time counts as 0. A changed dead time applies from the next event
    // sent.
    void Emit(std::int32_t value, double t) {
        if (deadOption_ != 0 && insensitive_) return;
        SendValue(kSynchro, HelpString(), value, kind::kInteger);
        SendValue(kTime, HelpString(), static_cast<float>(t));
        if (deadOption_ != 0) {
            insensitive_ = true;
            SetTimer(kDeadTimer, static_cast<std::uint32_t>(std::max(0.0f, deadTime_) * 1000));
        }
    }

    // The timer repeats until killed, so it is stopped at its first tick, which ends the dead
    // time.
    void OnTimer(std::uint32_t id) override {
        if (id != kDeadTimer) return CJovBasicOle::OnTimer(id);
        KillTimer(kDeadTimer);
        insensitive_ = false;
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kOpenSettings) {
            ShowDecades();
            return 0;
        }
        if (message == kCommand) {
            const int command = static_cast<int>(wParam & 0xFFFF);
            // The whole number range is consumed here, though ChooseDecade accepts just 1000 to
            // 1004: 1002 selects decade 2, while 999 and 1005 change nothing. Other commands go on
            // to the base class.
            if (command >= 999 && command <= 1060) {
                ChooseDecade(command - kFirstDecadeCommand);
                return 0;
            }
        }
        return CPolledServerCtrl::WindowProc(message, wParam, lParam);
    }

    // The five rates of the channel, the current one checked, at the pointer.
    void ShowDecades() {
        struct Item {
            double divisor;
            const char* format;
        };
        // Each divisor joins the decade with the unit, in kilohertz for the first two and hertz
        // for the rest. A 50000 Hz channel shows 50.0, 5.00, 500.0, 50.00 and 5.000.
        static constexpr Item kItems[] = {
            {1000, "%5.1f кГц"}, {10000, "%5.2f кГц"}, {100, "%5.1f Гц"}, {1000, "%5.2f Гц"}, {10000, "%5.3f Гц"}};
        std::vector<tv::MenuItem> items;
        for (int d = 0; d <= kMaxDecade; ++d) {
            const double f = server_.GetChannelFrequency(index_);
            items.push_back({.id = kFirstDecadeCommand + d,
                             .text = QString::asprintf(kItems[d].format, f / kItems[d].divisor),
                             .checked = d == decade_});
        }
        // The menu answers a click on the block, so it opens where the pointer is: the block's place on the screen
        // is the view's to know, not the component's.
        const QPoint at = QCursor::pos();
        const int chosen = tv::Questions::Current().PopupMenu(Handle(), items, at.x(), at.y());
        // An answer below the first command number is no choice, and the decade stays.
        if (chosen >= kFirstDecadeCommand) ChooseDecade(chosen - kFirstDecadeCommand);
    }

    // Commands outside the menu's five name no rate the server keeps.
    void ChooseDecade(int decade) {
        if (decade < 0 || decade > kMaxDecade) return;
        decade_ = decade;
        SetModifiedFlag();
    }

    // Fields are grouped by the version that introduced them; data of a lower version skips the
    // later groups, and those members keep their present values. A further field needs its own
    // version check.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000) {
            px.Exchange(QStringLiteral("Центральное значение полосы"), band_.centre, 0.0f);
            // Stored under the name for the width, but the value is the half width, with no
            // conversion.
            px.Exchange(QStringLiteral("Ширина полосы"), band_.halfWidth, 0.05f);
            px.Exchange(QStringLiteral("Тип фронта"), front_, 0);
            px.Exchange(QStringLiteral("Состояние"), enabled_, 1);
        }
        if (LoadedVersion() >= 0x10001) {
            // The flag travels as an integer, so it is copied out before the exchange and back
            // after it; when saving, the copy back changes nothing.
            std::int32_t absolute = band_.absolute ? 1 : 0;
            px.Exchange(QStringLiteral("Обработка данных по модулю"), absolute, 0);
            band_.absolute = absolute != 0;
            px.Exchange(
                QStringLiteral("Отсутствие чувствительности в течение определенного времени после срабатывания"),
                deadOption_, 0);
            px.Exchange(QStringLiteral("Время нечувствительности после срабатывания"), deadTime_, 0.0f);
        }
        if (LoadedVersion() >= 0x10002) {
            px.Exchange(QStringLiteral("Декада"), decade_, 0);
            // Keeps a stored value within the five decades that the menu can check and ReadBlock
            // divides by.
            decade_ = std::clamp(decade_, 0, kMaxDecade);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    std::int32_t index_ = 0;
    QString channelName_;  // empty: no channel, nothing is read
    // Server time up to which the channel has been read; the next block starts here.
    double last_ = 0;
    Band band_{.centre = 0, .halfWidth = 0.05f};
    // Kept between blocks, so a crossing that starts in one block can end in the next; Restart
    // marks it as new.
    BandState state_;
    std::int32_t front_ = 0;
    std::int32_t enabled_ = 1;
    double crossingTime_ = 0;
    std::int32_t deadOption_ = 0;
    float deadTime_ = 0;
    // Set by Emit and cleared by the timer or a run mode change. It blocks events only while
    // deadOption_ is on.
    bool insensitive_ = false;
    std::int32_t decade_ = 0;
};

}  // namespace jov::network

// The progId differs from the class name, so a search for one does not find the other.
JOV_COMPONENT(jov::network::CJovCompareCtrl, {.progId = "JOV.Synchro.1",
                                              .name = "Синхронизатор",
                                              .group = jov::Group::Network,
                                              .icon = "⎍",
                                              .help = "Импульс и время пересечения сигналом канала заданной полосы"})
