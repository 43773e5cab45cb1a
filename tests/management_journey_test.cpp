// Whole journeys through the board program in a pseudo-terminal: the unattended
// clean-up started from cron or by hand, and the first run of a new installation.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "desk/desk.h"
#include "desk/identity.h"
#include "platform/env.h"
#include "platform/fake_console.h"
#include "platform/posix_files.h"
#include "platform/posix_host.h"
#include "store/file_layer.h"
#include "store/scramble.h"
#include "store/settings_header.h"
#include "store/index_record.h"
#include "store/message_file.h"
#include "support/board_files.h"
#include "support/management_fixture.h"
#include "support/pty_harness.h"
#include "support/run_capture.h"

namespace vorn {
namespace {

using testing::PtyOptions;
using testing::PtyProgram;

// The bytes the program writes in front of a title that carries the removed mark when its output
// goes to a pipe; every expected line for a removed note below is built on them.
const std::string kRemovedGlyph = "\xE2\x97\x98";  // how the removed mark shows

// Runs a copy of the vornbrd program with the CONDENSE keyword against a store of three notes made
// in SetUp, and ExpectCondensed checks what the store holds afterwards.
class CondenseKeywordTest : public testing::ManagementTest {
 protected:
  void SetUp() override {
    ManagementTest::SetUp();
    program_ = Path("vornbrd");
    // The copy lives in this fixture's directory; the no-store test below checks for the index
    // file in the same directory as its copy.
    std::filesystem::copy_file(VORNBRD_PATH, program_);
    // 1 ended long ago, 2 was removed by its owner, 3 runs for years to come.
    PostNotes(3);
    // Worked case: n = 1 gets last day 1, far in the past, while n = 2 and n = 3 get 65000, far
    // ahead; only note 1 is therefore due for removal.
    for (int16_t n = 1; n <= 3; ++n) SetLastDayOnDisk(n, n == 1 ? 1 : 65000);
    // Note 2 is marked removed on disk, as its owner would leave it, so the condense drops it
    // without a removal step.
    RemoveOnDisk({2});
  }
  // After the condense only note 3 is left: the count in the store is 1, record 0's LastDay is
  // back to 0, and note 3 now sits in slot 1.
  void ExpectCondensed() {
    EXPECT_EQ(CountInStore(), 1);
    EXPECT_EQ(ReadRecord(0).LastDay, 0);
    EXPECT_EQ(ReadRecord(1).Title, "Note 3");
    (void)board().ReadIndexRecord(1, desk().CurrentRecord);
    desk().Store.LoadAnnouncement(1, desk().CurrentRecord, desk().Current);
    EXPECT_EQ(desk().Current.MessageTitle, "Note 3");
    // Neither the dropped note 2 nor note 3's old file number may remain once note 3 has been
    // renumbered to 1.
    EXPECT_FALSE(MessageFileExists(2));
    EXPECT_FALSE(MessageFileExists(3));
  }
  std::string program_;
};

TEST_F(CondenseKeywordTest, WithoutATerminalItPrintsOneLinePerRecordAndEndsWithZero) {
  PtyProgram p(program_, {.args = {"CONDENSE"}, .captureStdout = true, .stdinFromTerminal = false});
  ASSERT_TRUE(p.WaitForExit(10000));
  EXPECT_TRUE(p.Status().exited);
  EXPECT_EQ(p.Status().code, 0);
  // Trace: note 1 ended on day 1, so it is first marked removed; the condense pass then lists each
  // record, deleting notes 1 and 2, which carry the removed mark, and moving note 3 to slot 1 ("=>
  // 1").
  EXPECT_EQ(p.StandardOutput(), " 1: " + kRemovedGlyph + "Note 1 by SRV/U1 removed\n" +
                                    " 1: " + kRemovedGlyph + "Note 1 by SRV/U1 deleted\n" +
                                    " 2: " + kRemovedGlyph + "Note 2 by SRV/U2 deleted\n" +
                                    " 3: Note 3 by SRV/U3 => 1\n");
  EXPECT_FALSE(p.EverAlternateScreen());  // nothing was drawn
  // The run must stay below two seconds of processor time across its whole run.
  EXPECT_LT(p.Status().cpuSeconds, 2.0);
  ExpectCondensed();
}

// The same terminal journey is repeated for each terminal size the macro instantiates.
class CondenseKeywordJourney : public CondenseKeywordTest,
                               public ::testing::WithParamInterface<testing::TerminalSize> {};
INSTANTIATE_JOURNEY_SIZES(CondenseKeywordJourney);

// The keyword is given in lower case here, so its matching does not depend on case; the three
// texts are awaited in the order the program shows them.
TEST_P(CondenseKeywordJourney, InATerminalItShowsItsWorkOnTheBoardScreen) {
  PtyProgram p(program_, testing::WithSize({.args = {"condense"}}, GetParam()));
  EXPECT_TRUE(p.WaitForText("Record removed", 10000));
  EXPECT_TRUE(p.WaitForText("The announcement file is being Condensed", 10000));
  EXPECT_TRUE(p.WaitForText("Do not interrupt until finished.", 10000));
  ASSERT_TRUE(p.WaitForExit(20000));
  EXPECT_EQ(p.Status().code, 0);
  ExpectCondensed();
}

// With no store beside the program, both with and without a terminal on standard input, the
// keyword must exit with 0, print nothing and not create an index file.
TEST(CondenseKeywordWithoutStore, DoesNothingAndEndsWithZero) {
  testing::TempDir dir;
  const std::string program = dir.File("vornbrd");
  std::filesystem::copy_file(VORNBRD_PATH, program);
  for (const bool terminal : {false, true}) {
    PtyProgram p(program, {.args = {"CONDENSE"}, .captureStdout = true, .stdinFromTerminal = terminal});
    ASSERT_TRUE(p.WaitForExit(10000));
    EXPECT_EQ(p.Status().code, 0);
    EXPECT_EQ(p.StandardOutput(), "");
    EXPECT_FALSE(std::filesystem::exists(dir.File("VORNMSG.NDX")));
  }
}

// Reads record n straight from an index file's bytes.
IndexRecord RecordInFile(const std::string& bytes, int32_t n) {
  // Each index record takes 120 bytes and the file's first record is number -7, so record n starts
  // at (n + 7) * 120: record 1 at byte 960, record -3 at byte 480, record 0 at byte 840.
  return DecodeIndexRecord(bytes.substr(static_cast<size_t>(n + 7) * 120, 120));
}

// Keys go only to a screen that has been drawn whole.
void Press(PtyProgram& p, testing::TermKey key, int times = 1) {
  for (int k = 0; k < times; ++k) {
    // Settling before each repeated key, not only before the first, keeps a key from arriving
    // while the previous one is still redrawing the screen.
    p.Settle();
    p.Press(key);
  }
}
void Type(PtyProgram& p, const std::string& text) {
  p.Settle();
  p.Type(text);
}

// This user's identity as the board finds it for a program in `directory`.
std::string OwnUserId(const std::string& directory) {
  PosixHost host;
  // Combines the server name that the host reports for the directory with the login name, so the
  // test expects the same identity the program computes for itself.
  return MakeUserId(host.ServerName(directory), host.LoginName());
}

// What another administrator would do with the parameters form: add a power user.
void AddPowerUser(const std::string& directory, const std::string& userId) {
  PosixFileSystem files;
  NeverRetry noWaiting;
  // Opens the store directly with real files and no retrying; it must run while no copy of the
  // program is open on the store.
  Board store(files, directory, BuildScrambleKey(), noWaiting);
  ASSERT_TRUE(store.Open().ok());
  store.settings().PowerUserIds[1] = userId;
  ASSERT_TRUE(store.SaveSettings(store.settings()).ok());
}

// Each test gets a fresh temporary directory holding a copy of the program; the menu helpers wait
// for a menu's title at its column on row 10.
class FirstRun : public testing::SizedJourney {
 protected:
  void SetUp() override {
    board_ = dir_.File("vornbrd");
    ASSERT_TRUE(testing::CopyExecutable(VORNBRD_PATH, board_));
  }
  std::string Index() const { return testing::ReadWholeFile(dir_.File("VORNMSG.NDX")); }
  static ::testing::AssertionResult AtMainMenu(PtyProgram& p) { return p.WaitForTextAt(36, 10, "Main Menu", 10000); }
  static ::testing::AssertionResult AtManagementMenu(PtyProgram& p) {
    return p.WaitForTextAt(33, 10, "Management Menu", 10000);
  }

  testing::TempDir dir_;
  std::string board_;
};
INSTANTIATE_JOURNEY_SIZES(FirstRun);

TEST_P(FirstRun, FromAnEmptyDirectoryToASavedStoreAndAnApprovedAnnouncement) {
  // The installer's first run: nothing works but the parameters form.
  {
    PtyProgram p(board_, Sized({.workingDirectory = dir_.path()}));
    ASSERT_TRUE(AtMainMenu(p));
    Type(p, "v");
    ASSERT_TRUE(p.WaitForText("Set Initial Parameters.  Then you'll be able to use this function."));
    // The refusal notice must go away by itself before the next key is typed, otherwise the "m"
    // would land on the notice.
    ASSERT_TRUE(p.WaitForTextGone("Set Initial Parameters.  Then", 8000));
    Type(p, "m");
    ASSERT_TRUE(AtManagementMenu(p));
    Type(p, "S");
    // The parameters form opens with the company field on row 2, already filled in with the
    // default company name.
    ASSERT_TRUE(p.WaitForTextAt(10, 2, "Company:  Brackwell"));
    EXPECT_TRUE(p.WaitForTextAt(11, 12, OwnUserId(dir_.path())));  // the installer is power user 1
    Press(p, testing::TermKey::Enter, 8);  // company to clearance type
    ASSERT_TRUE(p.WaitForText("Enter Y for approval of new announcements before viewing"));
    // Backspace clears the offered answer so that the typed "y" alone stands in the approval
    // field.
    Press(p, testing::TermKey::Backspace);
    Type(p, "y\r");
    // Power user 1 becomes somebody else: from the next start this user is an ordinary one.
    Type(p, std::string(70, '\b') + "other/admin\r");
    // Five more Enters step through the remaining fields to the save prompt on row 22.
    Press(p, testing::TermKey::Enter, 5);
    ASSERT_TRUE(p.WaitForTextAt(10, 22, "Enter: S     to save all values above."));
    Type(p, "S\r");
    ASSERT_TRUE(p.WaitForTextAt(10, 22, "Values recorded & announcements kept ... "));
    ASSERT_TRUE(AtManagementMenu(p));
    Type(p, "q");
    ASSERT_TRUE(AtMainMenu(p));
    Type(p, "q");
    ASSERT_TRUE(p.WaitForExit());
    EXPECT_EQ(p.Status().code, 0);
  }
  const std::string saved = Index();
  // With no announcements the index is only its eight header records, -7 to 0, 8 * 120 = 960
  // bytes.
  ASSERT_EQ(saved.size(), 8u * 120);
  EXPECT_EQ(RecordInFile(saved, 0).FirstDay, 0);
  // The "y" typed for approval of new announcements is kept as 'Y' in the FirstDay of record -3.
  EXPECT_EQ(RecordInFile(saved, -3).FirstDay, 'Y');

  // An ordinary user posts: the announcement waits for approval.
  {
    PtyProgram p(board_, Sized({.workingDirectory = dir_.path()}));
    ASSERT_TRUE(AtMainMenu(p));
    Type(p, "a");
    ASSERT_TRUE(p.WaitForTextAt(10, 3, " Enter your full name:"));
    // Fills in name, phone, two fields left as offered, and the title, each ended by a carriage
    // return.
    Type(p, "Ann Author\r555-0100\r\r\rCar park closed\r");
    ASSERT_TRUE(p.WaitForTextAt(10, 22, "Press F10 when finished with the message."));
    Type(p, "Use the street.");
    Press(p, testing::TermKey::F10);
    ASSERT_TRUE(AtMainMenu(p));
    Type(p, "m");  // not a power user any more
    ASSERT_TRUE(p.WaitForTextAt(10, 23, "Sorry, you are not allowed access to the management functions"));
    ASSERT_TRUE(AtMainMenu(p));
    Type(p, "q");
    ASSERT_TRUE(p.WaitForExit());
  }
  // An unapproved announcement's stored title carries a leading mark byte; after approval the same
  // record holds the bare title.
  ASSERT_EQ(RecordInFile(Index(), 1).Title, "\x07" "Car park closed");

  // Once made a power user again, the user approves it in the management menu.
  AddPowerUser(dir_.path(), OwnUserId(dir_.path()));
  {
    PtyProgram p(board_, Sized({.workingDirectory = dir_.path()}));
    ASSERT_TRUE(AtMainMenu(p));
    // The main menu tells a power user on row 21 that announcements wait for approval.
    EXPECT_TRUE(p.WaitForTextAt(21, 2, "  Some announcements need approval.  "));
    Type(p, "m");
    ASSERT_TRUE(AtManagementMenu(p));
    Type(p, "a");
    ASSERT_TRUE(p.WaitForTextAt(60, 2, "Msg 1 of 1"));
    EXPECT_TRUE(p.WaitForTextAt(63, 6, "unapproved"));
    EXPECT_TRUE(p.WaitForTextAt(5, 10, "Use the street."));
    Press(p, testing::TermKey::F10);
    // F10 in the approval view approves the shown message and reports it on row 6.
    ASSERT_TRUE(p.WaitForTextAt(58, 6, "Message approved"));
    ASSERT_TRUE(AtManagementMenu(p));
    // The approval notice disappears once no announcement is left waiting.
    EXPECT_TRUE(p.WaitForTextGone("Some announcements need approval."));
    Type(p, "q");
    ASSERT_TRUE(AtMainMenu(p));
    Type(p, "v");  // everybody sees it now
    ASSERT_TRUE(p.WaitForTextAt(60, 2, "Msg 1"));
    EXPECT_TRUE(p.WaitForText("Car park closed"));
    Press(p, testing::TermKey::Esc);
    ASSERT_TRUE(AtMainMenu(p));
    Type(p, "q");
    ASSERT_TRUE(p.WaitForExit());
    EXPECT_EQ(p.Status().code, 0);
  }
  EXPECT_EQ(RecordInFile(Index(), 1).Title, "Car park closed");
}


// An administrator on a store in use: one announcement ended long ago, one was
// removed by its owner, one is current.
class AdministratorJourney : public FirstRun {
 protected:
  void SetUp() override {
    FirstRun::SetUp();
    const DayNumber today = testing::TodayByTheClock();
    testing::BoardStore store;
    // The user running the test is the first power user, so the management menu opens without a
    // first run.
    store.powerUserIds[0] = OwnUserId(dir_.path());
    const struct {
      const char* title;
      int firstDay, lastDay;
    } notes[] = {{"Old news", -20, -10}, {"\x08Withdrawn", -2, 2}, {"Lunch on the roof", -2, 2}};
    for (const auto& n : notes) {
      testing::BoardAnnouncement a;
      a.title = n.title;
      // For example, with today at day 9000, "Old news" runs from 8980 to 8990.
      a.firstDay = static_cast<DayNumber>(today + n.firstDay);
      a.lastDay = static_cast<DayNumber>(today + n.lastDay);
      a.text = "Text.\r\n";
      store.announcements.push_back(a);
    }
    testing::WriteBoardStore(dir_.path(), store);
  }
};
INSTANTIATE_JOURNEY_SIZES(AdministratorJourney);

TEST_P(AdministratorJourney, RemovesTheOldAndCondensesFromTheManagementMenuThenReturnsToTheMainMenu) {
  {
    PtyProgram p(board_, Sized({.workingDirectory = dir_.path()}));
    ASSERT_TRUE(AtMainMenu(p));
    Type(p, "m");
    ASSERT_TRUE(AtManagementMenu(p));
    Type(p, "r");  // only the announcement that ended is offered
    ASSERT_TRUE(p.WaitForTextAt(60, 2, "Msg 1 of 3"));
    ASSERT_TRUE(p.WaitForTextAt(10, 21, "Press R   to remove this announcement"));
    Type(p, "r");
    ASSERT_TRUE(p.WaitForTextAt(10, 22, "Record removed"));
    ASSERT_TRUE(AtManagementMenu(p));
    Type(p, "c");
    ASSERT_TRUE(p.WaitForTextAt(10, 21, "The announcement file is being Condensed"));
    ASSERT_TRUE(AtManagementMenu(p));
    Type(p, "q");
    ASSERT_TRUE(AtMainMenu(p));
    Type(p, "q");
    ASSERT_TRUE(p.WaitForExit());
    EXPECT_EQ(p.Status().code, 0);
    // The terminal must be left in the same modes it had when the program started.
    EXPECT_TRUE(testing::SameModes(p.InitialModes(), p.Modes()));
  }
  const std::string index = Index();
  // Record 0 now counts one announcement, and its LastDay of 0 shows no removed records remain
  // after the condense.
  EXPECT_EQ(RecordInFile(index, 0).FirstDay, 1);
  EXPECT_EQ(RecordInFile(index, 0).LastDay, 0);
  EXPECT_EQ(RecordInFile(index, 1).Title, "Lunch on the roof");
  // "Lunch on the roof" moved from slot 3 to slot 1, so its message file is now VORNMSG.001 and
  // the higher numbers are gone.
  EXPECT_TRUE(std::filesystem::exists(dir_.File("VORNMSG.001")));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("VORNMSG.002")));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("VORNMSG.003")));
}

}  // namespace
}  // namespace vorn
