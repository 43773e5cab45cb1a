#include "management/approval.h"

#include <string>
#include <string_view>

#include "console/editor.h"
#include "console/field_entry.h"
#include "console/screen_frame.h"
#include "desk/desk_state.h"
#include "desk/reading.h"
#include "desk/startup.h"
#include "platform/console.h"
#include "platform/env.h"
#include "store/file_layer.h"
#include "store/index_record.h"
#include "store/message_file.h"

namespace vorn {
namespace {

bool StartsWith(const std::string& title, char mark) { return !title.empty() && title[0] == mark; }

bool IsOld(const IndexRecord& record) {
  return record.LastDay < Desk.Today.Number && !StartsWith(record.Title, RemovedMark);
}

// Loads announcement i (its index record already read into CurrentRecord) and shows
// it with its header and its place in the store.
void ShowRecord(int16_t i, uint16_t n) {
  LoadAnnouncement(i);
  ShowAnnouncement(true);
  WriteAt(60, 2, "Msg " + std::to_string(i) + " of " + std::to_string(n));
}

// Views the current announcement's text read-only in the work box; F10, F9 or ESC.
// The program's shared editor mode is left as it was: the viewer gets its own.
int16_t ViewText() {
  int16_t mode = 4;
  int16_t exitCode = ResultQuit;
  EditText(10, 5, 18, 77, Desk.Editor.StartAtEnd, Desk.Editor.TextCapacity, Desk.Editor.LiteralKeys, mode, exitCode,
           Desk.Current.MessageText.data(), Desk.Current.TextLength);
  return exitCode;
}

void ApproveRecord(int16_t i) {
  IndexRecord record = Desk.CurrentRecord;
  record.Owner = Desk.Current.OwnerId.substr(0, kOwnerCapacity);
  record.Title = Desk.Current.MessageTitle.substr(0, kTitleCapacity);
  LockIndexRecord(i);
  WriteIndexRecord(i, record);
  UnlockIndexRecord(i);
  ClearWorkBox();
  WriteAt(58, 6, "Message approved");
  Con().Delay(1000);
}

// Marks record i removed: the count record is locked first and read again, so that
// removals by other stations add up; the record itself is written as read, with the
// owner and title of the loaded announcement. Returns false when the count record
// could not be read (the user gave up): nothing is then written.
bool MarkRemoved(int16_t i) {
  IndexRecord record = Desk.CurrentRecord;
  record.Owner = Desk.Current.OwnerId.substr(0, kOwnerCapacity);
  record.Title = MarkTitle(RemovedMark, Desk.Current.MessageTitle);

  CriticalSection section;
  IndexRecord count;
  LockIndexRecord(0);
  ReadIndexRecord(0, count);
  if (LastDosError != 0) {
    // Writing back a count record that was never read would wipe the store's counts.
    UnlockIndexRecord(0);
    return false;
  }
  count.LastDay = static_cast<uint16_t>(count.LastDay + 1);
  WriteIndexRecord(0, count);
  LockIndexRecord(i);
  WriteIndexRecord(i, record);
  UnlockIndexRecord(i);
  UnlockIndexRecord(0);
  Desk.CountRecord = count;
  Desk.CurrentRecord = record;
  return true;
}

std::string RemovedLine(int16_t i, const IndexRecord& record) {
  std::string number = std::to_string(i);
  if (number.size() < 2) number.insert(0, 1, ' ');
  return number + ": " + record.Title + " by " + record.Owner + " removed";
}

enum class WalkKey { Remove, Next, Previous, Leave };

WalkKey ReadWalkKey() {
  for (;;) {
    Con().GotoXY(18, 21);
    const uint8_t c = Con().ReadKey();
    if (c == 0) {
      const uint8_t code = Con().ReadKey();
      if (code == scan::F10) return WalkKey::Next;
      if (code == scan::F9) return WalkKey::Previous;
      continue;
    }
    if (c == 'R' || c == 'r') return WalkKey::Remove;
    if (c == key::Esc) return WalkKey::Leave;
  }
}

}  // namespace

bool UnattendedWithoutTerminal() { return !Desk.Interactive && !Con().KeyboardAttached(); }

void ApproveAnnouncements() {
  ClearWorkBox();
  ClearHelpBox();
  if (!Desk.ParametersNotSet) {
    IndexRecord count;
    ReadIndexRecord(0, count);
    const uint16_t n = count.FirstDay;
    for (int32_t i = 1; i <= n; ++i) {
      const int16_t number = static_cast<int16_t>(i);
      ReadIndexRecord(i, Desk.CurrentRecord);
      Desk.CurrentRecordNumber = number;
      if (!StartsWith(Desk.CurrentRecord.Title, UnapprovedMark)) continue;
      ShowRecord(number, n);
      ClearHelpBox();
      WriteAt(10, 21, "Press F9   if you don't approve of this announcement");
      WriteAt(10, 22, "Press F10  to approve this announcement");
      WriteAt(10, 23, "Press PGUP & PGDN to scroll through the announcement");
      WriteAt(10, 24, "Press ESC  to return to the main menu");
      const int16_t exitCode = ViewText();
      if (exitCode == ResultPrevious) continue;
      if (exitCode != ResultNext) break;
      ApproveRecord(number);
    }
    CheckApprovalNeeded(false);
  }
  ClearHeadingBox();
  ClearHelpBox();
}

void RemoveOldAnnouncements() {
  const bool plain = UnattendedWithoutTerminal();
  if (!plain) {
    ClearWorkBox();
    ClearHelpBox();
  }
  // Without a store there is nothing to remove (and no index file to read).
  if (Desk.ParametersNotSet) return;

  IndexRecord count;
  ReadIndexRecord(0, count);
  const int32_t n = count.FirstDay;
  int32_t i = 1;
  bool forward = true;
  while (n > 0 && i <= n) {
    const int16_t number = static_cast<int16_t>(i);
    ReadIndexRecord(i, Desk.CurrentRecord);
    Desk.CurrentRecordNumber = number;
    if (!IsOld(Desk.CurrentRecord)) {
      if (forward) {
        ++i;
      } else if (i == 1) {
        forward = true;
        i = 2;
      } else {
        --i;
      }
      continue;
    }

    WalkKey choice = WalkKey::Remove;
    if (plain) {
      LoadAnnouncement(number);
    } else {
      ShowRecord(number, static_cast<uint16_t>(n));
      ClearHelpBox();
      if (Desk.Interactive) {
        WriteAt(10, 21, "Press R   to remove this announcement");
        WriteAt(10, 22, "Press F10 to see the next announcement");
        WriteAt(10, 23, "Press F9  to see the previous announcement");
        WriteAt(10, 24, "Press ESC to return to the main menu");
        choice = ReadWalkKey();
      }
    }

    switch (choice) {
      case WalkKey::Leave:
        i = n + 1;
        break;
      case WalkKey::Next:
        forward = true;
        ++i;
        break;
      case WalkKey::Previous:
        forward = false;
        if (i > 1) --i;
        break;
      case WalkKey::Remove:
        if (MarkRemoved(number)) {
          if (plain) {
            Con().PlainWrite(RemovedLine(number, Desk.CurrentRecord) + "\n");
          } else {
            ClearHelpBox();
            WriteAt(10, 22, "Record removed");
            Con().Delay(1000);
          }
        }
        forward = true;
        ++i;
        break;
    }
  }

  if (!plain) {
    ClearHeadingBox();
    ClearHelpBox();
  }
}

}  // namespace vorn
