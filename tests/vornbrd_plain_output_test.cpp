// The plain lines of the login displays as the real program writes them: every
// byte through a pipe and on a terminal, and everything written before the program
// waits for a key (the page pause, the load prompt).
#include <gtest/gtest.h>

#include <string>

#include "desk/identity.h"
#include "platform/posix_host.h"
#include "support/board_files.h"
#include "support/pty_harness.h"
#include "support/run_capture.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

using testing::BoardAnnouncement;
using testing::BoardStore;
using testing::PtyProgram;

const std::string kRule = "     " + std::string(70, '-') + "\n";
const std::string kPrompt = "          Press  L  to load the program now or any other key to continue. ";
const std::string kNotice = "           Some announcements need to be approved.     ";

// What a terminal is sent for `text`: its line discipline turns LF into CR LF.
std::string OnTerminal(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

class PlainOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    board_ = dir_.File("vornbrd");
    ASSERT_TRUE(testing::CopyExecutable(VORNBRD_PATH, board_));
    today_ = testing::TodayByTheClock();
    // The person running the tests is the store's power user, so that the notice of
    // announcements waiting for approval is part of the output.
    PosixHost host;
    store_.powerUserIds[0] = MakeUserId(host.ServerName(dir_.path()), host.LoginName());
    store_.approvalFlag = 'Y';
    Add("Welcome", "Hello all.\r\n");
    Add("\x07Pending", "Not yet approved.\r\n");
    std::string longText;
    for (int i = 1; i <= 30; ++i) longText += "Line " + std::to_string(i) + " of the timetable.\r\n";
    Add("Timetable \x81" "ber alles", longText);  // a code page 437 letter: two bytes of UTF-8
    testing::WriteBoardStore(dir_.path(), store_);
  }
  void Add(const std::string& title, const std::string& text) {
    BoardAnnouncement a;
    a.title = title;
    a.firstDay = static_cast<DayNumber>(today_ - 5);
    a.lastDay = static_cast<DayNumber>(today_ + 5);
    a.text = text;
    store_.announcements.push_back(a);
  }

  testing::TempDir dir_;
  std::string board_;
  DayNumber today_ = 0;
  BoardStore store_;
};

TEST_F(PlainOutput, TitlesThroughAPipeAreExactlyTheLinesWithoutBellsOrColours) {
  const testing::CapturedRun run = testing::RunCaptured(board_, {"TITLES"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "          Current Announcement Titles from the Daily Board\n" + kRule +
                         "     Welcome\n     Timetable \xC3\xBC" "ber alles\n" + kRule +
                         "          Use the Daily Board program to read these announcements.\n" + kNotice + "\n" +
                         kPrompt + "\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(PlainOutput, TitlesOnATerminalShowEveryByteBeforeTheLoadPromptWaits) {
  PtyProgram p(board_, {.args = {"TITLES"}, .workingDirectory = dir_.path()});
  ASSERT_TRUE(p.WaitForText("any other key to continue."));
  p.Settle();
  // The notice in inverse between two bells, and nothing after the prompt while it waits.
  EXPECT_EQ(p.Output(), OnTerminal("          Current Announcement Titles from the Daily Board\n" + kRule +
                                   "     Welcome\n     Timetable \xC3\xBC" "ber alles\n" + kRule +
                                   "          Use the Daily Board program to read these announcements.\n"
                                   "\x1b[7m\a" + kNotice + "\a\x1b[27m\n" + kPrompt));
  EXPECT_EQ(p.Bells(), 2);
  EXPECT_TRUE(p.Running());
  p.Type("x");
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_EQ(p.Status().code, 0);
  EXPECT_EQ(p.Output().substr(p.Output().size() - 2), "\r\n");
}

TEST_F(PlainOutput, AMessageOnATerminalShowsEachPageBeforeItsPauseAndTheSameBytesAsThroughAPipe) {
  const testing::CapturedRun piped = testing::RunCaptured(board_, {"MESSAGE", "3"});
  ASSERT_EQ(piped.exitCode, 0);
  const std::string pause = "     Press any key for more ...";
  const size_t firstPause = piped.out.find(pause);
  ASSERT_NE(firstPause, std::string::npos);
  ASSERT_NE(piped.out.find("Line 30 of the timetable."), std::string::npos);

  PtyProgram p(board_, {.args = {"MESSAGE", "3"}, .workingDirectory = dir_.path()});
  ASSERT_TRUE(p.WaitForText("Press any key for more"));
  p.Settle();
  // The first page, and nothing beyond it, is on the terminal while the pause waits.
  EXPECT_EQ(p.Output(), OnTerminal(piped.out.substr(0, firstPause + pause.size())));
  p.Type(" ");
  ASSERT_TRUE(p.WaitForText("any other key to continue."));
  p.Settle();
  EXPECT_TRUE(p.Running());
  p.Type("x");
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_EQ(p.Status().code, 0);
  // On the terminal the approval notice comes in inverse between bells.
  std::string expected = piped.out;
  expected.replace(expected.find(kNotice), kNotice.size(), "\x1b[7m\a" + kNotice + "\a\x1b[27m");
  EXPECT_EQ(p.Output(), OnTerminal(expected));
}

}  // namespace
}  // namespace vorn
