#include "installer/index_conversion.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <vector>

#include "console/field_entry.h"
#include "console/screen_frame.h"
#include "console/retry_policies.h"
#include "installer/installation.h"
#include "platform/console.h"
#include "platform/dos_errors.h"
#include "platform/env.h"
#include "platform/files.h"
#include "store/file_layer.h"
#include "store/index_record.h"
#include "store/settings_header.h"

namespace vorn {
namespace {

// Byte offsets of the fields in an earlier record image.
constexpr size_t kOldOwnerAt = 0, kOldFirstDayAt = 21, kOldLastDayAt = 23, kOldTitleAt = 25, kOldPasswordAt = 66;
constexpr int kOldHeaderRecords = 4;

// The earlier file while ConvertEarlierIndex has it open, and how a failed read of
// it is tried again: on the screen, until it succeeds or the user presses ESC.
uint16_t gOldHandle = 0;
ScreenRetry gRetry;

std::string TakeText(const std::string& image, size_t at, size_t capacity) {
  if (at >= image.size()) return {};
  const size_t length = std::min<size_t>(static_cast<uint8_t>(image[at]), capacity);
  return image.substr(at + 1, std::min(length, image.size() - (at + 1)));
}

uint16_t TakeNumber(const std::string& image, size_t at) {
  if (at + 1 >= image.size()) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(image[at]) | static_cast<uint8_t>(image[at + 1]) << 8);
}

// Characters `from` to `from + count - 1` (counted from 1) of a text, as far as it has them.
std::string Characters(const std::string& text, size_t from, size_t count) {
  return from - 1 < text.size() ? text.substr(from - 1, count) : std::string();
}

// A byte of a text (counted from 1), 0 where the text is shorter.
char CharacterAt(const std::string& text, size_t k) { return k - 1 < text.size() ? text[k - 1] : '\0'; }

std::string PadRight(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string MessageFileName(const Installation& installation, int n) {
  char extension[8];
  std::snprintf(extension, sizeof extension, "%03d", n);
  return InstallPath(installation, "VORNMSG." + std::string(extension));
}

// The earlier records -4..0, as read before anything is asked.
using OldHeader = std::array<OldIndexRecord, kOldHeaderRecords + 1>;

// Whether the earlier file is whole: its header, its count record and the N
// announcement records that the count record names are all there.
bool EarlierFileIsWhole(const OldHeader& header) {
  int32_t size = 0;
  if (SeekFile(Files(), gOldHandle, 2, size) != DosOk) return false;
  const int32_t count = header[kOldHeaderRecords].FirstDay;
  return count <= kMaxAnnouncements && size >= (count + kOldHeaderRecords + 1) * kOldRecordSize;
}

// Y or N, asked with the line input until one of them comes.
char AskKeepOrRemove(const ScreenStyle& style) {
  for (;;) {
    std::string answer;
    int16_t result = 0;
    EditField(14, 51, 1, answer, result, style);
    if (answer.size() != 1) continue;
    const char choice = static_cast<char>(std::toupper(static_cast<unsigned char>(answer[0])));
    if (choice == 'Y' || choice == 'N') return choice;
  }
}

// The new store's records -7..0 from the earlier header records, copied byte for
// byte: the stored texts stay scrambled as they were.
std::array<IndexRecord, 8> NewHeaderRecords(const OldHeader& old) {
  const OldIndexRecord& settings = old[0];  // record -4
  const OldIndexRecord& count = old[kOldHeaderRecords];
  std::array<IndexRecord, 8> made;  // records -7..0 at 0..7

  IndexRecord& first = made[0];
  const std::string companyName = settings.Title + Characters(settings.Owner, 7, 10);
  first.Owner = (std::string(kStoreSignature) + companyName).substr(0, kOwnerCapacity);
  first.FirstDay = settings.FirstDay;  // clearance type
  std::string selected = Characters(settings.Owner, 3, 4);
  selected.erase(selected.find_last_not_of(' ') + 1);
  if (selected.empty()) selected = "0";
  selected[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(selected[0])));
  first.Title = PadRight(Characters(settings.Owner, 1, 2), 2) + PadRight(selected, 4);

  // Earlier records -3 and -2 hold the power users in Owner and Title, -1 the public users.
  made[1].Owner = old[1].Owner;
  made[2].Owner = old[1].Title;
  made[3].Owner = old[2].Owner;
  made[4].Owner = old[2].Title;
  made[4].FirstDay = static_cast<uint16_t>(old[1].FirstDay & 0xFF);  // approval flag
  made[5].Owner = old[3].Owner;
  made[6].Owner = old[3].Title;

  IndexRecord& counts = made[7];
  counts.Owner = std::string(kCountSignature);
  for (size_t k = 15; k <= 18; ++k) counts.Owner += CharacterAt(count.Owner, k);
  counts.FirstDay = count.FirstDay;
  counts.LastDay = count.LastDay;
  counts.Title = count.Title;
  return made;
}

IndexRecord NewAnnouncementRecord(const OldIndexRecord& old) {
  IndexRecord record;
  record.Owner = old.Owner;
  record.FirstDay = old.FirstDay;
  record.LastDay = old.LastDay;
  record.Title = old.Title;
  record.Password = old.Password;
  return record;
}

void ShowLeftAlone(const ScreenStyle& style, const std::string& first, const std::string& second) {
  ClearWorkBox(style);
  WriteAt(12, 12, first);
  WriteAt(12, 13, second);
  Con().Delay(3000);
}

// Writes record n of the new store's file, trying a failed write again on the
// screen until it succeeds or the user presses ESC. Nobody else uses the file yet,
// so no lock is taken.
bool WriteNewRecord(uint16_t handle, int32_t n, const IndexRecord& record) {
  const std::string image = EncodeIndexRecord(record);
  for (;;) {
    int32_t position = static_cast<int32_t>(RecordOffset(n));
    uint16_t code = SeekFile(Files(), handle, 0, position);
    if (code == DosOk) code = WriteBytes(Files(), handle, kRecordSize, image);
    if (code == DosOk) return true;
    if (!gRetry.TryAgain(kRetryRead, code)) return false;
  }
}

// Builds the new store as VORNMSG.NEW and puts it in place of the earlier file with
// one rename, so that the directory holds either the whole earlier index or the
// whole new one. Anything abandoned on the way removes VORNMSG.NEW and leaves the
// earlier file as it was.
void ConvertToCurrentFormat(const Installation& installation, const OldHeader& old) {
  FileSystem& files = Files();
  const std::string indexPath = InstallPath(installation, "VORNMSG.NDX");
  const std::string newPath = InstallPath(installation, "VORNMSG.NEW");
  uint16_t newHandle = 0;
  if (const uint16_t code = CreateFile(files, newHandle, newPath); code != DosOk)
    FatalDosError(code, "creating " + newPath);

  bool whole = true;
  auto write = [&](int32_t n, const IndexRecord& record) {
    if (whole) whole = WriteNewRecord(newHandle, n, record);
  };
  const std::array<IndexRecord, 8> header = NewHeaderRecords(old);
  write(0, header[7]);
  for (int32_t n = -7; n <= -1; ++n) write(n, header[static_cast<size_t>(n + 7)]);
  const int32_t count = old[kOldHeaderRecords].FirstDay;
  for (int32_t n = 1; n <= count && whole; ++n) {
    OldIndexRecord record;
    whole = ReadOldIndexRecord(n, record) == DosOk;
    write(n, NewAnnouncementRecord(record));
  }
  if (whole) whole = FlushFile(files, newHandle) == DosOk;
  (void)CloseFile(files, newHandle);
  (void)CloseFile(files, gOldHandle);
  gOldHandle = 0;

  if (!whole) {
    (void)DeleteFile(files, newPath);
    ShowLeftAlone(installation.Style, "The conversion was abandoned; the earlier index file", "is left as it was.");
    return;
  }
  if (const uint16_t code = ReplaceFile(files, newPath, indexPath); code != DosOk)
    FatalDosError(code, "renaming " + newPath);
}

// Removes the earlier index file, first, and then every message file and what an
// abandoned conversion may have left.
void RemoveEarlierStore(const Installation& installation) {
  FileSystem& files = Files();
  (void)CloseFile(files, gOldHandle);
  gOldHandle = 0;
  Con().GotoXY(12, 15);
  const std::string indexPath = InstallPath(installation, "VORNMSG.NDX");
  const uint16_t code = DeleteFile(files, indexPath);
  if (code != DosOk && code != DosFileNotFound) FatalDosError(code, "deleting " + indexPath);

  std::vector<std::string> others{InstallPath(installation, "VORNMSG.NEW")};
  for (int n = 0; n <= kMaxAnnouncements; ++n) others.push_back(MessageFileName(installation, n));
  int failed = 0;
  uint16_t failure = 0;
  for (const std::string& name : others) {
    const uint16_t deleted = DeleteFile(files, name);
    if (deleted != DosOk && deleted != DosFileNotFound) {
      ++failed;
      failure = deleted;
    }
  }
  if (failed > 0)
    WriteAt(12, 15, std::to_string(failed) + " message file(s) could not be deleted (DOS error " +
                        std::to_string(failure) + ").");
}

}  // namespace

OldIndexRecord DecodeOldIndexRecord(const std::string& image) {
  OldIndexRecord record;
  record.Owner = TakeText(image, kOldOwnerAt, kOldOwnerCapacity);
  record.FirstDay = TakeNumber(image, kOldFirstDayAt);
  record.LastDay = TakeNumber(image, kOldLastDayAt);
  record.Title = TakeText(image, kOldTitleAt, kTitleCapacity);
  record.Password = TakeText(image, kOldPasswordAt, kPasswordCapacity);
  return record;
}

uint16_t ReadOldIndexRecord(int32_t n, OldIndexRecord& record) {
  std::string image;
  for (;;) {
    int32_t position = (n + kOldHeaderRecords) * kOldRecordSize;
    uint16_t code = SeekFile(Files(), gOldHandle, 0, position);
    if (code == DosOk) code = ReadBytes(Files(), gOldHandle, kOldRecordSize, image);
    if (code == DosOk) break;
    if (!gRetry.TryAgain(kRetryRead, code)) {
      record = OldIndexRecord{};
      return code;
    }
  }
  record = DecodeOldIndexRecord(image);
  return DosOk;
}

void ConvertEarlierIndex(const Installation& installation) {
  const ScreenStyle& style = installation.Style;
  const std::string indexPath = InstallPath(installation, "VORNMSG.NDX");
  ClearHelpBox(style);
  WriteAt(22, 22, "Checking for file " + indexPath);
  if (OpenShared(Files(), gOldHandle, indexPath, kOpenReadDenyNone) != DosOk) return;

  OldHeader old;
  bool readable = ReadOldIndexRecord(-4, old[0]) == DosOk;
  if (readable && old[0].Owner.substr(0, 4) == "VORN") {
    (void)CloseFile(Files(), gOldHandle);
    gOldHandle = 0;
    return;
  }
  for (int32_t n = -3; n <= 0 && readable; ++n)
    readable = ReadOldIndexRecord(n, old[static_cast<size_t>(n + kOldHeaderRecords)]) == DosOk;
  // A file that is neither a current store nor a whole earlier index (empty, cut
  // short, or naming more records than it holds) is kept as it is: nothing is known
  // about what it holds, so it is neither converted nor removed.
  if (!readable || !EarlierFileIsWhole(old)) {
    (void)CloseFile(Files(), gOldHandle);
    gOldHandle = 0;
    ShowLeftAlone(style, "The file VORNMSG.NDX is in neither the earlier nor the current", "format; it is left as it is.");
    return;
  }

  ClearHelpBox(style);
  ClearWorkBox(style);
  WriteAt(12, 12, "A message index file exists in the directory " + installation.Target);
  WriteAt(12, 13, "Do you want to save the information from that file and");
  WriteAt(12, 14, "convert it to the new format?  (Y/N):  ");
  WriteAt(12, 21, "NOTE:  if you were having trouble installing an earlier version");
  WriteAt(12, 22, "       of The Vornwire, then answer no by pressing N.");
  WriteAt(12, 23, "       if the earlier version worked properly, and you want to");
  WriteAt(12, 24, "       save both the messages and the setup info, press Y.");
  const char choice = AskKeepOrRemove(style);
  ClearWorkBox(style);
  ClearHelpBox(style);

  if (choice == 'N') {
    WriteAt(22, 22, "Removing the index file from a previous version...");
    RemoveEarlierStore(installation);
    Con().Delay(2000);
    return;
  }
  WriteAt(22, 22, "Converting the index file from a previous version...");
  ConvertToCurrentFormat(installation, old);
}

}  // namespace vorn
