/*
 * BoardTest keeps one Board on a chosen file system and directory, rebuilds it whenever either
 * changes and calls the BoardOpened hook each time; its helpers post, read and write records with
 * a gtest expectation on each status. StoreTest also points the global environment at its own
 * files and console, keeps a Desk around the board across reopenings, and restores the environment
 * at the end.
 */
#include "support/store_fixture.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "store/message_file.h"
#include "store/scramble.h"
#include "store/settings_header.h"

namespace vorn::testing {

// ---- BoardTest ----

void BoardTest::SetUp() {
  uint16_t weekday = 0;
  DateToDayNumber(12, 12, 2026, today_, weekday);
  directory_ = dir_.path();
  OpenBoard(files_);
}

void BoardTest::TearDown() { board_.reset(); }

void BoardTest::OpenBoard(FileSystem& files, bool open) {
  // Remembered so that Reopen, UseDirectory and CreateStore reopen on the same file system.
  storeFiles_ = &files;
  // The old board is destroyed before the new one is built; with open false, the new board is left
  // unopened for the caller.
  board_.reset();
  board_ = std::make_unique<Board>(files, directory_, BuildScrambleKey(), Policy());
  if (open) (void)board_->Open();  // no store yet in a new directory: the first-run settings
  BoardOpened();
}

void BoardTest::UseDirectory(const std::string& directory) {
  directory_ = directory;
  OpenBoard(*storeFiles_);
}

void BoardTest::UseFiles(FileSystem& files) { OpenBoard(files); }

void BoardTest::CreateStore() {
  if (!board().ParametersNotSet()) {
    // A test that starts over in the same directory starts with an empty one.
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) std::filesystem::remove_all(entry);
    OpenBoard(*storeFiles_);
  }
  // Whether wiped or new, the directory has no settings on disk, so the save below is a first save
  // and must leave the board open with its settings set.
  ASSERT_TRUE(board().ParametersNotSet());
  ASSERT_TRUE(board().SaveSettings(board().settings()).ok());
  ASSERT_TRUE(board().IsOpen());
  ASSERT_FALSE(board().ParametersNotSet());
}

int16_t BoardTest::Post(const Posting& posting) {
  IndexRecord record;
  record.Owner = posting.Owner;
  record.FirstDay = posting.FirstDay ? posting.FirstDay : today_;
  record.LastDay = posting.LastDay ? posting.LastDay : static_cast<DayNumber>(today_ + 7);
  record.Title = posting.Title;
  record.Password = posting.Password;
  if (!record.Password.empty() && record.Password != "\x08") {
    for (char& c : record.Password) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ScrambleString(record.Password, board().ScrambleKey());
  }

  Announcement a;
  a.FullName = posting.FullName;
  a.OwnerId = record.Owner;
  a.Phone = posting.Phone;
  a.FirstDayText = DayNumberToText(record.FirstDay);
  a.LastDayText = DayNumberToText(record.LastDay);
  a.MessageTitle = posting.Title;
  a.SetText(posting.Text);
  int32_t n = 0;
  // Uses EXPECT rather than ASSERT, since this returns a value; after a failed append, n stays 0
  // and 0 is returned.
  EXPECT_TRUE(board().AppendAnnouncement(record, a, n).ok());
  Posted(static_cast<int16_t>(n), record, a);
  return static_cast<int16_t>(n);
}

IndexRecord BoardTest::ReadRecord(int32_t n) {
  IndexRecord record;
  EXPECT_TRUE(board().ReadIndexRecord(n, record).ok());
  return record;
}

void BoardTest::WriteRecord(int32_t n, const IndexRecord& record) {
  EXPECT_TRUE(board().RewriteIndexRecord(n, record).ok());
}

uint16_t BoardTest::CountInStore() { return ReadRecord(0).FirstDay; }

// Both byte readers look in the fixture's own temporary directory, not in directory_, so after
// UseDirectory they still read the first one.
std::string BoardTest::MessageBytes(int16_t n) const { return ReadWholeFile(MessageFileName(n)); }

std::string BoardTest::IndexBytes() const { return ReadWholeFile(dir_.File("VORNMSG.NDX")); }

// ---- StoreTest ----

void StoreTest::SetUp() {
  saved_ = Env();
  Env().files = &files_;
  Env().console = &console_;
  // The session is reset before BoardTest::SetUp because opening the board calls BoardOpened,
  // which builds the Desk on session_ and style_; the date and schedule follow once today_ is set.
  session_ = Session{};
  BoardTest::SetUp();
  session_.Today = DayNumberToParts(today_);
  session_.StartupHour = 9;
  style_ = ScreenStyle{};
  ComputeSchedule(session_.Today.Number, session_.Today.Weekday, session_.StartupHour, board().settings(),
                  session_.CollectionDay, session_.DistributionDate);
}

void StoreTest::TearDown() {
  // The desk goes before the board it is built on, and the saved environment is restored last.
  desk_.reset();
  BoardTest::TearDown();
  Env() = saved_;
}

void StoreTest::BoardOpened() {
  // The desk's own values (menus, editor settings, the current announcement) stay.
  std::unique_ptr<Desk> before = std::move(desk_);
  desk_.reset(new Desk{board(), session_, style_});
  if (before) {
    desk_->Editor = before->Editor;
    desk_->MainMenuDefinition = before->MainMenuDefinition;
    desk_->ManagementMenuDefinition = before->ManagementMenuDefinition;
    desk_->CurrentRecord = before->CurrentRecord;
    desk_->CurrentRecordNumber = before->CurrentRecordNumber;
    desk_->Current = before->Current;
  }
}

void StoreTest::Posted(int16_t n, const IndexRecord& record, const Announcement& a) {
  desk().CurrentRecord = record;
  desk().CurrentRecordNumber = n;
  desk().Current = a;
}

void StoreTest::StartAfresh(const std::string& directory) {
  // Dropping the desk first keeps BoardOpened from carrying any of its values over.
  desk_.reset();
  session_ = Session{};
  style_ = ScreenStyle{};
  directory_ = directory;
  OpenBoard(Files(), false);
}

void StoreTest::UseFiles(FileSystem& files) {
  // Env gets the same files so that code reaching files through the environment meets the same
  // failures as the board.
  Env().files = &files;
  BoardTest::UseFiles(files);
}

}  // namespace vorn::testing
