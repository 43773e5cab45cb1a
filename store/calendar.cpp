/*
 * Converts between the program's day numbers and dates by counting whole years from 1980 with the
 * calendar's own leap rule, then months within the year. Weekdays come from a separate real
 * Gregorian day count, so they stay true even where this calendar's leap years differ from the
 * real ones. ComputeSchedule builds on both directions: it offsets today's number by weekdays and
 * turns the results back into dates.
 */
#include "store/calendar.h"

#include "store/settings_header.h"

namespace vorn {
namespace {

constexpr uint16_t kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr uint16_t kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

uint16_t MonthLength(uint16_t year, uint16_t month) {
  // Expects month 1 to 12; the table is indexed without a check.
  return month == 2 && IsCalendarLeapYear(year) ? 29 : kMonthLength[month - 1];
}

// The real weekday of a date of the proleptic Gregorian calendar (0 = Sunday). A
// 29 February that only this calendar has counts as the 1 March after it.
uint16_t RealWeekday(int year, int month, int day) {
  // Days from 1 March of year 0 (Howard Hinnant's days_from_civil).
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = y / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long days = static_cast<long>(era) * 146097 + doe - 719468;  // 0 = 1 January 1970, a Thursday
  // Adding 7 keeps a negative remainder from going below zero, and 4 shifts day 0 (a Thursday) to
  // weekday 4, so days 0 gives 4 and days 3 gives 0 (Sunday).
  return static_cast<uint16_t>(((days % 7) + 7 + 4) % 7);
}

}  // namespace

bool IsCalendarLeapYear(uint16_t year) { return year % 4 == 0 && year % 400 != 0; }

void DateToDayNumber(uint16_t month, uint16_t day, uint16_t year, DayNumber& number, uint16_t& weekday) {
  number = 0;
  weekday = 0;
  uint32_t fullYear = year;
  // Years from 100 to 1979 stay as given and fail the 1980 check below.
  if (year < 80) fullYear = 2000u + year;
  else if (year < 100) fullYear = 1900u + year;
  // The day is checked against this calendar's month lengths, so 29/2/2000 is refused and
  // 29/2/2100 accepted.
  if (fullYear < 1980 || month < 1 || month > 12 || day < 1 || day > MonthLength(static_cast<uint16_t>(fullYear), month))
    return;
  // For example, 1 March 1980 gives 1 + 59 = 60, and 1980 is a leap year here, so it becomes 61.
  uint32_t n = day + kDaysBeforeMonth[month - 1];
  if (month > 2 && IsCalendarLeapYear(static_cast<uint16_t>(fullYear))) ++n;
  for (uint32_t y = 1980; y < fullYear; ++y) {
    n += IsCalendarLeapYear(static_cast<uint16_t>(y)) ? 366 : 365;
    // Stops as soon as the count leaves 16 bits, so a date too late for a DayNumber gives day 0.
    if (n > 0xFFFF) return;
  }
  if (n > 0xFFFF) return;
  number = static_cast<DayNumber>(n);
  weekday = RealWeekday(static_cast<int>(fullYear), month, day);
}

void DayNumberToDate(DayNumber number, uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& weekday) {
  uint32_t counted = 0;
  uint16_t y = 1980;
  // The strict comparison keeps a year's last day in that year: 366 stays 31 December 1980, and
  // 367 becomes 1 January 1981. Number 0 comes out as 1980, month 1, day 0.
  while (counted + (IsCalendarLeapYear(y) ? 366u : 365u) < number) {
    counted += IsCalendarLeapYear(y) ? 366u : 365u;
    ++y;
  }
  const uint32_t dayOfYear = number - counted;
  uint16_t m = 1;
  uint32_t monthsCounted = 0;
  // Stopping at December puts any remaining days there rather than in a thirteenth month.
  while (m < 12 && monthsCounted + MonthLength(y, m) < dayOfYear) {
    monthsCounted += MonthLength(y, m);
    ++m;
  }
  year = y;
  month = m;
  day = static_cast<uint16_t>(dayOfYear - monthsCounted);
  weekday = RealWeekday(y, m, day);
}

DateParts DayNumberToParts(DayNumber number) {
  DateParts parts;
  parts.Number = number;
  DayNumberToDate(number, parts.Year, parts.Month, parts.Day, parts.Weekday);
  return parts;
}

std::string DayNumberToText(DayNumber number) {
  const DateParts p = DayNumberToParts(number);
  return std::to_string(p.Month) + "/" + std::to_string(p.Day) + "/" + std::to_string(p.Year);
}

void ComputeSchedule(DayNumber today, uint16_t weekday, uint16_t hour, const Settings& settings,
                     DateParts& collectionDay, DateParts& distributionDate) {
  // The cutoff is still to come on an earlier weekday, or on the cutoff day itself before the
  // cutoff hour; otherwise both dates move a week on.
  const bool stillToCome =
      weekday < settings.CutoffDay || (weekday == settings.CutoffDay && hour < settings.CutoffHour);
  const int32_t week = stillToCome ? 0 : 7;
  // For example, today 5000 is a Friday (5), the cutoff is Friday at 12 and distribution is
  // Saturday (6): at hour 10 this gives 5000 and 5001, at hour 14 it gives 5007 and 5008.
  const int32_t collection = static_cast<int32_t>(today) + settings.CutoffDay - weekday + week;
  const int32_t distribution = static_cast<int32_t>(today) + settings.DistributionDay - weekday + week;
  collectionDay = DayNumberToParts(static_cast<DayNumber>(collection));
  distributionDate = DayNumberToParts(static_cast<DayNumber>(distribution));
}

}  // namespace vorn
