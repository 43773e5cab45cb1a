/*
 * Maps Settings onto the header records -7 to -1 and the count record, in both directions. Record
 * -7 holds the signature and the scrambled company name in its owner, the clearance in FirstDay,
 * and the drive and selected message in its title. Records -6 to -3 hold the power users, with
 * record -3's FirstDay also carrying the approval flag, and records -2 and -1 hold the public
 * users. The count record holds its signature, then four schedule bytes in its owner, and the
 * board title.
 */
#include "store/settings_header.h"

#include <cctype>

#include "store/scramble.h"

namespace vorn {
namespace {

constexpr size_t kSignatureLength = 10;       // of the store signature in record -7
constexpr size_t kCountSignatureLength = 14;  // of the count signature in record 0

std::string ScrambledTo(std::string text, size_t capacity, std::string_view key) {
  if (text.size() > capacity) text.resize(capacity);
  ScrambleString(text, key);
  return text;
}

// Positions count from 1, and a position past the end gives 0, so a 14-character owner reads as a
// schedule of zeros.
uint16_t CharacterCode(const std::string& text, size_t position) {  // position counts from 1
  return position <= text.size() ? static_cast<uint8_t>(text[position - 1]) : 0;
}

}  // namespace

Settings FirstRunSettings() {
  Settings s;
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
  return s;
}

Settings DecodeSettings(const std::array<IndexRecord, 7>& header, const IndexRecord& countRecord,
                        std::string_view key) {
  Settings s;
  s.BoardTitle = countRecord.Title;
  s.DistributionDay = CharacterCode(countRecord.Owner, 15);
  s.DistributionHour = CharacterCode(countRecord.Owner, 16);
  s.CutoffDay = CharacterCode(countRecord.Owner, 17);
  s.CutoffHour = CharacterCode(countRecord.Owner, 18);

  const IndexRecord& first = header[0];
  // The first nine characters are the signature without its tenth.
  s.StoreVersion = first.Owner.substr(0, 9);
  // An owner of 10 characters or fewer gives an empty company name.
  s.CompanyName = first.Owner.size() > kSignatureLength ? first.Owner.substr(kSignatureLength) : "";
  ScrambleString(s.CompanyName, key);
  s.ClearanceType = first.FirstDay;
  s.HomeDrive = first.Title.substr(0, 2);
  // The title's third to sixth characters with trailing blanks removed: "H:12  " gives "12".
  s.SelectedMessage = first.Title.size() > 2 ? first.Title.substr(2, 4) : "";
  while (!s.SelectedMessage.empty() && s.SelectedMessage.back() == ' ') s.SelectedMessage.pop_back();

  for (size_t i = 0; i < 4; ++i) {
    s.PowerUserIds[i] = header[1 + i].Owner;
    ScrambleString(s.PowerUserIds[i], key);
  }
  // This takes the low byte of record -3's FirstDay; the same record's owner is the fourth power
  // user.
  s.ApprovalFlag = static_cast<char>(header[4].FirstDay & 0xFF);
  for (size_t i = 0; i < 2; ++i) {
    s.PublicUserIds[i] = header[5 + i].Owner;
    ScrambleString(s.PublicUserIds[i], key);
  }
  return s;
}

void NormaliseSettings(Settings& s) {
  // Pads only: a longer drive is never cut here.
  if (s.HomeDrive.size() < 2) s.HomeDrive.resize(2, ' ');
  if (s.SelectedMessage.empty()) s.SelectedMessage = "0";
  // An empty value has already become "0", so index 0 exists; "t" becomes "T".
  s.SelectedMessage[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s.SelectedMessage[0])));
}

std::array<IndexRecord, 7> EncodeSettingsHeader(const Settings& s, std::string_view key) {
  std::array<IndexRecord, 7> header;
  std::string selected = s.SelectedMessage;
  // After padding, the title is always 2 + 4 = 6 characters; "12" is stored as "12  ".
  if (selected.size() < 4) selected.resize(4, ' ');
  std::string drive = s.HomeDrive;
  if (drive.size() < 2) drive.resize(2, ' ');

  IndexRecord& first = header[0];
  first.Owner = std::string(kStoreSignature, kSignatureLength) +
                ScrambledTo(s.CompanyName, kOwnerCapacity - kSignatureLength, key);
  first.FirstDay = s.ClearanceType;
  first.Title = drive.substr(0, 2) + selected.substr(0, 4);
  for (size_t i = 0; i < 4; ++i) header[1 + i].Owner = ScrambledTo(s.PowerUserIds[i], kOwnerCapacity, key);
  // The flag goes into the low byte; FirstDay and LastDay are left at 0 in the other records.
  header[4].FirstDay = static_cast<uint8_t>(s.ApprovalFlag);
  for (size_t i = 0; i < 2; ++i) header[5 + i].Owner = ScrambledTo(s.PublicUserIds[i], kOwnerCapacity, key);
  return header;
}

IndexRecord EncodeCountRecordSettings(const Settings& s, IndexRecord record) {
  // The owner is the 14-character signature plus one byte per schedule value, 18 characters in
  // all; only the low byte of each value is kept, so hour 13 becomes byte 13.
  record.Owner = std::string(kCountSignature, kCountSignatureLength);
  for (uint16_t value : {s.DistributionDay, s.DistributionHour, s.CutoffDay, s.CutoffHour})
    record.Owner.push_back(static_cast<char>(value & 0xFF));
  record.Title = s.BoardTitle.substr(0, kTitleCapacity);
  return record;
}

// "  -32768" gives -32768 and "32768" gives 0. An empty text, a lone sign, or a trailing blank
// also gives 0.
int16_t WholeNumberOrZero(const std::string& text) {
  size_t p = 0;
  while (p < text.size() && text[p] == ' ') ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  if (p == text.size()) return 0;
  long value = 0;
  for (; p < text.size(); ++p) {
    if (text[p] < '0' || text[p] > '9') return 0;
    value = value * 10 + (text[p] - '0');
    // Stopping at once keeps `value` small however many digits follow.
    if (value > 32768) return 0;
  }
  if (negative) value = -value;
  if (value > 32767) return 0;
  return static_cast<int16_t>(value);
}

int32_t SelectedMessageNumber(const Settings& settings) {
  const std::string& selected = settings.SelectedMessage;
  // Only a capital T counts, so "T5" gives 0 too; NormaliseSettings upper-cases the first
  // character on a save.
  if (!selected.empty() && selected[0] == 'T') return 0;
  return WholeNumberOrZero(selected);
}

}  // namespace vorn
