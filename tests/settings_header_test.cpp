// The settings in records -7..0 of the index file: the first save, what is stored
// where, and what a load gives back.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/dos_errors.h"
#include "platform/posix_files.h"
#include "store/index_record.h"
#include "store/scramble.h"
#include "store/settings_header.h"
#include "support/store_fixture.h"

namespace vorn {
namespace {

using testing::ReadWholeFile;

// Scrambles with the key the board is built with, so the tests can compute expected record bytes
// exactly as the store writes them.
std::string Scrambled(std::string s) { return vorn::Scrambled(std::move(s), BuildScrambleKey()); }

class SettingsHeader : public testing::BoardTest {
 protected:
  // The index file begins with record -7 and every record is 120 bytes, so record n starts at (n +
  // 7) × 120: record -7 at byte 0, record 0 at byte 840.
  std::string Record(int32_t n) const { return IndexBytes().substr(static_cast<size_t>((n + 7) * 120), 120); }
  // Handed to the Board objects the tests build themselves.
  NeverRetry giveUp_;
  // The settings are saved and then the store is reopened, so the checks see what a load gives
  // back, not what is still in memory.
  void SaveAndReload() {
    ASSERT_TRUE(board().SaveSettings(board().settings()).ok());
    Reopen();
  }
};

// The store does not exist before the first save. That save writes exactly the eight records -7 to
// 0, 8 × 120 = 960 bytes, with both counts at zero.
TEST_F(SettingsHeader, FirstSaveCreatesTheStoreWithTheDefaultsAndZeroCounts) {
  ASSERT_FALSE(std::filesystem::exists(board().IndexPath()));
  board().settings().PowerUserIds[0] = "SERVER/ADMIN";
  CreateStore();
  EXPECT_FALSE(board().ParametersNotSet());
  EXPECT_TRUE(board().LockingAvailable());
  const std::string file = IndexBytes();
  ASSERT_EQ(file.size(), 960u);

  // Record -7 holds the store signature followed by the scrambled company name. Its title "  T   "
  // is a blank two-character home drive followed by the selected message "T" padded to four.
  IndexRecord r7{std::string(kStoreSignature) + Scrambled("Brackwell"), 3, 0, "  T   ", ""};
  EXPECT_EQ(Record(-7), EncodeIndexRecord(r7));
  EXPECT_EQ(Record(-6), EncodeIndexRecord({Scrambled("SERVER/ADMIN"), 0, 0, "", ""}));
  EXPECT_EQ(Record(-5), EncodeIndexRecord({}));
  EXPECT_EQ(Record(-4), EncodeIndexRecord({}));
  EXPECT_EQ(Record(-3), EncodeIndexRecord({"", 'N', 0, "", ""}));
  EXPECT_EQ(Record(-2), EncodeIndexRecord({}));
  EXPECT_EQ(Record(-1), EncodeIndexRecord({}));
  // Signature, distribution Monday 13:00, cutoff Monday 9:00, counts 0, board title.
  const std::string countOwner = std::string("VORN 03/06/93\x1A") + "\x01\x0D\x01\x09";
  EXPECT_EQ(Record(0), EncodeIndexRecord({countOwner, 0, 0, "THE VORNWIRE", ""}));
  // The count record the board keeps in memory has the same owner bytes it wrote.
  EXPECT_EQ(board().CountRecord().Owner, countOwner);

  // The scrambled texts cannot be read in the file; the board title can.
  EXPECT_EQ(file.find("Brackwell"), std::string::npos);
  EXPECT_EQ(file.find("ADMIN"), std::string::npos);
  EXPECT_NE(file.find("THE VORNWIRE"), std::string::npos);
}

TEST_F(SettingsHeader, SavedSettingsLoadBackAsStored) {
  CreateStore();
  struct Case {
    const char* what;
    std::function<void(Settings&)> change;
    std::function<void(const Settings&)> check;
    std::string storedTitle;  // record -7's title: home drive and selected message
  };
  // Each case starts from FirstRunSettings and changes one thing. storedTitle is the six bytes of
  // record -7's title, two for the home drive and four for the selected message, for example "H "
  // + "T   " = "H T   ".
  const Case cases[] = {
      {"a two-digit selected message is padded with blanks on disk only",
       [](Settings& s) { s.SelectedMessage = "12"; }, [](const Settings& s) { EXPECT_EQ(s.SelectedMessage, "12"); },
       "  12  "},
      {"an empty selected message becomes 0", [](Settings& s) { s.SelectedMessage = ""; },
       [](const Settings& s) { EXPECT_EQ(s.SelectedMessage, "0"); }, "  0   "},
      {"a lower-case t becomes T", [](Settings& s) { s.SelectedMessage = "t"; },
       [](const Settings& s) { EXPECT_EQ(s.SelectedMessage, "T"); }, "  T   "},
      {"a one-letter home drive keeps its padding blank", [](Settings& s) { s.HomeDrive = "H"; },
       [](const Settings& s) { EXPECT_EQ(s.HomeDrive, "H "); }, "H T   "},
      {"a company name of 60 characters is cut to 55",
       [](Settings& s) { s.CompanyName = std::string(50, 'c') + "0123456789"; },
       [](const Settings& s) { EXPECT_EQ(s.CompanyName, std::string(50, 'c') + "01234"); }, "  T   "},
      {"ids are cut to 65 characters",
       [](Settings& s) {
         s.PowerUserIds[3] = std::string(70, 'p');
         s.PublicUserIds[1] = "GUEST";
       },
       [](const Settings& s) {
         EXPECT_EQ(s.PowerUserIds[3], std::string(65, 'p'));
         EXPECT_EQ(s.PublicUserIds[1], "GUEST");
       },
       "  T   "},
      {"schedule, board title, clearance and approval",
       [](Settings& s) {
         s.DistributionDay = 5, s.DistributionHour = 17, s.CutoffDay = 3, s.CutoffHour = 12;
         s.BoardTitle = "Daily Board";
         s.ClearanceType = 2;
         s.ApprovalFlag = 'Y';
       },
       [](const Settings& s) {
         EXPECT_EQ(s.DistributionDay, 5);
         EXPECT_EQ(s.DistributionHour, 17);
         EXPECT_EQ(s.CutoffDay, 3);
         EXPECT_EQ(s.CutoffHour, 12);
         EXPECT_EQ(s.BoardTitle, "Daily Board");
         EXPECT_EQ(s.ClearanceType, 2);
         EXPECT_EQ(s.ApprovalFlag, 'Y');
         // A save stores its own version, "VORN2.4" with two trailing blanks, although no case
         // sets it.
         EXPECT_EQ(s.StoreVersion, "VORN2.4  ");
       },
       "  T   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    board().settings() = FirstRunSettings();
    c.change(board().settings());
    SaveAndReload();
    c.check(board().settings());
    EXPECT_EQ(DecodeIndexRecord(Record(-7)).Title, c.storedTitle);
  }
}

// Saving the settings again rewrites the header but keeps the count of 2 and the announcement
// records that follow it.
TEST_F(SettingsHeader, SavingAgainKeepsTheCountsAndTheAnnouncements) {
  CreateStore();
  Post();
  Post();
  board().settings().BoardTitle = "Renamed";
  SaveAndReload();
  EXPECT_EQ(CountInStore(), 2);
  EXPECT_EQ(ReadRecord(2).Title, "Lunch on the roof");
  EXPECT_EQ(board().settings().BoardTitle, "Renamed");
}

// `other` opened while no store existed, and then this board created the store and posted three
// announcements. The other board's first save must update the existing store rather than write a
// new empty one: the count stays 3, record 3 survives, and the new board title lands in record 0.
TEST_F(SettingsHeader, AFirstSaveAfterAnotherStationCreatedTheStoreEmptiesNothing) {
  // This station found no store, and so did another one, which saved first and posted.
  PosixFileSystem otherFiles;
  Board other(otherFiles, dir_.path(), BuildScrambleKey(), giveUp_);
  ASSERT_EQ(other.Open(), Status::NoStore());
  CreateStore();
  Post();
  Post();
  Post();
  other.settings().BoardTitle = "Second station";

  EXPECT_TRUE(other.SaveSettings(other.settings()).ok());
  EXPECT_FALSE(other.ParametersNotSet());
  EXPECT_TRUE(other.IsOpen());
  EXPECT_EQ(CountInStore(), 3);
  EXPECT_EQ(ReadRecord(3).Title, "Lunch on the roof");
  EXPECT_EQ(ReadRecord(0).Title, "Second station");
}

// Only the first nine bytes of record -7's owner, the store version, are changed. The load keeps
// them as they are, and the scrambled company name after them still reads back.
TEST_F(SettingsHeader, ARecordOfAnotherVersionIsLoadedAsItStands) {
  CreateStore();
  IndexRecord r7 = DecodeIndexRecord(Record(-7));
  r7.Owner.replace(0, 9, "VORN2.3  ");
  WriteRecord(-7, r7);
  Reopen();
  EXPECT_EQ(board().settings().StoreVersion, "VORN2.3  ");
  EXPECT_EQ(board().settings().CompanyName, "Brackwell");
}

TEST_F(SettingsHeader, AnIndexFileThatCannotBeCreatedIsReportedWithItsCode) {
  // The store directory does not exist, so the first save cannot create the index file. The save
  // fails with DosFileNotFound, and the board stays unopened with its parameters still not set.
  Board nowhere(files_, Path("missing"), BuildScrambleKey(), giveUp_);
  ASSERT_EQ(nowhere.Open(), Status::NoStore());
  EXPECT_EQ(nowhere.SaveSettings(nowhere.settings()), Status::Failed(DosFileNotFound));
  EXPECT_TRUE(nowhere.ParametersNotSet());
  EXPECT_FALSE(nowhere.IsOpen());
}

}  // namespace
}  // namespace vorn
