// Converting the index file of the earlier version (75-byte records) into the
// current store format, or removing it with the message files.
#pragma once
#include <cstdint>
#include <string>

#include "installer/installation.h"

namespace vorn {

inline constexpr int kOldRecordSize = 75;
inline constexpr size_t kOldOwnerCapacity = 20;

// A record of the earlier index file. Record n lies at byte (n + 4) * 75: header
// records -4..-1, the count record 0, announcements 1..N.
struct OldIndexRecord {
  std::string Owner;  // capacity 20
  uint16_t FirstDay = 0;
  uint16_t LastDay = 0;
  std::string Title;     // capacity 40
  std::string Password;  // capacity 8
};

// A record from its 75-byte image (a shorter image gives only the texts within it).
OldIndexRecord DecodeOldIndexRecord(const std::string& image);

// Reads earlier record n from the earlier file opened by ConvertEarlierIndex,
// retrying a failed read until it succeeds or the user presses ESC (then the
// record's texts are empty and the answer is the error code, else 0).
uint16_t ReadOldIndexRecord(int32_t n, OldIndexRecord& record);

// Looks for VORNMSG.NDX in the installation's target directory. An earlier-format file is, as the
// user chooses, converted to the current format (built as VORNMSG.NEW and put in
// place by one rename) or removed with every message file. A current-format file is
// left alone.
void ConvertEarlierIndex(const Installation& installation);

}  // namespace vorn
