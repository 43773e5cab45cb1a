// Digests that name an announcement by its content rather than by its record
// number, which a condense changes: the login display of what is new and the web
// feed recognise an announcement again by them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/calendar.h"

namespace vorn {

// SHA-256 (FIPS 180-4) of `data`.
std::array<uint8_t, 32> Sha256(std::string_view data);

// Lower-case hexadecimal of the bytes.
std::string HexText(const uint8_t* bytes, size_t count);

// The digest of one announcement, 64 hexadecimal characters: its owner, its title
// without a status mark, its first day and its text. Approving or removing an
// announcement leaves it unchanged; changing any of those four fields, or posting
// the same text again as somebody else or for another first day, gives another.
std::string AnnouncementDigest(std::string_view owner, std::string_view title, DayNumber firstDay,
                               std::string_view text);

}  // namespace vorn
