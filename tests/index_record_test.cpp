// Index records: the 120-byte image, where record n lies, and the four record
// operations with their retry step while another station holds a lock.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos_errors.h"
#include "platform/faulty_files.h"
#include "store/index_record.h"
#include "support/store_fixture.h"

namespace vorn {
namespace {

using testing::ReadWholeFile;
using testing::WriteWholeFile;

std::string Blanks(size_t n) { return std::string(n, ' '); }

TEST(IndexRecordImage, FieldsLieAtTheirOffsetsPaddedWithBlanks) {
  IndexRecord r;
  r.Owner = "ABC";
  r.FirstDay = 0x1234;
  r.LastDay = 0xABCD;
  r.Title = "\x07Title";
  r.Password = "pw";
  const std::string image = EncodeIndexRecord(r);
  const std::string expected = std::string("\x03" "ABC") + Blanks(62) + "\x34\x12\xCD\xAB" + "\x06\x07Title" +
                               Blanks(34) + "\x02pw" + Blanks(6);
  EXPECT_EQ(image, expected);
  EXPECT_EQ(image.size(), 120u);
}

TEST(IndexRecordImage, TextsLongerThanTheirFieldsAreCut) {
  IndexRecord r;
  r.Owner = std::string(70, 'o');
  r.Title = std::string(45, 't');
  r.Password = "123456789";
  const IndexRecord back = DecodeIndexRecord(EncodeIndexRecord(r));
  EXPECT_EQ(back.Owner, std::string(65, 'o'));
  EXPECT_EQ(back.Title, std::string(40, 't'));
  EXPECT_EQ(back.Password, "12345678");
}

TEST(IndexRecordImage, DecodingTrustsNoLengthByte) {
  struct Case {
    const char* what;
    std::string image;
    IndexRecord expected;
  };
  std::string oversized = EncodeIndexRecord({"own", 1, 2, "title", "pw"});
  oversized[0] = static_cast<char>(200);   // owner longer than its field
  oversized[70] = static_cast<char>(255);  // title longer than its field
  oversized[111] = static_cast<char>(9);   // password one past its field
  std::string trailing = EncodeIndexRecord({"own", 1, 2, "title", "pw"});
  trailing.replace(4, 10, "XXXXXXXXXX");  // bytes behind a text do not count
  const std::string full = EncodeIndexRecord({"owner", 7, 9, "title", "pw"});
  const Case cases[] = {
      {"length bytes over capacity", oversized,
       {"own" + Blanks(62), 1, 2, "title" + Blanks(35), "pw" + Blanks(6)}},
      {"garbage behind a text", trailing, {"own", 1, 2, "title", "pw"}},
      {"nothing read", "", {}},
      {"cut inside the owner", full.substr(0, 4), {"own", 0, 0, "", ""}},
      {"cut inside the numbers", full.substr(0, 67), {"owner", 0, 0, "", ""}},
      {"cut inside the title", full.substr(0, 73), {"owner", 7, 9, "ti", ""}},
      {"cut inside the password", full.substr(0, 113), {"owner", 7, 9, "title", "p"}},
  };
  for (const Case& c : cases) {
    const IndexRecord r = DecodeIndexRecord(c.image);
    EXPECT_EQ(r.Owner, c.expected.Owner) << c.what;
    EXPECT_EQ(r.FirstDay, c.expected.FirstDay) << c.what;
    EXPECT_EQ(r.LastDay, c.expected.LastDay) << c.what;
    EXPECT_EQ(r.Title, c.expected.Title) << c.what;
    EXPECT_EQ(r.Password, c.expected.Password) << c.what;
  }
}

TEST(IndexRecordTitle, AMarkLeadsTheTitleAndPushesOutItsLastCharacter) {
  const std::string full(40, 'x');
  EXPECT_EQ(MarkTitle(RemovedMark, full), "\x08" + std::string(39, 'x'));
  EXPECT_EQ(MarkTitle(UnapprovedMark, "Sale"), "\x07Sale");
  EXPECT_EQ(MarkTitle(RemovedMark, ""), "\x08");
}

// The record operations of an open store, on the full-screen program's retry step:
// while another station holds a record, the letter and the error code show in the
// bottom right corner and ESC gives up.
class IndexRecords : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    CreateStore();
    ASSERT_EQ(station_.Open(Path("VORNMSG.NDX"), kOpenReadWriteDenyNone, stationHandle_), DosOk);
  }
  // The other station locks record n (120 bytes at (n + 7) * 120).
  void StationLocks(int32_t n) { ASSERT_EQ(station_.Lock(stationHandle_, (n + 7) * 120, 120), DosOk); }
  void StationUnlocks(int32_t n) { ASSERT_EQ(station_.Unlock(stationHandle_, (n + 7) * 120, 120), DosOk); }
  std::string Status() const { return console_.RowText(25, 77, 80); }

  PosixFileSystem station_;
  uint16_t stationHandle_ = 0;
};

TEST_F(IndexRecords, RecordNLiesAtByte120TimesNPlus7) {
  for (int32_t n : {300, -7, 0, 1}) {
    const IndexRecord r{"n" + std::to_string(n), static_cast<uint16_t>(n + 7), 0, "t", ""};
    WriteRecord(n, r);
    const std::string file = IndexBytes();
    ASSERT_GE(file.size(), static_cast<size_t>((n + 8) * 120));
    EXPECT_EQ(file.substr(static_cast<size_t>((n + 7) * 120), 120), EncodeIndexRecord(r)) << n;
    const IndexRecord back = ReadRecord(n);
    EXPECT_EQ(back.Owner, r.Owner);
    EXPECT_EQ(back.FirstDay, r.FirstDay);
  }
  EXPECT_EQ(IndexBytes().size(), 36960u);  // record 300 extended the file
}

TEST_F(IndexRecords, ReadingBeyondTheEndGivesAnEmptyRecord) {
  WriteRecord(1, {"owner", 5, 6, "title", "pw"});
  IndexRecord r{"stale", 1, 2, "stale", "stale"};
  EXPECT_TRUE(board().ReadIndexRecord(2, r).ok());
  EXPECT_EQ(r.Owner, "");
  EXPECT_EQ(r.Title, "");
  EXPECT_EQ(r.Password, "");
  EXPECT_EQ(r.FirstDay, 0);
  EXPECT_EQ(r.LastDay, 0);
}

TEST_F(IndexRecords, ReadOfLockedRecordRetriesUntilReleased) {
  WriteRecord(5, {"owner", 5, 6, "title", "pw"});
  StationLocks(5);
  console_.SetAttribute(0x1E);
  console_.onWait = [&](int wait) {
    EXPECT_EQ(Status(), "R33 ");
    EXPECT_EQ(console_.CellAt(77, 25).attr, 0x1E);
    EXPECT_EQ(console_.WhereX(), 11);
    EXPECT_EQ(console_.WhereY(), 24);
    if (wait == 3) StationUnlocks(5);
  };
  IndexRecord r;
  EXPECT_TRUE(board().ReadIndexRecord(5, r).ok());
  EXPECT_EQ(r.Owner, "owner");
  EXPECT_EQ(console_.waits, 3);
  // Each retry rests 10 ms instead of spinning.
  EXPECT_EQ(console_.ElapsedMilliseconds(), 30);
  EXPECT_EQ(Status(), "R33 ");  // stays until the screen is redrawn
}

TEST_F(IndexRecords, EscAbandonsALockedReadWithEmptyTexts) {
  WriteRecord(5, {"owner", 5, 6, "title", "pw"});
  StationLocks(5);
  console_.onWait = [&](int wait) {
    if (wait == 2) console_.AddKeys("\x1B");
  };
  IndexRecord r{"stale", 1, 2, "stale", "stale"};
  EXPECT_EQ(board().ReadIndexRecord(5, r), Status::GaveUp(DosLockViolation));
  EXPECT_EQ(r.Owner, "");
  EXPECT_EQ(r.Title, "");
  EXPECT_EQ(r.Password, "");
  EXPECT_EQ(Status(), "R33 ");
  EXPECT_EQ(console_.KeysLeft(), 0u);
}

TEST_F(IndexRecords, OtherKeysDoNotEndTheRetriesAndExtendedKeysCountByteByByte) {
  StationLocks(2);
  console_.AddScan(0x44);  // F10: its two bytes are taken at two failures
  console_.AddKeys("a");
  console_.onWait = [&](int wait) {
    if (wait == 3) StationUnlocks(2);
  };
  EXPECT_TRUE(board().RewriteIndexRecord(2, {"mine", 1, 1, "t", ""}).ok());
  EXPECT_EQ(console_.waits, 3);
  EXPECT_EQ(console_.KeysLeft(), 0u);
  EXPECT_EQ(Status(), "L33 ");
  EXPECT_EQ(ReadRecord(2).Owner, "mine");
  EXPECT_EQ(station_.Lock(stationHandle_, 9 * 120, 120), DosOk);  // released after the write
}

TEST_F(IndexRecords, AnAbandonedLockStillWritesTheRecordOnceItIsFree) {
  StationLocks(3);
  console_.AddKeys("\x1B");
  // ESC gives up the lock; the record is then written without it, and the write
  // waits (R) until the other station lets the record go.
  console_.onWait = [&](int wait) {
    EXPECT_EQ(Status(), "R33 ");
    if (wait == 1) StationUnlocks(3);
  };
  EXPECT_TRUE(board().RewriteIndexRecord(3, {"owner", 1, 1, "t", ""}).ok());
  EXPECT_EQ(console_.waits, 1);
  EXPECT_EQ(ReadRecord(3).Owner, "owner");
  EXPECT_EQ(station_.Lock(stationHandle_, 10 * 120, 120), DosOk);  // nothing of ours is left locked
}

TEST_F(IndexRecords, WriteOfLockedRecordRetriesWithLetterRAndLeavesTheRecordOnEsc) {
  WriteRecord(2, {"before", 1, 1, "t", ""});
  StationLocks(2);
  console_.AddKeys("\x1B");  // gives up the lock at once
  console_.onWait = [&](int wait) {
    if (wait == 2) console_.AddKeys("\x1B");
  };
  EXPECT_EQ(board().RewriteIndexRecord(2, {"after", 1, 1, "t", ""}), Status::GaveUp(DosLockViolation));
  EXPECT_EQ(Status(), "R33 ");
  StationUnlocks(2);
  EXPECT_EQ(ReadRecord(2).Owner, "before");
}

TEST_F(IndexRecords, AnAppendReadsAndWritesTheCountRecordUnderItsOwnLockWithoutWaiting) {
  testing::Posting p;
  p.Owner = "mine";
  EXPECT_EQ(Post(p), 1);
  EXPECT_EQ(console_.waits, 0);
  EXPECT_EQ(Status(), "    ");
  EXPECT_EQ(station_.Lock(stationHandle_, 7 * 120, 2 * 120), DosOk);  // record 0 and 1 released
}

TEST_F(IndexRecords, WithoutLockingNothingIsLockedAndNothingShows) {
  // A file system that answers every lock with "not supported", as a share without
  // byte-range locks does: the start-up probe turns locking off.
  FaultyFiles noLocks(files_);
  noLocks.FailCall(FileCall::Lock, 1, DosFunctionNotSupported, -1);
  UseFiles(noLocks);
  ASSERT_FALSE(board().LockingAvailable());
  EXPECT_TRUE(board().RewriteIndexRecord(1, {"owner", 1, 1, "t", ""}).ok());
  EXPECT_EQ(Post(), 1);
  EXPECT_EQ(noLocks.Calls(FileCall::Lock), 1);  // the probe only
  EXPECT_EQ(noLocks.Calls(FileCall::Unlock), 0);
  EXPECT_EQ(Status(), "    ");
  EXPECT_EQ(console_.waits, 0);
  UseFiles(files_);  // the board goes off `noLocks` before it goes
}

}  // namespace
}  // namespace vorn
