// The program's own calendar of day numbers: day 1 is 1 January 1980, 0 is no date.
// Stored day numbers depend on these rules: a year divisible by 4 is a leap year
// unless it is divisible by 400, so 2000 has no 29 February and 2100 has one.
// Weekdays, though, are the real weekdays of the dates.
#pragma once
#include <cstdint>
#include <string>

namespace vorn {

using DayNumber = uint16_t;

// A day number with its date; weekday 0 is Sunday.
struct DateParts {
  DayNumber Number = 0;
  uint16_t Year = 0, Month = 0, Day = 0, Weekday = 0;
};

struct Settings;

bool IsCalendarLeapYear(uint16_t year);
// Month 1-12, day within the month, year 80-99 (1980-1999), 0-79 (2000-2079) or a
// full year from 1980. A date the calendar cannot hold gives day 0, weekday 0.
void DateToDayNumber(uint16_t month, uint16_t day, uint16_t year, DayNumber& number, uint16_t& weekday);
void DayNumberToDate(DayNumber number, uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& weekday);
DateParts DayNumberToParts(DayNumber number);
std::string DayNumberToText(DayNumber number);  // month/day/year, e.g. 3/6/1993
// The coming collection and distribution dates from today's day number, weekday and
// hour and the schedule settings.
void ComputeSchedule(DayNumber today, uint16_t weekday, uint16_t hour, const Settings& settings,
                     DateParts& collectionDay, DateParts& distributionDate);

}  // namespace vorn
