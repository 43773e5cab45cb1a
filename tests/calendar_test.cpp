// The calendar of day numbers: day 1 is 1 January 1980; 2000 is a common year and
// 2100 a leap year, as stored day numbers require; weekdays are the real ones.
#include <gtest/gtest.h>

#include "store/calendar.h"
#include "store/settings_header.h"

namespace vorn {
namespace {

// One date as month, day and year, with the day number and weekday it should give; weekday 0 is
// Sunday, so 1 January 1980, a Tuesday, has weekday 2.
struct DateCase {
  uint16_t month, day, year;
  DayNumber number;
  uint16_t weekday;
};

// Two-digit years 0 to 79 read as 2000 to 2079: 1/1/0 is day 7306, one past 12/31/99 at 7305.
// Across February 2000 the number steps by one, 7364 to 7365, while the weekday jumps from Monday
// to Wednesday, because this calendar has no 29 February 2000.
TEST(Calendar, DatesConvertToDayNumbersAndRealWeekdays) {
  const DateCase cases[] = {
      {1, 1, 1980, 1, 2},      {12, 31, 1980, 366, 3},  {1, 1, 1981, 367, 4},
      {3, 6, 1993, 4814, 6},   {3, 6, 93, 4814, 6},     {2, 29, 1996, 5904, 4},
      {2, 28, 2000, 7364, 1},  {3, 1, 2000, 7365, 3},   {12, 12, 2026, 17147, 6},
      {12, 13, 26, 17148, 0},  {1, 1, 0, 7306, 6},      {2, 29, 2100, 43889, 1},
      {3, 1, 2100, 43890, 1},  {12, 31, 2079, 36524, 0},
      // Two-digit years 80 to 99 are the years 1980 to 1999, and nothing later.
      {1, 1, 80, 1, 2},        {12, 31, 99, 7305, 5},
  };
  for (const DateCase& c : cases) {
    // Preset to values the call must overwrite, so a conversion that leaves its outputs alone
    // cannot pass.
    DayNumber number = 1;
    uint16_t weekday = 9;
    DateToDayNumber(c.month, c.day, c.year, number, weekday);
    EXPECT_EQ(number, c.number) << c.month << "/" << c.day << "/" << c.year;
    EXPECT_EQ(weekday, c.weekday) << c.month << "/" << c.day << "/" << c.year;
  }
}

// Each date here is out of range or does not exist in this calendar: 29 February 2000, 29 February
// 1981, day 0 or 32, month 0 or 13, 1979, the three-digit year 100, and 2160, past the last day
// number. Both outputs must come back 0.
TEST(Calendar, DatesTheCalendarCannotHoldGiveDayZero) {
  const DateCase cases[] = {
      {2, 29, 2000, 0, 0}, {2, 29, 1981, 0, 0}, {4, 31, 1990, 0, 0}, {13, 1, 1990, 0, 0}, {0, 1, 1990, 0, 0},
      {1, 0, 1990, 0, 0},  {1, 32, 1990, 0, 0}, {1, 1, 1979, 0, 0},  {1, 1, 100, 0, 0},   {1, 1, 2160, 0, 0},
  };
  for (const DateCase& c : cases) {
    DayNumber number = 1;
    uint16_t weekday = 9;
    DateToDayNumber(c.month, c.day, c.year, number, weekday);
    EXPECT_EQ(number, 0) << c.month << "/" << c.day << "/" << c.year;
    EXPECT_EQ(weekday, 0) << c.month << "/" << c.day << "/" << c.year;
  }
}

// Day 0 still converts, as the day before 1 January 1980 written 1/0/1980 with weekday Monday; the
// highest day number, 65535, falls in 2159.
TEST(Calendar, DayNumbersConvertBackToDatesAndTexts) {
  struct Case {
    DayNumber number;
    const char* text;
    uint16_t weekday;
  };
  const Case cases[] = {
      {0, "1/0/1980", 1},        {1, "1/1/1980", 2},       {366, "12/31/1980", 3}, {4814, "3/6/1993", 6},
      {7364, "2/28/2000", 1},    {7365, "3/1/2000", 3},    {17147, "12/12/2026", 6}, {43889, "2/29/2100", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DayNumberToText(c.number), c.text);
    EXPECT_EQ(DayNumberToParts(c.number).Weekday, c.weekday) << c.text;
  }
  EXPECT_EQ(DayNumberToParts(65535).Year, 2159);
}

TEST(Calendar, EveryDayNumberSurvivesTheRoundTripAndWeekdaysFollowEachOther) {
  uint16_t previousWeekday = 1;  // day 0, 31 December 1979, a Monday
  // n is 32 bits wide so that n <= 65535 can become false and end the loop after the last day
  // number.
  for (uint32_t n = 1; n <= 65535; ++n) {
    const DateParts p = DayNumberToParts(static_cast<DayNumber>(n));
    DayNumber back = 0;
    uint16_t weekday = 0;
    DateToDayNumber(p.Month, p.Day, p.Year, back, weekday);
    ASSERT_EQ(back, n) << DayNumberToText(static_cast<DayNumber>(n));
    ASSERT_EQ(weekday, p.Weekday);
    // The real 29 February 2000 has no day number; the 29 February 2100 that only
    // this calendar has shares the real weekday of the day after.
    uint16_t step = 1;
    if (p.Month == 3 && p.Day == 1 && p.Year == 2000) step = 2;
    if (p.Month == 3 && p.Day == 1 && p.Year == 2100) step = 0;
    ASSERT_EQ(weekday, (previousWeekday + step) % 7) << DayNumberToText(static_cast<DayNumber>(n));
    previousWeekday = weekday;
  }
}

TEST(Calendar, ScheduleMovesToNextWeekOnceTheCutoffHasPassed) {
  Settings s;
  s.CutoffDay = 1;  // Monday 9:00
  s.CutoffHour = 9;
  s.DistributionDay = 1;
  // Day numbers in December 2026: Sunday the 13th, Monday the 14th, Tuesday the 15th and Monday
  // the 21st.
  const DayNumber sunday = 17148, monday = 17149, tuesday = 17150, nextMonday = 17156;
  struct Case {
    const char* when;
    DayNumber today;
    uint16_t weekday, hour;
    DayNumber collection;
  };
  // Before Monday 9:00 the collection is that same Monday; from 9:00 on, the hour itself included,
  // it moves a week on to 17156.
  const Case cases[] = {
      {"Sunday 10:00", sunday, 0, 10, monday},
      {"Monday 8:00", monday, 1, 8, monday},
      {"Monday 9:00", monday, 1, 9, nextMonday},
      {"Tuesday 0:00", tuesday, 2, 0, nextMonday},
  };
  for (const Case& c : cases) {
    DateParts collection, distribution;
    ComputeSchedule(c.today, c.weekday, c.hour, s, collection, distribution);
    EXPECT_EQ(collection.Number, c.collection) << c.when;
    EXPECT_EQ(collection.Weekday, 1) << c.when;
    EXPECT_EQ(distribution.Number, c.collection) << c.when;
  }
  // Distribution on Thursday with a Monday cutoff: the distribution of the same week.
  s.DistributionDay = 4;
  DateParts collection, distribution;
  ComputeSchedule(tuesday, 2, 12, s, collection, distribution);
  // From Tuesday 17150 the collection is Monday 17156, and the Thursday after it is 17159, nine
  // days on.
  EXPECT_EQ(distribution.Number, tuesday + 9);
  EXPECT_EQ(DayNumberToText(distribution.Number), "12/24/2026");
}

}  // namespace
}  // namespace vorn
