/*
 * Prepares a run. StartUp opens the store and reports a missing index file. It then reads today's
 * date and the schedule derived from it, sets the default colours and editor settings, and builds
 * both menus. Last it identifies the user, who on a fresh board may install it and become power
 * user 1. RunLoadPrompt and CheckApprovalNeeded read the session that StartUp fills: they decide
 * whether the menu runs and whether unapproved announcements are waiting.
 */
#include "desk/startup.h"

#include <optional>

#include "console/menu.h"
#include "desk/identity.h"
#include "desk/login_displays.h"
#include "platform/console.h"
#include "platform/dos_errors.h"
#include "platform/env.h"
#include "platform/host.h"
#include "store/calendar.h"
#include "store/index_record.h"
#include "store/settings_header.h"

namespace vorn {
namespace {

std::string UpperCase(std::string text) {
  // Only ASCII letters change; every other byte is kept.
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

void PlainLine(const std::string& text) { Con().PlainWrite(text + "\n"); }

MenuDefinition MakeMenu(const std::string& title, std::initializer_list<const char*> items) {
  MenuDefinition menu;
  menu.Title = title;
  for (const char* item : items) menu.Items[static_cast<size_t>(menu.Count++)] = item;
  return menu;
}

void WaitForEnter() {
  // Returning at once when there is no keyboard keeps an unattended run from waiting for ever.
  if (!Con().KeyboardAttached()) return;  // nobody could press it
  for (;;) {
    if (Con().ReadKeyPress().IsChar(key::Enter)) return;
  }
}

void ShowVersionNote() {
  PlainLine("NOTE !!!");
  PlainLine("     The Vornwire message Files do not appear to be ");
  PlainLine("     compatible with version 2.4+.  You should use the ");
  PlainLine("     installation program to convert them to 2.4+ format");
  PlainLine("");
  Con().PlainWrite("Press <ENTER> to continue ... ");
  WaitForEnter();
  Con().PlainWrite("\n");
}

}  // namespace

std::string TitleWithThe(const std::string& boardTitle) {
  // Only the first three letters are compared, in any case: "Notices" gives "the Notices", while
  // "The Board" and "Theatre news" are kept as they are.
  return UpperCase(boardTitle.substr(0, 3)) == "THE" ? boardTitle : "the " + boardTitle;
}

void FillMenuDefinitions(Desk& desk) {
  desk.MainMenuDefinition = MakeMenu("Main Menu", {"V  to View announcements",
                                                   "B  to Browse through the titles",
                                                   "A  to Add an announcement",
                                                   "C  to Change an announcement",
                                                   "R  to Remove an announcement",
                                                   "M  to Manage the announcement file",
                                                   "Q  to Quit and return to DOS"});
  desk.ManagementMenuDefinition = MakeMenu("Management Menu", {"E  to Export or Import Announcements",
                                                               "P  to Publish a DOC file for printing",
                                                               "A  to Approve new announcements",
                                                               "R  to Remove all old announcements",
                                                               "C  to Condense the announcement file",
                                                               "S  to Set Initial parameters",
                                                               "Q  to Quit and return to the Main Menu"});
}

bool StartUp(Desk& desk, int& exitCode) {
  exitCode = 0;
  Board& store = desk.Store;
  Session& session = desk.Session;
  const Status opened = store.Open();
  // A missing store with an empty directory name prints the plain-text message and ends the run
  // with exit code 1.
  if (opened.outcome == Outcome::NoStore && store.Directory().empty()) {
    PlainLine(" The file:  " + store.IndexPath() + " could not be found");
    PlainLine(" Make sure the VORNBRD.EXE program is in the same subdirectory");
    PlainLine(" as the file VORNMSG.NDX.");
    exitCode = 1;
    return false;
  }
  // Any other failure to open (access denied, no handles): nothing may be read
  // through a file that is not open.
  if (opened.outcome == Outcome::Failed) FatalDosError(opened.code, "cannot open " + store.IndexPath());

  session.BoardTitleWithThe = TitleWithThe(store.settings().BoardTitle);

  // Today and the startup hour must be read first, because the collection and distribution dates
  // are computed from them and from the store's settings.
  ReadToday(session.Today, session.StartupHour);
  ComputeSchedule(session.Today.Number, session.Today.Weekday, session.StartupHour, store.settings(),
                  session.CollectionDay, session.DistributionDate);

  desk.Editor = EditorSettings{};
  session.LoadPromptSeconds = 20;
  desk.Style.NormalColour = 7;
  desk.Style.BackgroundColour = Con().ColourDisplay() ? 1 : 0;

  if (store.settings().StoreVersion != kStoreVersion) ShowVersionNote();

  FillMenuDefinitions(desk);
  // The user is identified before the install check, so that UserId is already set when it is
  // copied into the first power-user slot.
  IdentifyUser(store.Directory(), store.settings(), session);
  if (store.ParametersNotSet() && MayInstall(store)) {
    // The person who installs the board sets its parameters and becomes power user 1.
    session.ManagementAccess = true;
    store.settings().PowerUserIds[0] = session.UserId;
  }
  return true;
}

void ReadToday(DateParts& today, uint16_t& hour) {
  const ClockReading now = Con().Now();
  DateToDayNumber(now.month, now.day, now.year, today.Number, today.Weekday);
  today.Year = now.year;
  today.Month = now.month;
  today.Day = now.day;
  hour = now.hour;
}

bool MayInstall(Board& store) {
  // Whoever started first would otherwise take the board on a shared host: only
  // the owner of the store's directory, who chose or made it, and the administrator.
  const std::optional<uint32_t> user = TheHost().UserNumber();
  // With no user number nobody may install; user number 0, the administrator, always may.
  if (!user) return false;
  if (*user == 0) return true;
  FileIdentity directory;
  // Anyone else must own the store's directory; if the directory cannot be looked up, the answer
  // is no.
  return store.Identify(store.Directory(), directory) == DosOk && directory.Owner == *user;
}

void RunLoadPrompt(Desk& desk) {
  CheckApprovalNeeded(desk, true);
  Con().PlainWrite("          Press  L  to load the program now or any other key to continue. ");
  const int k = PauseForKey(desk.Session.LoadPromptSeconds);
  Con().PlainWrite("\n");
  // Only L or l starts the menu; any other answer from PauseForKey leaves Interactive false.
  desk.Session.Interactive = k == 'L' || k == 'l';
}

void CheckApprovalNeeded(Desk& desk, bool writeNotice) {
  Session& session = desk.Session;
  // The flag is reset on every call, so it reflects the store as it is read now.
  session.ApprovalNeeded = false;
  // The scan happens only when the store's approval flag is 'Y', the user is a power user and the
  // parameters have been set.
  if (desk.Store.settings().ApprovalFlag == 'Y' && session.ManagementAccess && !desk.Store.ParametersNotSet()) {
    IndexRecord record;
    // The count record's FirstDay field holds the number of records; the scan stops at the first
    // title that carries the unapproved mark.
    const int32_t count = desk.Store.CountRecord().FirstDay;
    for (int32_t n = 1; n <= count && !session.ApprovalNeeded; ++n) {
      (void)desk.Store.ReadIndexRecord(n, record);
      if (HasMark(record.Title, UnapprovedMark)) session.ApprovalNeeded = true;
    }
  }
  if (session.ApprovalNeeded && writeNotice) {
    Con().PlainInverse(true);
    Con().PlainWrite("\a           Some announcements need to be approved.     \a");
    Con().PlainInverse(false);
    Con().PlainWrite("\n");
  }
}

}  // namespace vorn
