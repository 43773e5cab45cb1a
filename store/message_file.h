// One message file per announcement (VORNMSG.nnn beside the index file) and the one
// current Announcement in memory.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "store/calendar.h"

namespace vorn {

inline constexpr size_t kMessageTextRoom = 4042;
inline constexpr char kNotAvailableText[] = "  <<< This Message file is not available. >>>";

struct Announcement {
  std::string FullName;      // each text capacity 255
  std::string OwnerId;
  std::string Phone;
  std::string FirstDayText;
  std::string LastDayText;
  std::string MessageTitle;
  std::array<char, kMessageTextRoom> MessageText{};  // paragraphs end with CR LF
  int16_t TextLength = 0;
  DateParts FirstDate;
  DateParts LastDate;
};

// ProgramDir + MessageBaseName + n with at least three digits: VORNMSG.007.
std::string MessageFileName(int16_t n);
// Fills Desk.Current from message file n; Desk.CurrentRecord must hold index record n.
// A file that is missing, cannot be opened or is damaged before its text gives the
// index record's data with kNotAvailableText; a text cut short is shown as far as it goes.
void LoadAnnouncement(int16_t n);
// Writes message file n from Desk.Current and Desk.CurrentRecord, replacing the old
// file only once the new one is complete; fatal on error.
void WriteMessageFile(int16_t n);
// While loading: takes the counted field (length byte, then characters) that starts
// at byte `pos` of Desk.Current.MessageText and moves `pos` past it. False, with
// nothing taken, when the field would reach `limit` or beyond.
bool TakeCountedString(size_t& pos, size_t limit, std::string& field);

}  // namespace vorn
