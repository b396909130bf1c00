// Calendar: a date picker on the run screen whose chosen date goes out as text in one of two formats.
#include "base/component.h"
#include "platform/window/clock.h"

#include <QDateEdit>

namespace {

const QString kDayMonthYear = QStringLiteral("ДД.ММ.ГГ");
const QString kIsoDate = QStringLiteral("ГГГГ-ММ-ДД");

// The date in the chosen format; any format but the two known ones gives the empty text.
QString DateText(const QDate& date, const QString& format) {
    if (format == kDayMonthYear) return QString::asprintf("%02d.%02d.%02d", date.day(), date.month(), date.year());
    if (format == kIsoDate) return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
    return {};
}

}  // namespace

class CJOVDateTimeCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVDateTimeCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "DateFormat", "Формат даты: ДД.ММ.ГГ или ГГГГ-ММ-ДД", &CJOVDateTimeCtrl::GetDateFormat,
                   &CJOVDateTimeCtrl::SetDateFormat);
    }

    QString GetDateFormat() const { return format_; }
    void SetDateFormat(QString v) {
        format_ = std::move(v);
        SetModifiedFlag();
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }

    // The operator instance shows the platform's date editor with a calendar pop-up; the view that owns the widget
    // keeps it to the window's size.
    QWidget* CreateChildWidget(QWidget* parent) override {
        if (!IsOperatorInstance()) return nullptr;
        auto* picker = new QDateEdit(tv::Clock::WallNow().toLocalTime().date(), parent);
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // The widget may outlive this control; the handle, never reused, tells whether the control still lives.
        const tv::WindowHandle self = Handle();
        QObject::connect(picker, &QDateEdit::dateChanged, picker, [this, self](const QDate& date) {
            if (tv::IsWindow(self)) OnDateChanged(date);
        });
        return picker;
    }

private:
    enum Pin { kDate = 1 };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Календарь"));
        ApplyStandardSize(115, 45, 130, 24, true);
        AddPin(jov::Output(kDate, jov::PinType::OUT_STRING, "Дата", "Выбранная дата"));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() > 0x10000) px.Exchange(QStringLiteral("Формат даты"), format_, kDayMonthYear);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void OnDateChanged(const QDate& date) {
        const tv::TypedValue out = tv::TypedValue::FromText(DateText(date, format_), jov::kind::kText);
        SendTypedValue(kDate, HelpString(), &out);
    }

    QString format_ = kDayMonthYear;
};

JOV_COMPONENT(CJOVDateTimeCtrl, {.progId = "JOV.DateTimeCtrl.1",
                                 .name = "Календарь",
                                 .group = jov::Group::Scalar,
                                 .icon = "📆",
                                 .inOperate = true,
                                 .help = "Посылает строкой дату, выбранную оператором в календаре"})
