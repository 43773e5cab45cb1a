// The installer's last step: an index file of the earlier version (75-byte records)
// in the target directory is converted to the current store, or removed with the
// message files; a current store, or a file in neither format, is left alone; and
// no failure loses the earlier file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/screen_frame.h"
#include "desk/desk.h"
#include "installer/index_conversion.h"
#include "store/board.h"
#include "platform/dos_errors.h"
#include "platform/env.h"
#include "platform/fake_console.h"
#include "platform/faulty_files.h"
#include "platform/posix_files.h"
#include "store/file_layer.h"
#include "store/index_record.h"
#include "store/scramble.h"
#include "store/settings_header.h"
#include "support/fake_host.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

using testing::ReadWholeFile;
using testing::WriteWholeFile;

// One record of the earlier index file, as the earlier program wrote it.
struct OldRecord {
  std::string owner;
  uint16_t firstDay = 0;
  uint16_t lastDay = 0;
  std::string title;
  std::string password;
};

// The 75-byte image; the filler behind each text is not blanks, so that only the
// length bytes can tell where a text ends.
std::string OldImage(const OldRecord& r) {
  std::string image(kOldRecordSize, '\xEE');
  auto text = [&](size_t at, const std::string& s) {
    image[at] = static_cast<char>(s.size());
    image.replace(at + 1, s.size(), s);
  };
  auto number = [&](size_t at, uint16_t v) {
    image[at] = static_cast<char>(v & 0xFF);
    image[at + 1] = static_cast<char>(v >> 8);
  };
  text(0, r.owner);
  number(21, r.firstDay);
  number(23, r.lastDay);
  text(25, r.title);
  text(66, r.password);
  return image;
}

std::string Scrambled(std::string s) { return vorn::Scrambled(std::move(s), BuildScrambleKey()); }

// A company name of 50 characters: stored scrambled, its first 40 in record -4's
// title and the last 10 behind the drive and the selected message in its owner.
const std::string kCompany = "Harbour Master's Office, Pier Seven, Brackwell Bay";

// An earlier store: settings, a count record for `announcements` records, and the
// announcements themselves, with marks and passwords of every kind.
std::string EarlierIndex(int announcements, const std::string& selected = "12  ") {
  const std::string company = Scrambled(kCompany);
  std::string file;
  file += OldImage({"H:" + selected + company.substr(40), 2, 0, company.substr(0, 40), ""});
  file += OldImage({Scrambled("ADMIN1"), 0x1200 | 'Y', 0, Scrambled("ADMIN2"), ""});
  file += OldImage({Scrambled("BOSS3"), 0, 0, Scrambled("BOSS4"), ""});
  file += OldImage({Scrambled("PUBLIC1"), 0, 0, Scrambled("PUBLIC2"), ""});
  file += OldImage({"COUNT RECORD  \x03\x0E\x02\x0A", static_cast<uint16_t>(announcements), 2, "Harbour Board", ""});
  for (int n = 1; n <= announcements; ++n) {
    const std::string marks[] = {"", "\x07", "\x08"};
    const std::string passwords[] = {Scrambled("SECRET"), "\x08", ""};
    file += OldImage({"USER" + std::to_string(n) + std::string(16 - std::to_string(n).size(), 'x'),
                      static_cast<uint16_t>(5000 + n), static_cast<uint16_t>(5100 + n),
                      marks[n % 3] + "Notice number " + std::to_string(n), passwords[n % 3]});
  }
  return file;
}

// A fake console that keeps the screen as it stood when each key was read.
class ScreenAtKeysConsole : public FakeConsole {
 public:
  std::vector<std::vector<std::string>> screens;
  uint8_t ReadKey() override {
    std::vector<std::string> rows;
    for (int r = 1; r <= kScreenRows; ++r) rows.push_back(RowText(r));
    screens.push_back(rows);
    return FakeConsole::ReadKey();
  }
};

class Conversion : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Env();
    Env() = Platform{&files_, &con_, &host_};
    installation_.Target = dir_.path();
  }
  void TearDown() override { Env() = saved_; }
  void ConvertEarlierIndex() { vorn::ConvertEarlierIndex(installation_); }

  std::string Path(const std::string& name) const { return dir_.File(name); }
  std::string Index() const { return ReadWholeFile(Path("VORNMSG.NDX")); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
  void PutMessageFiles(int count) {
    for (int n = 1; n <= count; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "VORNMSG.%03d", n);
      WriteWholeFile(Path(name), "text of " + std::to_string(n));
    }
  }
  // The settings a start-up of the board would load from the converted file.
  Settings LoadConverted() {
    NeverRetry noWaiting;
    Board store(real_, dir_.path(), BuildScrambleKey(), noWaiting);
    EXPECT_TRUE(store.Open().ok());
    return store.settings();
  }
  std::string Row(int row) const { return con_.RowText(row); }

  testing::TempDir dir_;
  Installation installation_;
  PosixFileSystem real_;
  FaultyFiles files_{real_};
  ScreenAtKeysConsole con_;
  testing::FakeHost host_;

 private:
  Platform saved_;
};

TEST_F(Conversion, NoIndexFileShowsOnlyTheCheckAndCreatesNothing) {
  ConvertEarlierIndex();
  EXPECT_NE(Row(22).find("Checking for file " + Path("VORNMSG.NDX")), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(Conversion, CurrentStoreIsLeftAloneWithoutAQuestion) {
  std::string store = EncodeIndexRecord({std::string(kStoreSignature) + Scrambled("Brackwell"), 3, 0, "  T   ", ""});
  for (int n = -6; n <= 0; ++n) store += EncodeIndexRecord({"", 0, 0, "", ""});
  WriteWholeFile(Path("VORNMSG.NDX"), store);
  ConvertEarlierIndex();  // any question would ask the empty key script and stop the test
  EXPECT_EQ(Index(), store);
  EXPECT_EQ(Row(12).substr(5, 70), std::string(70, ' '));
  EXPECT_FALSE(Exists("VORNMSG.NEW"));
}

TEST_F(Conversion, AnsweredYesBuildsTheCurrentStoreWithTheSameRecordsAndSettings) {
  const std::string earlier = EarlierIndex(12);
  WriteWholeFile(Path("VORNMSG.NDX"), earlier);
  PutMessageFiles(12);
  con_.AddKeys("x\r\rY\r");  // anything but Y or N is asked again
  ConvertEarlierIndex();

  ASSERT_FALSE(con_.screens.empty());
  const std::vector<std::string>& asked = con_.screens.front();
  const std::string question = "A message index file exists in the directory " + dir_.path();
  EXPECT_EQ(asked[11].substr(11, question.size()), question);
  EXPECT_EQ(asked[13].substr(11, 39), "convert it to the new format?  (Y/N):  ");
  EXPECT_EQ(asked[21].substr(11, 53), "       of The Vornwire, then answer no by pressing N.");
  EXPECT_EQ(Row(22).substr(21, 52), "Converting the index file from a previous version...");
  EXPECT_EQ(con_.KeysLeft(), 0u);
  EXPECT_FALSE(Exists("VORNMSG.NEW"));

  const std::string converted = Index();
  ASSERT_EQ(converted.size(), 2400u);  // records -7 to 12
  for (int n = 1; n <= 12; ++n) {
    const OldIndexRecord old = DecodeOldIndexRecord(earlier.substr(static_cast<size_t>((n + 4) * 75), 75));
    const IndexRecord now = DecodeIndexRecord(converted.substr(static_cast<size_t>((n + 7) * 120), 120));
    EXPECT_EQ(now.Owner, old.Owner) << n;
    EXPECT_EQ(now.FirstDay, 5000 + n);
    EXPECT_EQ(now.LastDay, 5100 + n);
    EXPECT_EQ(now.Title, old.Title);
    EXPECT_EQ(now.Password, old.Password);
  }
  const IndexRecord count = DecodeIndexRecord(converted.substr(840, 120));
  EXPECT_EQ(count.Owner, std::string(kCountSignature) + "\x03\x0E\x02\x0A");
  EXPECT_EQ(count.FirstDay, 12);
  EXPECT_EQ(count.LastDay, 2);

  const Settings s = LoadConverted();
  EXPECT_EQ(s.StoreVersion, kStoreVersion);
  EXPECT_EQ(s.BoardTitle, "Harbour Board");
  EXPECT_EQ(s.CompanyName, kCompany);
  EXPECT_EQ(s.DistributionDay, 3);
  EXPECT_EQ(s.DistributionHour, 14);
  EXPECT_EQ(s.CutoffDay, 2);
  EXPECT_EQ(s.CutoffHour, 10);
  EXPECT_EQ(s.SelectedMessage, "12");
  EXPECT_EQ(s.ClearanceType, 2);
  EXPECT_EQ(s.HomeDrive, "H:");
  EXPECT_EQ(s.ApprovalFlag, 'Y');
  EXPECT_EQ(s.PowerUserIds, (std::array<std::string, 4>{"ADMIN1", "ADMIN2", "BOSS3", "BOSS4"}));
  EXPECT_EQ(s.PublicUserIds, (std::array<std::string, 2>{"PUBLIC1", "PUBLIC2"}));
  EXPECT_EQ(ReadWholeFile(Path("VORNMSG.007")), "text of 7");

  // Once converted, the store is recognised as current.
  ConvertEarlierIndex();
  EXPECT_EQ(Index(), converted);
}

TEST_F(Conversion, SelectedMessageIsStoredAsTheBoardReadsIt) {
  struct Case {
    std::string stored;  // owner characters 3 to 6 of earlier record -4
    std::string title;   // new record -7's title
    std::string loaded;
  };
  const Case cases[] = {
      {"t   ", "H:T   ", "T"},
      {"    ", "H:0   ", "0"},
      {"7   ", "H:7   ", "7"},
  };
  for (const Case& c : cases) {
    WriteWholeFile(Path("VORNMSG.NDX"), EarlierIndex(0, c.stored));
    con_.AddKeys("y\r");
    ConvertEarlierIndex();
    EXPECT_EQ(DecodeIndexRecord(Index().substr(0, 120)).Title, c.title) << c.stored;
    EXPECT_EQ(LoadConverted().SelectedMessage, c.loaded) << c.stored;
  }
}

TEST_F(Conversion, AnsweredNoRemovesTheIndexAndEveryMessageFileOnly) {
  WriteWholeFile(Path("VORNMSG.NDX"), EarlierIndex(3));
  PutMessageFiles(3);
  WriteWholeFile(Path("VORNMSG.NEW"), "left by an interrupted conversion");
  WriteWholeFile(Path("vornbrd"), "program");
  WriteWholeFile(Path("VORNMSG.NDX.txt"), "someone's notes");
  con_.AddKeys("n\r");
  ConvertEarlierIndex();
  EXPECT_EQ(Row(22).substr(21, 50), "Removing the index file from a previous version...");
  for (const char* name : {"VORNMSG.NDX", "VORNMSG.NEW", "VORNMSG.001", "VORNMSG.002", "VORNMSG.003"})
    EXPECT_FALSE(Exists(name)) << name;
  EXPECT_TRUE(Exists("vornbrd"));
  EXPECT_TRUE(Exists("VORNMSG.NDX.txt"));
}

TEST_F(Conversion, FileInNeitherFormatIsKeptAsItIs) {
  std::string countsTooMany = EarlierIndex(2);
  countsTooMany[5 * 75 - 75 + 21] = 5;  // the count record names 5 announcements; 2 are there
  const std::string files[] = {"", std::string(100, 'z'), countsTooMany};
  for (const std::string& bytes : files) {
    WriteWholeFile(Path("VORNMSG.NDX"), bytes);
    PutMessageFiles(2);
    ConvertEarlierIndex();  // nothing is asked
    EXPECT_EQ(Index(), bytes);
    EXPECT_TRUE(Exists("VORNMSG.002"));
    EXPECT_NE(Row(12).find("neither the earlier nor the current"), std::string::npos);
  }
}

TEST_F(Conversion, AbandonedReadOrWriteKeepsTheEarlierIndexAndDropsTheNewFile) {
  struct Case {
    FileCall call;
    int nth;  // reads: -4..0 are the first five, then announcements; writes: 0, -7.., then announcements
    uint16_t code;
  };
  const Case cases[] = {{FileCall::Write, 1, DosWriteFault}, {FileCall::Write, 12, DosDiskFull},
                        {FileCall::Read, 8, DosReadFault}};
  for (const Case& c : cases) {
    const std::string earlier = EarlierIndex(6);
    WriteWholeFile(Path("VORNMSG.NDX"), earlier);
    files_.ClearFaults();
    files_.FailCall(c.call, c.nth, c.code, -1);
    con_.AddKeys("y\r\x1B");  // the answer, then ESC at the first retry
    ConvertEarlierIndex();
    files_.ClearFaults();
    EXPECT_EQ(Index(), earlier) << c.code;
    EXPECT_FALSE(Exists("VORNMSG.NEW")) << c.code;
    EXPECT_EQ(con_.RowText(25, 77, 79), "R" + std::to_string(c.code));
    EXPECT_NE(Row(12).find("conversion was abandoned"), std::string::npos);
  }
}

TEST_F(Conversion, RefusedCreateRenameOrDeleteEndsTheProgramWithTheEarlierIndexWhole) {
  struct Case {
    FileCall call;
    const char* answer;
    bool newFileLeft;  // the rename failed after the new store was complete
  };
  const Case cases[] = {{FileCall::Create, "y\r", false},
                        {FileCall::ReplaceFile, "y\r", true},
                        {FileCall::Delete, "n\r", false}};
  for (const Case& c : cases) {
    const std::string earlier = EarlierIndex(4);
    WriteWholeFile(Path("VORNMSG.NDX"), earlier);
    std::filesystem::remove(Path("VORNMSG.NEW"));
    PutMessageFiles(4);
    files_.ClearFaults();
    files_.FailCall(c.call, 1, DosAccessDenied);
    con_.AddKeys(c.answer);
    EXPECT_EXIT(ConvertEarlierIndex(), ::testing::ExitedWithCode(DosAccessDenied), "DOS error 5");
    while (con_.KeysLeft() > 0) con_.ReadKey();  // the child took the answer, not this process
    EXPECT_EQ(Index(), earlier);
    EXPECT_TRUE(Exists("VORNMSG.004"));
    EXPECT_EQ(Exists("VORNMSG.NEW"), c.newFileLeft);
    if (c.newFileLeft) {
      EXPECT_EQ(ReadWholeFile(Path("VORNMSG.NEW")).size(), 120u * 12);
    }
  }
}

}  // namespace
}  // namespace vorn
