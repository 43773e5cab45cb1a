#include "store/settings_header.h"

#include <algorithm>
#include <cctype>

#include "desk/desk_state.h"
#include "platform/dos_errors.h"
#include "platform/env.h"
#include "platform/files.h"
#include "store/file_layer.h"
#include "store/index_record.h"
#include "store/scramble.h"

namespace vorn {
namespace {

constexpr size_t kSignatureLength = 10;      // of the store signature in record -7
constexpr size_t kCountSignatureLength = 14;  // of the count signature in record 0

// Set by the first save when this program created the index file itself; a file
// that another station created meanwhile keeps its counts.
bool gCreatedIndexFile = false;

std::string Scrambled(std::string text, size_t capacity) {
  if (text.size() > capacity) text.resize(capacity);
  ScrambleString(text);
  return text;
}

uint16_t CharacterCode(const std::string& text, size_t position) {  // position counts from 1
  return position <= text.size() ? static_cast<uint8_t>(text[position - 1]) : 0;
}

void WriteLockedRecord(int32_t n, const IndexRecord& record) {
  LockIndexRecord(n);
  WriteIndexRecord(n, record);
  UnlockIndexRecord(n);
}

// Makes the index file on a first save, unless another station made it meanwhile.
void MakeIndexFile() {
  uint16_t handle = 0;
  CreateNewFile(handle, Desk.IndexPath);
  gCreatedIndexFile = LastDosError == DosOk;
  if (gCreatedIndexFile) {
    CloseFile(handle);
  } else if (LastDosError != DosFileExists) {
    FatalDosError(LastDosError, "creating " + Desk.IndexPath);
  }
  if (Desk.IndexHandle != 0) CloseFile(Desk.IndexHandle);
  OpenShared(Desk.IndexHandle, Desk.IndexPath, kOpenReadWriteDenyNone);
  if (LastDosError != DosOk) FatalDosError(LastDosError, "opening " + Desk.IndexPath);
  // Start-up could not try the locks on a file that was not there: try them now.
  LockRange(Desk.IndexHandle, 0, kRecordSize);
  Desk.LockingAvailable = LastDosError != DosFunctionNotSupported;
  if (Desk.LockingAvailable) UnlockRange(Desk.IndexHandle, 0, kRecordSize);
}

}  // namespace

void LoadSettings() {
  Settings& s = Desk.Settings;
  IndexRecord record;
  ReadIndexRecord(0, record);
  Desk.CountRecord = record;
  s.BoardTitle = record.Title;
  s.DistributionDay = CharacterCode(record.Owner, 15);
  s.DistributionHour = CharacterCode(record.Owner, 16);
  s.CutoffDay = CharacterCode(record.Owner, 17);
  s.CutoffHour = CharacterCode(record.Owner, 18);

  ReadIndexRecord(-7, record);
  s.StoreVersion = record.Owner.substr(0, 9);
  s.CompanyName = record.Owner.size() > kSignatureLength ? record.Owner.substr(kSignatureLength) : "";
  ScrambleString(s.CompanyName);
  s.ClearanceType = record.FirstDay;
  s.HomeDrive = record.Title.substr(0, 2);
  s.SelectedMessage = record.Title.size() > 2 ? record.Title.substr(2, 4) : "";
  while (!s.SelectedMessage.empty() && s.SelectedMessage.back() == ' ') s.SelectedMessage.pop_back();

  for (int i = 0; i < 4; ++i) {
    ReadIndexRecord(-6 + i, record);
    s.PowerUserIds[i] = record.Owner;
    ScrambleString(s.PowerUserIds[i]);
    if (i == 3) s.ApprovalFlag = static_cast<char>(record.FirstDay & 0xFF);
  }
  for (int i = 0; i < 2; ++i) {
    ReadIndexRecord(-2 + i, record);
    s.PublicUserIds[i] = record.Owner;
    ScrambleString(s.PublicUserIds[i]);
  }
}

void SetFirstRunDefaults() {
  Settings& s = Desk.Settings;
  s = Settings{};
  s.BoardTitle = "THE VORNWIRE";
  s.CompanyName = "Brackwell";
  s.DistributionDay = 1;
  s.DistributionHour = 13;
  s.CutoffDay = 1;
  s.CutoffHour = 9;
  s.SelectedMessage = "T";
  s.ClearanceType = 3;
  s.HomeDrive = "  ";
  s.ApprovalFlag = 'N';
  s.StoreVersion = kStoreVersion;
}

void WriteSettingsHeader() {
  CriticalSection section;
  if (Desk.ParametersNotSet) MakeIndexFile();

  Settings& s = Desk.Settings;
  if (s.HomeDrive.size() < 2) s.HomeDrive.resize(2, ' ');
  if (s.SelectedMessage.empty()) s.SelectedMessage = "0";
  s.SelectedMessage[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s.SelectedMessage[0])));
  std::string selected = s.SelectedMessage;
  if (selected.size() < 4) selected.resize(4, ' ');

  IndexRecord record;
  record.Owner = std::string(kStoreSignature, kSignatureLength) + Scrambled(s.CompanyName, kOwnerCapacity - kSignatureLength);
  record.FirstDay = s.ClearanceType;
  record.Title = s.HomeDrive.substr(0, 2) + selected.substr(0, 4);
  WriteLockedRecord(-7, record);

  for (int i = 0; i < 4; ++i) {
    record = IndexRecord{};
    record.Owner = Scrambled(s.PowerUserIds[i], kOwnerCapacity);
    if (i == 3) record.FirstDay = static_cast<uint8_t>(s.ApprovalFlag);
    WriteLockedRecord(-6 + i, record);
  }
  for (int i = 0; i < 2; ++i) {
    record = IndexRecord{};
    record.Owner = Scrambled(s.PublicUserIds[i], kOwnerCapacity);
    WriteLockedRecord(-2 + i, record);
  }
}

void WriteCountRecordSettings() {
  CriticalSection section;
  const Settings& s = Desk.Settings;
  IndexRecord record;
  LockIndexRecord(0);
  ReadIndexRecord(0, record);
  record.Owner = std::string(kCountSignature, kCountSignatureLength);
  for (uint16_t value : {s.DistributionDay, s.DistributionHour, s.CutoffDay, s.CutoffHour})
    record.Owner.push_back(static_cast<char>(value & 0xFF));
  record.Title = s.BoardTitle.substr(0, kTitleCapacity);
  if (Desk.ParametersNotSet) {
    if (gCreatedIndexFile) {
      record.FirstDay = 0;
      record.LastDay = 0;
    }
    gCreatedIndexFile = false;
    Desk.ParametersNotSet = false;
  }
  WriteIndexRecord(0, record);
  UnlockIndexRecord(0);
  Desk.CountRecord = record;
}

}  // namespace vorn
