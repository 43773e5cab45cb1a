// A station stopped between two steps of a change while another station condenses
// the store: the condense waits for the count record and runs once the change is
// done, so that nothing is lost, doubled or left without its text.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "management/approval.h"
#include "platform/dos_errors.h"
#include "store/board.h"
#include "store/scramble.h"
#include "support/hooked_files.h"
#include "support/stations.h"
#include "support/store_fixture.h"

namespace vorn {
namespace {

using testing::FileStep;
using testing::IsStoreFile;

// One byte from a pipe, or 0 when none came within `milliseconds`.
char ReceiveWithin(int fd, int milliseconds) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, milliseconds) == 1 ? testing::Receive(fd) : '\0';
}

// Tells the parent once, by one byte through a pipe, that the condensing station
// waits for a record the other one holds (the count record, as it starts), and waits
// on with short sleeps (for 20 seconds at most).
class SignallingRetry : public RetryPolicy {
 public:
  explicit SignallingRetry(int toParent) : toParent_(toParent) {}
  bool TryAgain(char, uint16_t) override {
    if (!told_) told_ = testing::Send(toParent_, 'w');
    usleep(1000);
    return ++tries_ < 20000;
  }

 private:
  int toParent_;
  bool told_ = false;
  int tries_ = 0;
};

class StoreRaces : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    condenser_ = -1;
    waited_ = false;
    ASSERT_EQ(pipe(toParent_), 0);
    UseFiles(hooked_);
    CreateStore();
    // Notes 1 to 4, note 2 removed: a condense moves 3 and 4 down.
    for (int k = 1; k <= 4; ++k) {
      Post({.Owner = "SRV/U" + std::to_string(k), .Title = "Note " + std::to_string(k),
            .Text = "Text of note " + std::to_string(k) + "\r\n"});
    }
    IndexRecord removed = ReadRecord(2);
    ASSERT_TRUE(board().MarkRemoved(2, removed, removed).ok());
  }
  void TearDown() override {
    hooked_.before = nullptr;
    close(toParent_[0]);
    close(toParent_[1]);
    StoreTest::TearDown();
  }

  // When `stop` says so, once: another station starts condensing, and this one goes
  // on only when the other waits for the count record.
  void CondenseMeanwhileAt(std::function<bool(const FileStep&)> stop) {
    hooked_.before = [this, stop](const FileStep& step) {
      if (condenser_ != -1 || !stop(step)) return;
      condenser_ = fork();
      if (condenser_ == 0) {
        PosixFileSystem files;
        SignallingRetry waiting(toParent_[1]);
        Board other(files, dir_.path(), BuildScrambleKey(), waiting);
        CondenseObserver quiet;
        _exit(other.Open().ok() && other.Condense(quiet).ok() ? 0 : 1);
      }
      waited_ = ReceiveWithin(toParent_[0], 20000) == 'w';
    };
  }
  void ExpectCondenserDone() {
    ASSERT_NE(condenser_, -1) << "the change never reached its stopping point";
    EXPECT_TRUE(waited_) << "the condense did not wait for the count record";
    int status = 0;
    ASSERT_EQ(waitpid(condenser_, &status, 0), condenser_);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  // Each record as "title/text" read back through a new open of the store; the
  // count record's counts in front.
  std::vector<std::string> StoreContents() {
    PosixFileSystem files;
    NeverRetry once;
    Board fresh(files, dir_.path(), BuildScrambleKey(), once);
    EXPECT_TRUE(fresh.Open().ok());
    StoreCounts counts;
    EXPECT_TRUE(fresh.ReadCounts(counts).ok());
    std::vector<std::string> contents{std::to_string(counts.Records) + " records, " + std::to_string(counts.Removed) +
                                      " removed"};
    for (int32_t n = 1; n <= counts.Records; ++n) {
      IndexRecord record;
      EXPECT_TRUE(fresh.ReadIndexRecord(n, record).ok());
      Announcement a;
      fresh.LoadAnnouncement(n, record, a);
      EXPECT_EQ(a.MessageTitle, record.Title) << "record " << n << " and its message file disagree";
      contents.push_back(record.Title + "/" + std::string(a.Text()));
    }
    return contents;
  }

  testing::HookedFiles hooked_{files_};
  int toParent_[2] = {-1, -1};
  pid_t condenser_ = -1;
  bool waited_ = false;
};

TEST_F(StoreRaces, AnAppendStoppedAtAnyStepLandsWholeBehindTheCondensedRecords) {
  const struct {
    const char* where;
    std::function<bool(const FileStep&)> stop;
  } cases[] = {
      {"before its message file takes its place",
       [](const FileStep& s) { return s.call == FileCall::ReplaceFile && IsStoreFile(s.path, "VORNMSG.005"); }},
      {"before its record",
       [](const FileStep& s) {
         return s.call == FileCall::Write && IsStoreFile(s.path, "VORNMSG.NDX") && s.at == RecordOffset(5);
       }},
      {"before its count",
       [](const FileStep& s) {
         return s.call == FileCall::Write && IsStoreFile(s.path, "VORNMSG.NDX") && s.at == RecordOffset(0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    TearDown();
    SetUp();
    CondenseMeanwhileAt(c.stop);
    EXPECT_EQ(Post({.Owner = "SRV/LATE", .Title = "Late news", .Text = "Just in.\r\n"}), 5);
    ExpectCondenserDone();
    EXPECT_EQ(StoreContents(), (std::vector<std::string>{"4 records, 0 removed", "Note 1/Text of note 1\r\n",
                                                          "Note 3/Text of note 3\r\n", "Note 4/Text of note 4\r\n",
                                                          "Late news/Just in.\r\n"}));
    EXPECT_FALSE(files_.Exists(MessageFileName(5)));
  }
}

TEST_F(StoreRaces, ARemovalStoppedAtAnyStepIsCondensedAwayWithNothingElseLost) {
  const struct {
    const char* where;
    int32_t record;  // the write it stops before
  } cases[] = {{"before the removed count", 0}, {"before the record's mark", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    TearDown();
    SetUp();
    CondenseMeanwhileAt([&](const FileStep& s) {
      return s.call == FileCall::Write && IsStoreFile(s.path, "VORNMSG.NDX") && s.at == RecordOffset(c.record);
    });
    IndexRecord third = ReadRecord(3);
    EXPECT_TRUE(board().MarkRemoved(3, third, third).ok());
    ExpectCondenserDone();
    EXPECT_EQ(StoreContents(), (std::vector<std::string>{"2 records, 0 removed", "Note 1/Text of note 1\r\n",
                                                          "Note 4/Text of note 4\r\n"}));
  }
}

TEST_F(StoreRaces, APurgeStoppedBeforeItsMarkIsCondensedAwayWithNothingElseLost) {
  // Note 3 ended yesterday; the unattended purge removes it.
  IndexRecord third = ReadRecord(3);
  third.LastDay = static_cast<DayNumber>(session_.Today.Number - 1);
  WriteRecord(3, third);
  session_.Interactive = false;
  console_.SetKeyboardAttached(false);
  CondenseMeanwhileAt([](const FileStep& s) {
    return s.call == FileCall::Write && IsStoreFile(s.path, "VORNMSG.NDX") && s.at == RecordOffset(3);
  });
  RemoveOldAnnouncements(desk());
  ExpectCondenserDone();
  EXPECT_EQ(StoreContents(), (std::vector<std::string>{"2 records, 0 removed", "Note 1/Text of note 1\r\n",
                                                        "Note 4/Text of note 4\r\n"}));
}

}  // namespace
}  // namespace vorn
