// A user's whole journey with one announcement through the board program in a
// pseudo-terminal: post it, read it, change it, remove it.
#include <gtest/gtest.h>

#include <string>

#include "support/board_files.h"
#include "support/pty_harness.h"
#include "support/run_capture.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

using testing::PtyProgram;
using testing::TermKey;

constexpr size_t kRecord1 = 8 * 120;

// Keys are sent only once the screen has been drawn whole, so that no wait is met by
// what an earlier screen left, and an ESC is never read together with the next key.
void Press(PtyProgram& p, TermKey key) {
  p.Settle();
  p.Press(key);
}
void Type(PtyProgram& p, const std::string& text) {
  p.Settle();
  p.Type(text);
}

class AnnouncementJourney : public testing::SizedJourney {
 protected:
  void SetUp() override {
    board_ = dir_.File("vornbrd");
    ASSERT_TRUE(testing::CopyExecutable(VORNBRD_PATH, board_));
  }
  void WriteEmptyStore(char approvalFlag) {
    testing::BoardStore store;
    store.boardTitle = "Daily Board";
    store.approvalFlag = approvalFlag;
    testing::WriteBoardStore(dir_.path(), store);
  }
  std::string IndexBytes() const { return testing::ReadWholeFile(dir_.File("VORNMSG.NDX")); }
  // The title of record 1 as stored.
  std::string StoredTitle() const {
    const std::string index = IndexBytes();
    if (index.size() < kRecord1 + 120) return "<none>";
    return index.substr(kRecord1 + 71, static_cast<uint8_t>(index[kRecord1 + 70]));
  }

  // From the main menu: posts an announcement and waits for the menu again.
  static void Post(PtyProgram& p, const std::string& title, const std::string& text) {
    Type(p, "a");
    ASSERT_TRUE(p.WaitForTextAt(10, 3, " Enter your full name:"));
    Type(p, "Ann Author\r555-0100\r\r\r" + title + "\r");
    ASSERT_TRUE(p.WaitForTextAt(10, 22, "Press F10 when finished with the message."));
    Type(p, text);
    Press(p, TermKey::F10);
    ASSERT_TRUE(p.WaitForTextAt(14, 14, "The announcement is being saved, Thank you ..."));
    ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));
  }
  static ::testing::AssertionResult NothingToView(PtyProgram& p) {
    Type(p, "v");
    return p.WaitForTextAt(10, 23, "No announcements available for viewing at this time.");
  }

  testing::TempDir dir_;
  std::string board_;
};
INSTANTIATE_JOURNEY_SIZES(AnnouncementJourney);

TEST_P(AnnouncementJourney, PostedAnnouncementIsReadChangedAndRemoved) {
  WriteEmptyStore('N');
  PtyProgram p(board_, Sized({.workingDirectory = dir_.path()}));
  ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));
  Post(p, "Fire drill", "Leave by the east stairs.");
  EXPECT_EQ(StoredTitle(), "Fire drill");

  // View shows it with its title centred and its text in the work box.
  Type(p, "v");
  ASSERT_TRUE(p.WaitForTextAt(60, 2, "Msg 1"));
  EXPECT_TRUE(p.WaitForTextAt(35, 4, "Fire drill"));
  EXPECT_TRUE(p.WaitForTextAt(5, 10, "Leave by the east stairs."));
  Press(p, TermKey::Esc);
  ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));

  // Browse lists it and opens it with ENTER.
  Type(p, "b");
  ASSERT_TRUE(p.WaitForTextAt(30, 5, "Announcement Titles"));
  EXPECT_TRUE(p.WaitForTextAt(20, 10, "Fire drill"));
  EXPECT_TRUE(p.Cell(20, 10).reverse || p.Cell(20, 10).background != p.Cell(20, 11).background);
  Press(p, TermKey::Enter);
  ASSERT_TRUE(p.WaitForTextAt(60, 2, "Msg 1 of 1"));
  Press(p, TermKey::Esc);
  ASSERT_TRUE(p.WaitForTextAt(30, 5, "Announcement Titles"));
  Press(p, TermKey::Esc);
  ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));

  // Change: the walk shows it with its header; C opens the form on its fields.
  Type(p, "c");
  ASSERT_TRUE(p.WaitForTextAt(60, 2, "Msg 1 of 1"));
  EXPECT_TRUE(p.WaitForTextAt(10, 7, "Title for the message:  Fire drill"));
  Type(p, "c");
  ASSERT_TRUE(p.WaitForTextAt(10, 3, " Enter your full name:  Ann Author"));
  Type(p, "\r\r\r\r");
  for (int i = 0; i < 5; ++i) p.Press(TermKey::Backspace);
  Type(p, "alarm\r");
  ASSERT_TRUE(p.WaitForTextAt(10, 22, "Press F10 when finished with the message."));
  Press(p, TermKey::F10);
  ASSERT_TRUE(p.WaitForTextAt(14, 14, "The announcement is being saved, Thank you ..."));
  // Back in the walk, which stays on the last record.
  ASSERT_TRUE(p.WaitForTextAt(10, 21, "Press C   to change this message"));
  EXPECT_TRUE(p.WaitForTextAt(10, 7, "Title for the message:  Fire alarm"));
  EXPECT_EQ(StoredTitle(), "Fire alarm");
  Press(p, TermKey::Esc);
  ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));

  // Remove: R marks it; the walk says so and View has nothing left.
  Type(p, "r");
  ASSERT_TRUE(p.WaitForTextAt(60, 2, "Msg 1 of 1"));
  EXPECT_TRUE(p.WaitForTextAt(10, 21, "Press R   to remove this announcement"));
  Type(p, "r");
  ASSERT_TRUE(p.WaitForTextAt(65, 6, "removed"));
  ASSERT_TRUE(p.WaitForTextAt(10, 21, "Press R   to remove this announcement"));
  Press(p, TermKey::Esc);
  ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));
  EXPECT_EQ(StoredTitle(), "\x08" "Fire alarm");
  ASSERT_TRUE(NothingToView(p));

  ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));
  Type(p, "q");
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_EQ(p.Status().code, 0);
}

TEST_P(AnnouncementJourney, WithApprovalOnAnOrdinaryUsersPostWaitsUntilApproved) {
  WriteEmptyStore('Y');
  {
    PtyProgram p(board_, Sized({.workingDirectory = dir_.path()}));
    ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));
    Post(p, "Pending post", "Waiting for a manager.");
    ASSERT_TRUE(NothingToView(p));
    ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));
    Type(p, "b");
    ASSERT_TRUE(p.WaitForTextAt(10, 23, "No announcements available for viewing at this time."));
    ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));
    Type(p, "q");
    ASSERT_TRUE(p.WaitForExit());
  }
  ASSERT_EQ(StoredTitle(), "\x07" "Pending post");

  // A manager approves it: the mark goes from the stored title.
  std::string index = IndexBytes();
  index.erase(kRecord1 + 71, 1);
  index.insert(kRecord1 + 110, " ");
  index[kRecord1 + 70] = static_cast<char>(index[kRecord1 + 70] - 1);
  testing::WriteWholeFile(dir_.File("VORNMSG.NDX"), index);

  PtyProgram p(board_, Sized({.workingDirectory = dir_.path()}));
  ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));
  Type(p, "v");
  ASSERT_TRUE(p.WaitForTextAt(60, 2, "Msg 1"));
  EXPECT_TRUE(p.WaitForTextAt(34, 4, "Pending post"));
  Press(p, TermKey::Esc);
  ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));
  Type(p, "q");
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_EQ(p.Status().code, 0);
}

// Characters outside code page 437 typed or pasted into the form arrive as their
// stand-ins, and a paste longer than a field or the text says what did not fit.
TEST_P(AnnouncementJourney, PastedUtf8ArrivesAsStandInsAndAPasteThatDoesNotFitSaysSo) {
  WriteEmptyStore('N');
  PtyProgram p(board_, Sized({.workingDirectory = dir_.path()}));
  ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));
  Type(p, "a");
  ASSERT_TRUE(p.WaitForTextAt(10, 3, " Enter your full name:"));
  Type(p, "Ann O\u2019Neill\r555-0100\r\r\r");
  // 47 characters once converted, for a title of 40.
  Type(p, "Boiler maintenance \u2013 Mon 9\u201312 \u20AC and more text");
  ASSERT_TRUE(p.WaitForTextAt(10, 23, "Only 40 characters fit in this field: the rest was left out."));
  EXPECT_EQ(p.Text(34, 7, 40), "Boiler maintenance - Mon 9-12 EUR and mo");
  ASSERT_TRUE(p.WaitForTextAt(10, 21, "Enter the information requested for each field."));
  EXPECT_EQ(p.Text(10, 23, 10), "Or press t") << "the help box is back";
  Type(p, "\r");
  ASSERT_TRUE(p.WaitForTextAt(10, 22, "Press F10 when finished with the message."));
  std::string words;
  while (words.size() < 4000) words += "word ";
  Type(p, "Caf\u00E9 don\u2019t \u2026 \u201Cquoted\u201D\r" + words);
  ASSERT_TRUE(p.WaitForTextAt(10, 23, "Only 4000 characters fit in the text: the rest was left out.", 10000));
  ASSERT_TRUE(p.WaitForTextAt(10, 22, "Press F10 when finished with the message."));
  Press(p, TermKey::F10);
  ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu", 10000));
  Type(p, "q");
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_EQ(StoredTitle(), "Boiler maintenance - Mon 9-12 EUR and mo");

  // The stored text is code page 437, shown again as UTF-8 by the login display.
  const testing::CapturedRun run = testing::RunCaptured(board_, {"MESSAGE", "1"});
  EXPECT_NE(run.out.find("     Boiler maintenance - Mon 9-12 EUR and mo\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("     Caf\u00E9 don't ... \"quoted\"\n"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace vorn
