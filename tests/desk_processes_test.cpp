// Stations working on one store at once, each a process of its own with its own
// open of the index file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "desk/adding.h"
#include "desk/desk.h"
#include "platform/dos_errors.h"
#include "platform/posix_files.h"
#include "store/file_layer.h"
#include "store/index_record.h"
#include "store/message_file.h"
#include "support/stations.h"
#include "support/desk_user_fixture.h"

namespace vorn {
namespace {

using testing::Receive;
using testing::Send;
using testing::SleepingConsole;

std::string TitleOf(int station, int k) { return "Station " + std::to_string(station) + " post " + std::to_string(k); }

class DeskProcesses : public testing::DeskUserTest {
 protected:
  void SetUp() override {
    DeskUserTest::SetUp();
    ASSERT_EQ(pipe(toChild_), 0);
    ASSERT_EQ(pipe(toParent_), 0);
  }
  void TearDown() override {
    for (int fd : {toChild_[0], toChild_[1], toParent_[0], toParent_[1]}) close(fd);
    DeskUserTest::TearDown();
  }
  // In a child: this station's own open of the store.
  bool OpenOwnStore(PosixFileSystem& files) {
    UseFiles(files);
    return board().IsOpen();
  }
  static bool Ended(pid_t child) {
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  int toChild_[2] = {-1, -1};
  int toParent_[2] = {-1, -1};
};

TEST_F(DeskProcesses, StationsAddingAtOnceGetDistinctNumbersAndCompleteAnnouncements) {
  constexpr int kStations = 2, kPosts = 60;
  pid_t children[kStations] = {};
  for (int station = 0; station < kStations; ++station) {
    children[station] = fork();
    ASSERT_GE(children[station], 0);
    if (children[station] != 0) continue;
    // The keys of a posting come as the form reads them: a retry of a record the
    // other station holds locked finds no key waiting to take.
    struct TypingConsole : SleepingConsole {
      bool KeyPressed() override { return false; }
    };
    PosixFileSystem files;
    TypingConsole console;
    Env().console = &console;
    desk().Session.UserId = "STATION" + std::to_string(station);
    if (!OpenOwnStore(files)) _exit(2);
    Receive(toChild_[0]);  // all start together
    for (int k = 0; k < kPosts; ++k) {
      testing::AddScript(console, "Name<Enter><Enter><Enter><Enter>" + TitleOf(station, k) + "<Enter>Text of " +
                                      TitleOf(station, k) + "<F10>");
      AddAnnouncement(desk());
      if (console.KeysLeft() != 0) _exit(3);
    }
    _exit(0);
  }
  for (int station = 0; station < kStations; ++station) ASSERT_TRUE(Send(toChild_[1], 'g'));
  for (pid_t child : children) EXPECT_TRUE(Ended(child));

  ASSERT_EQ(CountInStore(), kStations * kPosts);
  std::set<std::string> titles;
  for (int16_t n = 1; n <= kStations * kPosts; ++n) {
    desk().CurrentRecord = ReadRecord(n);
    desk().Store.LoadAnnouncement(n, desk().CurrentRecord, desk().Current);
    const Announcement& a = desk().Current;
    const std::string& title = desk().CurrentRecord.Title;
    titles.insert(title);
    // Record and message file belong together.
    EXPECT_EQ(a.MessageTitle, title) << n;
    EXPECT_EQ(a.OwnerId, desk().CurrentRecord.Owner) << n;
    EXPECT_EQ("STATION" + title.substr(8, 1), desk().CurrentRecord.Owner) << n;
    EXPECT_EQ(std::string(a.MessageText.data(), static_cast<size_t>(a.TextLength)), "Text of " + title + "\r\n") << n;
  }
  std::set<std::string> expected;
  for (int station = 0; station < kStations; ++station)
    for (int k = 0; k < kPosts; ++k) expected.insert(TitleOf(station, k));
  EXPECT_EQ(titles, expected);
}

TEST_F(DeskProcesses, AChangeWaitsForAnotherStationsLockOnTheRecordAndThenSucceeds) {
  testing::Posting p;
  p.Title = "Fire drill";
  Post(p);
  pid_t child = -1;
  // Once the walk shows the record, another station locks it and keeps the lock
  // until told to let go.
  con_.onKey = [&] {
    if (child >= 0) return;
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PosixFileSystem station;
      uint16_t h = 0;
      const uint32_t record1 = 8 * kRecordSize;
      bool ok = station.Open(desk().Store.IndexPath(), kOpenReadWriteDenyNone, h) == DosOk &&
                station.Lock(h, record1, kRecordSize) == DosOk;
      if (!Send(toParent_[1], ok ? 'L' : 'F')) _exit(3);
      Receive(toChild_[0]);
      ok = ok && station.Unlock(h, record1, kRecordSize) == DosOk;
      if (!Send(toParent_[1], 'U')) _exit(3);
      _exit(ok ? 0 : 1);
    }
    ASSERT_EQ(Receive(toParent_[0]), 'L');
  };
  std::string statusWhileWaiting;
  con_.onWait = [&](int wait) {
    if (wait != 1) return;
    statusWhileWaiting = con_.RowText(25, 77, 79);
    ASSERT_TRUE(Send(toChild_[1], 'r'));
    ASSERT_EQ(Receive(toParent_[0]), 'U');
    con_.AddKeys("\x1B");  // to leave the walk afterwards
  };
  Keys("C<Enter><Enter><Enter><Enter>\b\b\b\b\balarm<Enter><F10>");
  ChangeAnnouncements(desk());
  EXPECT_TRUE(Ended(child));
  EXPECT_EQ(statusWhileWaiting, "L33");
  EXPECT_EQ(con_.RowText(25, 77, 79), "L33");  // it stays until the screen is drawn again
  EXPECT_EQ(ReadRecord(1).Title, "Fire alarm");
  EXPECT_EQ(con_.KeysLeft(), 0u);
}

}  // namespace
}  // namespace vorn
