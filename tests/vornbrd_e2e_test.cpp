// The board program run as a login script runs it: a keyword, standard input not a
// terminal, the store beside the executable. The whole output and the exit code count.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/board_files.h"
#include "support/run_capture.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

using testing::BoardAnnouncement;
using testing::BoardStore;
using testing::CapturedRun;

// Five blanks and seventy dashes. Announcement uses it above and below an announcement's body.
const std::string kRule = "     " + std::string(70, '-') + "\n";
// The load prompt exactly as printed, with its trailing blank before the newline.
const std::string kPrompt = "          Press  L  to load the program now or any other key to continue. \n";

// Each test copies the built program into its own fresh temporary directory, so store files never
// leak between tests. today_ is read from the clock once, at setup.
class VornbrdRun : public ::testing::Test {
 protected:
  void SetUp() override {
    board_ = dir_.File("vornbrd");
    ASSERT_TRUE(testing::CopyExecutable(VORNBRD_PATH, board_));
    today_ = testing::TodayByTheClock();
  }
  // A store whose dates straddle today by more than a day, so that a run across
  // midnight sees the same announcements.
  BoardStore SampleStore() const {
    BoardStore store;
    store.boardTitle = "Daily Board";
    // from and to are day offsets from today_: the "Lunch menu" call with -1 and 2 gives firstDay
    // today_-1 and lastDay today_+2.
    auto add = [&](std::string title, int from, int to, std::string text = "Text.\r\n") {
      BoardAnnouncement a;
      a.title = std::move(title);
      a.firstDay = static_cast<DayNumber>(today_ + from);
      a.lastDay = static_cast<DayNumber>(today_ + to);
      a.text = std::move(text);
      store.announcements.push_back(a);
    };
    add("Welcome", -5, 5, "Hello all.\r\n");        // 1
    add("Old news", -30, -2);                       // 2 expired
    add("\x08Gone", -5, 5);                         // 3 removed
    add("\x07Pending", -5, 5);                      // 4 waits for approval
    add("Lunch menu", -1, 2, "Soup of the day.\r\nBread and cheese.\r\n");  // 5
    add("Next week", 3, 9);                         // 6 not yet
    return store;
  }
  CapturedRun Run(const std::vector<std::string>& arguments) { return testing::RunCaptured(board_, arguments); }

  testing::TempDir dir_;
  std::string board_;
  DayNumber today_ = 0;
};

// Builds the framed block a single announcement prints: the heading line, a rule, the indented
// title, a blank line, the body, another rule and the closing hint.
[[maybe_unused]] std::string Announcement(const std::string& title, const std::string& body) {
  return "          A special announcement from the Daily Board\n" + kRule + "     " + title + "\n\n" + body + kRule +
         "          Use the Daily Board program to see other announcements.\n";
}

// An empty store still exits 0. Its only output is one line naming the board title, with no
// trailing newline and no load prompt.
TEST_F(VornbrdRun, NoCurrentAnnouncementEndsWithoutTheLoadPrompt) {
  BoardStore store;
  store.boardTitle = "The Daily Board";
  testing::WriteBoardStore(dir_.path(), store);
  const CapturedRun run = Run({"TITLES"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "     No announcements are available for The Daily Board program");
}

// With no store files present, every keyword exits 0. An unknown keyword and either case of
// CONDENSE print nothing, TITLES and MESSAGE fall back to the default board name, and no index
// file is ever created.
TEST_F(VornbrdRun, WithoutAStoreKeywordsSeeAnEmptyBoardAndCreateNothing) {
  const struct {
    std::vector<std::string> arguments;
    std::string output;
  } cases[] = {
      {{"TITLES"}, "     No announcements are available for THE VORNWIRE program"},
      {{"MESSAGE", "3"}, "     Announcement #3 is no longer available from THE VORNWIRE"},
      {{"CONDENSE"}, ""},
      {{"condense"}, ""},
      {{"HELLO"}, ""},
  };
  for (const auto& c : cases) {
    const CapturedRun run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, 0) << c.arguments[0];
    EXPECT_EQ(run.out, c.output) << c.arguments[0];
    EXPECT_FALSE(std::filesystem::exists(dir_.File("VORNMSG.NDX"))) << c.arguments[0];
  }
}

// A store written with another version string makes HELLO print the compatibility note and the
// ENTER prompt, and the run still exits 0.
TEST_F(VornbrdRun, AStoreOfAnotherVersionShowsTheNoteWithoutWaitingForEnter) {
  BoardStore store = SampleStore();
  store.version = "VORN2.3  ";
  testing::WriteBoardStore(dir_.path(), store);
  const CapturedRun run = Run({"HELLO"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out,
            "NOTE !!!\n"
            "     The Vornwire message Files do not appear to be \n"
            "     compatible with version 2.4+.  You should use the \n"
            "     installation program to convert them to 2.4+ format\n"
            "\n"
            "Press <ENTER> to continue ... \n");
}

}  // namespace
}  // namespace vorn
