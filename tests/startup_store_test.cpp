// Start-up, the command line and the approval check on a real store in a temporary
// directory, with a fake console and a fake host.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "desk/desk.h"
#include "app/board_program.h"
#include "desk/startup.h"
#include "platform/faulty_files.h"
#include "platform/posix_files.h"
#include "store/file_layer.h"
#include "store/index_record.h"
#include "store/settings_header.h"
#include "support/fake_host.h"
#include "support/store_fixture.h"

namespace vorn {
namespace {

// Each Start forgets the program's state, rebuilds it from the fake host's store directory and
// runs StartUp, so one test can start the program several times under different hosts, files or
// settings.
class StartUpTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    Env().host = &host_;
    // With the executable in the temporary directory, that directory is where the store is looked
    // for, as the first test checks through Directory().
    host_.executablePath = Path("vornbrd");
    host_.server = "fileserver";
    host_.login = "jsmith";
  }
  // Saves a store with these settings, then forgets everything as a new program would.
  void SaveStore(const std::string& boardTitle = "Daily Board", const std::string& powerUser = "") {
    // Both values are set on the in-memory settings and written by CreateStore; only the first
    // power user slot is filled here.
    desk().Store.settings().BoardTitle = boardTitle;
    desk().Store.settings().PowerUserIds[0] = powerUser;
    CreateStore();
  }
  bool Start() {
    StartAfresh(TheHost().StoreDirectory());
    // The code keeps -1 if StartUp sets none, so exitCode_ can tell the two apart.
    int code = -1;
    const bool goOn = StartUp(desk(), code);
    exitCode_ = code;
    return goOn;
  }
  testing::FakeHost host_;
  int exitCode_ = -1;
};

// Without an index the program goes on with default settings and no open board. The user id is
// built from the server and login in upper case, "FILESERVER/ANYONE", and is made the first power
// user. Nothing is printed, and no index file is written yet.
TEST_F(StartUpTest, FirstRunWithoutAStoreGivesTheInstallerManagementAccessSilently) {
  host_.login = "anyone";
  ASSERT_TRUE(Start());
  EXPECT_TRUE(desk().Store.ParametersNotSet());
  EXPECT_FALSE(board().IsOpen());
  EXPECT_EQ(desk().Store.Directory(), dir_.path());
  EXPECT_EQ(desk().Store.IndexPath(), Path("VORNMSG.NDX"));
  EXPECT_EQ(board().MessageFileName(1), Path("VORNMSG.001"));
  EXPECT_EQ(desk().Store.settings().BoardTitle, "THE VORNWIRE");
  EXPECT_EQ(desk().Session.BoardTitleWithThe, "THE VORNWIRE");
  EXPECT_EQ(desk().Session.UserId, "FILESERVER/ANYONE");
  EXPECT_TRUE(desk().Session.ManagementAccess);
  EXPECT_EQ(desk().Store.settings().PowerUserIds[0], "FILESERVER/ANYONE");
  EXPECT_EQ(console_.PlainOutput(), "");
  EXPECT_FALSE(std::filesystem::exists(Path("VORNMSG.NDX")));
}

TEST_F(StartUpTest, OnAFirstRunOnlyTheDirectorysOwnerAndRootMaySetUpTheBoard) {
  // As root the test gives the directory to another user, so that the owner's rule
  // and root's are told apart.
  uint32_t owner = static_cast<uint32_t>(getuid());
  // As root the owner becomes 4242, so the owner's rule and root's rule are not the same user id.
  if (geteuid() == 0) {
    owner = 4242;
    ASSERT_EQ(chown(dir_.path().c_str(), owner, static_cast<gid_t>(-1)), 0);
  }
  const struct {
    const char* who;
    std::optional<uint32_t> user;
    bool access;
  } cases[] = {
      {"the directory's owner", owner, true},
      {"root", 0u, true},
      {"another user", owner + 1, false},
      {"a user the host cannot tell", std::nullopt, false},
  };
  host_.login = "anyone";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    // A null user number stands for a host that cannot tell who is running the program.
    host_.userNumber = c.user;
    ASSERT_TRUE(Start());
    EXPECT_TRUE(desk().Store.ParametersNotSet());
    EXPECT_EQ(desk().Session.UserId, "FILESERVER/ANYONE");
    EXPECT_EQ(desk().Session.ManagementAccess, c.access);
    // The power user slot is filled only when access is granted, so a refused user leaves it
    // empty.
    EXPECT_EQ(desk().Store.settings().PowerUserIds[0], c.access ? "FILESERVER/ANYONE" : "");
    EXPECT_EQ(console_.PlainOutput(), "");
  }
  // Once the board is set up, the power users decide, whoever owns the directory.
  SaveStore("Daily Board", "FILESERVER/BOSS");
  // The directory owner's number no longer counts once a saved power user list exists.
  host_.userNumber = owner;
  ASSERT_TRUE(Start());
  EXPECT_FALSE(desk().Session.ManagementAccess);
}

TEST_F(StartUpTest, AnExistingStoreGivesItsSettingsTodayAndTheSchedule) {
  SaveStore("Daily Board", "FILESERVER/BOSS");
  // The clock reads Saturday 12/12/2026 at 9:30. The collection day is the next Monday, 12/14, two
  // days on.
  console_.SetClock({2026, 12, 12, 9, 30, 0, 0});  // a Saturday
  ASSERT_TRUE(Start());
  EXPECT_FALSE(desk().Store.ParametersNotSet());
  EXPECT_TRUE(board().IsOpen());
  EXPECT_TRUE(desk().Store.LockingAvailable());
  EXPECT_EQ(desk().Session.BoardTitleWithThe, "the Daily Board");
  EXPECT_EQ(DayNumberToText(desk().Session.Today.Number), "12/12/2026");
  EXPECT_EQ(desk().Session.Today.Weekday, 6);
  EXPECT_EQ(desk().Session.Today.Year, 2026);
  EXPECT_EQ(desk().Session.StartupHour, 9);
  EXPECT_EQ(DayNumberToText(desk().Session.CollectionDay.Number), "12/14/2026");  // the coming Monday
  EXPECT_EQ(desk().Session.LoadPromptSeconds, 20);
  EXPECT_EQ(desk().Style.NormalColour, 7);
  EXPECT_EQ(desk().Style.BackgroundColour, 1);
  EXPECT_FALSE(desk().Session.ManagementAccess);  // jsmith is no power user
  EXPECT_EQ(console_.PlainOutput(), "");

  // The login "boss" becomes "FILESERVER/BOSS", the saved power user. On a display without colour
  // the background colour drops to 0.
  host_.login = "boss";
  console_.SetColourDisplay(false);
  ASSERT_TRUE(Start());
  EXPECT_TRUE(desk().Session.ManagementAccess);
  EXPECT_EQ(desk().Style.BackgroundColour, 0);
}

TEST_F(StartUpTest, WithoutAProgramDirectoryTheStoreIsLookedForInTheCurrentOne) {
  SaveStore();
  const std::string before = std::filesystem::current_path();
  // A bare name and a name in the root directory both lead to an empty store directory and bare
  // file names, so files resolve against the current directory.
  for (const char* path : {"vornbrd", "/vornbrd"}) {
    host_.executablePath = path;
    std::filesystem::current_path(dir_.path());
    const bool found = Start();
    // The old current directory is put back straight after Start, before any check.
    std::filesystem::current_path(before);
    EXPECT_TRUE(found) << path;
    EXPECT_EQ(desk().Store.Directory(), "") << path;
    EXPECT_EQ(desk().Store.IndexPath(), "VORNMSG.NDX");
    EXPECT_EQ(board().MessageFileName(1), "VORNMSG.001");
    EXPECT_FALSE(desk().Store.ParametersNotSet());
  }
}

TEST_F(StartUpTest, MissingIndexWithoutAProgramDirectoryEndsWithThreeLinesAndCodeOne) {
  host_.executablePath = "vornbrd";
  const std::string before = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  // The "TITLES" command line goes through RunBoard. With no index it prints the three lines below
  // and returns 1, not going on as a first run does.
  const int code = RunBoard(TheHost().StoreDirectory(), {"TITLES"});
  std::filesystem::current_path(before);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(console_.PlainOutput(),
            " The file:  VORNMSG.NDX could not be found\n"
            " Make sure the VORNBRD.EXE program is in the same subdirectory\n"
            " as the file VORNMSG.NDX.\n");
}

TEST_F(StartUpTest, AnIndexThatCannotBeOpenedEndsTheProgramWithItsDosCode) {
  SaveStore();
  FaultyFiles faulty(files_);
  // The first Open, of the index, answers access denied (DOS code 5). The program must exit with
  // that code and print it.
  faulty.FailCall(FileCall::Open, 1, DosAccessDenied, -1);
  Env().files = &faulty;
  EXPECT_EXIT(Start(), ::testing::ExitedWithCode(5), "DOS error 5");
  // The desk is rebuilt on files_ so that nothing refers to faulty once it leaves scope.
  Env().files = &files_;
  StartAfresh(dir_.path());
}

TEST_F(StartUpTest, LockingProbeOnlyTurnsLocksOffWhenTheyAreNotSupported) {
  SaveStore();
  const struct {
    uint16_t lockAnswer;
    bool available;
    int unlocks;
  } cases[] = {
      {DosOk, true, 1},                     // taken and released again
      {DosLockViolation, true, 0},          // another instance holds it: locks work
      {DosFunctionNotSupported, false, 0},  // no file sharing on this machine
  };
  for (const auto& c : cases) {
    FaultyFiles files(files_);
    // Only a lock probe answered by DosFunctionNotSupported turns locking off. A lock violation
    // still proves locks work, and a granted lock is released once.
    if (c.lockAnswer != DosOk) files.FailCall(FileCall::Lock, 1, c.lockAnswer, -1);
    Env().files = &files;
    ASSERT_TRUE(Start());
    EXPECT_EQ(desk().Store.LockingAvailable(), c.available) << c.lockAnswer;
    EXPECT_EQ(files.Calls(FileCall::Lock), 1) << c.lockAnswer;
    EXPECT_EQ(files.Calls(FileCall::Unlock), c.unlocks) << c.lockAnswer;
    Env().files = &files_;
    StartAfresh(dir_.path());  // the board on `files` goes before `files` does
  }
  // After the probe the range is free for every other instance.
  ASSERT_TRUE(Start());
  PosixFileSystem other;
  uint16_t handle = 0;
  // A second file system opens the index sharing everything and takes a lock at offset 0. This
  // succeeds only because the probe left no lock held.
  ASSERT_EQ(other.Open(Path("VORNMSG.NDX"), kOpenReadWriteDenyNone, handle), 0);
  EXPECT_EQ(other.Lock(handle, 0, 120), 0);
  other.Close(handle);
}

TEST_F(StartUpTest, AStoreOfAnotherVersionShowsTheNoteAndWaitsForEnter) {
  SaveStore();
  std::string index = IndexBytes();
  // Nine bytes from offset 1 of the index are overwritten with an older version text, which
  // start-up reads back as StoreVersion.
  index.replace(1, 9, "VORN2.3  ");
  testing::WriteWholeFile(Path("VORNMSG.NDX"), index);
  const std::string note =
      "NOTE !!!\n"
      "     The Vornwire message Files do not appear to be \n"
      "     compatible with version 2.4+.  You should use the \n"
      "     installation program to convert them to 2.4+ format\n"
      "\n"
      "Press <ENTER> to continue ... \n";
  // "x" and F10 are read and ignored; only Enter ends the wait. KeysLeft of zero shows all three
  // were consumed.
  console_.AddKeys("x");
  console_.AddScan(scan::F10);
  console_.AddKeys("\r");
  ASSERT_TRUE(Start());
  EXPECT_EQ(console_.PlainOutput(), note);
  EXPECT_EQ(console_.KeysLeft(), 0u);
  EXPECT_EQ(desk().Store.settings().StoreVersion, "VORN2.3  ");

  console_.ClearPlainOutput();
  // With no keyboard attached the same note is printed, but start-up does not wait for Enter.
  console_.SetKeyboardAttached(false);
  ASSERT_TRUE(Start());  // nobody could press ENTER: no wait
  EXPECT_EQ(console_.PlainOutput(), note);
}

}  // namespace
}  // namespace vorn
