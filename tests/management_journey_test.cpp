// Whole journeys through the board program in a pseudo-terminal: the unattended
// clean-up started from cron or by hand, and the first run of a new installation.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "desk/desk_state.h"
#include "store/index_record.h"
#include "store/message_file.h"
#include "support/management_fixture.h"
#include "support/pty_harness.h"

namespace vorn {
namespace {

using testing::PtyOptions;
using testing::PtyProgram;

const std::string kRemovedGlyph = "\xE2\x97\x98";  // how the removed mark shows

class CondenseKeywordTest : public testing::ManagementTest {
 protected:
  void SetUp() override {
    ManagementTest::SetUp();
    program_ = Path("vornbrd");
    std::filesystem::copy_file(VORNBRD_PATH, program_);
    // 1 ended long ago, 2 was removed by its owner, 3 runs for years to come.
    PostNotes(3);
    for (int16_t n = 1; n <= 3; ++n) SetLastDayOnDisk(n, n == 1 ? 1 : 65000);
    RemoveOnDisk({2});
  }
  void ExpectCondensed() {
    EXPECT_EQ(CountInStore(), 1);
    EXPECT_EQ(ReadRecord(0).LastDay, 0);
    EXPECT_EQ(ReadRecord(1).Title, "Note 3");
    ReadIndexRecord(1, Desk.CurrentRecord);
    LoadAnnouncement(1);
    EXPECT_EQ(Desk.Current.MessageTitle, "Note 3");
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
  EXPECT_EQ(p.StandardOutput(), " 1: " + kRemovedGlyph + "Note 1 by SRV/U1 removed\n" +
                                    " 1: " + kRemovedGlyph + "Note 1 by SRV/U1 deleted\n" +
                                    " 2: " + kRemovedGlyph + "Note 2 by SRV/U2 deleted\n" +
                                    " 3: Note 3 by SRV/U3 => 1\n");
  EXPECT_FALSE(p.EverAlternateScreen());  // nothing was drawn
  EXPECT_LT(p.Status().cpuSeconds, 2.0);
  ExpectCondensed();
}

TEST_F(CondenseKeywordTest, InATerminalItShowsItsWorkOnTheBoardScreen) {
  PtyProgram p(program_, {.args = {"condense"}});
  EXPECT_TRUE(p.WaitForText("Record removed", 10000));
  EXPECT_TRUE(p.WaitForText("The announcement file is being Condensed", 10000));
  EXPECT_TRUE(p.WaitForText("Do not interrupt until finished.", 10000));
  ASSERT_TRUE(p.WaitForExit(20000));
  EXPECT_EQ(p.Status().code, 0);
  ExpectCondensed();
}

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
  return DecodeIndexRecord(bytes.substr(static_cast<size_t>(n + 7) * 120, 120));
}

TEST(FirstRun, FromAnEmptyDirectoryToASavedStore) {
  testing::TempDir dir;
  const std::string program = dir.File("vornbrd");
  std::filesystem::copy_file(VORNBRD_PATH, program);
  PtyProgram p(program);
  auto press = [&p](testing::TermKey key, int times = 1) {
    for (int k = 0; k < times; ++k) p.Press(key);
  };

  ASSERT_TRUE(p.WaitForText("Main Menu"));
  p.Type("v");  // nothing works before the parameters are saved
  ASSERT_TRUE(p.WaitForText("Set Initial Parameters.  Then you'll be able to use this function."));
  ASSERT_TRUE(p.WaitForTextGone("Set Initial Parameters.  Then", 8000));
  p.Type("m");
  ASSERT_TRUE(p.WaitForText("Management Menu"));
  p.Type("S");
  ASSERT_TRUE(p.WaitForText("Company:  Brackwell"));
  press(testing::TermKey::Enter, 8);  // company to clearance type
  ASSERT_TRUE(p.WaitForText("Enter Y for approval of new announcements before viewing"));
  press(testing::TermKey::Backspace);
  p.Type("y");
  press(testing::TermKey::Enter, 7);  // the flag and the six ids
  ASSERT_TRUE(p.WaitForText("Enter: S     to save all values above."));
  p.Type("S");
  press(testing::TermKey::Enter);
  ASSERT_TRUE(p.WaitForText("Values recorded & announcements kept ... "));
  ASSERT_TRUE(p.WaitForText("Management Menu", 8000));
  p.Type("r");  // works now: no old announcements, straight back to the menu
  p.Type("q");
  ASSERT_TRUE(p.WaitForText("Main Menu"));
  p.Type("q");
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_EQ(p.Status().code, 0);

  const std::string index = testing::ReadWholeFile(dir.File("VORNMSG.NDX"));
  ASSERT_EQ(index.size(), 8u * 120);
  EXPECT_EQ(RecordInFile(index, 0).FirstDay, 0);
  EXPECT_EQ(RecordInFile(index, 0).Title, "THE VORNWIRE");
  EXPECT_EQ(RecordInFile(index, -3).FirstDay, 'Y');
}

}  // namespace
}  // namespace vorn
