#include <gtest/gtest.h>

#include <string>

#include "desk/desk_state.h"
#include "desk/reading.h"

namespace vorn {
namespace {

constexpr DayNumber kToday = 17000;

struct CurrentCase {
  const char* name;
  DayNumber firstDay;
  DayNumber lastDay;
  std::string title;
  bool current;
};

TEST(IsCurrent, TodayMustLieInThePeriodAndTheTitleMustCarryNoMark) {
  const CurrentCase cases[] = {
      {"first day today", kToday, kToday + 5, "Fire drill", true},
      {"last day today", kToday - 5, kToday, "Fire drill", true},
      {"one day only, today", kToday, kToday, "Fire drill", true},
      {"first day tomorrow", kToday + 1, kToday + 5, "Fire drill", false},
      {"last day yesterday", kToday - 5, kToday - 1, "Fire drill", false},
      {"last day before first day", kToday + 1, kToday - 1, "Fire drill", false},
      {"unapproved", kToday, kToday, "\x07" "Fire drill", false},
      {"removed", kToday, kToday, "\x08" "Fire drill", false},
      {"led by a control byte below the marks", kToday, kToday, std::string("\x00" "Fire", 5), false},
      {"led by TAB, just above the marks", kToday, kToday, "\x09" "Fire drill", true},
      {"a mark further on counts for nothing", kToday, kToday, "Fire\x08", true},
      {"led by a byte above 7Fh", kToday, kToday, "\x82t\x82", true},
      {"empty title", kToday, kToday, "", true},
      {"empty title out of its period", kToday + 1, kToday + 1, "", false},
  };
  Desk.Today.Number = kToday;
  for (const CurrentCase& c : cases) {
    IndexRecord record;
    record.FirstDay = c.firstDay;
    record.LastDay = c.lastDay;
    record.Title = c.title;
    EXPECT_EQ(IsCurrent(record), c.current) << c.name;
  }
}

TEST(IsCurrent, DaysCompareAsUnsignedNumbers) {
  Desk.Today.Number = 40000;  // above 32767: a signed comparison would get these wrong
  IndexRecord record;
  record.Title = "Late in the calendar";
  record.FirstDay = 39999;
  record.LastDay = 65535;
  EXPECT_TRUE(IsCurrent(record));
  record.FirstDay = 0;
  record.LastDay = 32767;
  EXPECT_FALSE(IsCurrent(record));
}

}  // namespace
}  // namespace vorn
