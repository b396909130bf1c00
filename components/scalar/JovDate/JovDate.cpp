// Date information: on a pulse of 1, the parts of the local date and time as numbers and texts, and the date
// shifted by a number of months and years.
#include "base/component.h"
#include "components/scalar/common/date_text.h"
#include "platform/window/clock.h"

#include <algorithm>

// One pulse reads the clock once and sends seven outputs from that reading: day, month number,
// month name, year, date, shifted date and time. Nothing is cached between pulses. The three
// properties affect two of the outputs: the grammatical case of the month name, and the months and
// years added for the shifted date. They take effect at the next pulse.
class CJovDateCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovDateCtrl>& m) {
        using C = CJovDateCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Declination", "Месяц в родительном падеже (Января, Февраля...)", &C::GetDeclination,
                   &C::SetDeclination);
        m.Property(2, "AddMonth", "Сдвиг следующей даты в месяцах: 0...11", &C::GetAddMonth, &C::SetAddMonth);
        m.Property(3, "AddYear", "Сдвиг следующей даты в годах", &C::GetAddYear, &C::SetAddYear);
    }

    tv::VBool GetDeclination() const { return tv::VBool(declination_); }
    void SetDeclination(tv::VBool v) {
        declination_ = static_cast<bool>(v);
        SetModifiedFlag();
    }
    std::int32_t GetAddMonth() const { return addMonth_; }
    void SetAddMonth(std::int32_t v) {
        // Twelve months or more are meant to be given as years, so 14 is cut to 11 and not carried
        // over; a negative shift becomes 0.
        addMonth_ = std::clamp(v, 0, 11);
        SetModifiedFlag();
    }
    std::int32_t GetAddYear() const { return addYear_; }
    void SetAddYear(std::int32_t v) {
        // The shift goes forward or not at all: -2 is stored as 0.
        addYear_ = std::max(v, 0);
        SetModifiedFlag();
    }

private:
    // The values are the pin numbers used for both creating and sending, with the outputs running
    // from 2 to 8; changing the order renumbers the pins.
    enum Pin { kPulse = 1, kDay, kMonth, kMonthName, kYear, kDate, kShiftedDate, kTime };

    void OnCreate() override {
        using jov::PinType;
        SetNumberedCaption(QStringLiteral("Информация о дате"));
        AddPin(jov::Input(kPulse, PinType::IN_BOOL, "Импульс", "Импульс для отправки даты"));
        // The seven outputs stand at multiples of one eighth, which spaces them evenly along the
        // side.
        AddPin(jov::Output(kDay, PinType::OUT_SIGNAL, "Число", "Число").At(0.125f));
        AddPin(jov::Output(kMonth, PinType::OUT_SIGNAL, "Месяц", "Месяц (численное значение)").At(0.25f));
        AddPin(jov::Output(kMonthName, PinType::OUT_STRING, "Месяц", "Месяц (строковое значение)").At(0.375f));
        AddPin(jov::Output(kYear, PinType::OUT_SIGNAL, "Год", "Год").At(0.5f));
        AddPin(jov::Output(kDate, PinType::OUT_STRING, "Тек. дата", "Текущая дата").At(0.625f));
        AddPin(jov::Output(kShiftedDate, PinType::OUT_STRING, "Сл. дата", "Дата с учетом сдвига").At(0.75f));
        AddPin(jov::Output(kTime, PinType::OUT_STRING, "Время", "Текущее время").At(0.875f));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        // The two version tests differ on purpose of format: data of version 0x10000 exactly holds
        // the month-name flag but no shifts, so reading the shifts there would ask for values that
        // were not saved.
        if (LoadedVersion() >= 0x10000) px.Exchange(QStringLiteral("Склонение месяцев"), declination_, false);
        if (LoadedVersion() > 0x10000) {
            px.Exchange(QStringLiteral("Количество месяцев для вычисления следующей даты"), addMonth_, 0);
            px.Exchange(QStringLiteral("Количество лет для вычисления следующей даты"), addYear_, 0);
            // Loading bypasses the setters, so their limits are applied again here.
            addMonth_ = std::clamp(addMonth_, 0, 11);
            addYear_ = std::max(addYear_, 0);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        // A 0 or any other value on the pin sends nothing, so the falling edge of a pulse does not
        // repeat the date.
        if (in.pin == kPulse && in.bits == 1) SendDate();
        CJovBasicOle::RefreshData(in);
    }

    // Wraps a text as a typed value for the string outputs; the local outlives the call that
    // receives its address.
    void SendText(std::int32_t pin, const QString& text) {
        const tv::TypedValue out = tv::TypedValue::FromText(text, jov::kind::kText);
        SendTypedValue(pin, HelpString(), &out);
    }

    void SendDate() {
        // Date and time come from this single reading, so a pulse just before midnight cannot pair
        // the old day with the new time.
        const QDateTime now = tv::Clock::WallNow().toLocalTime();
        const QDate date = now.date();
        const QTime time = now.time();
        // Numbers leave as floats, which hold days, months and years exactly.
        SendValue(kDay, HelpString(), static_cast<float>(date.day()));
        SendValue(kMonth, HelpString(), static_cast<float>(date.month()));
        SendText(kMonthName, jov::dates::MonthName(date.month(), declination_));
        SendValue(kYear, HelpString(), static_cast<float>(date.year()));
        SendText(kDate, jov::dates::DayMonthYear(date));
        SendText(kShiftedDate, jov::dates::DayMonthYear(jov::dates::ShiftedDate(date, addMonth_, addYear_)));
        // Each part is padded to two digits and fractions of a second are dropped: 9:05:07.8 gives
        // 09:05:07.
        SendText(kTime, QString::asprintf("%02d:%02d:%02d", time.hour(), time.minute(), time.second()));
    }

    bool declination_ = false;
    std::int32_t addMonth_ = 0;
    std::int32_t addYear_ = 0;
};

JOV_COMPONENT(CJovDateCtrl, {.progId = "JOV.Date.1",
                             .name = "Информация о дате",
                             .group = jov::Group::Scalar,
                             .icon = "📅",
                             .help = "По импульсу посылает части текущей даты и времени и дату со сдвигом"})
