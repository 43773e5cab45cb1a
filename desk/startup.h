// Start-up of the board: the store opened, today and the schedule, the user
// identified; the load prompt after a login display; the approval check.
#pragma once
#include <string>

#include "desk/desk.h"

namespace vorn {

// Opens the desk's store and fills the session: today, the schedule, the user and
// the user's rights, the colours. False when the program must end (exitCode then
// holds its code).
bool StartUp(Desk& desk, int& exitCode);
// Today's date and the hour by the clock, as start-up fixes them for the session.
void ReadToday(DateParts& today, uint16_t& hour);
// While no store exists, whether the person running the program may set it up (and
// so gets management access): the owner of the store's directory and the
// administrator (user number 0); nobody where the host or the file system cannot
// tell who that is.
bool MayInstall(Board& store);
// After a login display: the approval notice, then "Press L ..." for LoadPromptSeconds;
// the session becomes interactive when L was pressed.
void RunLoadPrompt(Desk& desk);
// Whether announcements wait for this power user's approval (ApprovalNeeded); with
// `writeNotice` the notice is printed as a plain line.
void CheckApprovalNeeded(Desk& desk, bool writeNotice);
// The board title as used in running text: itself when it begins with "the" in any
// case, otherwise "the " and the title.
std::string TitleWithThe(const std::string& boardTitle);
// The texts of the main and the management menu.
void FillMenuDefinitions(Desk& desk);

}  // namespace vorn
