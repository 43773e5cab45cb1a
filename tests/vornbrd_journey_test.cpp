// Whole journeys through the board program in a pseudo-terminal, read as a user sees them.
#include <gtest/gtest.h>

#include "support/board_files.h"
#include "support/pty_harness.h"
#include "support/run_capture.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

class BoardJourney : public ::testing::Test {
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

TEST_F(BoardJourney, WithoutArgumentsTheMainMenuRunsUntilQAndTheTerminalComesBack) {
  testing::PtyProgram p(board_, {.workingDirectory = dir_.path()});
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
