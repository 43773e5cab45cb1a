#include "desk/startup.h"

#include "console/menu.h"
#include "console/screen_frame.h"
#include "desk/adding.h"
#include "desk/desk_state.h"
#include "desk/identity.h"
#include "desk/login_displays.h"
#include "desk/reading.h"
#include "desk/removing.h"
#include "management/approval.h"
#include "management/condense.h"
#include "management/management_menu.h"
#include "platform/console.h"
#include "platform/dos_errors.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/host.h"
#include "store/calendar.h"
#include "store/file_layer.h"
#include "store/index_record.h"
#include "store/scramble.h"
#include "store/settings_header.h"

namespace vorn {
namespace {

std::string UpperCase(std::string text) {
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

// The store's directory as the host chooses it (by default the program's own), or
// empty (files from the current directory). New files of the store are made for
// everyone who shares it.
void FindProgramDir() {
  Desk.ProgramDir = TheHost().StoreDirectory();
  Desk.MessageBaseName = Desk.ProgramDir.empty() ? "VORNMSG." : "/VORNMSG.";
  Desk.IndexPath = Desk.ProgramDir + Desk.MessageBaseName + "NDX";
  Files().ShareNewFiles(Desk.ProgramDir + Desk.MessageBaseName, Desk.IndexPath);
}

void WaitForEnter() {
  if (!Con().KeyboardAttached()) return;  // nobody could press it
  for (;;) {
    const uint8_t k = Con().ReadKey();
    if (k == 0) {
      Con().ReadKey();
      continue;
    }
    if (k == key::Enter) return;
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
  return UpperCase(boardTitle.substr(0, 3)) == "THE" ? boardTitle : "the " + boardTitle;
}

void FillMenuDefinitions() {
  Desk.MainMenuDefinition = MakeMenu("Main Menu", {"V  to View announcements",
                                                   "B  to Browse through the titles",
                                                   "A  to Add an announcement",
                                                   "C  to Change an announcement",
                                                   "R  to Remove an announcement",
                                                   "M  to Manage the announcement file",
                                                   "Q  to Quit and return to DOS"});
  Desk.ManagementMenuDefinition = MakeMenu("Management Menu", {"E  to Export or Import Announcements",
                                                               "P  to Publish a DOC file for printing",
                                                               "A  to Approve new announcements",
                                                               "R  to Remove all old announcements",
                                                               "C  to Condense the announcement file",
                                                               "S  to Set Initial parameters",
                                                               "Q  to Quit and return to the Main Menu"});
}

namespace {

// The unattended clean-up: old announcements are marked removed, then the store is
// condensed. Without a keyboard (cron) nothing is drawn; the functions then report
// in plain lines.
void RunCondense() {
  Desk.Interactive = false;
  if (Desk.ParametersNotSet) return;  // no store yet: nothing to clean
  const bool screen = Con().KeyboardAttached();
  if (screen) {
    Con().UseFullScreen();
    DrawStandardScreen();
  }
  Desk.ApprovalNeeded = false;
  if (screen) DrawHeading();
  RemoveOldAnnouncements();
  if (screen) DrawHeading();
  CondenseStore();
  if (screen) Con().ClearScreen();
}

}  // namespace

bool StartUp(int& exitCode) {
  exitCode = 0;
  Desk.ScrambleKey = BuildScrambleKey();
  FindProgramDir();

  OpenShared(Desk.IndexHandle, Desk.IndexPath, kOpenReadWriteDenyNone);
  if (LastDosError == DosFileNotFound) {
    Desk.IndexHandle = 0;
    if (Desk.ProgramDir.empty()) {
      PlainLine(" The file:  " + Desk.IndexPath + " could not be found");
      PlainLine(" Make sure the VORNBRD.EXE program is in the same subdirectory");
      PlainLine(" as the file VORNMSG.NDX.");
      exitCode = 1;
      return false;
    }
    Desk.ParametersNotSet = true;  // a new installation: nothing is shown
  } else if (LastDosError != DosOk) {
    // Any other failure (access denied, no handles): nothing may be read through a
    // handle that is not open.
    FatalDosError(LastDosError, "cannot open " + Desk.IndexPath);
  }

  // Probe byte-range locking on record -7. A refusal because another instance holds
  // the range still shows that locking works. Before the first save there is no file
  // to probe; the file the save creates is an ordinary one and locks work on it.
  Desk.LockingAvailable = true;
  if (!Desk.ParametersNotSet) {
    LockRange(Desk.IndexHandle, 0, kRecordSize);
    if (LastDosError == DosFunctionNotSupported) Desk.LockingAvailable = false;
    else if (LastDosError == DosOk) UnlockRange(Desk.IndexHandle, 0, kRecordSize);
  }

  if (Desk.ParametersNotSet) SetFirstRunDefaults();
  else LoadSettings();

  Desk.BoardTitleWithThe = TitleWithThe(Desk.Settings.BoardTitle);

  const ClockReading now = Con().Now();
  DateToDayNumber(now.month, now.day, now.year, Desk.Today.Number, Desk.Today.Weekday);
  Desk.Today.Year = now.year;
  Desk.Today.Month = now.month;
  Desk.Today.Day = now.day;
  Desk.StartupHour = now.hour;
  ComputeSchedule(Desk.Today.Number, Desk.Today.Weekday, Desk.StartupHour, Desk.Settings, Desk.CollectionDay,
                  Desk.DistributionDate);

  Desk.Editor = EditorSettings{};
  Desk.LoadPromptSeconds = 20;
  Desk.NormalColour = 7;
  Desk.BackgroundColour = Con().ColourDisplay() ? 1 : 0;

  if (Desk.Settings.StoreVersion != kStoreVersion) ShowVersionNote();

  FillMenuDefinitions();
  IdentifyUser();
  if (Desk.ParametersNotSet) {
    // Whoever installs the board sets its parameters and becomes power user 1.
    Desk.ManagementAccess = true;
    Desk.Settings.PowerUserIds[0] = Desk.UserId;
  }
  return true;
}

int RunBoard(const std::vector<std::string>& arguments) {
  Desk = DeskState{};
  Desk.Arguments = arguments;
  int exitCode = 0;
  if (!StartUp(exitCode)) return exitCode;

  if (!Desk.Arguments.empty()) RunCommandLine();
  else Desk.Interactive = true;

  if (Desk.Interactive) {
    CheckApprovalNeeded(false);
    MainMenu();
    Con().SetColours(Desk.NormalColour, 0);
    Con().ClearScreen();
  }
  if (Desk.IndexHandle != 0) CloseFile(Desk.IndexHandle);
  Desk.IndexHandle = 0;
  return 0;
}

void RunCommandLine() {
  Desk.Interactive = true;
  Desk.CommandKeyword = UpperCase(Desk.Arguments.empty() ? std::string() : Desk.Arguments[0]);
  const std::string& keyword = Desk.CommandKeyword;

  if (keyword == "CONDENSE") {
    RunCondense();
  } else if (keyword == "MESSAGE") {
    ShowSelectedAnnouncement();
  } else if (keyword == "TITLES") {
    ShowCurrentTitles();
  } else if (keyword == "SELECT") {
    const std::string& selected = Desk.Settings.SelectedMessage;
    if (!selected.empty() && selected[0] == 'T') ShowCurrentTitles();
    else ShowSelectedAnnouncement();
  }

  if (Desk.Interactive && Desk.DisplayShown) RunLoadPrompt();
  // A keyword that showed nothing, CONDENSE, and anything else end the program.
  if (!Desk.DisplayShown) Desk.Interactive = false;
}

void RunLoadPrompt() {
  CheckApprovalNeeded(true);
  Con().PlainWrite("          Press  L  to load the program now or any other key to continue. ");
  const int k = PauseForKey();
  Con().PlainWrite("\n");
  Desk.Interactive = k == 'L' || k == 'l';
}

void CheckApprovalNeeded(bool writeNotice) {
  Desk.ApprovalNeeded = false;
  if (Desk.Settings.ApprovalFlag == 'Y' && Desk.ManagementAccess && !Desk.ParametersNotSet) {
    IndexRecord record;
    const int32_t count = Desk.CountRecord.FirstDay;
    for (int32_t n = 1; n <= count && !Desk.ApprovalNeeded; ++n) {
      ReadIndexRecord(n, record);
      if (!record.Title.empty() && record.Title[0] == UnapprovedMark) Desk.ApprovalNeeded = true;
    }
  }
  if (Desk.ApprovalNeeded && writeNotice) {
    Con().PlainInverse(true);
    Con().PlainWrite("\a           Some announcements need to be approved.     \a");
    Con().PlainInverse(false);
    Con().PlainWrite("\n");
  }
}

void MainMenu() {
  Con().UseFullScreen();
  int16_t result = 0;
  do {
    DrawStandardScreen();
    DrawHeading();
    Con().GotoXY(20, 21);
    Con().Write("Watch this window for help and instructions.");
    Con().GotoXY(10, 23);
    Con().Write("Use the arrow keys to highlight a menu item, then press ENTER");
    Con().GotoXY(10, 24);
    Con().Write("Or press the first letter of the line to select a menu item.");
    RunMenu(Desk.MainMenuDefinition, result);
    if (result >= 1 && result <= 5 && Desk.ParametersNotSet) {
      ShowParametersNotSetNotice();
      continue;
    }
    switch (result) {
      case 1: ViewAnnouncements(); break;
      case 2: BrowseTitles(); break;
      case 3: AddAnnouncement(); break;
      case 4: ChangeAnnouncements(); break;
      case 5: RemoveAnnouncements(); break;
      case 6: ManagementMenu(); break;
      default: break;
    }
  } while (result != 7 && result != 0);
}

}  // namespace vorn
