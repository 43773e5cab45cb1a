// Whole journeys through the board program in a pseudo-terminal, read as a user sees them.
#include <gtest/gtest.h>

#include "platform/dos_errors.h"
#include "platform/posix_files.h"
#include "support/board_files.h"
#include "support/pty_harness.h"
#include "support/run_capture.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

class BoardJourney : public testing::SizedJourney {
 protected:
  void SetUp() override {
    board_ = dir_.File("vornbrd");
    ASSERT_TRUE(testing::CopyExecutable(VORNBRD_PATH, board_));
    const DayNumber today = testing::TodayByTheClock();
    testing::BoardStore store;
    store.boardTitle = "Daily Board";
    testing::BoardAnnouncement a;
    a.title = "Lunch on the roof";
    a.firstDay = static_cast<DayNumber>(today - 2);
    a.lastDay = static_cast<DayNumber>(today + 2);
    a.text = "Bring a chair.\r\n";
    store.announcements.push_back(a);
    testing::WriteBoardStore(dir_.path(), store);
  }
  testing::TempDir dir_;
  std::string board_;
};
INSTANTIATE_JOURNEY_SIZES(BoardJourney);

TEST_P(BoardJourney, WithoutArgumentsTheMainMenuRunsUntilQAndTheTerminalComesBack) {
  testing::PtyProgram p(board_, Sized({.workingDirectory = dir_.path()}));
  ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));
  EXPECT_TRUE(p.WaitForTextAt(23, 17, "Q  to Quit and return to DOS"));
  EXPECT_TRUE(p.WaitForTextAt(10, 23, "Use the arrow keys to highlight a menu item, then press ENTER"));
  p.Type("q");
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_TRUE(p.Status().exited);
  EXPECT_EQ(p.Status().code, 0);
  EXPECT_TRUE(testing::SameModes(p.InitialModes(), p.Modes()));
  EXPECT_FALSE(p.AlternateScreen());
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

TEST_P(BoardJourney, PressingLAtTheLoadPromptOpensTheMainMenu) {
  testing::PtyProgram p(board_, Sized({.args = {"TITLES"}, .workingDirectory = dir_.path()}));
  ASSERT_TRUE(p.WaitForText("     Lunch on the roof"));
  ASSERT_TRUE(p.WaitForText("Press  L  to load the program now or any other key to continue."));
  p.Type("L");
  ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));
  p.Type("q");
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_EQ(p.Status().code, 0);
  EXPECT_TRUE(testing::SameModes(p.InitialModes(), p.Modes()));
}

TEST_P(BoardJourney, AnyOtherKeyAtTheLoadPromptEndsTheProgram) {
  testing::PtyProgram p(board_, Sized({.args = {"message", "1"}, .workingDirectory = dir_.path()}));
  ASSERT_TRUE(p.WaitForText("     Bring a chair."));
  ASSERT_TRUE(p.WaitForText("any other key to continue."));
  p.Type("x");
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_EQ(p.Status().code, 0);
  EXPECT_FALSE(p.EverAlternateScreen());  // plain lines only, never the full screen
  EXPECT_TRUE(testing::SameModes(p.InitialModes(), p.Modes()));
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// The main menu as the user drives it: its layout, the highlight bar that the arrow
// keys move, a first letter that chooses at once, and ESC that ends the program.
TEST_P(BoardJourney, MainMenuHighlightMovesWithTheArrowsAndAFirstLetterChoosesAtOnce) {
  testing::PtyProgram p(board_, Sized({.workingDirectory = dir_.path()}));
  ASSERT_TRUE(p.WaitForTextAt(23, 17, "Q  to Quit and return to DOS"));
  p.Settle();
  EXPECT_EQ(p.Text(36, 10, 9), "Main Menu");
  EXPECT_EQ(p.Text(14, 11, 6), "Press:");
  EXPECT_EQ(p.Text(23, 11, 24), "V  to View announcements");
  EXPECT_EQ(p.Text(23, 16, 34), "M  to Manage the announcement file");
  EXPECT_EQ(p.CursorColumn(), 23);
  EXPECT_EQ(p.CursorRow(), 18);
  // The highlight is the inverse colours: light grey behind the line instead of blue.
  const int normalBackground = p.Cell(60, 12).background;
  auto highlighted = [&](int row) { return p.Cell(23, row).background != normalBackground; };
  EXPECT_TRUE(highlighted(11)) << "line 1 starts highlighted";
  EXPECT_FALSE(highlighted(12));

  p.Press(testing::TermKey::Down);
  ASSERT_TRUE(p.WaitUntil([&] { return highlighted(12); }, "the highlight on line 2"));
  EXPECT_FALSE(highlighted(11));
  p.Press(testing::TermKey::Up);
  p.Press(testing::TermKey::Up);  // no wrapping past the first line
  ASSERT_TRUE(p.WaitUntil([&] { return highlighted(11) && !highlighted(12); }, "back on line 1"));
  p.Settle();
  EXPECT_FALSE(highlighted(17));

  // A first letter chooses without ENTER: the list of titles opens.
  p.Type("b");
  ASSERT_TRUE(p.WaitForText("Lunch on the roof"));
  p.Press(testing::TermKey::Esc);
  ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));
  p.Press(testing::TermKey::Esc);
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_EQ(p.Status().code, 0);
  EXPECT_TRUE(testing::SameModes(p.InitialModes(), p.Modes()));
  EXPECT_FALSE(p.AlternateScreen());
}

// Typing an announcement's text in the real terminal: words wrap at the work box's
// width, and ESC asks before the text is given up.
TEST_P(BoardJourney, TextTypedInTheFormWrapsAtTheWorkBoxAndEscAsksBeforeGivingUp) {
  testing::PtyProgram p(board_, Sized({.workingDirectory = dir_.path()}));
  ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));
  p.Type("a");
  ASSERT_TRUE(p.WaitForText("Enter your full name:"));
  p.Type("Ann Smith\r555-1234\r\r\rPicnic\r");
  ASSERT_TRUE(p.WaitForText("Press F10 when finished with the message."));
  // 12 words of 6 characters and a blank: 84 characters, more than the 73 columns.
  std::string text;
  for (int i = 0; i < 12; ++i) text += "word" + std::to_string(10 + i) + " ";
  p.Type(text);
  ASSERT_TRUE(p.WaitForTextAt(5, 11, "word20 word21"));
  EXPECT_EQ(p.Text(5, 10, 73).substr(0, 70), text.substr(0, 70));  // ten words on the first row
  EXPECT_EQ(p.Text(75, 10, 3), "   ") << "a word that does not fit moves down whole";

  p.Press(testing::TermKey::Esc);
  ASSERT_TRUE(p.WaitForTextAt(5, 18, " ABORT EDIT (Y/N): "));
  p.Type("n");
  ASSERT_TRUE(p.WaitForTextGone("ABORT EDIT"));
  EXPECT_EQ(p.Text(5, 11, 13), "word20 word21") << "N keeps the text";
  p.Press(testing::TermKey::Esc);
  ASSERT_TRUE(p.WaitForText("ABORT EDIT"));
  p.Type("y");
  ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));
  p.Type("q");
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_EQ(p.Status().code, 0);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// Another station holds announcement 1 locked while the user opens View: the record
// layer's retry status shows in the bottom right corner, on row 25 of the screen or
// on the last row of a 24-row terminal, and View goes on once the lock is gone.
TEST_P(BoardJourney, RetryStatusOfALockedRecordShowsOnTheLastRowUntilTheLockGoes) {
  PosixFileSystem station;
  uint16_t handle = 0;
  ASSERT_EQ(station.Open(dir_.File("VORNMSG.NDX"), kOpenReadWriteDenyNone, handle), DosOk);
  constexpr uint32_t kRecord1 = 8 * 120;
  testing::PtyProgram p(board_, Sized({.workingDirectory = dir_.path()}));
  ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));
  p.Settle();
  ASSERT_EQ(station.Lock(handle, kRecord1, 120), DosOk);
  p.Type("v");
  const int lastRow = p.RowOf(25);
  ASSERT_TRUE(p.WaitForTextAt(77, lastRow, "R33"));
  if (p.Rows() == 24) {
    EXPECT_EQ(p.Text(4, 24, 3), "║  ") << "the help box's last row stays, its frame line is left out";
  } else {
    EXPECT_EQ(p.Text(4, 25, 3), "╚══");
  }
  ASSERT_EQ(station.Unlock(handle, kRecord1, 120), DosOk);
  ASSERT_TRUE(p.WaitForText("Lunch on the roof"));
  EXPECT_TRUE(p.WaitForTextAt(5, 10, "Bring a chair."));
  station.Close(handle);
  p.Press(testing::TermKey::Esc);
  ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));
  p.Type("q");
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_EQ(p.Status().code, 0);
}

}  // namespace
}  // namespace vorn
