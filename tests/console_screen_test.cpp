/*
 * Checks the FakeConsole behaviour that the other tests rely on: writing wraps and scrolls,
 * control bytes act instead of showing, and waits advance the virtual clock.
 */
#include <gtest/gtest.h>

#include "platform/fake_console.h"

namespace vorn {
namespace {

TEST(ConsoleScreen, WriteWrapsAtColumn80AndScrollsPastRow25) {
  FakeConsole con;
  con.SetAttribute(0x17);
  // The a and b fill columns 79 and 80, then c wraps past row 25. That scrolls every row up one,
  // so a and b end on row 24 and c lands at column 1 of row 25.
  con.GotoXY(79, 25);
  con.Write("abc");
  EXPECT_EQ(con.RowText(24, 79, 80), "ab");  // the old row 25 moved up
  EXPECT_EQ(con.CellAt(1, 25), (Cell{'c', 0x17}));
  EXPECT_EQ(con.WhereX(), 2);
  EXPECT_EQ(con.WhereY(), 25);
}

TEST(ConsoleScreen, ControlBytesMoveTheCursorInsteadOfShowing) {
  FakeConsole con;
  con.GotoXY(10, 3);
  // The \r\n pair returns to column 1 of the next row, and the bell byte is only counted.
  con.Write("ab\r\nc\x07");
  EXPECT_EQ(con.RowText(3, 10, 11), "ab");
  EXPECT_EQ(con.CellAt(1, 4).ch, 'c');
  EXPECT_EQ(con.Bells(), 1);
}

TEST(FakeConsoleClock, WaitsAdvanceTheVirtualClockAcrossMidnight) {
  FakeConsole con;
  con.SetClock({2026, 12, 31, 23, 59, 50, 0});
  // With no key queued, the 15000 ms wait runs out and moves 23:59:50 to 00:00:05 of the next day,
  // rolling the month and year over too.
  EXPECT_FALSE(con.WaitForKey(15000));
  const ClockReading now = con.Now();
  EXPECT_EQ(now.year, 2027);
  EXPECT_EQ(now.month, 1);
  EXPECT_EQ(now.day, 1);
  EXPECT_EQ(now.second, 5);
}

}  // namespace
}  // namespace vorn
