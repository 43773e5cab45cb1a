// Writes a board's store (VORNMSG.NDX and its message files) byte by byte, as the
// file format lays it out, so that tests can start the board on a known store
// without going through the code under test.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "store/calendar.h"

namespace vorn::testing {

struct BoardAnnouncement {
  std::string title;            // may begin with a status mark
  DayNumber firstDay = 0, lastDay = 0;
  std::string text;             // paragraphs end with CR LF
  std::string owner = "FILESERVER/JSMITH";
  bool withMessageFile = true;
};

struct BoardStore {
  std::string version = "VORN2.4  ";  // 9 characters
  std::string boardTitle = "Daily Board";
  std::string companyName = "Brackwell";
  std::string selectedMessage = "T";
  char approvalFlag = 'N';
  uint16_t clearanceType = 3;
  std::array<std::string, 4> powerUserIds;
  std::vector<BoardAnnouncement> announcements;
};

// Writes the store into `directory`; the count record holds the number of announcements.
void WriteBoardStore(const std::string& directory, const BoardStore& store);
// Today's day number by this machine's local clock.
DayNumber TodayByTheClock();

}  // namespace vorn::testing
