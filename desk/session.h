// Who is using the board and when: the user and the user's rights, today and the
// coming dates of the printed sheet, and how the program was started.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "store/calendar.h"

namespace vorn {

struct Session {
  std::string UserId;
  uint16_t NetWareConnection = 0;
  bool ManagementAccess = false;
  DateParts Today;
  uint16_t StartupHour = 0;
  DateParts CollectionDay;
  DateParts DistributionDate;
  std::string BoardTitleWithThe;       // the board title as running text uses it
  std::vector<std::string> Arguments;  // command-line arguments after the program name
  std::string CommandKeyword;          // the first argument in upper case
  bool Interactive = false;            // the main menu runs
  bool DisplayShown = false;           // a login display printed something
  bool ApprovalNeeded = false;         // announcements wait for this power user's approval
  int32_t LoadPromptSeconds = 20;
  // What went wrong in a run that nobody watches (the unattended clean-up): one line
  // each for standard error, with the system's reason, and the old error code of the
  // first, which becomes the program's exit code.
  std::vector<std::string> Problems;
  uint16_t ProblemCode = 0;
};

inline void NoteProblem(Session& session, uint16_t code, std::string line) {
  if (session.ProblemCode == 0) session.ProblemCode = code != 0 ? code : 1;
  session.Problems.push_back(std::move(line));
}

}  // namespace vorn
