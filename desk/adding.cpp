#include "desk/adding.h"

#include <string>

#include "console/field_entry.h"
#include "console/screen_frame.h"
#include "desk/desk_state.h"
#include "desk/reading.h"
#include "desk/record_walk.h"
#include "platform/console.h"
#include "platform/env.h"
#include "store/announcement_append.h"
#include "store/file_layer.h"
#include "store/index_record.h"
#include "store/message_file.h"

namespace vorn {

int16_t LastFormResult = 0;

namespace {

// A short notice in the help box, cleared again after `milliseconds`.
void ShowNotice(std::string_view text, int milliseconds) {
  ClearHelpBox();
  WriteAt(10, 23, text);
  Con().Delay(milliseconds);
  ClearHelpBox();
}

void ShowStoreFull() { ShowNotice("Sorry, the board is full: no announcement can be added now.", 3000); }
void ShowNotSaved() { ShowNotice("The announcement could not be saved.", 3000); }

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

void ShowScheduleNotice() {
  const Settings& s = Desk.Settings;
  if (s.DistributionDay == 9) return;
  WriteAt(10, 14, "Announcements will be collected on " + DateText(Desk.CollectionDay) + " at " +
                      HourText(s.CutoffHour));
  WriteAt(10, 15, "and distributed on " + DateText(Desk.DistributionDate) + " at " + HourText(s.DistributionHour));
}

// The index record's title: led by the unapproved mark while the poster's
// announcements wait for approval.
std::string TitleForRecord(const std::string& messageTitle) {
  if (Desk.Settings.ApprovalFlag == 'Y' && !Desk.ManagementAccess) return MarkTitle(UnapprovedMark, messageTitle);
  return messageTitle.substr(0, kTitleCapacity);
}

// The count of records in use, read without a lock; false when the read was given up.
bool ReadRecordCount(int32_t& count) {
  IndexRecord countRecord;
  LastDosError = 0;
  ReadIndexRecord(0, countRecord);
  count = countRecord.FirstDay;
  return LastDosError == 0;
}

// Asks for the new announcement's password, and once more to confirm it; when the
// two answers differ both are asked again. False when the user pressed ESC at
// either prompt.
bool AskNewPassword(std::string& password) {
  for (;;) {
    AskAnnouncementPassword(password);
    if (password == PasswordCancelled) return false;
    if (password == NoPasswordAsked) return true;
    std::string confirmation;
    AskAnnouncementPassword(confirmation);
    if (confirmation == PasswordCancelled) return false;
    if (confirmation == password) return true;
    ShowNotice("The two passwords differ. Please enter the password again.", 1500);
  }
}

// Writes the changed announcement back: its message file, then its index record
// under the record's own lock.
void WriteChangedAnnouncement(int16_t i) {
  CriticalSection section;
  WriteMessageFile(i);
  IndexRecord& record = Desk.CurrentRecord;
  record.FirstDay = Desk.Current.FirstDate.Number;
  record.LastDay = Desk.Current.LastDate.Number;
  record.Title = TitleForRecord(Desk.Current.MessageTitle);
  LastDosError = 0;
  LockIndexRecord(i);
  const bool locked = LastDosError == 0;
  WriteIndexRecord(i, record);
  if (locked) UnlockIndexRecord(i);
}

void PickFormDate(int16_t row, DateParts& date, std::string& dateText, int16_t& result) {
  PickDate(row, 34, date.Month, date.Day, date.Year, dateText, result);
  DateToDayNumber(date.Month, date.Day, date.Year, date.Number, date.Weekday);
}

}  // namespace

void EditAnnouncementForm() {
  Announcement& a = Desk.Current;
  WriteAt(10, 3, " Enter your full name:  ");
  PutStoredText(10, 2, a.OwnerId);
  WriteAt(10, 4, "             Phone no:  ");
  WriteAt(10, 5, "First date to publish:  ");
  WriteAt(10, 6, " Last date to publish:  ");
  WriteAt(10, 7, "Title for the message:  ");
  ShowFieldHelp();
  int field = 1;
  int16_t result = 0;
  while (field < 8) {
    switch (field) {
      case 1:
        EditField(3, 34, 30, a.FullName, result);
        break;
      case 2:  // no input; the form passes on in the direction it was moving
        a.OwnerId = Desk.UserId;
        break;
      case 3:
        EditField(4, 34, 10, a.Phone, result);
        break;
      case 4:
        ShowDateHelp();
        PickFormDate(5, a.FirstDate, a.FirstDayText, result);
        if (result == ResultPrevious) ShowFieldHelp();
        break;
      case 5:
        ShowDateHelp();
        PickFormDate(6, a.LastDate, a.LastDayText, result);
        if (result != ResultPrevious) ShowFieldHelp();
        break;
      case 6:
        EditField(7, 34, 40, a.MessageTitle, result);
        break;
      case 7:
        ShowMessageHelp();
        ClearWorkBox();
        // The shared mode variable: after the text was changed and the user went back
        // with F9 it holds 1, the editor only draws the text and returns 0, and the
        // field runs again.
        result = EditCurrentText(Desk.Editor.EditMode);
        if (result == ResultPrevious) ShowFieldHelp();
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
  LastFormResult = result;
  if (result == ResultQuit) return;
  ClearHeadingBox();
  ClearWorkBox();
  ClearHelpBox();
  WriteAt(14, 14, "The announcement is being saved, Thank you ... ");
  Con().Delay(1000);
}

void AddAnnouncement() {
  int32_t count = 0;
  if (ReadRecordCount(count) && count >= kMaxAnnouncements) {
    ShowStoreFull();
    return;
  }
  ClearHeadingBox();
  ClearWorkBox();
  ShowScheduleNotice();

  Announcement& a = Desk.Current;
  a.FullName.clear();
  a.OwnerId = Desk.UserId;
  a.Phone.clear();
  a.FirstDayText.clear();
  a.LastDayText.clear();
  a.MessageTitle.clear();
  a.FirstDate = Desk.Today;
  a.LastDate = Desk.DistributionDate;
  a.TextLength = 0;

  EditAnnouncementForm();
  if (LastFormResult == ResultQuit) return;
  std::string password;
  if (!AskNewPassword(password)) return;

  IndexRecord& record = Desk.CurrentRecord;
  record.Owner = a.OwnerId.substr(0, kOwnerCapacity);
  record.FirstDay = a.FirstDate.Number;
  record.LastDay = a.LastDate.Number;
  record.Title = TitleForRecord(a.MessageTitle);
  record.Password = password.substr(0, kPasswordCapacity);
  switch (AppendAnnouncement()) {
    case AppendResult::Appended:
      break;
    case AppendResult::StoreFull:
      ShowStoreFull();
      break;
    case AppendResult::Abandoned:
      ShowNotSaved();
      break;
  }
}

void ShowChangeKeys() {
  ClearHelpBox();
  WriteAt(10, 21, "Press C   to change this message");
  WriteAt(10, 22, "Press F10 to see the next announcement");
  WriteAt(10, 23, "Press F9  to see the previous announcement");
  WriteAt(10, 24, "Press ESC to return to the main menu");
}

void ChangeAnnouncements() {
  ShowChangeKeys();
  RecordWalk walk;
  StartRecordWalk(walk);
  while (!walk.Leave) {
    if (!ShowWalkRecord(walk)) continue;
    const int16_t i = Desk.CurrentRecordNumber;
    const WalkChoice choice = ReadWalkChoice('C');
    switch (choice) {
      case WalkChoice::Leave:
      case WalkChoice::Previous:
      case WalkChoice::Next:
        MoveWalk(walk, choice);
        break;
      case WalkChoice::Act:
        if (GiveRecordPassword(Desk.CurrentRecord, nullptr)) {
          if (Desk.ManagementAccess) Desk.Current.OwnerId = Desk.CurrentRecord.Owner;
          EditAnnouncementForm();
          if (LastFormResult != ResultQuit) {
            WriteChangedAnnouncement(i);
            MoveOnAfterUpdate(walk);
            Con().Delay(1500);
          }
        }
        ShowChangeKeys();
        break;
    }
  }
  if (walk.NoneShown) {
    ClearHelpBox();
    WriteAt(10, 23, "No announcements available for changing at this time.");
    Con().Delay(1500);
    ClearHelpBox();
  }
}

}  // namespace vorn
