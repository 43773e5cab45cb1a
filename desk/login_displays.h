// What the program prints when run from a login script with a keyword.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "desk/desk.h"

namespace vorn {

// MESSAGE n and SELECT: the current announcement at or below the number asked for
// (the selected message for SELECT), or the first one above it.
void ShowSelectedAnnouncement(Desk& desk);
// TITLES: the titles of the current announcements among the last 23 records.
void ShowCurrentTitles(Desk& desk);
// Waits until a key is pressed (read and dropped) or `seconds` have passed; returns
// the key read, 256 + its second code for a key without a character, or -1 when no
// key came. Without a keyboard it returns -1 at once.
int PauseForKey(int seconds);

// The parts of the displays that stand on their own.
// A number text as the keywords take it: leading blanks skipped, a sign, digits and
// nothing else, within -32768..32767; anything else is 0.
int16_t NumberOfText(const std::string& text);
// A random announcement number from 1 to count (1 when count is 0), from `seed`.
int32_t RandomAnnouncementNumber(uint32_t seed, int32_t count);
// Writes an announcement's text word-wrapped at 70 columns, indented by five blanks,
// pausing after every full page for a key or `pauseSeconds`; `linesShown` counts the
// lines already on the first page.
void WriteWrappedText(std::string_view text, int linesShown, int pauseSeconds);

}  // namespace vorn
