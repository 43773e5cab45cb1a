#include "support/store_fixture.h"

#include <algorithm>
#include <cctype>

#include "desk/desk_state.h"
#include "store/file_layer.h"
#include "store/message_file.h"
#include "store/scramble.h"
#include "store/settings_header.h"

namespace vorn::testing {

void StoreTest::SetUp() {
  saved_ = Env();
  Env().files = &files_;
  Env().console = &console_;
  Desk = DeskState{};
  Desk.ScrambleKey = BuildScrambleKey();
  Desk.ProgramDir = dir_.path();
  Desk.MessageBaseName = "/VORNMSG.";
  Desk.IndexPath = Desk.ProgramDir + Desk.MessageBaseName + "NDX";
  Desk.ParametersNotSet = true;
  Desk.LockingAvailable = true;
  SetFirstRunDefaults();
  DateToDayNumber(12, 12, 2026, Desk.Today.Number, Desk.Today.Weekday);
  Desk.Today = DayNumberToParts(Desk.Today.Number);
  Desk.StartupHour = 9;
  ComputeSchedule(Desk.Today.Number, Desk.Today.Weekday, Desk.StartupHour, Desk.Settings, Desk.CollectionDay,
                  Desk.DistributionDate);
  LastDosError = 0;
}

void StoreTest::TearDown() {
  if (Desk.IndexHandle != 0) CloseFile(Desk.IndexHandle);
  Desk = DeskState{};
  Env() = saved_;
}

void StoreTest::CreateStore() {
  Desk.ParametersNotSet = true;
  WriteSettingsHeader();
  WriteCountRecordSettings();
  ASSERT_NE(Desk.IndexHandle, 0);
  ASSERT_FALSE(Desk.ParametersNotSet);
}

int16_t StoreTest::Post(const Posting& posting) {
  IndexRecord record;
  record.Owner = posting.Owner;
  record.FirstDay = posting.FirstDay ? posting.FirstDay : Desk.Today.Number;
  record.LastDay = posting.LastDay ? posting.LastDay : static_cast<DayNumber>(Desk.Today.Number + 7);
  record.Title = posting.Title;
  record.Password = posting.Password;
  if (!record.Password.empty() && record.Password != "\x08") {
    for (char& c : record.Password) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ScrambleString(record.Password);
  }

  IndexRecord count;
  LockIndexRecord(0);
  ReadIndexRecord(0, count);
  const auto n = static_cast<int16_t>(count.FirstDay + 1);
  LockIndexRecord(n);
  WriteIndexRecord(n, record);
  UnlockIndexRecord(n);
  count.FirstDay = static_cast<uint16_t>(n);
  WriteIndexRecord(0, count);
  UnlockIndexRecord(0);

  Desk.CurrentRecord = record;
  Desk.CurrentRecordNumber = n;
  Announcement& a = Desk.Current;
  a.FullName = posting.FullName;
  a.OwnerId = record.Owner;
  a.Phone = posting.Phone;
  a.FirstDayText = DayNumberToText(record.FirstDay);
  a.LastDayText = DayNumberToText(record.LastDay);
  a.MessageTitle = posting.Title;
  const size_t length = std::min(posting.Text.size(), a.MessageText.size());
  posting.Text.copy(a.MessageText.data(), length);
  a.TextLength = static_cast<int16_t>(length);
  WriteMessageFile(n);
  return n;
}

IndexRecord StoreTest::ReadRecord(int32_t n) {
  IndexRecord record;
  ReadIndexRecord(n, record);
  return record;
}

uint16_t StoreTest::CountInStore() { return ReadRecord(0).FirstDay; }

std::string StoreTest::MessageBytes(int16_t n) const { return ReadWholeFile(MessageFileName(n)); }

std::string StoreTest::IndexBytes() const { return ReadWholeFile(Desk.IndexPath); }

}  // namespace vorn::testing
