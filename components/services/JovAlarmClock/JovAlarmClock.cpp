// The alarm clock: an alarm at a set moment of local time (once, hourly, daily, weekly on a weekday, monthly on a
// day, or every N seconds), or a delay after the run starts; it pulses its event output and tells the alarm time as
// a date and as a text, while the project runs and the clock is active, and can beep.
#include "base/component.h"
#include "components/services/JovAlarmClock/alarm_schedule.h"
#include "platform/sound/sound.h"
#include "platform/window/clock.h"

#include <QDateTime>

#include <array>
#include <optional>

namespace sv = jov::services;

namespace {

// The index is what repeat_ stores and what is cast to sv::Repeat, so the order here must follow
// that enum. The texts are also the property's values, matched whole by IndexOf.
constexpr std::array<const char*, 6> kRepeatNames = {"Однократно",   "Раз в час",   "Раз в сутки",
                                                     "Раз в неделю", "Раз в месяц", "С заданным периодом"};
// Index 1 is the one that ArmAlarm turns into afterDelay.
constexpr std::array<const char*, 2> kStartNames = {"В заданное время", "С заданной задержкой"};
// Paired by index with kTextFormats: an entry added or moved here needs the same change there.
constexpr std::array<const char*, 5> kTextNames = {"ДД.ММ.ГГГГ ЧЧ:ММ:СС", "ДД.ММ.ГГГГ", "ЧЧ:ММ:СС",
                                                   "ГГГГ-ММ-ДД ЧЧ:ММ:СС", "ГГГГ_ММ_ДД_ЧЧ_ММ_СС"};
constexpr std::array<const char*, 5> kTextFormats = {"%d.%m.%Y %H:%M:%S", "%d.%m.%Y", "%H:%M:%S", "%Y-%m-%d %H:%M:%S",
                                                     "%Y_%m_%d_%H_%M_%S"};
// Sunday comes first, and weekday_ holds the index plus one: 1 is Sunday, 7 is Saturday.
constexpr std::array<const char*, 7> kWeekdayNames = {"Воскресенье", "Понедельник", "Вторник", "Среда",
                                                      "Четверг",     "Пятница",     "Суббота"};

// The sign is tested before the cast, since a negative index would turn into a huge unsigned one.
// An index outside the table gives an empty string.
template <std::size_t N>
QString NameAt(const std::array<const char*, N>& names, std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < N ? QString::fromUtf8(names[index]) : QString();
}
// Whole, case-sensitive comparison. No match gives nullopt, which the setters take as "keep the
// old value".
template <std::size_t N>
std::optional<std::int32_t> IndexOf(const std::array<const char*, N>& names, const QString& name) {
    for (std::size_t i = 0; i < N; ++i)
        if (name == QString::fromUtf8(names[i])) return static_cast<std::int32_t>(i);
    return std::nullopt;
}

// The local date and time fields of `at` in place of %d, %m, %Y, %H, %M and %S.
QString FormatAlarmTime(const char* format, const QDateTime& at) {
    const QDateTime local = at.toLocalTime();
    QString text;
    for (const char* c = format; *c != 0; ++c) {
        // A percent sign that ends the format is copied as it is. Without the test for the
        // terminator the switch would step onto it, and the loop's own increment would then run
        // past the end of the string.
        if (*c != '%' || c[1] == 0) {
            text += QLatin1Char(*c);
            continue;
        }
        // Moves on to the letter after the percent sign; the loop's increment then passes over
        // that letter. So "%d.%m.%Y" on 5 March 2024 gives "05.03.2024".
        switch (*++c) {
            case 'd':
                text += QString::asprintf("%02d", local.date().day());
                break;
            case 'm':
                text += QString::asprintf("%02d", local.date().month());
                break;
            case 'Y':
                text += QString::asprintf("%04d", local.date().year());
                break;
            case 'H':
                text += QString::asprintf("%02d", local.time().hour());
                break;
            case 'M':
                text += QString::asprintf("%02d", local.time().minute());
                break;
            case 'S':
                text += QString::asprintf("%02d", local.time().second());
                break;
            default:
                // An unknown letter keeps its percent sign: "%x" stays "%x", and "%%" stays two
                // signs.
                text += u'%';
                text += QLatin1Char(*c);
        }
    }
    return text;
}

}  // namespace

// A run start, the Activate property or the switch input leads to ArmAlarm, which makes a plan and
// sets one timer for its first moment. Each tick in OnTimer sets the timer for the following
// moment and then decides whether this one sounds. At most one firing is pending at a time, and
// next_ holds its moment.
class CJovAlarmClockCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovAlarmClockCtrl>& m) {
        using C = CJovAlarmClockCtrl;
        m.Property(1, "Activate", "Будильник включён", &C::GetActivate, &C::SetActivate);
        // The choices listed in the descriptions repeat the name tables above, which are what the
        // setters accept, so both are changed together.
        m.Property(
            2, "OperationType",
            "Режим срабатывания: Однократно; Раз в час; Раз в сутки; Раз в неделю; Раз в месяц; С заданным периодом;",
            &C::GetOperationType, &C::SetOperationType);
        m.Property(3, "FirstType", "Начало работы: В заданное время; С заданной задержкой;", &C::GetFirstType,
                   &C::SetFirstType);
        m.Property(4, "DateInString",
                   "Формат времени в тексте: ДД.ММ.ГГГГ ЧЧ:ММ:СС; ДД.ММ.ГГГГ; ЧЧ:ММ:СС; ГГГГ-ММ-ДД ЧЧ:ММ:СС; "
                   "ГГГГ_ММ_ДД_ЧЧ_ММ_СС;",
                   &C::GetDateInString, &C::SetDateInString);
        m.Property(5, "FirstYear", "Год первого срабатывания", &C::GetFirstYear, &C::SetFirstYear);
        m.Property(6, "FirstMonth", "Месяц первого срабатывания", &C::GetFirstMonth, &C::SetFirstMonth);
        m.Property(7, "FirstDay", "День первого срабатывания", &C::GetFirstDay, &C::SetFirstDay);
        m.Property(8, "FirstHour", "Час первого срабатывания", &C::GetFirstHour, &C::SetFirstHour);
        m.Property(9, "FirstMinute", "Минута первого срабатывания", &C::GetFirstMinute, &C::SetFirstMinute);
        m.Property(10, "FirstSecond", "Секунда первого срабатывания", &C::GetFirstSecond, &C::SetFirstSecond);
        m.Property(11, "DayOfWeek", "День недели: Воскресенье; Понедельник; Вторник; Среда; Четверг; Пятница; Суббота;",
                   &C::GetDayOfWeek, &C::SetDayOfWeek);
        m.Property(12, "IntervalInSec", "Период срабатывания, с", &C::GetIntervalInSec, &C::SetIntervalInSec);
        m.Property(13, "DelayInSec", "Задержка от запуска, с", &C::GetDelayInSec, &C::SetDelayInSec);
        m.Property(14, "Beep", "Звуковой сигнал", &C::GetBeep, &C::SetBeep);
    }

    CJovAlarmClockCtrl() {
        // A new alarm clock starts as a weekly alarm on today's weekday at the current time of day.
        const QDateTime now = tv::Clock::WallNow().toLocalTime();
        year_ = static_cast<std::uint16_t>(now.date().year());
        month_ = static_cast<std::uint16_t>(now.date().month());
        day_ = static_cast<std::uint16_t>(now.date().day());
        hour_ = static_cast<std::uint16_t>(now.time().hour());
        minute_ = static_cast<std::uint16_t>(now.time().minute());
        second_ = static_cast<std::uint16_t>(now.time().second());
        // Qt counts Monday as 1 to Sunday as 7, while weekday_ counts from Sunday as 1. Wednesday
        // is 3, 3 % 7 + 1 = 4, and entry 4 - 1 of the names is "Среда"; Sunday is 7, which gives
        // 1.
        weekday_ = static_cast<std::uint16_t>(now.date().dayOfWeek() % 7 + 1);
    }

    tv::VBool GetActivate() const { return tv::VBool(active_); }
    void SetActivate(tv::VBool on) {
        // Takes effect at once during a run; otherwise only active_ changes, and the next start
        // reads it.
        SetAlarmActive(on.raw);
        SetModifiedFlag();
    }
    QString GetOperationType() const { return NameAt(kRepeatNames, repeat_); }
    void SetOperationType(QString name) { TakeName(kRepeatNames, name, repeat_); }
    QString GetFirstType() const { return NameAt(kStartNames, startType_); }
    void SetFirstType(QString name) { TakeName(kStartNames, name, startType_); }
    QString GetDateInString() const { return NameAt(kTextNames, textFormat_); }
    void SetDateInString(QString name) { TakeName(kTextNames, name, textFormat_); }
    QString GetDayOfWeek() const { return NameAt(kWeekdayNames, weekday_ - 1); }
    void SetDayOfWeek(QString name) {
        // An unknown name leaves the weekday as it was, so weekday_ stays within 1 to 7.
        if (auto index = IndexOf(kWeekdayNames, name)) weekday_ = static_cast<std::uint16_t>(*index + 1);
        SetModifiedFlag();
    }

    std::int32_t GetFirstYear() const { return year_; }
    void SetFirstYear(std::int32_t v) { Take(year_, v, v > 0 && v <= 0xFFFF); }
    std::int32_t GetFirstMonth() const { return month_; }
    void SetFirstMonth(std::int32_t v) { Take(month_, v, v >= 1 && v <= 12); }
    std::int32_t GetFirstDay() const { return day_; }
    // The upper limit comes from the year and month held at this moment, so a caller sets those
    // two before the day.
    void SetFirstDay(std::int32_t v) { Take(day_, v, v >= 1 && v <= sv::DaysInMonth(year_, month_)); }
    std::int32_t GetFirstHour() const { return hour_; }
    void SetFirstHour(std::int32_t v) { Take(hour_, v, v >= 0 && v < 24); }
    std::int32_t GetFirstMinute() const { return minute_; }
    void SetFirstMinute(std::int32_t v) { Take(minute_, v, v >= 0 && v < 60); }
    std::int32_t GetFirstSecond() const { return second_; }
    void SetFirstSecond(std::int32_t v) { Take(second_, v, v >= 0 && v < 60); }

    // The interval is unsigned 32-bit but typed I4 for callers and project files: an I4 carries its bits, as the
    // getter gives them, and any other number must fit 1 to 2^32-1.
    std::int32_t GetIntervalInSec() const { return static_cast<std::int32_t>(interval_); }
    void SetIntervalInSec(const tv::Variant& v) {
        std::optional<std::uint32_t> seconds;
        if (v.Type() == tv::VarType::I4)
            seconds = static_cast<std::uint32_t>(*v.Get<std::int32_t>());
        else if (const auto converted = v.ChangeType(tv::VarType::UI4))
            seconds = *converted->Get<std::uint32_t>();
        // Zero, or a value that does not convert, leaves the old period in place. An I4 of -1
        // arrives here as 4294967295, and the getter gives it back as -1.
        if (seconds && *seconds > 0) interval_ = *seconds;
        SetModifiedFlag();
    }
    std::int32_t GetDelayInSec() const { return delay_; }
    void SetDelayInSec(std::int32_t v) {
        // A delay of zero or less is ignored, so delay_ stays positive.
        if (v > 0) delay_ = v;
        SetModifiedFlag();
    }
    tv::VBool GetBeep() const { return tv::VBool(beep_); }
    void SetBeep(tv::VBool on) {
        beep_ = on.raw != 0;
        SetModifiedFlag();
    }

private:
    enum Pin { kSwitchPin = 1, kEventPin, kDatePin, kTextPin, kManagerPin };
    // OnTimer compares against this number and leaves every other timer to the base class.
    static constexpr std::uint32_t kAlarmTimer = 511;

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Будильник"));
        using jov::PinType;
        AddPin(jov::Input(kSwitchPin, PinType::IN_BOOL, "Вкл/выкл", "Включение/выключение")
                   .Kind(jov::kind::kInteger)
                   .Flags(false, false));
        AddPin(jov::Output(kEventPin, PinType::OUT_BOOL, "Событие", "Срабатывание будильника")
                   .At(1, 0.25f)
                   .Kind(jov::kind::kInteger));
        AddPin(jov::Output(kDatePin, PinType::OUT_DOUBLE, "Время", "Время срабатывания в формате DATE")
                   .At(1, 0.5f)
                   .Kind(jov::kind::kDouble));
        AddPin(jov::Output(kTextPin, PinType::OUT_STRING, "Время", "Время срабатывания в виде текста")
                   .At(1, 0.75f)
                   .Kind(jov::kind::kText));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
    }

    void OnClose() override {
        // Cancelled first, so that no firing is pending while the base class closes.
        CancelAlarm();
        CJovBasicOle::OnClose();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        // Whatever the earlier run left pending is dropped on a start as well as on a stop; a
        // start then plans afresh from the current moment.
        CancelAlarm();
        if (RunFlag() && active_) ArmAlarm();
    }

    void RefreshData(const tv::Arrival& in) override {
        // The input counts only during a run. Unlike the Activate property it does not set the
        // modified flag.
        if (in.pin == kSwitchPin && RunFlag()) SetAlarmActive(in.AsInt());
        CJovBasicOle::RefreshData(in);
    }

    void SetAlarmActive(std::int32_t value) {
        // Only the low 16 bits decide: -1 and 1 switch on, 0 and 0x10000 switch off. Switching on
        // during a run plans again from now even when the clock was already active.
        if ((value & 0xFFFF) != 0) {
            active_ = true;
            if (RunFlag()) ArmAlarm();
        } else {
            active_ = false;
            CancelAlarm();
        }
    }

    // Shared by the setters of properties chosen by name: an unknown name keeps the old index, so
    // the index stays inside its table.
    template <std::size_t N>
    void TakeName(const std::array<const char*, N>& names, const QString& name, std::int32_t& index) {
        if (auto found = IndexOf(names, name)) index = *found;
        SetModifiedFlag();
    }
    // The caller judges the full 32-bit number before it is narrowed here: 65537 would otherwise
    // be stored as 1. The pending timer is not touched; a changed moment enters the plan at the
    // next ArmAlarm.
    void Take(std::uint16_t& field, std::int32_t value, bool valid) {
        if (valid) field = static_cast<std::uint16_t>(value);
        SetModifiedFlag();
    }

    void ArmAlarm() {
        CancelAlarm();
        // One reading of the clock serves both the plan and the wait until its first moment, so
        // the two cannot disagree.
        const QDateTime now = tv::Clock::WallNow();
        const sv::AlarmSettings settings{.repeat = static_cast<sv::Repeat>(repeat_),
                                         .afterDelay = startType_ == 1,
                                         .year = year_,
                                         .month = month_,
                                         .day = day_,
                                         .hour = hour_,
                                         .minute = minute_,
                                         .second = second_,
                                         .intervalSeconds = interval_,
                                         .delaySeconds = delay_};
        plan_ = sv::PlanAlarm(settings, now);
        // On settings that give no plan the failure is reported and no timer is set, as
        // CancelAlarm has already run. active_ stays as it was, so the next start tries again.
        if (!plan_) {
            ReportFailure(QStringLiteral("время первого срабатывания задано неверно"));
            return;
        }
        Schedule(plan_->first, now);
    }

    void Schedule(const QDateTime& at, const QDateTime& now) {
        next_ = at;
        // A moment already past would give a negative wait: 250 ms late gives -250, which becomes
        // 0, and the timer is set with no delay.
        SetTimer(kAlarmTimer, std::max<std::int64_t>(0, now.msecsTo(at)));
    }

    // Clearing next_ matters as much as killing the timer: a tick that still arrives finds it
    // invalid and does nothing. plan_ is kept, as ArmAlarm replaces it.
    void CancelAlarm() {
        KillTimer(kAlarmTimer);
        next_ = {};
    }

    void OnTimer(std::uint32_t id) override {
        if (id != kAlarmTimer) {
            CJovBasicOle::OnTimer(id);
            return;
        }
        // Every firing has its own wait, so the timer is ended here and set anew by Schedule if
        // another moment follows.
        KillTimer(kAlarmTimer);
        if (!plan_ || !next_.isValid()) return;
        const QDateTime now = tv::Clock::WallNow();
        // The outputs tell the moment the tick was handled, not the planned one, which may be
        // slightly earlier.
        lastAlarm_ = now;
        // The next firing is set before Alarm sends anything. Should a receiver answer by
        // switching the clock off, its cancel then comes last and holds; in the other order the
        // timer would be set again after it.
        const QDateTime next = sv::NextFiring(*plan_, next_, now);
        if (next.isValid())
            Schedule(next, now);
        else
            next_ = {};
        // A firing may be refused for the repeat mode, weekday or day. It then sends nothing, yet
        // the next one is already scheduled.
        if (sv::Rings(static_cast<sv::Repeat>(repeat_), weekday_, day_, now)) Alarm();
    }

    void Alarm() {
        // An index outside the table gives an empty format, and so an empty text, which is still
        // sent.
        const QString format = textFormat_ >= 0 && static_cast<std::size_t>(textFormat_) < kTextFormats.size()
                                   ? QString::fromUtf8(kTextFormats[textFormat_])
                                   : QString();
        // The text and the date go out between the 1 and the 0, so both have been sent by the time
        // the event falls. Both are made from lastAlarm_ and so name the same moment.
        SendValue(kEventPin, HelpString(), 1, jov::kind::kInteger);
        text_ = tv::TypedValue::FromText(FormatAlarmTime(format.toUtf8().constData(), lastAlarm_));
        SendTypedValue(kTextPin, HelpString(), &text_);
        SendDoubleValue(kDatePin, HelpString(), 14, sv::ToOleDate(lastAlarm_));
        SendValue(kEventPin, HelpString(), 0, jov::kind::kInteger);
        if (beep_) {
            // Made at the first beep and shared by all alarm clocks in the process.
            static const tv::PcmSound kBeep = tv::SineTone(1000, 0.1);
            beeper_.Play(kBeep);
        }
    }

    tv::TypedValue text_ = tv::TypedValue::FromText({});
    bool active_ = true;
    bool beep_ = false;
    // Index 3 of kRepeatNames, the weekly alarm.
    std::int32_t repeat_ = 3;
    std::int32_t startType_ = 0;
    std::int32_t textFormat_ = 0;
    // Placeholders only: the constructor puts the current local date and time over them, and over
    // weekday_.
    std::uint16_t year_ = 1970, month_ = 1, day_ = 1, hour_ = 0, minute_ = 0, second_ = 0;
    std::uint16_t weekday_ = 1;
    // Never 0: the setter refuses it.
    std::uint32_t interval_ = 5;
    std::int32_t delay_ = 5;
    QDateTime lastAlarm_;
    // Empty until the clock is first armed, and after settings that gave no plan.
    std::optional<sv::AlarmPlan> plan_;
    // Valid only while a firing is pending.
    QDateTime next_;
    tv::SoundPlayer beeper_;
};

JOV_COMPONENT(CJovAlarmClockCtrl,
              {.progId = "JOV.AlarmClock.1",
               .name = "Будильник",
               .group = jov::Group::Service,
               .icon = "⏰",
               .help = "Событие в заданный момент местного времени: однократно, раз в час, в сутки, "
                       "в неделю, в месяц или с заданным периодом, либо через заданную задержку "
                       "после запуска",
               .classId = "{84793F4A-47F4-4D9D-B544-57A18F1DC042}"})
