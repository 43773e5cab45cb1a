// The index file VORNMSG.NDX: 120-byte records, record n at byte (n + 7) * 120.
// Records -7..-1 hold the settings, record 0 the counts, 1..N the announcements.
#pragma once
#include <cstdint>
#include <string>

namespace vorn {

inline constexpr int kRecordSize = 120;
inline constexpr size_t kOwnerCapacity = 65;
inline constexpr size_t kTitleCapacity = 40;
inline constexpr size_t kPasswordCapacity = 8;
inline constexpr char UnapprovedMark = '\x07';
inline constexpr char RemovedMark = '\x08';
inline constexpr int kMaxAnnouncements = 999;  // message file names have three digits

struct IndexRecord {
  std::string Owner;     // capacity 65
  uint16_t FirstDay = 0;
  uint16_t LastDay = 0;
  std::string Title;     // capacity 40; first byte may be a status mark
  std::string Password;  // capacity 8
};

// The 120-byte image of a record, and a record from such an image (a shorter image
// gives only the texts that lie within it).
std::string EncodeIndexRecord(const IndexRecord& record);
IndexRecord DecodeIndexRecord(const std::string& image);

// Byte offset of record n, in 64-bit arithmetic.
inline int64_t RecordOffset(int32_t n) { return (static_cast<int64_t>(n) + 7) * kRecordSize; }

// `Title` led by a status mark, cut to 40 characters.
std::string MarkTitle(char mark, const std::string& title);
inline bool HasMark(const std::string& title, char mark) { return !title.empty() && title[0] == mark; }

// The announcement is shown to readers on day `today`: it lies within its first and
// last day, both included, and its title carries no mark (no first character of 08h
// or below).
bool IsCurrent(const IndexRecord& record, uint16_t today);

}  // namespace vorn
