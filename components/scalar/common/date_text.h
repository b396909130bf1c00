// Dates as the date components write them: month names, the day.month.year text, a date shifted by months and years,
// and an OLE date-time value rounded to a step of seconds.
#pragma once

#include <QDate>
#include <QString>

namespace jov::dates {

// "Январь" ... "Декабрь", or the genitive "Января" ... "Декабря"; empty for a number outside 1 ... 12.
QString MonthName(int month, bool genitive);

// "05.03.2014".
QString DayMonthYear(const QDate& date);

// The date `months` (0 ... 11) and `years` later; a day that the new month lacks becomes its last day.
QDate ShiftedDate(const QDate& date, int months, int years);

// The value (days since 1899-12-30, the fraction the time of day) rounded once to whole steps of `precision`
// seconds (a step of one second unless 0 < precision < 1) and written "dd.mm.yyyy hh:mm:ss" with as many decimals
// as the precision has; without `withDate` the date and its blank are left out. Before 1899-12-30 the whole part
// counts the days back and the fraction is still the time of that day, as OLE dates have it. A value that is not
// finite, or with `withDate` one outside the dates 0100-01-01 ... 9999-12-31, gives "Invalid DateTime".
QString FormatDate(double value, bool withDate, double precision);

}  // namespace jov::dates
