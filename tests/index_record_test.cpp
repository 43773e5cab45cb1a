// Index records: the 120-byte image, where record n lies, and the four record
// operations with their retry step while another station holds a lock.
#include <gtest/gtest.h>

#include <string>

#include "desk/desk_state.h"
#include "platform/dos_errors.h"
#include "store/file_layer.h"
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

class IndexRecords : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    WriteWholeFile(Desk.IndexPath, "");
    OpenShared(Desk.IndexHandle, Desk.IndexPath, kOpenReadWriteDenyNone);
    ASSERT_EQ(LastDosError, DosOk);
    ASSERT_EQ(station_.Open(Desk.IndexPath, kOpenReadWriteDenyNone, stationHandle_), DosOk);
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
    WriteIndexRecord(n, r);
    ASSERT_EQ(LastDosError, DosOk);
    const std::string file = ReadWholeFile(Desk.IndexPath);
    ASSERT_GE(file.size(), static_cast<size_t>((n + 8) * 120));
    EXPECT_EQ(file.substr(static_cast<size_t>((n + 7) * 120), 120), EncodeIndexRecord(r)) << n;
    IndexRecord back;
    ReadIndexRecord(n, back);
    EXPECT_EQ(back.Owner, r.Owner);
    EXPECT_EQ(back.FirstDay, r.FirstDay);
  }
  EXPECT_EQ(ReadWholeFile(Desk.IndexPath).size(), 36960u);  // record 300 extended the file
}

TEST_F(IndexRecords, ReadingBeyondTheEndGivesAnEmptyRecord) {
  WriteIndexRecord(1, {"owner", 5, 6, "title", "pw"});
  IndexRecord r{"stale", 1, 2, "stale", "stale"};
  ReadIndexRecord(2, r);
  EXPECT_EQ(LastDosError, DosOk);
  EXPECT_EQ(r.Owner, "");
  EXPECT_EQ(r.Title, "");
  EXPECT_EQ(r.Password, "");
  EXPECT_EQ(r.FirstDay, 0);
  EXPECT_EQ(r.LastDay, 0);
}

TEST_F(IndexRecords, ReadOfLockedRecordRetriesUntilReleased) {
  WriteIndexRecord(5, {"owner", 5, 6, "title", "pw"});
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
  ReadIndexRecord(5, r);
  EXPECT_EQ(LastDosError, DosOk);
  EXPECT_EQ(r.Owner, "owner");
  EXPECT_EQ(console_.waits, 3);
  // Each retry rests 10 ms instead of spinning.
  EXPECT_EQ(console_.ElapsedMilliseconds(), 30);
  EXPECT_EQ(Status(), "R33 ");  // stays until the screen is redrawn
}

TEST_F(IndexRecords, EscAbandonsALockedReadWithEmptyTexts) {
  WriteIndexRecord(5, {"owner", 5, 6, "title", "pw"});
  StationLocks(5);
  console_.onWait = [&](int wait) {
    if (wait == 2) console_.AddKeys("\x1B");
  };
  IndexRecord r{"stale", 1, 2, "stale", "stale"};
  ReadIndexRecord(5, r);
  EXPECT_EQ(LastDosError, DosLockViolation);
  EXPECT_EQ(r.Owner, "");
  EXPECT_EQ(r.Title, "");
  EXPECT_EQ(r.Password, "");
  EXPECT_EQ(Status(), "R33 ");
  EXPECT_EQ(console_.KeysLeft(), 0u);
}

TEST_F(IndexRecords, OtherKeysDoNotEndTheRetriesAndExtendedKeysCountByteByByte) {
  StationLocks(0);
  console_.AddScan(0x44);  // F10: its two bytes are taken at two failures
  console_.AddKeys("a");
  console_.onWait = [&](int wait) {
    if (wait == 3) StationUnlocks(0);
  };
  LockIndexRecord(0);
  EXPECT_EQ(LastDosError, DosOk);
  EXPECT_EQ(console_.waits, 3);
  EXPECT_EQ(console_.KeysLeft(), 0u);
  EXPECT_EQ(Status(), "L33 ");
  EXPECT_EQ(station_.Lock(stationHandle_, 840, 120), DosLockViolation);  // ours now
  UnlockIndexRecord(0);
  EXPECT_EQ(station_.Lock(stationHandle_, 840, 120), DosOk);
}

TEST_F(IndexRecords, AnAbandonedLockLeavesTheRecordUnlockedAndItsUnlockHarmless) {
  StationLocks(3);
  console_.AddKeys("\x1B");
  LockIndexRecord(3);
  EXPECT_EQ(LastDosError, DosLockViolation);
  EXPECT_EQ(Status(), "L33 ");
  EXPECT_EQ(console_.waits, 0);
  // The caller goes on to write without the lock, and then unlocks.
  StationUnlocks(3);
  WriteIndexRecord(3, {"owner", 1, 1, "t", ""});
  EXPECT_EQ(LastDosError, DosOk);
  UnlockIndexRecord(3);
  EXPECT_EQ(LastDosError, DosOk);
}

TEST_F(IndexRecords, WriteOfLockedRecordRetriesWithLetterRAndLeavesTheRecordOnEsc) {
  WriteIndexRecord(2, {"before", 1, 1, "t", ""});
  StationLocks(2);
  console_.onWait = [&](int wait) {
    if (wait == 2) console_.AddKeys("\x1B");
  };
  WriteIndexRecord(2, {"after", 1, 1, "t", ""});
  EXPECT_EQ(LastDosError, DosLockViolation);
  EXPECT_EQ(Status(), "R33 ");
  StationUnlocks(2);
  IndexRecord r;
  ReadIndexRecord(2, r);
  EXPECT_EQ(r.Owner, "before");
}

TEST_F(IndexRecords, LockedRecordIsStillOursToReadAndWrite) {
  LockIndexRecord(4);
  WriteIndexRecord(4, {"mine", 1, 1, "t", ""});
  IndexRecord r;
  ReadIndexRecord(4, r);
  EXPECT_EQ(r.Owner, "mine");
  EXPECT_EQ(console_.waits, 0);
  EXPECT_EQ(station_.Lock(stationHandle_, 11 * 120, 120), DosLockViolation);
  UnlockIndexRecord(4);
}

TEST_F(IndexRecords, WithoutLockingLocksAndUnlocksDoNothingAndShowNothing) {
  Desk.LockingAvailable = false;
  StationLocks(1);
  LockIndexRecord(1);
  EXPECT_EQ(LastDosError, DosOk);
  UnlockIndexRecord(1);
  EXPECT_EQ(LastDosError, DosOk);
  StationUnlocks(1);
  LockIndexRecord(1);
  EXPECT_EQ(station_.Lock(stationHandle_, 8 * 120, 120), DosOk);  // we took nothing
  EXPECT_EQ(Status(), "    ");
  EXPECT_EQ(console_.waits, 0);
}

}  // namespace
}  // namespace vorn
