// The board program run by a second user, made for the test and removed after it:
// a user who may read the store but not write it, and a user who does not own the
// directory of a board that is not set up yet. Only root can make a user and run a
// program as that user; elsewhere the tests are skipped with a message.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/board_files.h"
#include "support/pty_harness.h"
#include "support/run_as.h"
#include "support/run_capture.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

// One user for the test program's run, with a group of its own and no home.
class SecondUserAccount {
 public:
  static SecondUserAccount& Get() {
    static SecondUserAccount account;
    return account;
  }
  // Why the tests cannot run here, or empty.
  const std::string& Missing() const { return missing_; }
  uid_t Uid() const { return user_.uid; }
  gid_t Gid() const { return user_.gid; }
  const testing::RunAs& User() const { return user_; }
  ~SecondUserAccount() {
    if (made_) Serialised("userdel " + name_ + " >/dev/null 2>&1");
  }

 private:
  SecondUserAccount() {
    if (geteuid() != 0) {
      missing_ = "needs root to make a second user and run the board as that user";
      return;
    }
    name_ = "vorntest" + std::to_string(getpid());
    const std::string add = "useradd --system --no-create-home --user-group --shell /usr/sbin/nologin " + name_ +
                            " >/dev/null 2>&1";
    if (Serialised(add) != 0) {
      missing_ = "useradd could not make a user";
      return;
    }
    made_ = true;
    const passwd* entry = getpwnam(name_.c_str());
    if (entry == nullptr) {
      missing_ = "the user made by useradd is not found";
      return;
    }
    user_ = {entry->pw_uid, entry->pw_gid};
  }
  // Runs `command` while no other test program changes the user database: the test
  // programs run side by side, and useradd refuses to wait for another's lock.
  static int Serialised(const std::string& command) {
    const int lock = open("/tmp/vorn-test-users.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock >= 0) (void)flock(lock, LOCK_EX);
    const int result = std::system(command.c_str());
    if (lock >= 0) close(lock);
    return result;
  }
  std::string name_;
  std::string missing_;
  bool made_ = false;
  testing::RunAs user_;
};

// A store in a directory of root's with one current announcement: the directory and
// every file readable by all and writable by root alone. The program lies beside it.
class SecondUser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Account().Missing().empty()) GTEST_SKIP() << Account().Missing();
    ASSERT_EQ(chmod(dir_.path().c_str(), 0711), 0);  // the second user may pass through
    board_ = dir_.File("vornbrd");
    ASSERT_TRUE(testing::CopyExecutable(VORNBRD_PATH, board_));
    store_ = dir_.File("store");
    ASSERT_EQ(mkdir(store_.c_str(), 0755), 0);
  }
  static SecondUserAccount& Account() { return SecondUserAccount::Get(); }
  void WriteStore() {
    const DayNumber today = testing::TodayByTheClock();
    testing::BoardStore store;
    store.boardTitle = "Daily Board";
    store.powerUserIds[0] = "";
    testing::BoardAnnouncement a;
    a.title = "Lunch on the roof";
    a.firstDay = static_cast<DayNumber>(today - 2);
    a.lastDay = static_cast<DayNumber>(today + 2);
    a.text = "Bring a chair.\r\n";
    store.announcements.push_back(a);
    a.title = "Long over";
    a.firstDay = a.lastDay = 1;  // the clean-up would remove it
    store.announcements.push_back(a);
    testing::WriteBoardStore(store_, store);
    for (const auto& entry : std::filesystem::directory_iterator(store_))
      ASSERT_EQ(chmod(entry.path().c_str(), 0644), 0);
  }
  // Every file of the store with its bytes.
  std::vector<std::string> StoreFiles() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(store_))
      files.push_back(entry.path().filename().string() + ":" + testing::ReadWholeFile(entry.path().string()));
    std::sort(files.begin(), files.end());
    return files;
  }
  testing::CapturedRun RunAsSecondUser(const std::vector<std::string>& arguments) {
    return testing::RunCaptured(board_, arguments, dir_.path(), 30000, {{"VORNBRD_DIR", store_}}, &Account().User());
  }
  testing::PtyOptions Options() const {
    testing::PtyOptions options{.workingDirectory = dir_.path(), .env = {{"VORNBRD_DIR", store_}}};
    options.runAs = Account().User();
    return options;
  }

  testing::TempDir dir_;
  std::string board_;
  std::string store_;
};

class ReadOnlyUserJourney : public SecondUser, public ::testing::WithParamInterface<testing::TerminalSize> {};
INSTANTIATE_TEST_SUITE_P(Sizes, ReadOnlyUserJourney, ::testing::ValuesIn(testing::kJourneySizes),
                         [](const auto& info) { return testing::SizeName(info.param); });

TEST_P(ReadOnlyUserJourney, ViewAndBrowseWorkAndEveryChangeSaysTheBoardIsReadOnly) {
  WriteStore();
  const std::vector<std::string> before = StoreFiles();
  testing::PtyProgram p(board_, testing::WithSize(Options(), GetParam()));
  ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));
  p.Settle();
  p.Type("v");
  ASSERT_TRUE(p.WaitForText("Bring a chair."));
  p.Settle();
  p.Press(testing::TermKey::Esc);
  ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));
  p.Settle();
  p.Type("b");
  ASSERT_TRUE(p.WaitForText("Lunch on the roof"));
  p.Settle();
  p.Press(testing::TermKey::Esc);
  ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));
  const std::string notice = "Sorry, the board is read-only for you: nothing can be changed.";
  for (const char* letter : {"a", "c", "r", "m"}) {
    SCOPED_TRACE(letter);
    p.Settle();
    p.Type(letter);
    ASSERT_TRUE(p.WaitForTextAt(10, 23, notice));
    ASSERT_TRUE(p.WaitForTextGone(notice));
    EXPECT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));
  }
  p.Type("q");
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_EQ(p.Status().code, 0);
  EXPECT_EQ(StoreFiles(), before);
}

TEST_F(SecondUser, ReadOnlyUserGetsTheTitlesAndCondenseEndsWithOneLine) {
  WriteStore();
  const std::vector<std::string> before = StoreFiles();
  const testing::CapturedRun titles = RunAsSecondUser({"TITLES"});
  EXPECT_EQ(titles.exitCode, 0) << titles.err;
  EXPECT_NE(titles.out.find("     Lunch on the roof"), std::string::npos) << titles.out;
  EXPECT_EQ(titles.err, "");

  const testing::CapturedRun condense = RunAsSecondUser({"condense"});
  EXPECT_EQ(condense.exitCode, 5);
  EXPECT_EQ(condense.err, "vornwire: CONDENSE: the board is read-only for this user: DOS error 5\n");
  EXPECT_EQ(StoreFiles(), before);
}

TEST_F(SecondUser, OnAFirstRunOnlyTheOwnerOfTheDirectoryGetsTheManagementMenu) {
  // A directory anybody may write in, to show that it is ownership that counts.
  const struct {
    const char* what;
    bool ownedBySecondUser;
    int row;
    const char* text;
  } cases[] = {
      {"root's directory", false, 21, "Select \"Manage the Announcement File\" then \"Set Initial Parameters\""},
      {"the user's own directory", true, 10, "Management Menu"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.ownedBySecondUser) {
      ASSERT_EQ(chown(store_.c_str(), Account().Uid(), Account().Gid()), 0);
    }
    ASSERT_EQ(chmod(store_.c_str(), 0777), 0);
    testing::PtyProgram p(board_, Options());
    ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));
    p.Settle();
    p.Type("m");
    ASSERT_TRUE(p.WaitForText(c.text));
    p.Settle();
    if (c.ownedBySecondUser) {
      p.Press(testing::TermKey::Esc);
    } else {
      ASSERT_TRUE(p.WaitForTextGone(c.text, 8000));
    }
    ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));
    p.Settle();
    p.Type("q");
    ASSERT_TRUE(p.WaitForExit());
    EXPECT_EQ(p.Status().code, 0);
    EXPECT_FALSE(std::filesystem::exists(store_ + "/VORNMSG.NDX"));
  }
}

TEST_F(SecondUser, PublishReadsAStoreItMayNotWriteAndNamesADirectoryItMayNotWrite) {
  WriteStore();
  const std::vector<std::string> before = StoreFiles();
  const std::string web = dir_.File("web");
  ASSERT_EQ(mkdir(web.c_str(), 0755), 0);  // root's

  const testing::CapturedRun refused = RunAsSecondUser({"PUBLISH", web});
  EXPECT_EQ(refused.exitCode, 5);
  EXPECT_EQ(refused.err, "vornbrd: PUBLISH: cannot write " + web + "/feed.atom: permission denied (DOS error 5)\n");
  EXPECT_TRUE(std::filesystem::is_empty(web));

  ASSERT_EQ(chown(web.c_str(), Account().Uid(), Account().Gid()), 0);
  const testing::CapturedRun published = RunAsSecondUser({"PUBLISH", web});
  EXPECT_EQ(published.exitCode, 0) << published.err;
  EXPECT_EQ(published.err, "");
  const std::string page = testing::ReadWholeFile(web + "/index.html");
  EXPECT_NE(page.find("<h2>Lunch on the roof</h2>"), std::string::npos) << page;
  EXPECT_EQ(page.find("Long over"), std::string::npos);
  EXPECT_EQ(StoreFiles(), before);
}

}  // namespace
}  // namespace vorn
