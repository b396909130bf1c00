// The quality marker: while the project runs, each text on its input leaves as a journal message with a date and
// time stamp, a separator and the colour of the last quality marker (normal, event, alarm or recovery).
#include "base/component.h"
#include "platform/files/numbers.h"
#include "platform/window/clock.h"

#include <QDateTime>

// Rewrites each incoming text as a typed value that carries its colour in the aux field. The
// inputs take two routes: a marker comes through RefreshData and is only remembered, while a text
// comes through RefreshDataU and causes a message to be sent. A marker thus colours the texts that
// follow it and must arrive before the one it is meant for. Markers are stored in any mode, but
// messages leave only while the project runs.
class CJOVTextLogQualMarkCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVTextLogQualMarkCtrl>& m) {
        using C = CJOVTextLogQualMarkCtrl;
        m.Property(1, "AddTime", "Добавлять метку времени к строке", &C::GetAddTime, &C::SetAddTime);
        m.Property(2, "NormalColor", "Цвет обычного текста", &C::GetColor<&C::normal_>, &C::SetColor<&C::normal_>);
        m.Property(3, "EventColor", "Цвет текста события, требующего внимания оператора", &C::GetColor<&C::event_>,
                   &C::SetColor<&C::event_>);
        m.Property(4, "AlarmColor", "Цвет текста ошибки или аварии", &C::GetColor<&C::alarm_>,
                   &C::SetColor<&C::alarm_>);
        m.Property(5, "PerfectColor", "Цвет текста перехода из ошибки в нормальное состояние",
                   &C::GetColor<&C::recovery_>, &C::SetColor<&C::recovery_>);
        m.Property(6, "devider", "Разделитель между временем и строкой: Не добавлять символ; Табуляция; Пробел;",
                   &C::GetDivider, &C::SetDivider);
        m.Property(7, "AddDate", "Добавлять метку даты к строке", &C::GetAddDate, &C::SetAddDate);
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    tv::VBool GetAddTime() const { return tv::VBool(addTime_); }
    void SetAddTime(tv::VBool on) {
        // Any nonzero raw value counts as true.
        addTime_ = on.raw != 0;
        SetModifiedFlag();
    }
    tv::VBool GetAddDate() const { return tv::VBool(addDate_); }
    void SetAddDate(tv::VBool on) {
        addDate_ = on.raw != 0;
        SetModifiedFlag();
    }
    // The field is a template argument, so this getter and the setter below serve all four
    // colours. Describe names the field for each property.
    template <std::int32_t CJOVTextLogQualMarkCtrl::*Field>
    std::int32_t GetColor() const {
        return this->*Field;
    }
    template <std::int32_t CJOVTextLogQualMarkCtrl::*Field>
    void SetColor(std::int32_t colour) {
        this->*Field = colour;
        SetModifiedFlag();
    }
    // Translates the stored characters back into the list's names. A separator that is none of the
    // three, for instance one loaded from a project, gives an empty name.
    QString GetDivider() const {
        if (separator_.isEmpty()) return QStringLiteral("Не добавлять символ");
        if (separator_ == u"\t") return QStringLiteral("Табуляция");
        if (separator_ == u" ") return QStringLiteral("Пробел");
        return {};
    }
    void SetDivider(QString name) {
        // Names are compared whole. An unknown name keeps the previous separator, yet the modified
        // flag is still set.
        if (name == u"Не добавлять символ")
            separator_.clear();
        else if (name == u"Табуляция")
            separator_ = QStringLiteral("\t");
        else if (name == u"Пробел")
            separator_ = QStringLiteral(" ");
        SetModifiedFlag();
    }

private:
    enum Pin { kTextPin = 1, kMarkerPin, kMessagePin, kManagerPin };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Маркер качества"));
        using jov::PinType;
        AddPin(jov::Input(kTextPin, PinType::IN_STRING, "Строка", "Входная строка")
                   .At(0, 1.0f / 3)
                   .Kind(jov::kind::kInteger)
                   .Flags(false, false));
        AddPin(jov::Input(kMarkerPin, PinType::IN_SIGNAL, "Маркер", "Маркер качества")
                   .At(0, 2.0f / 3)
                   .Kind(jov::kind::kFloat));
        AddPin(jov::Output(kMessagePin, PinType::OUT_STRING, "Сообщение", "Входная строка + маркер качества")
                   .Kind(6)
                   .Flags(true, false));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        // The last arguments here and below repeat the initialisers of the fields, so a changed
        // default has to be changed in both places.
        px.Exchange(QStringLiteral("True\\False, добавлять или не добавлять метку времени к строке"), addTime_, true);
        px.Exchange(QStringLiteral("True\\False, добавлять или не добавлять метку даты к строке"), addDate_, true);
        px.Exchange(QStringLiteral("Цвет обычного текста для вывода"), normal_, 16777215);
        px.Exchange(QStringLiteral("Цвет текста в случае возникновения события, требующего внимания оператора"), event_,
                    1043967);
        px.Exchange(
            QStringLiteral("Цвет текста в случае возникновения ошибки или аварии, требующих внимания оператора"),
            alarm_, 255);
        px.Exchange(QStringLiteral("Цвет текста, в случае перехода из ошибки в нормально состояние"), recovery_, 65280);
        // The characters themselves are exchanged, not the name shown in the property list.
        px.Exchange(QStringLiteral("Разделитель между временем и строкой"), separator_, QString());
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        // Stored without a range check or a run check. SendMarkedMessage tests the range when it
        // picks the colour.
        if (in.pin == kMarkerPin) marker_ = tv::TruncateToInt32(in.AsFloat());
        CJovBasicOle::RefreshData(in);
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        // The null test has to come before the dereference in the call.
        if (in.pin == kTextPin && RunFlag() && in.value != nullptr) SendMarkedMessage(*in.value);
        CJovBasicOle::RefreshDataU(in);
    }

    // The stamp as "dd.mm.yyyy - hh:mm:ss", or its date or time half alone.
    QString MakeStampText() const {
        // The clock is read once, so the date and time halves belong to the same moment even
        // around midnight.
        const QDateTime now = tv::Clock::WallNow().toLocalTime();
        const QDate d = now.date();
        const QTime t = now.time();
        // In "%.2d" the 2 is a minimum number of digits, so the year still prints in full: 5 March
        // 2024, 09:07:03 gives "05.03.2024 - 09:07:03".
        if (addDate_ && addTime_)
            return QString::asprintf("%.2d.%.2d.%.2d - %.2d:%.2d:%.2d", d.day(), d.month(), d.year(), t.hour(),
                                     t.minute(), t.second());
        if (addDate_) return QString::asprintf("%.2d.%.2d.%.2d", d.day(), d.month(), d.year());
        if (addTime_) return QString::asprintf("%.2d:%.2d:%.2d", t.hour(), t.minute(), t.second());
        return {};
    }

    // The message is the stamp, the separator and the incoming text; without a stamp, the text alone.
    void SendMarkedMessage(const tv::TypedValue& in) {
        const QString* text = in.Text();
        // A value without text counts as an empty string, and the message is still sent.
        QString message = text != nullptr ? *text : QString();
        // The separator appears only together with a stamp. With the time alone switched on and a
        // space as separator, "Pump on" leaves as "09:07:03 Pump on".
        if (addTime_ || addDate_) message = MakeStampText() + separator_ + message;
        // The position in this array is the marker's number, so the order must stay: 0 normal, 1
        // event, 2 alarm, 3 recovery. It is filled anew for each message, so a changed colour
        // property applies from the next text.
        const std::int32_t colours[] = {normal_, event_, alarm_, recovery_};
        tv::TypedValue out = tv::TypedValue::FromText(std::move(message));
        out.SetDouble(-1.0);
        // The range test keeps the index inside the four colours. Marker 2 picks alarm_, 255 by
        // default, while -1 or 4 gives 0 and not the normal colour.
        out.aux = marker_ >= 0 && marker_ <= 3 ? colours[marker_] : 0;
        SendTypedValue(kMessagePin, HelpString(), &out);
    }

    bool addTime_ = true;
    bool addDate_ = true;
    // Starts at 0, so texts that come before any marker take the normal colour. It is not among
    // the exchanged properties, and nothing in this class resets it between runs.
    std::int32_t marker_ = 0;
    std::int32_t normal_ = 16777215;
    std::int32_t event_ = 1043967;
    QString separator_;
    std::int32_t alarm_ = 255;
    std::int32_t recovery_ = 65280;
};

JOV_COMPONENT(CJOVTextLogQualMarkCtrl,
              {.progId = "JOV.TextLogQualMark.1",
               .name = "Маркер качества",
               .group = jov::Group::Service,
               .icon = "⚑",
               .help = "Сообщение для журнала: входная строка с меткой даты и времени и цветом последнего маркера "
                       "качества",
               .classId = "{3CB93EAF-DE88-42A9-8F51-ADF894C926CA}"})
