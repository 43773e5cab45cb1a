#include "app/board_program.h"

#include "console/menu.h"
#include "console/screen_frame.h"
#include "desk/adding.h"
#include "desk/login_displays.h"
#include "desk/reading.h"
#include "desk/removing.h"
#include "console/retry_policies.h"
#include "desk/startup.h"
#include "management/approval.h"
#include "management/condense.h"
#include "management/management_menu.h"
#include "management/web_publication.h"
#include "platform/console.h"
#include "platform/env.h"
#include "store/scramble.h"

namespace vorn {
namespace {

std::string UpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The unattended clean-up: old announcements are marked removed, then the store is
// condensed. Without a keyboard (cron) nothing is drawn; the functions then report
// in plain lines.
void RunCondense(Desk& desk) {
  desk.Session.Interactive = false;
  if (desk.Store.ParametersNotSet()) return;  // no store yet: nothing to clean
  if (desk.Store.ReadOnly()) FatalDosError(DosAccessDenied, "CONDENSE: the board is read-only for this user");
  const bool screen = Con().KeyboardAttached();
  if (screen) {
    Con().UseFullScreen();
    DrawStandardScreen(desk.Style);
  }
  desk.Session.ApprovalNeeded = false;
  if (screen) DrawHeading(desk.Style, desk.Heading());
  RemoveOldAnnouncements(desk);
  if (screen) DrawHeading(desk.Style, desk.Heading());
  CondenseStore(desk);
  if (screen) Con().ClearScreen();
}

}  // namespace

int RunBoard(const std::string& directory, const std::vector<std::string>& arguments) {
  // The web page and feed: a run of its own, without start-up's screens and notes.
  if (!arguments.empty() && UpperCase(arguments[0]) == "PUBLISH") return RunPublish(directory, arguments);
  // With a keyword the program first runs where nobody may watch (a login script,
  // cron): a record that another station holds is waited for without the keyboard.
  ScreenRetry onScreen;
  UnattendedRetry unattended(kUnattendedWaitMilliseconds);
  RetryPolicy& startPolicy = arguments.empty() ? static_cast<RetryPolicy&>(onScreen) : unattended;
  Board store(StoreFiles(), directory, BuildScrambleKey(), startPolicy);
  Session session;
  session.Arguments = arguments;
  ScreenStyle style;
  Desk desk{store, session, style};

  int exitCode = 0;
  if (!StartUp(desk, exitCode)) return exitCode;

  if (!session.Arguments.empty()) RunCommandLine(desk);
  else session.Interactive = true;
  // A run that nobody watched tells what went wrong, and ends with a code that says so.
  if (!session.Problems.empty()) {
    ReportProblems(session.Problems);
    return session.ProblemCode;
  }

  if (session.Interactive) {
    store.SetRetryPolicy(onScreen);
    CheckApprovalNeeded(desk, false);
    MainMenu(desk);
    Con().SetColours(style.NormalColour, 0);
    Con().ClearScreen();
  }
  return 0;
}

void RunCommandLine(Desk& desk) {
  Session& session = desk.Session;
  session.Interactive = true;
  session.CommandKeyword = UpperCase(session.Arguments.empty() ? std::string() : session.Arguments[0]);
  const std::string& keyword = session.CommandKeyword;

  if (keyword == "CONDENSE") {
    // On a terminal the clean-up draws the screen and its retries show there.
    ScreenRetry onScreen;
    RetryPolicy& before = desk.Store.Policy();
    if (Con().KeyboardAttached()) desk.Store.SetRetryPolicy(onScreen);
    RunCondense(desk);
    desk.Store.SetRetryPolicy(before);
  } else if (keyword == "MESSAGE") {
    ShowSelectedAnnouncement(desk);
  } else if (keyword == "TITLES") {
    ShowCurrentTitles(desk);
  } else if (keyword == "SELECT") {
    const std::string& selected = desk.Store.settings().SelectedMessage;
    if (!selected.empty() && selected[0] == 'T') ShowCurrentTitles(desk);
    else ShowSelectedAnnouncement(desk);
  }

  if (session.Interactive && session.DisplayShown) RunLoadPrompt(desk);
  // A keyword that showed nothing, CONDENSE, and anything else end the program.
  if (!session.DisplayShown) session.Interactive = false;
}

void MainMenu(Desk& desk) {
  Con().UseFullScreen();
  int16_t result = 0;
  do {
    DrawStandardScreen(desk.Style);
    DrawHeading(desk.Style, desk.Heading());
    Con().GotoXY(20, 21);
    Con().Write("Watch this window for help and instructions.");
    Con().GotoXY(10, 23);
    Con().Write("Use the arrow keys to highlight a menu item, then press ENTER");
    Con().GotoXY(10, 24);
    Con().Write("Or press the first letter of the line to select a menu item.");
    RunMenu(desk.Style, desk.MainMenuDefinition, result);
    if (result >= 1 && result <= 5 && desk.Store.ParametersNotSet()) {
      ShowParametersNotSetNotice(desk);
      continue;
    }
    switch (result) {
      case 1: ViewAnnouncements(desk); break;
      case 2: BrowseTitles(desk); break;
      case 3: AddAnnouncement(desk); break;
      case 4: ChangeAnnouncements(desk); break;
      case 5: RemoveAnnouncements(desk); break;
      case 6: ManagementMenu(desk); break;
      default: break;
    }
  } while (result != 7 && result != 0);
}

}  // namespace vorn
