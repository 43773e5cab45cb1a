/*
 * Drives the frame and heading drawers on the test console from ConsoleKitTest and checks cell by
 * cell what they leave. ExpectFrame checks an outline one cell outside a rectangle. The standard
 * screen is three such boxes, and the box clearers blank their interiors. HeadingTest sets a
 * heading and a clock in SetUp, and its Draw always draws the standard screen before the heading,
 * so each case starts from blank boxes. The background colour picks the attribute pair: 1 gives
 * 0x17 and 0x71, and 0 gives 0x07 and 0x70.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/screen_frame.h"
#include "store/calendar.h"
#include "support/console_kit_fixture.h"

namespace vorn {
namespace {

// These are the bytes the frame drawer writes for corners and edges. ExpectFrame expects each of
// them with the attribute that was current when the frame was drawn.
constexpr uint8_t kTopLeft = 0xC9, kHorizontal = 0xCD, kTopRight = 0xBB;
constexpr uint8_t kVertical = 0xBA, kBottomLeft = 0xC8, kBottomRight = 0xBC;

using FrameTest = ConsoleKitTest;

// Checks the whole outline of a frame around the rectangle, one cell outside it.
void ExpectFrame(const Console& con, int top, int left, int bottom, int right, uint8_t attr) {
  // Arguments come as top, left, bottom, right, as DrawFrame takes them, but CellAt takes column
  // then row. So the top left corner is read at column left - 1, row top - 1.
  EXPECT_EQ(con.CellAt(left - 1, top - 1), (Cell{kTopLeft, attr})) << "top left of " << top << "," << left;
  EXPECT_EQ(con.CellAt(right + 1, top - 1), (Cell{kTopRight, attr})) << "top right of " << top << "," << left;
  EXPECT_EQ(con.CellAt(left - 1, bottom + 1), (Cell{kBottomLeft, attr})) << "bottom left of " << top << "," << left;
  EXPECT_EQ(con.CellAt(right + 1, bottom + 1), (Cell{kBottomRight, attr})) << "bottom right of " << top << "," << left;
  // Edges span only left..right and top..bottom, because the four corner checks above cover the
  // outer cells.
  for (int c = left; c <= right; ++c) {
    EXPECT_EQ(con.CellAt(c, top - 1), (Cell{kHorizontal, attr})) << "column " << c;
    EXPECT_EQ(con.CellAt(c, bottom + 1), (Cell{kHorizontal, attr})) << "column " << c;
  }
  for (int r = top; r <= bottom; ++r) {
    EXPECT_EQ(con.CellAt(left - 1, r), (Cell{kVertical, attr})) << "row " << r;
    EXPECT_EQ(con.CellAt(right + 1, r), (Cell{kVertical, attr})) << "row " << r;
  }
}

TEST_F(FrameTest, FramePutsDoubleLinesOneCellOutsideTheRectangle) {
  FillScreen('.');
  con.SetAttribute(0x1E);
  // For this rectangle the corners land at columns 4 and 78 on rows 9 and 19, which the next four
  // checks state as plain numbers.
  DrawFrame(10, 5, 18, 77);
  ExpectFrame(con, 10, 5, 18, 77, 0x1E);
  EXPECT_EQ(con.CellAt(4, 9).ch, kTopLeft);
  EXPECT_EQ(con.CellAt(78, 9).ch, kTopRight);
  EXPECT_EQ(con.CellAt(4, 19).ch, kBottomLeft);
  EXPECT_EQ(con.CellAt(78, 19).ch, kBottomRight);
  // Inside and outside are left alone.
  EXPECT_EQ(con.RowText(14, 5, 77), std::string(73, '.'));
  // Row 8 lies just above the top edge on row 9, and columns 3 and 79 lie just beside the side
  // edges at 4 and 78.
  EXPECT_EQ(con.RowText(8), std::string(80, '.'));
  EXPECT_EQ(con.CellAt(3, 14).ch, '.');
  EXPECT_EQ(con.CellAt(79, 14).ch, '.');
}

TEST_F(FrameTest, FrameOnTheScreenEdgeNeverScrollsTheScreen) {
  // This frame reaches column 80 of row 25, the screen's last cell. Finding the top edge still on
  // row 1 shows that no row moved up.
  DrawFrame(2, 2, 24, 79);
  ExpectFrame(con, 2, 2, 24, 79, 0x07);
  // The outline is 3 by 3, covering columns and rows 4 to 6.
  DrawFrame(5, 5, 5, 5);  // a single cell
  ExpectFrame(con, 5, 5, 5, 5, 0x07);
}

TEST_F(FrameTest, ClearAreaBlanksExactlyTheRectangleInTheCurrentColours) {
  struct Case {
    int top, left, bottom, right;
  };
  // The last two cases reach the bottom right cell and cover the whole screen, where a clear that
  // scrolled would show up.
  const Case cases[] = {{10, 5, 18, 77}, {3, 3, 3, 3}, {24, 70, 25, 80}, {1, 1, 25, 80}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.top << "," << k.left << " to " << k.bottom << "," << k.right);
    FillScreen('x');
    con.SetAttribute(0x17);
    // ClearArea takes int16_t bounds, hence the casts.
    ClearArea(static_cast<int16_t>(k.top), static_cast<int16_t>(k.left), static_cast<int16_t>(k.bottom),
              static_cast<int16_t>(k.right));
    for (int r = 1; r <= kScreenRows; ++r)
      for (int c = 1; c <= kScreenColumns; ++c) {
        const bool inside = r >= k.top && r <= k.bottom && c >= k.left && c <= k.right;
        // 0x4E is the attribute the fill left outside the rectangle. ASSERT stops at the first
        // wrong cell instead of reporting up to 2000 of them.
        ASSERT_EQ(con.CellAt(c, r), inside ? (Cell{' ', 0x17}) : (Cell{'x', 0x4E})) << "at " << c << "," << r;
      }
  }
}

TEST_F(FrameTest, ClearAreaOfAnEmptyRectangleWritesNothing) {
  FillScreen('x');
  // The first call has its bottom one row above its top, and the second has its right one column
  // left of its left. Both rectangles are empty, so neither call may touch a cell.
  ClearArea(10, 5, 9, 77);
  ClearArea(10, 5, 18, 4);
  for (int r = 1; r <= kScreenRows; ++r) EXPECT_EQ(con.RowText(r), std::string(80, 'x')) << "row " << r;
}

TEST_F(FrameTest, BoxClearersBlankTheBoxInsideItsFrame) {
  struct Case {
    const char* name;
    void (*clear)(const ScreenStyle&);
    int top, bottom;
  };
  // The heading box spans rows 2 to 7, the work box 10 to 18 and the help box 21 to 24, all over
  // columns 5 to 77 inside their frames.
  const Case cases[] = {{"heading", ClearHeadingBox, 2, 7}, {"work", ClearWorkBox, 10, 18}, {"help", ClearHelpBox, 21, 24}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Background 1 makes the normal attribute 0x17, which both the cleared cells and the kept
    // frame must carry.
    style.BackgroundColour = 1;
    DrawStandardScreen(style);
    for (int r = k.top; r <= k.bottom; ++r) {
      // Each interior row gets 73 x's, covering columns 5 to 77, so the clearer has something to
      // remove.
      con.GotoXY(5, r);
      con.Write(std::string(73, 'x'));
    }
    k.clear(style);
    for (int r = k.top; r <= k.bottom; ++r) {
      EXPECT_EQ(con.RowText(r, 5, 77), std::string(73, ' ')) << "row " << r;
      EXPECT_EQ(RowAttribute(r, 5, 77), 0x17) << "row " << r;
    }
    // The clearer must leave the frame in place around the blanked box.
    ExpectFrame(con, k.top, 5, k.bottom, 77, 0x17);
  }
}

TEST_F(FrameTest, StandardScreenIsThreeFramedBoxesOnAClearedScreenInNormalColours) {
  struct Case {
    uint8_t background, normal, inverse;
  };
  // Each case pairs a background with its normal and inverse attributes. The inverse is the normal
  // one with its two nibbles swapped.
  const Case cases[] = {{1, 0x17, 0x71}, {0, 0x07, 0x70}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "background " << int(k.background));
    // Filling the screen first proves that the standard screen clears everything, because no x may
    // survive in the rows and margins checked below.
    FillScreen('x');
    style.BackgroundColour = k.background;
    DrawStandardScreen(style);
    // Drawing must end with the whole screen as the window and the normal attribute current.
    EXPECT_TRUE(con.FullScreen());
    EXPECT_EQ(con.Attribute(), k.normal);
    ExpectFrame(con, 2, 5, 7, 77, k.normal);
    ExpectFrame(con, 10, 5, 18, 77, k.normal);
    ExpectFrame(con, 21, 5, 24, 77, k.normal);
    // These rows are the first and last interior rows of each box, plus row 14 in the middle of
    // the work box.
    for (int r : {2, 7, 10, 14, 18, 21, 24}) EXPECT_EQ(con.RowText(r, 5, 77), std::string(73, ' ')) << "row " << r;
    for (int r = 1; r <= kScreenRows; ++r) {
      // Columns 1 to 3 and 79 to 80 lie outside the frames, whose sides are at columns 4 and 78.
      EXPECT_EQ(con.RowText(r, 1, 3), "   ") << "row " << r;
      EXPECT_EQ(con.RowText(r, 79, 80), "  ") << "row " << r;
      EXPECT_EQ(RowAttribute(r, 1, 80), k.normal) << "row " << r;
    }
    SetInverseColours(style);
    EXPECT_EQ(con.Attribute(), k.inverse);
    SetNormalColours(style);
    EXPECT_EQ(con.Attribute(), k.normal);
  }
}

// ---- The heading ----

class HeadingTest : public ConsoleKitTest {
 protected:
  void SetUp() override {
    ConsoleKitTest::SetUp();
    // With background 1 the heading bars take 0x71 and the rest of the heading takes 0x17.
    style.BackgroundColour = 1;
    heading.Lines[0] = "THE VORNWIRE";
    heading.Lines[1] = "Brackwell";
    SetToday(4814);  // 6 March 1993
    // The clock starts at 9:05 on the same day that SetToday put in the heading.
    con.SetClock({1993, 3, 6, 9, 5, 0, 0});
  }
  // The standard screen is always redrawn first, so the heading lands in a blank box.
  void Draw() {
    DrawStandardScreen(style);
    DrawHeading(style, heading);
  }
  // Only the heading's month, day and year are set here; the console clock is set separately.
  void SetToday(DayNumber day) {
    const DateParts date = DayNumberToParts(day);
    heading.Month = date.Month;
    heading.Day = date.Day;
    heading.Year = date.Year;
  }
  HeadingText heading;
};

TEST_F(HeadingTest, HeadingLinesAreCentredInInverseBarsWithABlankEachSide) {
  struct Case {
    std::string line;
    int first, last;  // columns of the inverse bar
  };
  // The bar is the line with a blank on each side, starting at column 39 - size / 2. For example,
  // 40 T's give 19 to 60, 9 characters give 35 to 45, and an empty line still gets a two-blank bar
  // at 39 to 40.
  const Case cases[] = {
      {std::string(40, 'T'), 19, 60},
      {"", 39, 40},
      {"THE VORNWIRE", 33, 46},
      {"Brackwell", 35, 45},
      {std::string(55, 'C'), 12, 68},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("line of " + std::to_string(k.line.size()));
    heading.Lines[0] = k.line;
    heading.Lines[1] = k.line;
    Draw();
    // Both heading lines hold the same text here, on rows 3 and 4.
    for (int row : {3, 4}) {
      EXPECT_EQ(con.RowText(row, k.first, k.last), " " + k.line + " ") << "row " << row;
      EXPECT_EQ(RowAttribute(row, k.first, k.last), 0x71) << "row " << row;
      // The cells just outside the bar stay normal blanks, so the inverse covers exactly the bar.
      EXPECT_EQ(con.CellAt(k.first - 1, row), (Cell{' ', 0x17})) << "row " << row;
      EXPECT_EQ(con.CellAt(k.last + 1, row), (Cell{' ', 0x17})) << "row " << row;
    }
    // Drawing must leave the normal attribute current.
    EXPECT_EQ(con.Attribute(), 0x17);
  }
}

TEST_F(HeadingTest, ClockShowsTwelveHourTimeAndTheStartUpDate) {
  struct Case {
    uint16_t hour, minute, year, month, day;
    std::string expected;
  };
  // Hours use the 12-hour form, but hour 0 shows as 0 rather than 12. Hour 12 and later are pm, so
  // 13 becomes 1. Minutes always take two digits. The year shows only its last two digits, without
  // a leading zero.
  const Case cases[] = {
      {9, 5, 1993, 3, 6, "9:05am 3/6/93"},     {0, 5, 1993, 3, 6, "0:05am 3/6/93"},
      {12, 0, 1993, 3, 6, "12:00pm 3/6/93"},   {13, 7, 1993, 3, 6, "1:07pm 3/6/93"},
      {23, 59, 1993, 3, 6, "11:59pm 3/6/93"},  {11, 30, 2000, 1, 1, "11:30am 1/1/0"},
      {10, 10, 2005, 12, 31, "10:10am 12/31/5"}, {10, 10, 2026, 12, 12, "10:10am 12/12/26"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.expected);
    DayNumber today = 0;
    uint16_t weekday = 0;
    // The day number computed for the case's date goes to the heading, which is where the shown
    // date comes from.
    DateToDayNumber(k.month, k.day, k.year, today, weekday);
    SetToday(today);
    con.SetClock({k.year, k.month, k.day, k.hour, k.minute, 0, 0});
    Draw();
    // The clock starts at column 60. The text read is one cell longer so that the blank after the
    // clock is checked too.
    EXPECT_EQ(con.RowText(2, 60, 59 + static_cast<int>(k.expected.size()) + 1), k.expected + " ");
    EXPECT_EQ(RowAttribute(2, 60, 59 + static_cast<int>(k.expected.size())), 0x17);
    // The fixed text at columns 7 to 10 of the same row must be present, in normal colours, in
    // every case.
    EXPECT_EQ(con.RowText(2, 7, 10), "v2.6");
    EXPECT_EQ(RowAttribute(2, 7, 10), 0x17);
  }
}

TEST_F(HeadingTest, DateStaysTheStartUpDateAfterMidnight) {
  con.SetClock({1993, 3, 6, 23, 59, 0, 0});
  // Two minutes past 23:59 reads as 0:01am. The date stays the one the heading holds, not the
  // clock's new day.
  con.Delay(2 * 60 * 1000);
  Draw();
  EXPECT_EQ(con.RowText(2, 60, 72), "0:01am 3/6/93");
}

TEST_F(HeadingTest, ApprovalNoticeStandsInInverseOnlyWhenNeeded) {
  // The notice is 37 characters and fills columns 21 to 57 of row 2.
  const std::string notice = "  Some announcements need approval.  ";
  Draw();
  // Without the flag, that span is left blank.
  EXPECT_EQ(con.RowText(2, 21, 57), std::string(37, ' '));

  heading.ApprovalNeeded = true;
  Draw();
  EXPECT_EQ(con.RowText(2, 21, 57), notice);
  EXPECT_EQ(RowAttribute(2, 21, 57), 0x71);
  // Columns 20 and 58, just outside the notice, stay normal blanks.
  EXPECT_EQ(con.CellAt(20, 2), (Cell{' ', 0x17}));
  EXPECT_EQ(con.CellAt(58, 2), (Cell{' ', 0x17}));
  EXPECT_EQ(con.Attribute(), 0x17);
}

TEST_F(HeadingTest, HeadingOnBlackUsesLightGreyOnBlackAndBlackOnLightGrey) {
  style.BackgroundColour = 0;
  heading.ApprovalNeeded = true;
  Draw();
  // On background 0, the inverse parts take 0x70 and the normal parts take 0x07.
  EXPECT_EQ(RowAttribute(3, 33, 46), 0x70);
  EXPECT_EQ(RowAttribute(2, 21, 57), 0x70);
  EXPECT_EQ(RowAttribute(2, 60, 72), 0x07);
  EXPECT_EQ(con.Attribute(), 0x07);
}

TEST_F(HeadingTest, RedrawingWithoutClearingLeavesWhatWasThereBefore) {
  heading.ApprovalNeeded = true;
  con.SetClock({1993, 3, 6, 12, 59, 0, 0});
  Draw();
  // The time with its date is 14 characters here, filling columns 60 to 73.
  EXPECT_EQ(con.RowText(2, 60, 73), "12:59pm 3/6/93");
  heading.ApprovalNeeded = false;
  // One minute later the time reads 1:00pm, one character shorter. DrawHeading alone clears
  // nothing, so column 73 keeps the old last digit, and the notice stays even though the flag is
  // now off.
  con.Delay(60 * 1000);
  DrawHeading(style, heading);
  EXPECT_EQ(con.RowText(2, 60, 73), "1:00pm 3/6/933");
  EXPECT_EQ(con.RowText(2, 21, 57), "  Some announcements need approval.  ");
}

}  // namespace
}  // namespace vorn
