#include "desk/adding.h"

#include <string>

#include "console/field_entry.h"
#include "console/screen_frame.h"
#include "desk/desk.h"
#include "desk/reading.h"
#include "desk/record_walk.h"
#include "platform/console.h"
#include "platform/env.h"
#include "desk/identity.h"
#include "store/index_record.h"
#include "store/message_file.h"

namespace vorn {

namespace {

// A short notice in the help box, cleared again after `milliseconds`.
void ShowNotice(const Desk& desk, std::string_view text, int milliseconds) {
  ClearHelpBox(desk.Style);
  WriteAt(10, 23, text);
  Con().Delay(milliseconds);
  ClearHelpBox(desk.Style);
}

void ShowStoreFull(const Desk& desk) {
  ShowNotice(desk, "Sorry, the board is full: no announcement can be added now.", 3000);
}
void ShowNotSaved(const Desk& desk) { ShowNotice(desk, "The announcement could not be saved.", 3000); }

// 9 gives 9:00 am, 12 gives 12:00 noon, 13 gives 1:00 pm, 0 gives 12:00 midnight.
std::string HourText(uint16_t hour) {
  if (hour >= 1 && hour <= 11) return std::to_string(hour) + ":00 am";
  if (hour == 12) return "12:00 noon";
  if (hour >= 13 && hour <= 23) return std::to_string(hour - 12) + ":00 pm";
  return "12:00 midnight";
}

std::string DateText(const DateParts& date) {
  return std::to_string(date.Month) + "/" + std::to_string(date.Day) + "/" + std::to_string(date.Year);
}

void ShowScheduleNotice(const Desk& desk) {
  const Settings& s = desk.Store.settings();
  if (s.DistributionDay == 9) return;
  WriteAt(10, 14, "Announcements will be collected on " + DateText(desk.Session.CollectionDay) + " at " +
                      HourText(s.CutoffHour));
  WriteAt(10, 15, "and distributed on " + DateText(desk.Session.DistributionDate) + " at " + HourText(s.DistributionHour));
}

// The index record's title: led by the unapproved mark while the poster's
// announcements wait for approval.
std::string TitleForRecord(const Desk& desk, const std::string& messageTitle) {
  if (desk.Store.settings().ApprovalFlag == 'Y' && !desk.Session.ManagementAccess) return MarkTitle(UnapprovedMark, messageTitle);
  return messageTitle.substr(0, kTitleCapacity);
}

// The count of records in use, read without a lock; false when the read was given up.
bool ReadRecordCount(Desk& desk, int32_t& count) {
  StoreCounts counts;
  const Status status = desk.Store.ReadCounts(counts);
  count = counts.Records;
  return status.ok();
}

// Asks for the new announcement's password, and once more to confirm it; when the
// two answers differ both are asked again. False when the user pressed ESC at
// either prompt.
bool AskNewPassword(const Desk& desk, std::string& password) {
  const bool required = PasswordRequired(desk.Store.settings(), desk.Session);
  for (;;) {
    AskAnnouncementPassword(desk.Style, required, desk.Store.ScrambleKey(), password);
    if (password == PasswordCancelled) return false;
    if (password == NoPasswordAsked) return true;
    std::string confirmation;
    AskAnnouncementPassword(desk.Style, required, desk.Store.ScrambleKey(), confirmation);
    if (confirmation == PasswordCancelled) return false;
    if (confirmation == password) return true;
    ShowNotice(desk, "The two passwords differ. Please enter the password again.", 1500);
  }
}

// Writes the changed announcement back: its message file, then its index record
// under the record's own lock. A message file that cannot be written ends the
// program, as every failure on the program's own text files does; the old file
// stays in place.
void WriteChangedAnnouncement(Desk& desk, int16_t i) {
  IndexRecord& record = desk.CurrentRecord;
  record.FirstDay = desk.Current.FirstDate.Number;
  record.LastDay = desk.Current.LastDate.Number;
  record.Title = TitleForRecord(desk, desk.Current.MessageTitle);
  const Status status = desk.Store.ChangeAnnouncement(i, record, desk.Current);
  if (status.outcome == Outcome::Failed) FatalDosError(status.code, "writing " + desk.Store.MessageFileName(i));
}

void PickFormDate(const Desk& desk, int16_t row, DateParts& date, std::string& dateText, int16_t& result) {
  PickDate(row, 34, desk.Session.Today.Number, date.Month, date.Day, date.Year, dateText, result);
  DateToDayNumber(date.Month, date.Day, date.Year, date.Number, date.Weekday);
}

}  // namespace

int16_t EditAnnouncementForm(Desk& desk) {
  Announcement& a = desk.Current;
  WriteAt(10, 3, " Enter your full name:  ");
  PutStoredText(10, 2, a.OwnerId);
  WriteAt(10, 4, "             Phone no:  ");
  WriteAt(10, 5, "First date to publish:  ");
  WriteAt(10, 6, " Last date to publish:  ");
  WriteAt(10, 7, "Title for the message:  ");
  ShowFieldHelp(desk.Style);
  int field = 1;
  int16_t result = 0;
  while (field < 8) {
    switch (field) {
      case 1:
        EditField(3, 34, 30, a.FullName, result);
        break;
      case 2:  // no input; the form passes on in the direction it was moving
        a.OwnerId = desk.Session.UserId;
        break;
      case 3:
        EditField(4, 34, 10, a.Phone, result);
        break;
      case 4:
        ShowDateHelp(desk.Style);
        PickFormDate(desk, 5, a.FirstDate, a.FirstDayText, result);
        if (result == ResultPrevious) ShowFieldHelp(desk.Style);
        break;
      case 5:
        ShowDateHelp(desk.Style);
        PickFormDate(desk, 6, a.LastDate, a.LastDayText, result);
        if (result != ResultPrevious) ShowFieldHelp(desk.Style);
        break;
      case 6:
        EditField(7, 34, 40, a.MessageTitle, result);
        break;
      case 7:
        ShowMessageHelp(desk.Style);
        ClearWorkBox(desk.Style);
        // The shared mode variable: after the text was changed and the user went back
        // with F9 it holds 1, the editor only draws the text and returns 0, and the
        // field runs again.
        result = EditCurrentText(desk, desk.Editor.EditMode);
        if (result == ResultPrevious) ShowFieldHelp(desk.Style);
        else if (result != 0 && result != ResultNext && result != ResultQuit) result = ResultQuit;
        break;
    }
    if (result == ResultPrevious) {
      if (field > 1) --field;
    } else if (result == ResultNext) {
      ++field;
    } else if (result == ResultQuit) {
      field = 8;
    }
  }
  if (result == ResultQuit) return result;
  ClearHeadingBox(desk.Style);
  ClearWorkBox(desk.Style);
  ClearHelpBox(desk.Style);
  WriteAt(14, 14, "The announcement is being saved, Thank you ... ");
  Con().Delay(1000);
  return result;
}

void AddAnnouncement(Desk& desk) {
  if (RefuseOnReadOnlyBoard(desk)) return;
  int32_t count = 0;
  if (ReadRecordCount(desk, count) && count >= kMaxAnnouncements) {
    ShowStoreFull(desk);
    return;
  }
  ClearHeadingBox(desk.Style);
  ClearWorkBox(desk.Style);
  ShowScheduleNotice(desk);

  Announcement& a = desk.Current;
  a.FullName.clear();
  a.OwnerId = desk.Session.UserId;
  a.Phone.clear();
  a.FirstDayText.clear();
  a.LastDayText.clear();
  a.MessageTitle.clear();
  a.FirstDate = desk.Session.Today;
  a.LastDate = desk.Session.DistributionDate;
  a.TextLength = 0;

  if (EditAnnouncementForm(desk) == ResultQuit) return;
  std::string password;
  if (!AskNewPassword(desk, password)) return;

  IndexRecord& record = desk.CurrentRecord;
  record.Owner = a.OwnerId.substr(0, kOwnerCapacity);
  record.FirstDay = a.FirstDate.Number;
  record.LastDay = a.LastDate.Number;
  record.Title = TitleForRecord(desk, a.MessageTitle);
  record.Password = password.substr(0, kPasswordCapacity);
  int32_t number = 0;
  const Status status = desk.Store.AppendAnnouncement(record, a, number);
  if (status.ok()) {
    desk.CurrentRecordNumber = static_cast<int16_t>(number);
  } else if (status.outcome == Outcome::StoreFull) {
    ShowStoreFull(desk);
  } else {
    // Given up, or a file that could not be written (a full disk): nothing was stored.
    ShowNotSaved(desk);
  }
}

void ShowChangeKeys(const Desk& desk) {
  ClearHelpBox(desk.Style);
  WriteAt(10, 21, "Press C   to change this message");
  WriteAt(10, 22, "Press F10 to see the next announcement");
  WriteAt(10, 23, "Press F9  to see the previous announcement");
  WriteAt(10, 24, "Press ESC to return to the main menu");
}

void ChangeAnnouncements(Desk& desk) {
  if (RefuseOnReadOnlyBoard(desk)) return;
  ShowChangeKeys(desk);
  RecordWalk walk;
  StartRecordWalk(desk, walk);
  while (!walk.Leave) {
    if (!ShowWalkRecord(desk, walk)) continue;
    const int16_t i = desk.CurrentRecordNumber;
    const WalkChoice choice = ReadWalkChoice('C');
    switch (choice) {
      case WalkChoice::Leave:
      case WalkChoice::Previous:
      case WalkChoice::Next:
        MoveWalk(walk, choice);
        break;
      case WalkChoice::Act:
        if (GiveRecordPassword(desk, desk.CurrentRecord, nullptr)) {
          if (desk.Session.ManagementAccess) desk.Current.OwnerId = desk.CurrentRecord.Owner;
          if (EditAnnouncementForm(desk) != ResultQuit) {
            WriteChangedAnnouncement(desk, i);
            MoveOnAfterUpdate(walk);
            Con().Delay(1500);
          }
        }
        ShowChangeKeys(desk);
        break;
    }
  }
  if (walk.NoneShown) {
    ClearHelpBox(desk.Style);
    WriteAt(10, 23, "No announcements available for changing at this time.");
    Con().Delay(1500);
    ClearHelpBox(desk.Style);
  }
}

}  // namespace vorn
