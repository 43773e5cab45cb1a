// The condense, the purge and the settings save among other processes: a station
// that appends while the condense holds the count record, and requests to end the
// program that arrive in the middle of an update.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "desk/desk.h"
#include "management/approval.h"
#include "management/condense.h"
#include "management/parameters.h"
#include "platform/faulty_files.h"
#include "store/file_layer.h"
#include "store/message_file.h"
#include "store/settings_header.h"
#include "support/stations.h"
#include "support/management_fixture.h"

namespace vorn {
namespace {

using testing::Receive;
using testing::Send;
using testing::SleepingConsole;

// A console whose waits really pass and that tells, at its first wait, that the
// station has begun to wait for a lock.
class StationConsole : public FakeConsole {
 public:
  explicit StationConsole(int notifyFd) : notifyFd_(notifyFd) {}
  bool waited = false;
  bool WaitForKey(int milliseconds) override {
    if (!waited) {
      waited = true;
      const char c = 'w';
      if (write(notifyFd_, &c, 1) != 1) _exit(5);
    }
    usleep(1000);
    return FakeConsole::WaitForKey(milliseconds);
  }

 private:
  int notifyFd_;
};

// Passes every file call on, and asks the program to end at the nth write.
class EndingFiles : public FaultyFiles {
 public:
  EndingFiles(FileSystem& inner, int endAtWrite) : FaultyFiles(inner), endAtWrite_(endAtWrite) {}
  uint16_t Write(uint16_t handle, const void* buffer, size_t count, size_t& done) override {
    if (++writes_ == endAtWrite_) RequestTermination(kEndCode);
    return FaultyFiles::Write(handle, buffer, count, done);
  }
  static constexpr int kEndCode = 78;

 private:
  int endAtWrite_;
  int writes_ = 0;
};

class ManagementProcesses : public testing::ManagementTest {
 protected:
  void SetUp() override {
    ManagementTest::SetUp();
    ASSERT_EQ(pipe(toChild_), 0);
    ASSERT_EQ(pipe(toParent_), 0);
  }
  void TearDown() override {
    for (int fd : {toChild_[0], toChild_[1], toParent_[0], toParent_[1]}) close(fd);
    ManagementTest::TearDown();
  }

  // Runs `update` in a process of its own in which a request to end the program
  // arrives at its first file write; gives the process's exit code.
  int ExitCodeOfUpdateEndedAtFirstWrite(const std::function<void()>& update) {
    const pid_t child = fork();
    if (child == 0) {
      EndingFiles files(files_, 1);
      UseFiles(files);
      update();
      _exit(0);  // not reached while the request is honoured
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string MessageTitleOf(int16_t n) {
    (void)board().ReadIndexRecord(n, desk().CurrentRecord);
    desk().Store.LoadAnnouncement(n, desk().CurrentRecord, desk().Current);
    return desk().Current.MessageTitle;
  }

  int toChild_[2] = {-1, -1};
  int toParent_[2] = {-1, -1};
};

TEST_F(ManagementProcesses, AppendDuringTheCondenseWaitsAndLandsBehindTheCondensedRecords) {
  PostNotes(5);
  RemoveOnDisk({2, 4});

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Another station with its own open of the index file.
    PosixFileSystem station;
    StationConsole console(toParent_[1]);
    Env().console = &console;
    UseFiles(station);
    Receive(toChild_[0]);
    Post({.Owner = "SRV/LATE", .Title = "Late news", .Text = "Just in.\r\n"});
    _exit(console.waited ? 0 : 4);
  }

  // At the condense's first pause the count record is locked: let the station
  // append now, and go on once it waits for the lock.
  char stationSaw = 0;
  con.onPause = [&](int) {
    if (stationSaw != 0) return;
    ASSERT_TRUE(Send(toChild_[1], 'g'));
    stationSaw = Receive(toParent_[0]);
  };
  CondenseStore(desk());

  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(stationSaw, 'w');
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(CountInStore(), 4);
  EXPECT_EQ(ReadRecord(0).LastDay, 0);
  const char* titles[] = {"Note 1", "Note 3", "Note 5", "Late news"};
  for (int16_t n = 1; n <= 4; ++n) {
    EXPECT_EQ(ReadRecord(n).Title, titles[n - 1]) << n;
    EXPECT_EQ(MessageTitleOf(n), titles[n - 1]) << n;
  }
  EXPECT_FALSE(MessageFileExists(5));
}

TEST_F(ManagementProcesses, EndRequestedDuringTheCondenseWaitsUntilThePassIsCommitted) {
  PostNotes(5);
  RemoveOnDisk({2, 4});
  desk().Store.settings().SelectedMessage = "5";
  ASSERT_TRUE(board().SaveSettings(board().settings()).ok());
  desk().Session.Interactive = false;
  con.SetKeyboardAttached(false);

  EXPECT_EQ(ExitCodeOfUpdateEndedAtFirstWrite([this] { CondenseStore(desk()); }), EndingFiles::kEndCode);

  EXPECT_EQ(CountInStore(), 3);
  EXPECT_EQ(ReadRecord(3).Title, "Note 5");
  EXPECT_EQ(MessageTitleOf(3), "Note 5");
  EXPECT_FALSE(MessageFileExists(4));
  Reopen();
  EXPECT_EQ(desk().Store.settings().SelectedMessage, "3");
}

TEST_F(ManagementProcesses, EndRequestedDuringARemovalWaitsUntilTheRecordIsMarked) {
  PostNotes(1);
  SetLastDayOnDisk(1, static_cast<DayNumber>(desk().Session.Today.Number - 1));
  desk().Session.Interactive = false;

  EXPECT_EQ(ExitCodeOfUpdateEndedAtFirstWrite([this] { RemoveOldAnnouncements(desk()); }), EndingFiles::kEndCode);

  EXPECT_EQ(ReadRecord(0).LastDay, 1);
  EXPECT_EQ(ReadRecord(1).Title, std::string(1, RemovedMark) + "Note 1");
}

TEST_F(ManagementProcesses, EndRequestedDuringTheSettingsSaveWaitsUntilTheCountRecordIsWritten) {
  con.AddKeys(std::string("\r") + std::string(12, '\b') + "NEW BOARD" + std::string(14, '\r') + "s\r");

  EXPECT_EQ(ExitCodeOfUpdateEndedAtFirstWrite([this] { SetInitialParameters(desk()); }), EndingFiles::kEndCode);

  Reopen();
  EXPECT_EQ(desk().Store.settings().BoardTitle, "NEW BOARD");  // kept in the count record, written last
}

}  // namespace
}  // namespace vorn
