// Vibrometer: acceleration, velocity and displacement of a vibration channel, measured by the host's vibrometer
// service. After every run start and stop, every switching on and every change of the channel list while running it
// lets readings pass only once its reaction time has been counted off in ticks of a second, so that the service's
// filters have settled.
//
// One ticker serves every vibrometer of the library. It is a clock timer on the GUI thread that walks the library's
// table of vibrometer windows every tenth of a second and posts a tick to each window whose second is up. The table
// is changed (at creation and close) and walked on that one thread only, so no pass can see it half changed; the
// timer stops when the last entry goes, and the next first vibrometer starts a new one.
#include "components/meters/common/host_meter_control.h"

#include "platform/window/clock.h"
#include "platform/window/post.h"

#include <algorithm>
#include <array>
#include <vector>

namespace mt = jov::meters;

namespace {

constexpr tv::Message kTick = tv::UserMessage(248);
constexpr tv::Clock::Ms kPassMs = 100;
constexpr std::uint32_t kTickPeriodMs = 1000;
// A pass that comes sooner than this after the last one does nothing.
constexpr std::uint32_t kMinPassMs = 5;

struct TickerEntry {
    tv::WindowHandle window = 0;
    std::uint32_t period = kTickPeriodMs;
    std::uint32_t lastTick = 0;  // the low 32 bits of the clock's milliseconds at the entry's last tick
    std::int32_t elapsed = 0;
    std::int32_t toggle = 0;
};

struct Ticker {
    std::vector<TickerEntry> entries;
    tv::Clock::TimerId timer = 0;
    std::uint32_t base = 0;
};

Ticker& TheTicker() {
    static Ticker ticker;
    return ticker;
}

std::uint32_t TickCount() {
    return static_cast<std::uint32_t>(tv::Clock::Now());
}

void Pass() {
    Ticker& t = TheTicker();
    const std::uint32_t now = TickCount();
    if (now - t.base <= kMinPassMs) return;
    for (TickerEntry& e : t.entries) {
        if (e.window == 0 || now - e.lastTick < e.period) continue;
        e.lastTick = now;
        const std::int32_t elapsed = e.elapsed, toggle = e.toggle;
        e.elapsed += static_cast<std::int32_t>(e.period);
        e.toggle = 1 - e.toggle;
        if (tv::IsWindow(e.window)) tv::PostMessage(e.window, kTick, toggle, elapsed);
    }
    t.base = now;
}

void AddToTicker(tv::WindowHandle window) {
    Ticker& t = TheTicker();
    t.entries.push_back({.window = window});
    if (t.entries.size() == 1) {
        t.base = TickCount();
        t.timer = tv::Clock::Start(kPassMs, true, Pass);
    }
}

void RemoveFromTicker(tv::WindowHandle window) {
    Ticker& t = TheTicker();
    const auto it = std::ranges::find(t.entries, window, &TickerEntry::window);
    if (it == t.entries.end()) return;
    t.entries.erase(it);
    if (t.entries.empty() && t.timer != 0) {
        tv::Clock::Stop(t.timer);
        t.timer = 0;
    }
}

constexpr std::array<const char16_t*, 3> kAverageTexts = {u"0.1 сек", u"1 сек", u"10 сек"};
constexpr std::array<const char16_t*, 3> kMeasureTexts = {u"Пик", u"СКЗ", u"Амплитуда"};
constexpr std::array<const char16_t*, 4> kFilterTexts = {u"0.5 - 200 Гц", u"10 - 1000 Гц", u"3 - 10000 Гц",
                                                         u"1 - 10 Гц"};

// The code's text, empty for a code outside the list.
template <std::size_t N>
QString TextOf(const std::array<const char16_t*, N>& texts, std::int32_t code) {
    return code >= 0 && code < static_cast<std::int32_t>(N) ? QString::fromUtf16(texts[static_cast<std::size_t>(code)])
                                                            : QString();
}
// The text's code; a text outside the list keeps the old one.
template <std::size_t N>
std::int32_t CodeOf(const std::array<const char16_t*, N>& texts, const QString& text, std::int32_t old) {
    for (std::size_t i = 0; i < N; ++i)
        if (text == QString::fromUtf16(texts[i])) return static_cast<std::int32_t>(i);
    return old;
}

}  // namespace

class CJovVibroMetrCtrl final : public mt::CHostMeterCtrl {
public:
    static void Describe(tv::Members<CJovVibroMetrCtrl>& m) {
        using C = CJovVibroMetrCtrl;
        m.Property(1, "AverageTime", "Время усреднения: \"0.1 сек\", \"1 сек\" или \"10 сек\"", &C::GetAverageTime,
                   &C::SetAverageTime);
        m.Property(2, "MeasureType", "Измеряемая величина: \"Пик\", \"СКЗ\" или \"Амплитуда\"", &C::GetMeasureType,
                   &C::SetMeasureType);
        m.Property(3, "ReactionTime", "Время установления после пуска, включения или смены каналов, с",
                   &C::GetReactionTime, &C::SetReactionTime);
        m.Property(4, "Activate", "Выдача измеренных значений на выход", &C::GetActivate, &C::SetActivate);
        m.Property(5, "FIR", "Полоса фильтра: \"0.5 - 200 Гц\", \"10 - 1000 Гц\", \"3 - 10000 Гц\" или \"1 - 10 Гц\"",
                   &C::GetFilter, &C::SetFilter);
        m.Method(6, "MultiVibrometerData", "Приём измеренных ускорения, скорости и перемещения",
                 &C::MultiVibrometerData);
        m.Property(7, "NeedVelocity", "Выдача скорости", &C::GetNeedVelocity, &C::SetNeedVelocity);
        m.Property(8, "NeedMotion", "Выдача перемещения", &C::GetNeedMotion, &C::SetNeedMotion);
        m.Method(jov::dispid::kApplyChannels, "applyChannels", "Применить каналы", &C::applyChannels);
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    CJovVibroMetrCtrl() : CHostMeterCtrl(mt::Vibrometer()) { active_ = 1; }

    QString GetAverageTime() const { return TextOf(kAverageTexts, averaging_); }
    void SetAverageTime(QString text) {
        averaging_ = CodeOf(kAverageTexts, text, averaging_);
        Tell(mt::hostevent::kVibrometerAverageTime, averaging_);
        SetModifiedFlag();
    }
    QString GetMeasureType() const { return TextOf(kMeasureTexts, measure_); }
    void SetMeasureType(QString text) {
        measure_ = CodeOf(kMeasureTexts, text, measure_);
        Tell(mt::hostevent::kVibrometerMeasureType, measure_);
        SetModifiedFlag();
    }
    QString GetFilter() const { return TextOf(kFilterTexts, filter_); }
    void SetFilter(QString text) {
        filter_ = CodeOf(kFilterTexts, text, filter_);
        Tell(mt::hostevent::kVibrometerFilter, filter_);
        SetModifiedFlag();
    }
    float GetReactionTime() const { return reactionTime_; }
    void SetReactionTime(float seconds) {
        reactionTime_ = seconds;
        SetModifiedFlag();
    }
    tv::VBool GetActivate() const { return tv::VBool::FromRaw(static_cast<std::int16_t>(active_)); }
    void SetActivate(tv::VBool on) {
        const std::int32_t value = on.raw;
        if (value != active_) {
            active_ = value;
            if (RunFlag()) RestartSettling();
        }
        SetModifiedFlag();
    }
    tv::VBool GetNeedVelocity() const { return needVelocity_; }
    void SetNeedVelocity(tv::VBool on) {
        needVelocity_ = on;
        SetModifiedFlag();
    }
    tv::VBool GetNeedMotion() const { return needMotion_; }
    void SetNeedMotion(tv::VBool on) {
        needMotion_ = on;
        SetModifiedFlag();
    }

    std::int32_t MultiVibrometerData(float acceleration, float velocity, float displacement) {
        if (settling_ || !Forwarding()) return 0;
        SendValue(kAcceleration, HelpString(), acceleration);
        if (needVelocity_) SendValue(kVelocity, HelpString(), velocity);
        if (needMotion_) SendValue(kDisplacement, HelpString(), displacement);
        return 0;
    }

    void applyChannels() {
        if (RunFlag()) RestartSettling();
        CJovBasicOle::applyChannels();
    }

private:
    enum Pin { kAcceleration = 3, kVelocity, kDisplacement };

    void RestartSettling() {
        settlingCount_ = 0;
        settling_ = true;
    }

    void OnCreate() override {
        CHostMeterCtrl::OnCreate();
        AddToTicker(Handle());
        Setqueue(10);
    }

    void OnClose() override {
        RemoveFromTicker(Handle());
        CJovBasicOle::OnClose();
    }

    void OnSwitch(std::int32_t value) override {
        active_ = value;
        if (value != 0) RestartSettling();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        RestartSettling();
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == kTick) {
            if (RunFlag() && settling_) {
                settlingCount_ += 1;
                if (settlingCount_ >= reactionTime_) settling_ = false;
            }
            return 0;
        }
        return CHostMeterCtrl::WindowProc(message, wParam, lParam);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30003);
        if (LoadedVersion() >= 0x10000) {
            px.Exchange(QStringLiteral("Усреднение"), averaging_, 0);
            ExchangeChannel(px, 0, "Канал", nullptr);
            px.Exchange(QStringLiteral("СКЗ - пик - амплитуда"), measure_, 0);
            px.Exchange(QStringLiteral("Состояние"), active_, 1);
            ExchangeChannel(px, 0, nullptr, "Имя канала");
        }
        if (LoadedVersion() >= 0x10001) {
            // A retired setting keeps its place: written as 0, dropped on reading.
            float retired = 0;
            px.Exchange(QStringLiteral("Минимальное время сервера в секундах для работы виброметра"), retired, 0.0f);
        }
        if (LoadedVersion() >= 0x10002)
            px.Exchange(QStringLiteral("Фильтрация:0.5 - 200 Гц; 10 - 1000 Гц; 3 - 10000 Гц; 1 - 10 Гц;"), filter_, 0);
        if (LoadedVersion() >= 0x30003)
            px.Exchange(QStringLiteral("Минимальное время сервера для работы"), reactionTime_, 0.0f);
        FinishExchange();
    }

    std::int32_t measure_ = 0;
    std::int32_t filter_ = 0;
    float reactionTime_ = 0;
    tv::VBool needVelocity_;
    tv::VBool needMotion_;
    bool settling_ = false;
    float settlingCount_ = 0;
};

JOV_COMPONENT(CJovVibroMetrCtrl, {.progId = "JOV.VibroMetr.1",
                                  .name = "Виброметр",
                                  .group = jov::Group::Analysis,
                                  .icon = "≋",
                                  .help = "Передаёт виброускорение, виброскорость и виброперемещение канала сервера, "
                                          "измеренные службой программы",
                                  .compInfoProgId = "JOV.Vibrometr.1"})
