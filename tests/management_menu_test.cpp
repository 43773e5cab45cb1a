#include <gtest/gtest.h>

#include <string>

#include "desk/desk.h"
#include "desk/startup.h"
#include "management/management_menu.h"
#include "platform/env.h"
#include "support/recording_console.h"
#include "support/store_fixture.h"

namespace vorn {
namespace {

// No store has been saved yet in the fixture's directory.
class ManagementMenuTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    Env().console = &con;
    FillMenuDefinitions(desk());
    desk().Store.settings().BoardTitle = "THE VORNWIRE";
    desk().Store.settings().CompanyName = "Brackwell";
    desk().Store.settings().ClearanceType = 3;
    desk().Store.settings().SelectedMessage = "T";
    desk().Session.ManagementAccess = true;
  }
  RecordingConsole con;
};

TEST_F(ManagementMenuTest, UserWithoutAccessSeesOnlyTheRefusalOrTheSetUpNotice) {
  // Before the board is set up, only its installer has access (start-up decides);
  // anybody else is told that it is not set up yet.
  const struct {
    const char* what;
    bool store;
    int waitMs;
    int row;
    const char* text;
  } cases[] = {
      {"no board yet", false, 6000, 21, "Select \"Manage the Announcement File\" then \"Set Initial Parameters\""},
      {"a board in use", true, 2000, 23, "Sorry, you are not allowed access to the management functions"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.store) CreateStore();
    ASSERT_EQ(board().ParametersNotSet(), !c.store);
    desk().Session.ManagementAccess = false;
    con.ForgetShots();
    for (int r = 1; r <= kScreenRows; ++r) con.PutCell(1, r, Cell{'#', 0x07});
    const long long before = con.ElapsedMilliseconds();
    ManagementMenu(desk());  // reading a key here would stop the test program

    ASSERT_EQ(con.Pauses().size(), 1u);
    const ScreenShot& shot = con.Pauses()[0];
    EXPECT_EQ(shot.waitMs, c.waitMs);
    EXPECT_NE(shot.Row(c.row).find(c.text), std::string::npos) << shot.Row(c.row);
    EXPECT_EQ(shot.Row(10).find("Management Menu"), std::string::npos);
    EXPECT_EQ(con.ElapsedMilliseconds() - before, c.waitMs);
    EXPECT_EQ(con.RowText(c.row, 5, 77), std::string(73, ' '));  // the help box is cleared again
    EXPECT_EQ(con.RowText(10), "#" + std::string(79, ' '));       // nothing else was drawn
  }
}

TEST_F(ManagementMenuTest, MenuShowsItsHelpAndLinesAndEscLeaves) {
  con.AddKeys("\x1B");
  ManagementMenu(desk());

  ASSERT_EQ(con.KeyShots().size(), 1u);
  const ScreenShot& shot = con.KeyShots()[0];
  EXPECT_NE(shot.Row(3).find(" THE VORNWIRE "), std::string::npos);
  EXPECT_EQ(shot.At(21, 20, 63), "Watch this window for help and instructions.");
  EXPECT_EQ(shot.At(23, 10, 70), "Use the arrow keys to highlight a menu item, then press ENTER");
  EXPECT_EQ(shot.At(24, 10, 69), "Or press the first letter of the line to select a menu item.");
  EXPECT_NE(shot.Row(10).find("Management Menu"), std::string::npos);
  EXPECT_NE(shot.Row(11).find("E  to Export or Import Announcements"), std::string::npos);
  EXPECT_NE(shot.Row(17).find("Q  to Quit and return to the Main Menu"), std::string::npos);
  EXPECT_TRUE(con.Pauses().empty());
}

TEST_F(ManagementMenuTest, BeforeTheFirstSaveEveryLineButSetShowsTheNoticeForSixSeconds) {
  ASSERT_TRUE(board().ParametersNotSet());
  for (const char letter : std::string("EpaRc")) {
    SCOPED_TRACE(std::string(1, letter));
    con.ForgetShots();
    con.SetClock({});
    con.AddKeys(std::string(1, letter) + "q");
    ManagementMenu(desk());

    ASSERT_EQ(con.Pauses().size(), 1u);
    const ScreenShot& shot = con.Pauses()[0];
    EXPECT_EQ(shot.waitMs, 6000);
    EXPECT_EQ(shot.At(21, 7, 73), "Select \"Manage the Announcement File\" then \"Set Initial Parameters\"");
    EXPECT_EQ(shot.At(22, 7, 62), "Make sure that you follow the installation instructions ");
    EXPECT_EQ(shot.At(23, 7, 63), "in the file VORNBRD.DOC.  Then use the management menu to");
    EXPECT_EQ(shot.At(24, 7, 72), "Set Initial Parameters.  Then you'll be able to use this function.");
    EXPECT_EQ(con.ElapsedMilliseconds(), 6000);
    EXPECT_EQ(con.KeyShots().size(), 2u);  // the menu came back after the notice
  }
}

TEST_F(ManagementMenuTest, SetRunsTheParametersFormEvenBeforeTheFirstSave) {
  ASSERT_TRUE(board().ParametersNotSet());
  con.AddKeys("s\x1Bq");  // ESC in the form's first field leaves it unsaved
  ManagementMenu(desk());

  ASSERT_EQ(con.KeyShots().size(), 3u);
  EXPECT_EQ(con.KeyShots()[1].At(2, 10, 28), "Company:  Brackwell");
  EXPECT_TRUE(con.Pauses().empty());
  EXPECT_TRUE(desk().Store.ParametersNotSet());
}

// A first run on a real directory: no index file until the parameters are saved.
class FirstRunMenuTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    Env().console = &con;
    FillMenuDefinitions(desk());
    desk().Session.ManagementAccess = true;
    desk().Session.Interactive = true;
  }
  RecordingConsole con;
};

TEST_F(FirstRunMenuTest, AfterTheFirstSaveTheOtherLinesRunAtTheNextPass) {
  // C shows the notice; S saves; C now condenses (its notice of work stands on row 21).
  con.AddKeys("C" + std::string("s") + std::string(15, '\r') + "S\r" + "c" + "q");
  ManagementMenu(desk());

  ASSERT_EQ(con.Pauses().size(), 2u);
  EXPECT_EQ(con.Pauses()[0].waitMs, 6000);
  EXPECT_EQ(con.Pauses()[1].waitMs, 1500);  // values recorded
  EXPECT_FALSE(desk().Store.ParametersNotSet());
  EXPECT_EQ(CountInStore(), 0);
  EXPECT_EQ(con.KeysLeft(), 0u);
}

}  // namespace
}  // namespace vorn
