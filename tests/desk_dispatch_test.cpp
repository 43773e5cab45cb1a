// The desk handing over to the other units: the CONDENSE keyword running the purge
// and the condense on a real store, and the main menu on a first run, for a user
// without management access and for one who may only read the store.
#include <gtest/gtest.h>

#include <string>

#include "desk/desk.h"
#include "app/board_program.h"
#include "desk/startup.h"
#include "platform/faulty_files.h"
#include "support/management_fixture.h"

namespace vorn {
namespace {

const std::string kRemoved(1, RemovedMark);

// A store of four notes: 1 and 4 ended long ago, 2 was removed by its owner, 3 runs
// for years to come. The keyword runs once with and once without a keyboard.
class CondenseKeyword : public testing::ManagementTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ManagementTest::SetUp();
    FillMenuDefinitions(desk());
    PostNotes(4);
    for (int16_t n = 1; n <= 4; ++n) SetLastDayOnDisk(n, n == 3 ? 65000 : 1);
    RemoveOnDisk({2});
    con.SetKeyboardAttached(GetParam());
  }
};

TEST_P(CondenseKeyword, MarksOldAnnouncementsRemovedThenCondensesAndEndsTheProgram) {
  const bool keyboard = GetParam();
  const std::string file3 = MessageBytes(3);
  for (int r = 1; r <= kScreenRows; ++r) con.PutCell(1, r, Cell{'#', 0x07});
  desk().Session.Arguments = {"condense"};

  RunCommandLine(desk());  // reading a key here would stop the test program

  EXPECT_FALSE(desk().Session.Interactive);  // no main menu follows
  EXPECT_EQ(CountInStore(), 1);
  EXPECT_EQ(ReadRecord(0).LastDay, 0);  // no removed records left
  EXPECT_EQ(ReadRecord(1).Title, "Note 3");
  EXPECT_EQ(ReadRecord(1).Owner, "SRV/U3");
  EXPECT_EQ(MessageBytes(1), file3);
  for (int16_t n = 2; n <= 4; ++n) EXPECT_FALSE(MessageFileExists(n)) << n;

  if (keyboard) {
    // Shown on the board's screen with the usual pauses: two removals of 1000 ms,
    // three deletions of 1500 ms and one move of 500 ms; the screen is left clear.
    EXPECT_EQ(con.PlainOutput(), "");
    EXPECT_EQ(con.ElapsedMilliseconds(), 2 * 1000 + 3 * 1500 + 500);
    ASSERT_FALSE(con.Pauses().empty());
    EXPECT_SHOWS(con.Pauses()[0], 10, 22, "Record removed");
    EXPECT_SHOWS(con.Pauses().back(), 10, 21, "The announcement file is being Condensed");
    for (int r = 1; r <= kScreenRows; ++r) EXPECT_EQ(con.RowText(r), std::string(kScreenColumns, ' ')) << r;
  } else {
    // For a log: one plain line per record touched, no waiting, nothing drawn.
    EXPECT_EQ(con.PlainOutput(), " 1: " + kRemoved + "Note 1 by SRV/U1 removed\n" +
                                     " 4: " + kRemoved + "Note 4 by SRV/U4 removed\n" +
                                     " 1: " + kRemoved + "Note 1 by SRV/U1 deleted\n" +
                                     " 2: " + kRemoved + "Note 2 by SRV/U2 deleted\n" +
                                     " 3: Note 3 by SRV/U3 => 1\n" +
                                     " 4: " + kRemoved + "Note 4 by SRV/U4 deleted\n");
    EXPECT_EQ(con.ElapsedMilliseconds(), 0);
    EXPECT_TRUE(con.Pauses().empty());
    EXPECT_EQ(con.RowText(10), "#" + std::string(kScreenColumns - 1, ' '));
  }
}

INSTANTIATE_TEST_SUITE_P(Keyboard, CondenseKeyword, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Attached" : "Absent"; });

// The main menu on a real directory; the console keeps what each pause and each key
// read showed.
class MainMenuDispatch : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    Env().console = &con;
    FillMenuDefinitions(desk());
    desk().Session.Interactive = true;
    desk().Style.NormalColour = 7;
    desk().Style.BackgroundColour = 1;
  }
  static bool ShowsMainMenu(const ScreenShot& shot) { return shot.Row(10).find("Main Menu") != std::string::npos; }
  static bool ShowsManagementMenu(const ScreenShot& shot) {
    return shot.Row(10).find("Management Menu") != std::string::npos;
  }
  RecordingConsole con;
};

TEST_F(MainMenuDispatch, OnAFirstRunTheUserFunctionsShowTheSixSecondNoticeAndTheMenuComesBack) {
  desk().Session.ManagementAccess = true;  // as start-up gives it on a first run
  for (const char letter : std::string("VbAcR")) {
    SCOPED_TRACE(std::string(1, letter));
    con.ForgetShots();
    con.SetClock({});
    con.AddKeys(std::string(1, letter) + "q");

    MainMenu(desk());

    EXPECT_EQ(con.KeysLeft(), 0u);
    ASSERT_EQ(con.Pauses().size(), 1u);
    const ScreenShot& notice = con.Pauses()[0];
    EXPECT_EQ(notice.waitMs, 6000);
    EXPECT_EQ(notice.At(21, 7, 73), "Select \"Manage the Announcement File\" then \"Set Initial Parameters\"");
    EXPECT_EQ(notice.At(22, 7, 62), "Make sure that you follow the installation instructions ");
    EXPECT_EQ(notice.At(23, 7, 63), "in the file VORNBRD.DOC.  Then use the management menu to");
    EXPECT_EQ(notice.At(24, 7, 72), "Set Initial Parameters.  Then you'll be able to use this function.");
    EXPECT_EQ(con.ElapsedMilliseconds(), 6000);
    ASSERT_EQ(con.KeyShots().size(), 2u);
    EXPECT_TRUE(ShowsMainMenu(con.KeyShots()[1]));
    EXPECT_EQ(con.KeyShots()[1].At(22, 6, 76), std::string(71, ' '));  // the notice is gone
    EXPECT_TRUE(desk().Store.ParametersNotSet());
    EXPECT_FALSE(files_.Exists(desk().Store.IndexPath()));  // nothing ran that could make a store
  }
}

TEST_F(MainMenuDispatch, OnAFirstRunManageOpensTheManagementMenu) {
  desk().Session.ManagementAccess = true;
  con.AddKeys("m\x1Bq");

  MainMenu(desk());

  EXPECT_EQ(con.KeysLeft(), 0u);
  ASSERT_EQ(con.KeyShots().size(), 3u);
  EXPECT_TRUE(ShowsManagementMenu(con.KeyShots()[1]));
  EXPECT_TRUE(ShowsMainMenu(con.KeyShots()[2]));
  EXPECT_TRUE(con.Pauses().empty());
}

TEST_F(MainMenuDispatch, UserWithoutAccessIsRefusedForTwoSecondsAndNeverSeesTheManagementMenu) {
  CreateStore();
  desk().Session.ManagementAccess = false;
  con.AddKeys("Mq");

  MainMenu(desk());

  EXPECT_EQ(con.KeysLeft(), 0u);
  ASSERT_EQ(con.Pauses().size(), 1u);
  const ScreenShot& refusal = con.Pauses()[0];
  EXPECT_EQ(refusal.waitMs, 2000);
  EXPECT_EQ(refusal.At(23, 10, 70), "Sorry, you are not allowed access to the management functions");
  EXPECT_FALSE(ShowsManagementMenu(refusal));
  EXPECT_EQ(con.ElapsedMilliseconds(), 2000);
  ASSERT_EQ(con.KeyShots().size(), 2u);
  EXPECT_TRUE(ShowsMainMenu(con.KeyShots()[1]));
  EXPECT_EQ(con.KeyShots()[1].At(23, 10, 71), "Use the arrow keys to highlight a menu item, then press ENTER ");
}

// A user who may read the index file but not write it: the store opens for reading
// (the open for writing is refused here by the file layer, as the modes refuse it
// to a user outside the store's group).
class ReadOnlyDispatch : public MainMenuDispatch {
 protected:
  void SetUp() override {
    MainMenuDispatch::SetUp();
    CreateStore();
    Post({.Owner = "FILESERVER/JSMITH", .Title = "Lunch on the roof"});
    desk().Session.UserId = "FILESERVER/JSMITH";  // the owner, who could otherwise change it
    desk().Session.ManagementAccess = true;       // and a power user
    faulty_.FailCall(FileCall::Open, 1, DosAccessDenied);
    UseFiles(faulty_);
    ASSERT_TRUE(board().ReadOnly());
  }
  FaultyFiles faulty_{files_};
};

TEST_F(ReadOnlyDispatch, AddChangeRemoveAndManageShowTheReadOnlyNoticeAndTheMenuComesBack) {
  const std::string index = IndexBytes(), message = MessageBytes(1);
  for (const char letter : std::string("aCrM")) {
    SCOPED_TRACE(std::string(1, letter));
    con.ForgetShots();
    con.SetClock({});
    con.AddKeys(std::string(1, letter) + "q");

    MainMenu(desk());

    EXPECT_EQ(con.KeysLeft(), 0u);
    ASSERT_EQ(con.Pauses().size(), 1u);
    const ScreenShot& notice = con.Pauses()[0];
    EXPECT_EQ(notice.waitMs, 2000);
    EXPECT_EQ(notice.At(23, 10, 71), "Sorry, the board is read-only for you: nothing can be changed.");
    EXPECT_TRUE(ShowsMainMenu(notice));  // no form, walk or management menu came up
    EXPECT_EQ(con.ElapsedMilliseconds(), 2000);
    ASSERT_EQ(con.KeyShots().size(), 2u);
    EXPECT_TRUE(ShowsMainMenu(con.KeyShots()[1]));
    EXPECT_EQ(con.KeyShots()[1].At(23, 10, 71), "Use the arrow keys to highlight a menu item, then press ENTER ");
  }
  EXPECT_EQ(IndexBytes(), index);
  EXPECT_EQ(MessageBytes(1), message);
  EXPECT_EQ(faulty_.Calls(FileCall::Write), 0);
}

TEST_F(ReadOnlyDispatch, ViewAndBrowseShowTheAnnouncementsAsUsual) {
  for (const char letter : std::string("vb")) {
    SCOPED_TRACE(std::string(1, letter));
    con.ForgetShots();
    con.AddKeys(std::string(1, letter) + "\x1Bq");

    MainMenu(desk());

    EXPECT_EQ(con.KeysLeft(), 0u);
    EXPECT_TRUE(con.Pauses().empty());
    ASSERT_EQ(con.KeyShots().size(), 3u);
    const ScreenShot& shown = con.KeyShots()[1];
    bool titleShown = false;
    for (int r = 2; r <= 18; ++r) titleShown = titleShown || shown.Row(r).find("Lunch on the roof") != std::string::npos;
    EXPECT_TRUE(titleShown);
    EXPECT_TRUE(ShowsMainMenu(con.KeyShots()[2]));
  }
}

TEST_F(ReadOnlyDispatch, CondenseKeywordEndsWithOneLineAndCodeFiveChangingNothing) {
  UseFiles(files_);  // as a user who may write: the announcement ended long ago
  IndexRecord over = ReadRecord(1);
  over.LastDay = 1;
  WriteRecord(1, over);
  faulty_.FailCall(FileCall::Open, 1, DosAccessDenied);
  UseFiles(faulty_);
  ASSERT_TRUE(board().ReadOnly());
  const std::string index = IndexBytes();
  desk().Session.Arguments = {"CONDENSE"};
  EXPECT_EXIT(RunCommandLine(desk()), ::testing::ExitedWithCode(5),
              "^vornwire: CONDENSE: the board is read-only for this user: DOS error 5\n$");
  EXPECT_EQ(IndexBytes(), index);
}

}  // namespace
}  // namespace vorn
