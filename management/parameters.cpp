/*
 * Runs the installation-parameters form on a working copy of the stored settings.
 * SetInitialParameters draws the form, then steps a field number from 1 to 16 through
 * EditFormField, moving back on ResultPrevious and forward on any other result. One result
 * variable carries the direction of travel into each field, so a field that depends on an earlier
 * answer is passed over in that same direction: the schedule depends on the distribution day and
 * the home drive on the clearance type. The user is asked to save only after the last field.
 * Saving stores the copy and recomputes the session's schedule; ESC in any field leaves the stored
 * settings as they were.
 */
#include "management/parameters.h"

#include <string_view>

#include "console/field_entry.h"
#include "console/screen_frame.h"
#include "desk/desk.h"
#include "platform/console.h"
#include "platform/env.h"
#include "store/calendar.h"
#include "store/settings_header.h"

namespace vorn {
namespace {

// Fields 1 to 10 are the single values, 11 to 14 the four power user ids, and 15 and 16 the two
// public user ids.
constexpr int kFieldCount = 16;

// Pads with blanks up to the width, so a shorter help line written at the same place covers the
// end of a longer one left there.
std::string PaddedTo(std::string_view text, size_t width) {
  std::string s(text);
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// The number right-aligned in at least `width` columns.
std::string NumberText(int value, size_t width) {
  // For example, 5 in width 2 gives " 5". A number wider than the width, such as 123 in width 2,
  // is kept whole.
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

// Only the ASCII letters a to z change; every other byte stays as it is.
void UpperCaseLetters(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// A field's own help line, written over the first line of the general help.
void ShowOwnHelpLine(std::string_view line) { WriteAt(7, 21, line); }

void DrawForm(const Settings& s) {
  DrawFrame(2, 5, 18, 77);
  ClearArea(2, 5, 18, 77);
  WriteAt(10, 2, "Company:  " + s.CompanyName);
  WriteAt(10, 3, "Title for Publication:  " + s.BoardTitle);
  WriteAt(10, 4, "    Distribution  Day:        0=Sun 1=Mon...6=Sat 9=None");
  WriteAt(10, 5, "    Distribution Hour:        1=1:00 am ... 23=11:00 pm");
  WriteAt(10, 6, "          Cutoff  Day:        0=Sunday 1=Monday ... 6=Saturday");
  WriteAt(10, 7, "          Cutoff Hour:        1=1:00 am ... 23=11:00 pm");
  WriteAt(10, 8, "     Selected message:        ");
  // The number values sit in column 34, on the same rows where EditNumber and EditScheduleField
  // later edit them.
  WriteAt(34, 4, std::to_string(s.DistributionDay));
  WriteAt(34, 5, std::to_string(s.DistributionHour));
  WriteAt(34, 6, std::to_string(s.CutoffDay));
  WriteAt(34, 7, std::to_string(s.CutoffHour));
  WriteAt(34, 8, s.SelectedMessage);
  WriteAt(9, 9, "Network Clearance type:  " + std::to_string(s.ClearanceType));
  WriteAt(40, 9, "Home  Directory  Drive:  " + s.HomeDrive);
  WriteAt(10, 10, std::string("        Approval Flag:  ") + s.ApprovalFlag);
  WriteAt(6, 11, "Power User id's");
  for (int k = 0; k < 4; ++k)
    WriteAt(6, 12 + k, " " + std::to_string(k + 1) + ":  " + s.PowerUserIds[k]);
  WriteAt(6, 16, "Public User Id's");
  for (int k = 0; k < 2; ++k)
    WriteAt(6, 17 + k, " " + std::to_string(k + 1) + ":  " + s.PublicUserIds[k]);
}

// A number field: shown right-aligned in its width, edited as text, read back.
void EditNumber(int16_t row, int16_t column, int16_t width, uint16_t& value, int16_t& result) {
  // The text is read back whatever key ended the entry, so a number typed and then left with UP
  // stays in the working copy.
  std::string text = NumberText(value, static_cast<size_t>(width));
  EditField(row, column, width, text, result);
  value = static_cast<uint16_t>(WholeNumberOrZero(text));
}

// The hour and cutoff fields are passed over while there is no distribution day;
// they then hold 0 and their place is blanked. `result` keeps the direction of travel.
void EditScheduleField(Settings& w, int16_t row, int16_t width, std::string_view help, uint16_t& value,
                       int16_t& result) {
  // 9 is the form's "None" distribution day.
  if (w.DistributionDay == 9) {
    value = 0;
    WriteAt(34, row, "  ");
    return;
  }
  ShowOwnHelpLine(PaddedTo(help, 69));
  EditNumber(row, 34, width, value, result);
}

void EditSelectedMessage(const ScreenStyle& style, Settings& w, int16_t& result) {
  ClearHelpBox(style);
  WriteAt(10, 21, "Enter T  to display all message titles.");
  WriteAt(10, 22, "Enter the message number to display a specific message.");
  WriteAt(10, 23, "Enter 0 to display a randomly selected message.");
  WriteAt(20, 24, "Then press the <ENTER> key.");
  EditField(8, 34, 4, w.SelectedMessage, result);
  ShowFieldHelp(style);
}

void EditClearanceType(const ScreenStyle& style, Settings& w, int16_t& result) {
  ClearHelpBox(style);
  WriteAt(10, 21, "Enter 1 to use passwords with all users");
  WriteAt(10, 22, "Enter 2 to check netbios users' private home directory");
  WriteAt(10, 23, "Enter 3 to check Novell users' Username");
  WriteAt(20, 24, "Then press the <ENTER> key.");
  // Asked again, whatever key ended the entry, until the type is one that exists.
  do {
    EditNumber(9, 34, 1, w.ClearanceType, result);
  } while (w.ClearanceType < 1 || w.ClearanceType > 3);
  ShowFieldHelp(style);
}

void EditHomeDrive(Settings& w, int16_t& result) {
  // Only clearance type 2, the home directory check, uses a drive. Field 8 comes before this one,
  // so the type is already settled here. For any other type the drive is emptied and its place on
  // row 9 is blanked.
  if (w.ClearanceType != 2) {
    w.HomeDrive.clear();
    WriteAt(65, 9, "   ");
    return;
  }
  ShowOwnHelpLine("Enter the drive letter that is linked to each persons home account");
  EditField(9, 65, 2, w.HomeDrive, result);
}

void EditApprovalFlag(const ScreenStyle& style, Settings& w, int16_t& result) {
  ClearHelpBox(style);
  WriteAt(10, 21, "Enter Y for approval of new announcements before viewing");
  WriteAt(10, 22, "Enter N to display announcements without approval");
  WriteAt(10, 24, "Then press the <ENTER> key.");
  // The flag is edited as one-character text and uppercased, so y and n are accepted as well.
  std::string flag(1, w.ApprovalFlag);
  for (;;) {
    EditField(10, 34, 1, flag, result);
    if (!flag.empty()) UpperCaseLetters(flag);
    if (result == ResultQuit || flag == "Y" || flag == "N") break;
  }
  // Without ESC the loop ends only on "Y" or "N", so flag[0] exists. On ESC the stored flag keeps
  // its old value.
  if (result != ResultQuit) w.ApprovalFlag = flag[0];
  ShowFieldHelp(style);
}

// Edits field f of the form. On entry `result` holds how the previous field ended,
// so a field that is passed over moves on in the same direction.
void EditFormField(const ScreenStyle& style, int f, Settings& w, int16_t& result) {
  switch (f) {
    case 1:
      ShowOwnHelpLine(PaddedTo("Enter the name of your company or department or network.", 69));
      EditField(2, 20, 50, w.CompanyName, result);
      break;
    case 2:
      ShowOwnHelpLine(PaddedTo("Enter the name you wish to use for this program and news sheet.", 69));
      EditField(3, 34, 40, w.BoardTitle, result);
      break;
    case 3:
      ShowOwnHelpLine(PaddedTo("Enter the day that the printed news sheet will be distributed.", 69));
      EditNumber(4, 34, 1, w.DistributionDay, result);
      break;
    case 4:
      EditScheduleField(w, 5, 2, "Enter the hour that the printed news sheet will be distributed.",
                        w.DistributionHour, result);
      break;
    case 5:
      EditScheduleField(w, 6, 1, "Enter the day that the announcements will be collected for printing",
                        w.CutoffDay, result);
      break;
    case 6:
      EditScheduleField(w, 7, 2, "Enter the hour that the announcements will be collected for printing",
                        w.CutoffHour, result);
      break;
    case 7: EditSelectedMessage(style, w, result); break;
    case 8: EditClearanceType(style, w, result); break;
    case 9: EditHomeDrive(w, result); break;
    case 10: EditApprovalFlag(style, w, result); break;
    case 11: case 12: case 13: case 14: {
      // Fields 11 to 14 map to rows 12 to 15 and entries 0 to 3, the rows DrawForm gave the power
      // ids.
      std::string& id = w.PowerUserIds[static_cast<size_t>(f - 11)];
      ShowOwnHelpLine("Enter the \"server/username\" for each person with administrative power.");
      EditField(static_cast<int16_t>(f + 1), 11, 65, id, result);
      UpperCaseLetters(id);
      break;
    }
    default: {
      // Fields 15 and 16 map to rows 17 and 18 and entries 0 and 1 of the public ids. Any field
      // number above 14 lands here.
      std::string& id = w.PublicUserIds[static_cast<size_t>(f - 15)];
      ShowOwnHelpLine(PaddedTo("Enter the \"server/username\" for each public access account.", 70));
      EditField(static_cast<int16_t>(f + 2), 11, 65, id, result);
      UpperCaseLetters(id);
      break;
    }
  }
}

// S saves, Q or ESC keeps everything; any other answer asks again.
bool AskToSave(const ScreenStyle& style) {
  ClearHelpBox(style);
  WriteAt(10, 22, "Enter: S     to save all values above.");
  WriteAt(10, 23, "   or  <ESC> to quit without changing anything.");
  for (;;) {
    std::string answer;
    int16_t result = 0;
    EditField(24, 18, 1, answer, result);
    if (result == ResultQuit) return false;
    if (answer == "S" || answer == "s") return true;
    if (answer == "Q" || answer == "q") return false;
  }
}

void SaveSettings(Desk& desk, const Settings& w) {
  ClearHelpBox(desk.Style);
  // This is read before saving, so the fatal message below can tell creating a store apart from
  // updating one.
  const bool creating = desk.Store.ParametersNotSet();
  const Status status = desk.Store.SaveSettings(w);
  // A store that cannot be created, or a save whose journal cannot be written (no
  // right to create files there, a full disk), ends the program, as a failure on
  // the program's own files does.
  if (status.outcome == Outcome::Failed)
    FatalDosError(status.code, (creating ? "creating " : "saving the settings in ") + desk.Store.IndexPath());
  WriteAt(10, 22, "Values recorded & announcements kept ... ");
  Con().Delay(1500);
  ClearHelpBox(desk.Style);
  Session& session = desk.Session;
  // The collection day and distribution date are recomputed from the saved settings. The rest of
  // the session, including the news sheet's proposed date, then follows the new schedule.
  ComputeSchedule(session.Today.Number, session.Today.Weekday, session.StartupHour, desk.Store.settings(),
                  session.CollectionDay, session.DistributionDate);
}

void KeepSettings(const ScreenStyle& style) {
  ClearHelpBox(style);
  WriteAt(10, 22, "All values kept in original state ... ");
  Con().Delay(1500);
  ClearHelpBox(style);
}

}  // namespace

void SetInitialParameters(Desk& desk) {
  Settings w = desk.Store.settings();  // the form's working copy
  DrawForm(w);
  ShowFieldHelp(desk.Style);

  int f = 1;
  int16_t result = ResultNext;
  while (f <= kFieldCount) {
    EditFormField(desk.Style, f, w, result);
    // ESC ends the form at once: there is no save question, and the working copy is dropped.
    if (result == ResultQuit) break;
    // UP on the first field stays on the first field.
    if (result == ResultPrevious) {
      if (f > 1) --f;
    } else {
      ++f;
    }
  }

  if (result != ResultQuit) {
    if (AskToSave(desk.Style))
      SaveSettings(desk, w);
    else
      KeepSettings(desk.Style);
  }

  // Clears the form and draws two frames, rows 2 to 7 and 10 to 18, over the area the form's
  // single frame took.
  ClearArea(2, 5, 18, 77);
  DrawFrame(2, 5, 7, 77);
  DrawFrame(10, 5, 18, 77);
}

}  // namespace vorn
