// FormatDateTime: the date moved to the nearest step, and the decimals that the resolution needs.
#include "components/detectors/common/date_time_text.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace jov::detectors {
namespace {

// The OLE date of a calendar time, computed apart from the code under test.
double OleDate(int year, int month, int day, int h, int m, double s) {
    const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(year, month, day)));
    return days + (h * 3600.0 + m * 60.0 + s) / 86400.0;
}

TEST(FormatDateTime, DecimalsFollowTheResolution) {
    const double date = OleDate(2026, 12, 21, 10, 15, 7.25);
    struct Case {
        double resolution;
        const char* text;
    };
    const Case cases[] = {
        {0.01, "21.12.2026 10:15:07.25"},
        {1, "21.12.2026 10:15:07"},
        {0.001, "21.12.2026 10:15:07.250"},
        {0.5, "21.12.2026 10:15:07.5"},
        {0.0078125, "21.12.2026 10:15:07.250000"},
        {2, "21.12.2026 10:15:07"},
        {0, "21.12.2026 10:15:07"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTime(date, c.resolution).toStdString(), c.text) << c.resolution;
}

TEST(FormatDateTime, RoundsToTheNearestStepAcrossMinutesAndDays) {
    EXPECT_EQ(FormatDateTime(OleDate(2026, 12, 21, 10, 15, 7.6), 1), QStringLiteral("21.12.2026 10:15:08"));
    EXPECT_EQ(FormatDateTime(OleDate(2026, 12, 21, 10, 59, 59.996), 0.01), QStringLiteral("21.12.2026 11:00:00.00"));
    EXPECT_EQ(FormatDateTime(OleDate(2026, 12, 31, 23, 59, 59.7), 1), QStringLiteral("01.01.2027 00:00:00"));
    // Whole seconds that the floating sums leave a hair below still print as themselves, at both resolutions.
    for (int s = 0; s < 60; ++s) {
        EXPECT_EQ(FormatDateTime(OleDate(2026, 3, 1, 17, 42, s), 1), QString::asprintf("01.03.2026 17:42:%02d", s));
        EXPECT_EQ(FormatDateTime(OleDate(2026, 3, 1, 17, 42, s), 0.01),
                  QString::asprintf("01.03.2026 17:42:%02d.00", s));
    }
}

TEST(FormatDateTime, DatesOutsideTheCalendarAreInvalid) {
    EXPECT_EQ(FormatDateTime(3.0e6, 1), QStringLiteral("Invalid DateTime"));
    EXPECT_EQ(FormatDateTime(-7.0e5, 1), QStringLiteral("Invalid DateTime"));
    EXPECT_EQ(FormatDateTime(std::nan(""), 1), QStringLiteral("Invalid DateTime"));
    // Below 0 the day counts back and the time of day forward: -1.25 is 29 December 1899, 06:00.
    EXPECT_EQ(FormatDateTime(-1.25, 1), QStringLiteral("29.12.1899 06:00:00"));
}

}  // namespace
}  // namespace jov::detectors
