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

std::string MessageFileName(int16_t n);
// Fills Desk.Current from message file n; Desk.CurrentRecord must hold index record n.
void LoadAnnouncement(int16_t n);
// Writes message file n from Desk.Current and Desk.CurrentRecord; fatal on error.
void WriteMessageFile(int16_t n);

}  // namespace vorn
