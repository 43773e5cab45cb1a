/*
 * Tests the settings form run by SetInitialParameters and the number reading behind it. A Keys
 * script is fed to a RecordingConsole, which takes a screenshot at each key read. The tests check
 * labels, cursor places and which rows were visited through those shots. ParametersFormTest works
 * on settings in memory and covers navigation and the fields asked again. ParametersSaveTest
 * starts with no index file, saves with S and reloads from disk. The death tests fail file
 * creation and expect the program to exit with the DOS code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desk/desk.h"
#include "management/parameters.h"
#include "platform/dos_errors.h"
#include "platform/env.h"
#include "platform/faulty_files.h"
#include "store/settings_header.h"
#include "support/management_fixture.h"
#include "support/recording_console.h"

namespace vorn {
namespace {

// Leading blanks are allowed but trailing ones are not: "9 " gives 0. One sign is accepted, and
// anything outside the int16_t range, such as 32768 or 99999, gives 0.
TEST(ParameterNumbers, NumberFieldsReadWholeNumbersAndEverythingElseAsZero) {
  const struct {
    std::string text;
    int16_t expected;
  } cases[] = {
      {"9", 9},       {" 9", 9},        {"13", 13},      {"", 0},          {"  ", 0},
      {"x", 0},       {"1x", 0},        {"9 ", 0},       {"-3", -3},       {"+4", 4},
      {"-", 0},       {"32767", 32767}, {"32768", 0},    {"-32768", -32768}, {"99999", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(WholeNumberOrZero(c.text), c.expected) << '"' << c.text << '"';
}

// Key scripts for the form: each field starts with its current text.
struct Keys {
  // These bytes are handed to the console in one go by Run.
  std::string bytes;
  Keys& Enter(int times = 1) { bytes.append(static_cast<size_t>(times), '\r'); return *this; }
  // Up adds a zero byte followed by 0x48, the two-byte key that the form handles as the up arrow.
  Keys& Up() { bytes += std::string("\0\x48", 2); return *this; }
  Keys& Esc() { bytes += '\x1B'; return *this; }
  // Erase counts must match the field's current text, for example 9 for "Brackwell", or the typed
  // text would be appended to what is left.
  Keys& Erase(int count) { bytes.append(static_cast<size_t>(count), '\b'); return *this; }
  Keys& Type(const std::string& text) { bytes += text; return *this; }
};

// The form over settings in memory; nothing is saved in these tests.
class ParametersFormTest : public testing::StoreTest {
 protected:
  // Known values are seeded and copied to `original`, which ExpectSettingsUnchanged compares
  // against.
  void SetUp() override {
    StoreTest::SetUp();
    Env().console = &con;
    Settings& s = board().settings();
    s.BoardTitle = "THE VORNWIRE";
    s.CompanyName = "Brackwell";
    s.DistributionDay = 1;
    s.DistributionHour = 13;
    s.CutoffDay = 1;
    s.CutoffHour = 9;
    s.SelectedMessage = "T";
    s.ClearanceType = 3;
    s.HomeDrive = "  ";
    s.ApprovalFlag = 'N';
    s.PowerUserIds[0] = "SRV/ADMIN";
    original = s;
  }
  void Run(const Keys& keys) {
    con.AddKeys(keys.bytes);
    SetInitialParameters(desk());
    EXPECT_EQ(con.KeysLeft(), 0u);
  }

  // The screen row of each field the form asked a key for, in order, each visit once.
  std::vector<int> RowsVisited() const {
    // Runs of shots on the same row collapse into one entry, so {2,2,3,3,2} becomes {2,3,2}, and a
    // field visited again counts again.
    std::vector<int> rows;
    for (const ScreenShot& shot : con.KeyShots())
      if (rows.empty() || rows.back() != shot.cursorRow) rows.push_back(shot.cursorRow);
    return rows;
  }

  // CutoffDay, CutoffHour, SelectedMessage and PublicUserIds are not part of this comparison.
  void ExpectSettingsUnchanged() const {
    const Settings& s = desk().Store.settings();
    EXPECT_EQ(s.CompanyName, original.CompanyName);
    EXPECT_EQ(s.BoardTitle, original.BoardTitle);
    EXPECT_EQ(s.DistributionDay, original.DistributionDay);
    EXPECT_EQ(s.DistributionHour, original.DistributionHour);
    EXPECT_EQ(s.ClearanceType, original.ClearanceType);
    EXPECT_EQ(s.HomeDrive, original.HomeDrive);
    EXPECT_EQ(s.ApprovalFlag, original.ApprovalFlag);
    EXPECT_EQ(s.PowerUserIds, original.PowerUserIds);
  }

  RecordingConsole con;
  Settings original;
};

// "Company:  " starts in column 10 and is 10 characters long, so "Brackwell" fills columns 20 to
// 28 and the cursor waits at 29.
TEST_F(ParametersFormTest, FormShowsLabelsAndCurrentValuesAtTheirPlaces) {
  desk().Store.settings().PublicUserIds[1] = "SRV/GUEST";
  Run(Keys().Esc());
  const ScreenShot& shot = con.KeyShots().at(0);
  EXPECT_EQ(shot.At(2, 10, 28), "Company:  Brackwell");
  EXPECT_EQ(shot.At(3, 10, 45), "Title for Publication:  THE VORNWIRE");
  EXPECT_EQ(shot.At(4, 10, 65), "    Distribution  Day:  1     0=Sun 1=Mon...6=Sat 9=None");
  EXPECT_EQ(shot.At(5, 10, 64), "    Distribution Hour:  13    1=1:00 am ... 23=11:00 pm");
  EXPECT_EQ(shot.At(7, 10, 36), "          Cutoff Hour:  9  ");
  EXPECT_EQ(shot.At(8, 10, 34), "     Selected message:  T");
  EXPECT_EQ(shot.At(9, 9, 34), "Network Clearance type:  3");
  EXPECT_EQ(shot.At(9, 40, 66), "Home  Directory  Drive:    ");
  EXPECT_EQ(shot.At(10, 10, 34), "        Approval Flag:  N");
  EXPECT_EQ(shot.At(11, 6, 20), "Power User id's");
  EXPECT_EQ(shot.At(12, 6, 19), " 1:  SRV/ADMIN");
  EXPECT_EQ(shot.At(16, 6, 21), "Public User Id's");
  EXPECT_EQ(shot.At(18, 6, 19), " 2:  SRV/GUEST");
  EXPECT_EQ(shot.At(1, 4, 4), "\xC9");  // one frame over rows 2 to 18
  EXPECT_EQ(shot.At(8, 4, 4), "\xBA");
  EXPECT_EQ(shot.At(19, 4, 4), "\xC8");
  EXPECT_EQ(shot.At(21, 7, 75), std::string("Enter the name of your company or department or network.") + std::string(13, ' '));
  EXPECT_EQ(shot.cursorColumn, 29);  // at the end of the company name
}

TEST_F(ParametersFormTest, UpArrowInTheFirstFieldStaysThere) {
  Run(Keys().Up().Up().Esc());
  EXPECT_EQ(RowsVisited(), (std::vector<int>{2}));
}

// Enter(2) passes the company and the title. After the day is changed to 9, Enter jumps from row 4
// straight to row 8, and UP from row 8 returns to row 4. Rows 5 to 7 show blanks where the
// schedule values were.
TEST_F(ParametersFormTest, DistributionDayNineBlanksTheThreeScheduleFieldsAndPassesThemBothWays) {
  Run(Keys().Enter(2).Erase(1).Type("9").Enter().Up().Enter().Esc());
  // company, title, distribution day, selected message, back up to the day, down again
  EXPECT_EQ(RowsVisited(), (std::vector<int>{2, 3, 4, 8, 4, 8}));
  const ScreenShot& last = con.KeyShots().back();
  for (int row = 5; row <= 7; ++row) EXPECT_EQ(last.At(row, 34, 35), "  ") << row;
}

// Enter(7) walks from the company to the clearance field on row 9. Only shots at column 35 or
// before count, which leaves out the home drive at 67. The "0" and "4" entries take three reads
// each (erase, digit, Enter), the ESC on the empty field takes two, and "2" takes three.
TEST_F(ParametersFormTest, ClearanceTypeIsAskedAgainUntilItIsOneTwoOrThree) {
  // 0, then 4, then ESC on an empty field: each time the same field comes back.
  Run(Keys().Enter(7).Erase(1).Type("0").Enter().Erase(1).Type("4").Enter().Erase(1).Esc().Erase(1).Type("2").Enter()
          .Esc());
  int typeReads = 0;
  const ScreenShot* typeField = nullptr;
  for (const ScreenShot& shot : con.KeyShots()) {
    if (shot.cursorRow != 9 || shot.cursorColumn > 35) continue;
    ++typeReads;
    typeField = &shot;
  }
  EXPECT_EQ(typeReads, 3 + 3 + 2 + 3);  // four entries of the type
  ASSERT_NE(typeField, nullptr);
  EXPECT_EQ(typeField->At(21, 10, 48), "Enter 1 to use passwords with all users");
  EXPECT_EQ(typeField->At(24, 20, 46), "Then press the <ENTER> key.");
  EXPECT_EQ(con.KeyShots().back().cursorColumn, 67);  // then the home drive of type 2
}

// HomeDrive is reset to "H:" in each case. For types 1 and 3 the form moves on to row 10 and
// leaves columns 65 to 67 blank.
TEST_F(ParametersFormTest, HomeDriveIsAskedOnlyForClearanceTypeTwo) {
  const struct {
    std::string type;
    bool asked;
  } cases[] = {{"1", false}, {"2", true}, {"3", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    desk().Store.settings().HomeDrive = "H:";
    con.ForgetShots();
    Run(Keys().Enter(7).Erase(1).Type(c.type).Enter().Esc());
    const ScreenShot& last = con.KeyShots().back();
    if (c.asked) {
      EXPECT_EQ(last.cursorRow, 9);
      EXPECT_EQ(last.cursorColumn, 67);
      EXPECT_EQ(last.At(21, 7, 72), "Enter the drive letter that is linked to each persons home account");
    } else {
      EXPECT_EQ(last.cursorRow, 10);  // on to the approval flag
      EXPECT_EQ(last.At(9, 65, 67), "   ");
    }
  }
}

// Enter(8) reaches the flag on row 10. The "x" entry takes three reads, the empty one two, and "y"
// followed by ESC three, for eight in all. ESC leaves without a prompt even after a valid letter.
TEST_F(ParametersFormTest, ApprovalFlagIsAskedAgainUntilYOrNAndEscThereLeavesWithoutSaving) {
  Run(Keys().Enter(8).Erase(1).Type("x").Enter().Erase(1).Enter().Erase(1).Type("y").Esc());
  int flagReads = 0;
  for (const ScreenShot& shot : con.KeyShots()) flagReads += shot.cursorRow == 10;
  EXPECT_EQ(flagReads, 8);  // three entries of the flag, the last one left with ESC
  EXPECT_EQ(con.KeyShots().back().At(21, 10, 65), "Enter Y for approval of new announcements before viewing");
  EXPECT_TRUE(con.Pauses().empty());  // no save prompt, nothing kept or recorded
  ExpectSettingsUnchanged();
}

// Each answer quits at the save prompt. The wrong "x" is asked again before q. Every one shows the
// 1500 ms "kept" pause, and the typed changes are dropped.
TEST_F(ParametersFormTest, QuittingAtTheSavePromptKeepsEverything) {
  const std::string answers[] = {"q\r", "Q\r", "\x1B", "x\r\rq\r"};
  for (const std::string& answer : answers) {
    SCOPED_TRACE(answer);
    con.ForgetShots();
    Run(Keys().Erase(9).Type("Acme").Enter().Erase(2).Type("7").Enter(14).Type(answer));
    ASSERT_EQ(con.Pauses().size(), 1u);
    EXPECT_EQ(con.Pauses()[0].waitMs, 1500);
    EXPECT_EQ(con.Pauses()[0].At(22, 10, 47), "All values kept in original state ... ");
    const ScreenShot& prompt = con.KeyShots().back();
    EXPECT_EQ(prompt.At(22, 10, 47), "Enter: S     to save all values above.");
    EXPECT_EQ(prompt.At(23, 10, 56), "   or  <ESC> to quit without changing anything.");
    EXPECT_EQ(prompt.cursorRow, 24);
    ExpectSettingsUnchanged();
  }
}

// Row 2 is cleared inside the frame, and the frame bytes at rows 8, 9 and 19 are the corners of
// the boxes drawn again.
TEST_F(ParametersFormTest, LeavingTheFormRestoresTheThreeBoxes) {
  Run(Keys().Esc());
  EXPECT_EQ(con.RowText(2, 5, 77), std::string(73, ' '));
  EXPECT_EQ(con.RowText(8, 4, 4), "\xC8");   // heading box frame
  EXPECT_EQ(con.RowText(9, 4, 4), "\xC9");   // work box frame
  EXPECT_EQ(con.RowText(12, 5, 77), std::string(73, ' '));
  EXPECT_EQ(con.RowText(19, 78, 78), "\xBC");
}

// The form on a real store: what a save writes and what it keeps.
class ParametersSaveTest : public testing::StoreTest {
 protected:
  // No index file exists yet, so the store reports its parameters as not set until a save creates
  // it.
  void SetUp() override {
    StoreTest::SetUp();  // a first run: no index file yet
    Env().console = &con;
    desk().Store.settings().PowerUserIds[0] = "SRV/ADMIN";
  }
  void Run(const Keys& keys) {
    con.AddKeys(keys.bytes);
    SetInitialParameters(desk());
    EXPECT_EQ(con.KeysLeft(), 0u);
  }
  // Settings as the next start-up loads them from disk.
  Settings Reloaded() {
    // Reopen loads the settings back from disk, so the checks see what was written and not what is
    // held in memory.
    Reopen();
    return board().settings();
  }

  RecordingConsole con;
};

// Enter(15) keeps every value, then S saves. The new index is 960 bytes and record 0 shows 0 and
// 0, as with no announcements. The reload shows the stored version text.
TEST_F(ParametersSaveTest, FirstSaveCreatesTheStoreWithNoAnnouncements) {
  Run(Keys().Enter(15).Type("S\r"));

  EXPECT_FALSE(desk().Store.ParametersNotSet());
  EXPECT_EQ(IndexBytes().size(), 8u * 120);
  EXPECT_EQ(ReadRecord(0).FirstDay, 0);
  EXPECT_EQ(ReadRecord(0).LastDay, 0);
  ASSERT_EQ(con.Pauses().size(), 1u);
  EXPECT_EQ(con.Pauses()[0].waitMs, 1500);
  EXPECT_SHOWS(con.Pauses()[0], 10, 22, "Values recorded & announcements kept ... ");
  const Settings s = Reloaded();
  EXPECT_EQ(s.BoardTitle, "THE VORNWIRE");
  EXPECT_EQ(s.PowerUserIds[0], "SRV/ADMIN");
  EXPECT_EQ(s.StoreVersion, "VORN2.4  ");
}

using ParametersSaveDeathTest = ParametersSaveTest;

// The first CreateNew is refused with access denied. The program must exit with code 5, and no
// index file may be left behind.
TEST_F(ParametersSaveDeathTest, AStoreThatCannotBeCreatedEndsTheProgramWithItsCode) {
  FaultyFiles refusing(files_);
  refusing.FailCall(FileCall::CreateNew, 1, DosAccessDenied, -1);
  UseFiles(refusing);
  con.AddKeys(std::string(15, '\r') + "S\r");
  EXPECT_EXIT(SetInitialParameters(desk()), ::testing::ExitedWithCode(DosAccessDenied), "DOS error 5");
  UseFiles(files_);
  EXPECT_FALSE(files_.Exists(board().IndexPath()));
}

// The first save succeeds. On the second, CreateNew is refused, the exit message names
// VORNMSG.NDX, and the index keeps its earlier bytes.
TEST_F(ParametersSaveDeathTest, ASaveWhoseJournalCannotBeWrittenEndsTheProgramAndChangesNothing) {
  Run(Keys().Enter(15).Type("S\r"));
  const std::string before = IndexBytes();
  FaultyFiles refusing(files_);
  refusing.FailCall(FileCall::CreateNew, 1, DosAccessDenied, -1);
  UseFiles(refusing);
  con.AddKeys("Other Company\r" + std::string(14, '\r') + "S\r");
  EXPECT_EXIT(SetInitialParameters(desk()), ::testing::ExitedWithCode(DosAccessDenied),
              "saving the settings in .*VORNMSG.NDX: DOS error 5");
  UseFiles(files_);
  EXPECT_EQ(IndexBytes(), before);
}

// Quitting with q or ESC on a first run leaves the parameters unset and creates no index file.
TEST_F(ParametersSaveTest, LeavingWithoutSavingOnAFirstRunMakesNoStore) {
  const std::string answers[] = {"q\r", "\x1B"};
  for (const std::string& answer : answers) {
    Run(Keys().Enter(15).Type(answer));
    EXPECT_TRUE(desk().Store.ParametersNotSet());
    EXPECT_FALSE(files_.Exists(desk().Store.IndexPath()));
  }
}

// Day 9 jumps to the selected message. Type 2 brings up the home drive, and "y" and the lowercase
// ids come back upper-cased. The schedule numbers skipped over are stored as 0.
TEST_F(ParametersSaveTest, SavedValuesAreStoredAsTheFormRulesThem) {
  // Distribution day 9 passes over the schedule; type 2 asks for the home drive;
  // the flag and the ids are upper-cased.
  Run(Keys().Enter(2).Erase(1).Type("9").Enter()
          .Erase(1).Type("5").Enter()
          .Erase(1).Type("2").Enter()
          .Erase(2).Type("H:").Enter()
          .Erase(1).Type("y").Enter()
          .Enter().Type("srv/boss").Enter().Enter(2)
          .Type("srv/guest").Enter().Enter()
          .Type("S\r"));
  const Settings s = Reloaded();
  EXPECT_EQ(s.DistributionDay, 9);
  EXPECT_EQ(s.DistributionHour, 0);
  EXPECT_EQ(s.CutoffDay, 0);
  EXPECT_EQ(s.CutoffHour, 0);
  EXPECT_EQ(s.SelectedMessage, "5");
  EXPECT_EQ(s.ClearanceType, 2);
  EXPECT_EQ(s.HomeDrive, "H:");
  EXPECT_EQ(s.ApprovalFlag, 'Y');
  EXPECT_EQ(s.PowerUserIds[0], "SRV/ADMIN");
  EXPECT_EQ(s.PowerUserIds[1], "SRV/BOSS");
  EXPECT_EQ(s.PublicUserIds[0], "SRV/GUEST");
}

// "x", an emptied hour and "zz" are stored as 0 and the 6 is kept. Enter(9) passes the remaining
// fields, and a lowercase s saves.
TEST_F(ParametersSaveTest, NumberFieldsThatAreNotNumbersAreStoredAsZeroAndTheScheduleFollows) {
  // Distribution day x, an emptied hour, cutoff Saturday at hour zz.
  Run(Keys().Enter(2).Erase(1).Type("x").Enter()
          .Erase(2).Enter()
          .Erase(1).Type("6").Enter()
          .Erase(2).Type("zz").Enter()
          .Enter(9).Type("s\r"));
  const Settings s = Reloaded();
  EXPECT_EQ(s.DistributionDay, 0);
  EXPECT_EQ(s.DistributionHour, 0);
  EXPECT_EQ(s.CutoffDay, 6);
  EXPECT_EQ(s.CutoffHour, 0);
  // Today is Saturday at 9:00: this week's cutoff (Saturday 0:00) has passed.
  EXPECT_EQ(desk().Session.CollectionDay.Number, desk().Session.Today.Number + 7);
  EXPECT_EQ(desk().Session.DistributionDate.Weekday, 0);
}

// onKey posts once, at the first key the form reads. After the save, record 0 reads 2, taking both
// announcements into account rather than the one there when the form opened.
TEST_F(ParametersSaveTest, LaterSaveKeepsCountsThatOthersChangedMeanwhile) {
  CreateStore();
  Post();
  // Another station posts while the form is open.
  bool posted = false;
  con.onKey = [&](uint8_t) {
    if (posted) return;
    posted = true;
    Post({.Title = "Posted meanwhile"});
  };
  // Enter passes the company, and Erase(12) clears "THE VORNWIRE" before the new title is typed.
  Run(Keys().Enter().Erase(12).Type("NEW BOARD").Enter(14).Type("s\r"));

  EXPECT_EQ(ReadRecord(0).FirstDay, 2);
  EXPECT_EQ(ReadRecord(2).Title, "Posted meanwhile");
  EXPECT_EQ(Reloaded().BoardTitle, "NEW BOARD");
}

// q at the prompt after editing the company must leave every byte of the existing index as it was.
TEST_F(ParametersSaveTest, QuittingLeavesTheStoreOnDiskUntouched) {
  CreateStore();
  const std::string before = IndexBytes();
  Run(Keys().Erase(9).Type("Acme").Enter(15).Type("q\r"));
  EXPECT_EQ(IndexBytes(), before);
}

}  // namespace
}  // namespace vorn
