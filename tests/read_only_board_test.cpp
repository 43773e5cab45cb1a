// A board whose index file this user may read but not write: it opens for reading
// only, its locking probe takes a read lock, and every operation that would change
// the store answers ReadOnly and touches no file. The refusal to write is made by
// the fault-injecting file layer here, so that the tests hold for root too (root
// may open any file for writing); tests/second_user_test.cpp runs the program as a
// real second user.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/faulty_files.h"
#include "platform/posix_files.h"
#include "store/board.h"
#include "store/file_layer.h"
#include "support/store_fixture.h"

namespace vorn {
namespace {

class ReadOnlyBoard : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    board().settings().BoardTitle = "Staff Notices";
    CreateStore();
    Post({.Title = "Lunch on the roof"});
    Post({.Title = "Car park closed"});
  }
  // Opens the store anew as a user who may not write its index file would: the
  // open for writing is refused.
  void OpenAsReader() {
    faulty_.FailCall(FileCall::Open, 1, DosAccessDenied);
    UseFiles(faulty_);
  }
  std::vector<std::string> StoreFileBytes() const {
    return {IndexBytes(), MessageBytes(1), MessageBytes(2), MessageBytes(3)};
  }
  FaultyFiles faulty_{files_};
};

TEST_F(ReadOnlyBoard, AReaderWhoMayNotWriteGetsTheStoreOpenedForReading) {
  OpenAsReader();
  EXPECT_TRUE(board().ReadOnly());
  EXPECT_TRUE(board().IsOpen());
  EXPECT_FALSE(board().ParametersNotSet());
  EXPECT_TRUE(board().LockingAvailable());
  EXPECT_EQ(board().settings().BoardTitle, "Staff Notices");
  StoreCounts counts;
  ASSERT_TRUE(board().ReadCounts(counts).ok());
  EXPECT_EQ(counts.Records, 2);
  const IndexRecord second = ReadRecord(2);
  EXPECT_EQ(second.Title, "Car park closed");
  Announcement a;
  board().LoadAnnouncement(2, second, a);
  EXPECT_EQ(a.MessageTitle, "Car park closed");
  EXPECT_EQ(a.Text(), "Bring a chair.\r\n");

  // The next program that may write opens it for writing again.
  Reopen();
  EXPECT_FALSE(board().ReadOnly());
}

TEST_F(ReadOnlyBoard, EveryChangingOperationAnswersReadOnlyAndWritesNothing) {
  OpenAsReader();
  const std::vector<std::string> before = StoreFileBytes();
  const IndexRecord record = ReadRecord(1);
  Announcement a;
  board().LoadAnnouncement(1, record, a);
  CondenseObserver observer;
  int32_t number = -1;
  const struct {
    const char* what;
    std::function<Status()> call;
  } operations[] = {
      {"append", [&] { return board().AppendAnnouncement(record, a, number); }},
      {"rewrite a record", [&] { return board().RewriteIndexRecord(1, record); }},
      {"change", [&] { return board().ChangeAnnouncement(1, record, a); }},
      {"mark removed", [&] { return board().MarkRemoved(1, record, record); }},
      {"condense", [&] { return board().Condense(observer); }},
      {"save the settings", [&] { return board().SaveSettings(board().settings()); }},
  };
  const int opens = faulty_.Calls(FileCall::Open);
  for (const auto& op : operations) {
    SCOPED_TRACE(op.what);
    EXPECT_EQ(op.call(), Status::ReadOnly());
  }
  EXPECT_EQ(number, 0);
  EXPECT_EQ(StoreFileBytes(), before);
  // Refused before any file call: nothing was opened, created, locked or written.
  EXPECT_EQ(faulty_.Calls(FileCall::Open), opens);
  EXPECT_EQ(faulty_.Calls(FileCall::Write), 0);
  EXPECT_EQ(faulty_.Calls(FileCall::CreateNew), 0);
  EXPECT_EQ(faulty_.Calls(FileCall::Lock), 1);  // only the probe at the open
  EXPECT_EQ(faulty_.Calls(FileCall::Delete), 0);
}

TEST_F(ReadOnlyBoard, TheProbeTakesAReadLockWhichOtherReadersShare) {
  // Another instance holds a read lock on record -7. The read-only board's probe
  // shares it (and releases its own again); a board open for writing probes with a
  // write lock, which that refuses. Either way locks work.
  const struct {
    const char* what;
    bool readOnly;
    int unlocks;
  } cases[] = {
      {"read-only board", true, 1},
      {"board open for writing", false, 0},
  };
  PosixFileSystem other;
  uint16_t handle = 0;
  ASSERT_EQ(other.Open(Path("VORNMSG.NDX"), kOpenReadDenyNone, handle), DosOk);
  ASSERT_EQ(other.Lock(handle, 0, kRecordSize), DosOk);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FaultyFiles files(files_);
    if (c.readOnly) files.FailCall(FileCall::Open, 1, DosAccessDenied);
    UseFiles(files);
    EXPECT_EQ(board().ReadOnly(), c.readOnly);
    EXPECT_TRUE(board().LockingAvailable());
    EXPECT_EQ(files.Calls(FileCall::Lock), 1);
    EXPECT_EQ(files.Calls(FileCall::Unlock), c.unlocks);
    UseFiles(files_);  // the board on `files` goes before `files` does
  }
  other.Close(handle);
}

TEST_F(ReadOnlyBoard, AnIndexThatCannotBeReadEitherIsAFailure) {
  faulty_.FailCall(FileCall::Open, 1, DosAccessDenied, 2);
  UseFiles(faulty_);
  EXPECT_FALSE(board().IsOpen());
  EXPECT_FALSE(board().ReadOnly());
  faulty_.FailCall(FileCall::Open, 1, DosAccessDenied, 2);
  EXPECT_EQ(board().Open(), Status::Failed(DosAccessDenied));
  // Only a refusal to write leads to the second try.
  faulty_.FailCall(FileCall::Open, 1, DosTooManyOpenFiles);
  EXPECT_EQ(board().Open(), Status::Failed(DosTooManyOpenFiles));
  EXPECT_FALSE(board().ReadOnly());
}

}  // namespace
}  // namespace vorn
