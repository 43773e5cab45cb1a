// Several program instances on one store, each a process of its own with its own
// open of the index file, as stations on a network are.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "platform/dos_errors.h"
#include "store/index_record.h"
#include "store/message_file.h"
#include "support/stations.h"
#include "support/store_fixture.h"

namespace vorn {
namespace {

using testing::Receive;
using testing::Send;
using testing::SleepingConsole;

// Store tests that set up five records and two pipes; a forked child plays a second station with
// its own open of the index file.
class StoreProcesses : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    CreateStore();
    for (int i = 1; i <= 5; ++i) Post({.Owner = "owner" + std::to_string(i), .Title = "title " + std::to_string(i)});
    ASSERT_EQ(pipe(toChild_), 0);
    ASSERT_EQ(pipe(toParent_), 0);
  }
  void TearDown() override {
    // All four pipe ends are closed, also in tests that never fork.
    for (int fd : {toChild_[0], toChild_[1], toParent_[0], toParent_[1]}) close(fd);
    StoreTest::TearDown();
  }

  // Another station locks record n and keeps it until told to let go ('r').
  void StationHoldsRecord(int32_t n) {
    child_ = fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      PosixFileSystem station;
      uint16_t h = 0;
      // Deny-none sharing lets the child and the test's store have the index file open at once.
      // The record's 120 bytes are locked at (n+7)*120, e.g. n=5 locks bytes 1440 to 1559.
      bool ok = station.Open(board().IndexPath(), kOpenReadWriteDenyNone, h) == DosOk &&
                station.Lock(h, static_cast<uint32_t>((n + 7) * 120), 120) == DosOk;
      // The parent learns with 'L' or 'F' whether the lock is held.
      char c = ok ? 'L' : 'F';
      if (write(toParent_[1], &c, 1) != 1) _exit(3);
      // The lock is held until the parent sends a byte.
      Receive(toChild_[0]);
      ok = ok && station.Unlock(h, static_cast<uint32_t>((n + 7) * 120), 120) == DosOk;
      c = 'U';
      if (write(toParent_[1], &c, 1) != 1) _exit(3);
      // _exit keeps the child from running the rest of the test.
      _exit(ok ? 0 : 1);
    }
    // The test goes on only once the lock is surely held.
    ASSERT_EQ(Receive(toParent_[0]), 'L');
  }
  void StationLetsGo() {
    ASSERT_TRUE(Send(toChild_[1], 'r'));
    // After 'U' the lock is gone, so the parent's next try can succeed.
    ASSERT_EQ(Receive(toParent_[0]), 'U');
  }
  void ExpectStationEnded() {
    int status = 0;
    ASSERT_EQ(waitpid(child_, &status, 0), child_);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::string Status() const { return console_.RowText(25, 77, 79); }

  int toChild_[2] = {-1, -1};
  int toParent_[2] = {-1, -1};
  pid_t child_ = -1;
};

TEST_F(StoreProcesses, ReadOfRecordLockedByAnotherStationShowsR33UntilReleased) {
  StationHoldsRecord(5);
  console_.onWait = [this](int wait) {
    // Every wait shows R33, the lock violation at a record read.
    EXPECT_EQ(Status(), "R33");
    if (wait == 2) StationLetsGo();
  };
  IndexRecord r;
  // The read waits twice and then gets the record once the station has let go.
  EXPECT_TRUE(board().ReadIndexRecord(5, r).ok());
  EXPECT_EQ(r.Owner, "owner5");
  EXPECT_EQ(r.Title, "title 5");
  EXPECT_EQ(console_.waits, 2);
  ExpectStationEnded();
}

TEST_F(StoreProcesses, EscAbandonsAReadOfALockedRecordWithEmptyTexts) {
  StationHoldsRecord(5);
  console_.onWait = [this](int wait) {
    if (wait == 2) console_.AddKeys("\x1B");
  };
  // The record starts stale so that the test can see the fields being emptied.
  IndexRecord r{"stale", 1, 1, "stale", "stale"};
  EXPECT_EQ(board().ReadIndexRecord(5, r), vorn::Status::GaveUp(DosLockViolation));
  EXPECT_EQ(Status(), "R33");
  EXPECT_EQ(r.Owner, "");
  EXPECT_EQ(r.Title, "");
  EXPECT_EQ(r.Password, "");
  // Other records can be read meanwhile.
  (void)board().ReadIndexRecord(4, r);
  EXPECT_EQ(r.Owner, "owner4");
  StationLetsGo();
  ExpectStationEnded();
}

TEST_F(StoreProcesses, StationsAppendingAtOnceGetDistinctNumbersAndTheRightCount) {
  constexpr int kStations = 4, kEach = 20;
  pid_t stations[kStations];
  for (int s = 0; s < kStations; ++s) {
    stations[s] = fork();
    ASSERT_GE(stations[s], 0);
    if (stations[s] == 0) {
      // A station of its own: its own open of the index file and its own console.
      PosixFileSystem files;
      // The child gets its own console, so its waits do not use the parent's.
      SleepingConsole console;
      Env().console = &console;
      UseFiles(files);
      if (!board().IsOpen()) _exit(2);
      // Each station reads one byte, and the parent sends one per station, so all four start their
      // appends together.
      Receive(toChild_[0]);  // all start together
      for (int i = 0; i < kEach; ++i)
        Post({.Owner = "station" + std::to_string(s), .Title = std::to_string(s) + "-" + std::to_string(i)});
      // A failed expectation in the child shows up only as its exit code.
      _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
  }
  for (int s = 0; s < kStations; ++s) ASSERT_TRUE(Send(toChild_[1], 'g'));
  for (pid_t pid : stations) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  // 5 + 4 × 20 = 85 records.
  const int total = 5 + kStations * kEach;
  EXPECT_EQ(CountInStore(), total);
  std::set<std::string> titles;
  for (int n = 6; n <= total; ++n) {
    const IndexRecord r = ReadRecord(n);
    EXPECT_TRUE(titles.insert(r.Title).second) << "record " << n << " repeats " << r.Title;
    // s runs from 0 to 3, so the title's first character is the station's digit.
    EXPECT_EQ(r.Owner, "station" + r.Title.substr(0, 1));
    desk().CurrentRecord = r;
    desk().Store.LoadAnnouncement(static_cast<int16_t>(n), desk().CurrentRecord, desk().Current);
    EXPECT_EQ(desk().Current.MessageTitle, r.Title) << "message file " << n;
  }
  EXPECT_EQ(titles.size(), static_cast<size_t>(kStations * kEach));
  // Record 86, past the count, is empty: no station wrote beyond its own number.
  EXPECT_EQ(ReadRecord(total + 1).Owner, "");
}

}  // namespace
}  // namespace vorn
