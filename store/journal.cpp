/*
 * Builds and reads the journal: eight magic bytes, then sections that each carry a one-byte kind,
 * a four-byte length, the contents and a SHA-256 over all three. A condense writes the magic and
 * its plan section first, and the layout section is appended later with no magic of its own. A
 * settings save writes the magic and one settings section. DecodeJournal checks the magic and
 * takes the first section. A plan section is then followed by an attempt at the layout, while a
 * settings section ends the journal. All numbers are little-endian.
 */
#include "store/journal.h"

#include <cstring>

#include "store/digest.h"

namespace vorn {
namespace {

// The journal's first eight bytes.
constexpr char kMagic[] = "VORNJNL1";
// sizeof counts the closing NUL, so this is 8.
constexpr size_t kMagicLength = sizeof kMagic - 1;
// A section: its kind (one byte), the length of its contents (four bytes), the
// contents, and the SHA-256 of the kind, the length and the contents.
constexpr size_t kSectionHead = 5;
constexpr size_t kChecksumLength = 32;
constexpr char kPlanSection = 'P', kLayoutSection = 'L', kSettingsSection = 'S';
// Each slot is two bytes of From and one byte of Renamed.
constexpr size_t kSlotLength = 3;  // From (two bytes), Renamed (one byte)

// Writes the low byte first, so 0x0102 in two bytes becomes 02 01; bytes above `bytes` are
// dropped.
void PutNumber(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Reads back what PutNumber wrote; the caller must make sure at + bytes lies within `in`.
uint32_t TakeNumber(std::string_view in, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(in[at + i])) << (8 * i);
  return value;
}

// The checksum covers everything before it in the section, so 240 bytes of contents make a section
// of 1 + 4 + 240 + 32 = 277 bytes.
std::string Section(char kind, const std::string& contents) {
  std::string section(1, kind);
  PutNumber(section, static_cast<uint32_t>(contents.size()), 4);
  section += contents;
  const std::array<uint8_t, 32> sum = Sha256(section);
  section.append(reinterpret_cast<const char*>(sum.data()), sum.size());
  return section;
}

// The section that starts at `at`: its kind and contents, and where the next one
// starts. False when it is cut short or its checksum fails.
bool TakeSection(std::string_view bytes, size_t at, char& kind, std::string_view& contents, size_t& next) {
  // `at` is compared with the size before anything is subtracted, so the unsigned difference
  // cannot wrap.
  if (at > bytes.size() || bytes.size() - at < kSectionHead) return false;
  const size_t length = TakeNumber(bytes, at + 1, 4);
  // The length is bounded first, so adding the checksum length cannot overflow; what follows the
  // head must hold both the contents and the checksum.
  if (length > kLargestJournal || bytes.size() - at - kSectionHead < length + kChecksumLength) return false;
  const std::string_view covered = bytes.substr(at, kSectionHead + length);
  const std::array<uint8_t, 32> sum = Sha256(covered);
  if (std::memcmp(sum.data(), bytes.data() + at + kSectionHead + length, kChecksumLength) != 0) return false;
  kind = bytes[at];
  contents = bytes.substr(at + kSectionHead, length);
  next = at + kSectionHead + length + kChecksumLength;
  return true;
}

bool TakeRecords(std::string_view contents, size_t at, size_t count, IndexRecord* records) {
  // The rest must be exactly `count` records: a byte too many or too few refuses the whole
  // section.
  if (contents.size() - at != count * kRecordSize) return false;
  for (size_t i = 0; i < count; ++i)
    records[i] = DecodeIndexRecord(std::string(contents.substr(at + i * kRecordSize, kRecordSize)));
  return true;
}

bool DecodePlan(std::string_view contents, CondensePlan& plan) {
  // The plan head is a two-byte record count and a four-byte selected number, so 3 records take 6
  // + 360 = 366 bytes.
  if (contents.size() < 6) return false;
  const size_t n = TakeNumber(contents, 0, 2);
  if (n > static_cast<size_t>(kMaxAnnouncements)) return false;
  // Stored as unsigned and cast back, so a negative selected number comes out as it went in.
  plan.SelectedBefore = static_cast<int32_t>(TakeNumber(contents, 2, 4));
  plan.Records.assign(n, IndexRecord{});
  return TakeRecords(contents, 6, n, plan.Records.data());
}

bool DecodeLayout(std::string_view contents, size_t planned, CondenseLayout& layout) {
  // The layout head holds slots (2 bytes), Removed (2 bytes) and SelectedAfter (4 bytes).
  if (contents.size() < 8) return false;
  const size_t slots = TakeNumber(contents, 0, 2);
  layout.Removed = static_cast<uint16_t>(TakeNumber(contents, 2, 2));
  layout.SelectedAfter = static_cast<int32_t>(TakeNumber(contents, 4, 4));
  // There can be no more slots than planned records and no more removed than slots, and the slots
  // must fill the rest exactly.
  if (slots > planned || layout.Removed > slots || contents.size() - 8 != slots * kSlotLength) return false;
  layout.Slots.assign(slots, CondenseSlot{});
  int32_t lastFrom = 0;
  for (size_t s = 0; s < slots; ++s) {
    CondenseSlot& slot = layout.Slots[s];
    slot.From = static_cast<int32_t>(TakeNumber(contents, 8 + s * kSlotLength, 2));
    const uint8_t renamed = static_cast<uint8_t>(contents[8 + s * kSlotLength + 2]);
    // The Renamed byte must be exactly 0 or 1.
    if (renamed > 1) return false;
    slot.Renamed = renamed == 1;
    // A placeholder has no file to rename, and it leaves lastFrom alone, so the rise of From is
    // checked across it.
    if (slot.From == 0) {
      if (slot.Renamed) return false;
      continue;
    }
    // Records keep their order and only ever move down.
    if (slot.From <= lastFrom || slot.From > static_cast<int32_t>(planned) || slot.From < static_cast<int32_t>(s + 1))
      return false;
    // For 5 planned records, the slots 1, 0, 4, 5 pass: each From rises and is at least its slot
    // number. A slot 3 taken from record 2 would be refused.
    lastFrom = slot.From;
  }
  return true;
}

}  // namespace

// The number is padded to three digits, so 7 gives VORNMSG.M007; 1000 keeps four digits, and
// negative numbers are not padded.
std::string MovedFileName(const std::string& directory, int32_t n) {
  std::string digits = std::to_string(n);
  if (n >= 0 && digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return directory + (directory.empty() ? "VORNMSG.M" : "/VORNMSG.M") + digits;
}

// The record has an empty owner, days 0, and a title that is only the removed mark, so HasMark
// finds it marked removed.
IndexRecord PlaceholderRecord() {
  IndexRecord record;
  record.Title = std::string(1, RemovedMark);
  return record;
}

// Only this encoding starts with the magic; the layout bytes are appended to it, and DecodeJournal
// reads the two together.
std::string EncodeCondensePlan(const CondensePlan& plan) {
  std::string contents;
  PutNumber(contents, static_cast<uint32_t>(plan.Records.size()), 2);
  PutNumber(contents, static_cast<uint32_t>(plan.SelectedBefore), 4);
  for (const IndexRecord& record : plan.Records) contents += EncodeIndexRecord(record);
  return std::string(kMagic, kMagicLength) + Section(kPlanSection, contents);
}

std::string EncodeCondenseLayout(const CondenseLayout& layout) {
  std::string contents;
  PutNumber(contents, static_cast<uint32_t>(layout.Slots.size()), 2);
  PutNumber(contents, layout.Removed, 2);
  PutNumber(contents, static_cast<uint32_t>(layout.SelectedAfter), 4);
  for (const CondenseSlot& slot : layout.Slots) {
    PutNumber(contents, static_cast<uint32_t>(slot.From), 2);
    contents.push_back(slot.Renamed ? '\1' : '\0');
  }
  return Section(kLayoutSection, contents);
}

// Seven header records and then the count record make 8 × 120 = 960 bytes, which is the exact size
// DecodeJournal demands.
std::string EncodeSettingsIntent(const SettingsIntent& intent) {
  std::string contents;
  for (const IndexRecord& record : intent.Header) contents += EncodeIndexRecord(record);
  contents += EncodeIndexRecord(intent.Count);
  return std::string(kMagic, kMagicLength) + Section(kSettingsSection, contents);
}

bool DecodeJournal(std::string_view bytes, Journal& journal, size_t& layoutAt) {
  // Reset first, so a refused journal leaves an empty Journal and layoutAt 0.
  journal = Journal{};
  layoutAt = 0;
  if (bytes.size() > kLargestJournal || bytes.size() < kMagicLength ||
      bytes.substr(0, kMagicLength) != std::string_view(kMagic, kMagicLength))
    return false;
  char kind = 0;
  std::string_view contents;
  size_t next = 0;
  if (!TakeSection(bytes, kMagicLength, kind, contents, next)) return false;
  if (kind == kSettingsSection) {
    journal.kind = Journal::Kind::Settings;
    std::array<IndexRecord, 8> records;
    if (!TakeRecords(contents, 0, records.size(), records.data())) return false;
    // Records 0 to 6 are the header (records -7 to -1), and record 7 is the count record.
    for (size_t i = 0; i < 7; ++i) journal.settings.Header[i] = records[i];
    journal.settings.Count = records[7];
    return true;
  }
  if (kind != kPlanSection || !DecodePlan(contents, journal.plan)) return false;
  journal.kind = Journal::Kind::Condense;
  // This is taken before the next call overwrites `next`, and it is set even when a valid layout
  // follows.
  layoutAt = next;
  CondenseLayout layout;
  // Anything after the plan that does not decode as a whole layout section leaves `layout` empty:
  // a cut or failing section, another kind, or contents DecodeLayout refuses. The call still
  // succeeds, and bytes after the layout are ignored.
  if (TakeSection(bytes, next, kind, contents, next) && kind == kLayoutSection &&
      DecodeLayout(contents, journal.plan.Records.size(), layout))
    journal.layout = std::move(layout);
  return true;
}

}  // namespace vorn
