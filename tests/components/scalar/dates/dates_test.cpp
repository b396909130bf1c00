// The date information, the date converter and the calendar on the rig.
#include "tests/components/scalar/dates/fixture.h"

#include "platform/automation/prop_exchange.h"
#include "platform/window/clock.h"

#include <QApplication>
#include <QDateEdit>

namespace scalar_dates_test {
namespace {

using ::testing::ElementsAre;

// The pulse value 2 goes first and must give nothing, so the single-element ElementsAre checks
// below prove both that 1 triggers the sending and that it sends each part once.
TEST_F(RigTest, DateSendsThePartsOfNowOnAPulseOfOne) {
    rig::Instance& date = Make("JOV.Date.1");
    // Declination selects the genitive month name that pin 4 is compared with further down.
    date.Set(u"Declination", tv::VBool(true));
    date.SendInt(1, 2);
    EXPECT_TRUE(date.SentOn(2).empty());
    date.SendInt(1, 1);
    const QDateTime now = tv::Clock::WallNow().toLocalTime();  // the clock stands still in the rig
    const QDate today = now.date();
    EXPECT_THAT(Floats(date, 2), ElementsAre(static_cast<float>(today.day())));
    EXPECT_THAT(Floats(date, 3), ElementsAre(static_cast<float>(today.month())));
    EXPECT_THAT(Floats(date, 5), ElementsAre(static_cast<float>(today.year())));
    const char* genitive[] = {"Января", "Февраля", "Марта",    "Апреля",  "Мая",    "Июня",
                              "Июля",   "Августа", "Сентября", "Октября", "Ноября", "Декабря"};
    // QDate counts months from 1 and the table from 0, so March, month 3, reads genitive[2],
    // "Марта".
    EXPECT_EQ(LastText(date, 4), QString::fromUtf8(genitive[today.month() - 1]));
    EXPECT_EQ(LastText(date, 6), today.toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(LastText(date, 7), today.toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(LastText(date, 8), now.time().toString(QStringLiteral("hh:mm:ss")));
    EXPECT_EQ(date.Last(2)->kind, jov::kind::kFloat);
}

// Out-of-range values are moved to the nearest bound, not refused: 14 months becomes 11 and -3
// years becomes 0. The in-range values set afterwards are the ones that shift the date and survive
// saving.
TEST_F(RigTest, DateShiftPropertiesAreBoundedAndSaved) {
    rig::Instance& date = Make("JOV.Date.1");
    date.Set(u"AddMonth", 14);
    date.Set(u"AddYear", -3);
    EXPECT_EQ(date.Get(u"AddMonth")->ToInt32(), 11);
    EXPECT_EQ(date.Get(u"AddYear")->ToInt32(), 0);
    date.Set(u"AddMonth", 1);
    date.Set(u"AddYear", 2);
    date.SendInt(1, 1);
    const QDate today = tv::Clock::WallNow().toLocalTime().date();
    const QDate shifted = today.addMonths(1).addYears(2);  // Qt keeps the day within the month as well
    EXPECT_EQ(LastText(date, 7), shifted.toString(QStringLiteral("dd.MM.yyyy")));

    rig::Instance& loaded = rig_.SaveAndOpen(date);
    EXPECT_EQ(loaded.Get(u"AddMonth")->ToInt32(), 1);
    EXPECT_EQ(loaded.Get(u"AddYear")->ToInt32(), 2);
}

TEST_F(RigTest, ConverterWritesDoublesOfKind14Only) {
    rig::Instance& converter = Make("JOV.ConverterDATEtoStr.1");
    // The value counts days from 30.12.1899, with the time as a fraction of 86400 seconds.
    // 05.03.2014 is day 41703, and 12:34:56.789 is 45296.789 s, a fraction of about 0.52427.
    const double v = QDate(1899, 12, 30).daysTo(QDate(2014, 3, 5)) + (12 * 3600 + 34 * 60 + 56.789) / 86400.0;
    // Precision is still at its default here, and the expected 56.79 shows that it rounds 56.789
    // to hundredths.
    converter.SendDouble(1, v);
    converter.Set(u"NeedData", tv::VBool(false));
    // With a step of 0.25 s, 56.789 is 227.16 steps, which rounds to 227 and gives 56.75.
    converter.Set(u"Precision", 0.25f);
    converter.SendDouble(1, v);
    // Neither this double nor the float after it may add a text, which is why the expected list
    // ends at two entries.
    converter.SendDouble(1, v, jov::kind::kFloat);  // another kind
    converter.Send(1, 5.0f);
    EXPECT_THAT(Texts(converter, 2),
                ElementsAre(QStringLiteral("05.03.2014 12:34:56.79"), QStringLiteral("12:34:56.75")));
}

TEST_F(RigTest, ConverterPrecisionIsBounded) {
    rig::Instance& converter = Make("JOV.ConverterDATEtoStr.1");
    converter.Set(u"Precision", 5.0f);
    EXPECT_EQ(converter.Get(u"Precision")->ToFloat(), 1.0f);
    // A step of zero would leave nothing to round to, so the lower bound is 1e-6 rather than 0.
    // That step also gives the six decimals expected below, where 0.5 of a day is noon.
    converter.Set(u"Precision", 0.0f);
    EXPECT_EQ(converter.Get(u"Precision")->ToFloat(), 1e-6f);
    converter.Set(u"NeedData", tv::VBool(false));
    converter.SendDouble(1, 0.5);
    EXPECT_EQ(LastText(converter, 2), QStringLiteral("12:00:00.000000"));
}

class CalendarTest : public RigTest {
protected:
    // The operator view's date editor.
    static QDateEdit* Picker() {
        // This returns the first date editor found in the whole application, so a test using it
        // should have only one calendar with an operator view. Callers must check for null before
        // using the result.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* picker = qobject_cast<QDateEdit*>(w)) return picker;
        return nullptr;
    }
};

TEST_F(CalendarTest, ChosenDateGoesOutInTheFormat) {
    rig::Instance& calendar = Make("JOV.DateTimeCtrl.1", true);
    ASSERT_FALSE(calendar.Shot().isNull());
    QDateEdit* picker = Picker();
    ASSERT_NE(picker, nullptr);
    picker->setDate(QDate(2014, 3, 5));
    // Each setDate call uses a different date, because QDateEdit signals a change only when the
    // date really changes. Repeating a date would leave the new format untried.
    calendar.Set(u"DateFormat", QStringLiteral("ГГГГ-ММ-ДД"));
    picker->setDate(QDate(2015, 11, 30));
    calendar.Set(u"DateFormat", QStringLiteral("dd.mm.yy"));
    picker->setDate(QDate(2016, 1, 2));
    // The first text uses the default format, whose two-letter "ГГ" still writes a four-digit
    // year. Lower-case Latin letters are not a usable format, yet the choice is still sent, as an
    // empty text.
    EXPECT_THAT(Texts(calendar, 1), ElementsAre(QStringLiteral("05.03.2014"), QStringLiteral("2015-11-30"), QString()));
    EXPECT_TRUE(calendar.Last(1)->fromOperator);
}

TEST_F(CalendarTest, OperatorViewShowsThePickerAndFormatIsSaved) {
    rig::Instance& calendar = Make("JOV.DateTimeCtrl.1", true);
    rig_.Run(true);
    const QImage shot = calendar.Shot();
    ASSERT_EQ(shot.size(), QSize(130, 24));
    // The editor's date is written in dark letters on its light field.
    int dark = 0;
    // Only the left half is scanned, x from 0 to 64, because Qt draws the editor's buttons at the
    // right and their dark arrows could pass for text.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width() / 2; ++x)
            dark += qGray(shot.pixel(x, y)) < 100 && qAlpha(shot.pixel(x, y)) == 255 ? 1 : 0;
    EXPECT_GT(dark, 20);

    calendar.Set(u"DateFormat", QStringLiteral("ГГГГ-ММ-ДД"));
    // A second calendar must still show the default, which proves that the format belongs to one
    // instance and is not shared.
    EXPECT_EQ(Make("JOV.DateTimeCtrl.1").Get(u"DateFormat")->ToText(), QStringLiteral("ДД.ММ.ГГ"));
    rig::Instance& loaded = rig_.SaveAndOpen(calendar);
    EXPECT_EQ(loaded.Get(u"DateFormat")->ToText(), QStringLiteral("ГГГГ-ММ-ДД"));
}

}  // namespace
}  // namespace scalar_dates_test
