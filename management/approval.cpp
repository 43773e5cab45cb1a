#include "management/approval.h"

#include <string>
#include <string_view>

#include "console/editor.h"
#include "console/field_entry.h"
#include "console/screen_frame.h"
#include "desk/desk.h"
#include "desk/reading.h"
#include "desk/startup.h"
#include "platform/console.h"
#include "platform/env.h"
#include "store/index_record.h"
#include "store/message_file.h"

namespace vorn {
namespace {

bool IsOld(const IndexRecord& record, DayNumber today) {
  return record.LastDay < today && !HasMark(record.Title, RemovedMark);
}

// Loads announcement i (its index record already read into CurrentRecord) and shows
// it with its header and its place in the store.
void ShowRecord(Desk& desk, int16_t i, uint16_t n) {
  desk.Store.LoadAnnouncement(i, desk.CurrentRecord, desk.Current);
  ShowAnnouncement(desk, true);
  WriteAt(60, 2, "Msg " + std::to_string(i) + " of " + std::to_string(n));
}

// Views the current announcement's text read-only in the work box; F10, F9 or ESC.
// The program's shared editor mode is left as it was: the viewer gets its own.
int16_t ViewText(Desk& desk) {
  int16_t mode = 4;
  int16_t exitCode = ResultQuit;
  EditText(10, 5, 18, 77, desk.Editor.StartAtEnd, desk.Editor.TextCapacity, desk.Editor.LiteralKeys, mode, exitCode,
           desk.Current.MessageText.data(), desk.Current.TextLength, desk.StoreFileGuard());
  return exitCode;
}

void ApproveRecord(Desk& desk, int16_t i) {
  IndexRecord record = desk.CurrentRecord;
  record.Owner = desk.Current.OwnerId.substr(0, kOwnerCapacity);
  record.Title = desk.Current.MessageTitle.substr(0, kTitleCapacity);
  (void)desk.Store.RewriteIndexRecord(i, record);  // a write given up leaves the record waiting
  ClearWorkBox(desk.Style);
  WriteAt(58, 6, "Message approved");
  Con().Delay(1000);
}

// Marks record i removed, with the owner and title of the loaded announcement.
// Not ok when nothing was written (the count record could not be locked or read,
// or the record is no longer the one that was read).
Status MarkRemoved(Desk& desk, int16_t i) {
  IndexRecord record = desk.CurrentRecord;
  record.Owner = desk.Current.OwnerId.substr(0, kOwnerCapacity);
  record.Title = desk.Current.MessageTitle;  // the removed mark goes in front of it
  const Status status = desk.Store.MarkRemoved(i, desk.CurrentRecord, record);
  if (!status.ok()) return status;
  record.Title = MarkTitle(RemovedMark, record.Title);
  desk.CurrentRecord = record;
  return status;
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
    const KeyPress pressed = Con().ReadKeyPress();
    if (pressed.Is(scan::F10)) return WalkKey::Next;
    if (pressed.Is(scan::F9)) return WalkKey::Previous;
    const uint8_t c = pressed.Char;
    if (c == 0) continue;
    if (c == 'R' || c == 'r') return WalkKey::Remove;
    if (c == key::Esc) return WalkKey::Leave;
  }
}

}  // namespace

bool UnattendedWithoutTerminal(const Session& session) { return !session.Interactive && !Con().KeyboardAttached(); }

void ApproveAnnouncements(Desk& desk) {
  ClearWorkBox(desk.Style);
  ClearHelpBox(desk.Style);
  if (!desk.Store.ParametersNotSet()) {
    StoreCounts counts;
    (void)desk.Store.ReadCounts(counts);
    const uint16_t n = counts.Records;
    for (int32_t i = 1; i <= n; ++i) {
      const int16_t number = static_cast<int16_t>(i);
      (void)desk.Store.ReadIndexRecord(i, desk.CurrentRecord);
      desk.CurrentRecordNumber = number;
      if (!HasMark(desk.CurrentRecord.Title, UnapprovedMark)) continue;
      ShowRecord(desk, number, n);
      ClearHelpBox(desk.Style);
      WriteAt(10, 21, "Press F9   if you don't approve of this announcement");
      WriteAt(10, 22, "Press F10  to approve this announcement");
      WriteAt(10, 23, "Press PGUP & PGDN to scroll through the announcement");
      WriteAt(10, 24, "Press ESC  to return to the main menu");
      const int16_t exitCode = ViewText(desk);
      if (exitCode == ResultPrevious) continue;
      if (exitCode != ResultNext) break;
      ApproveRecord(desk, number);
    }
    CheckApprovalNeeded(desk, false);
  }
  ClearHeadingBox(desk.Style);
  ClearHelpBox(desk.Style);
}

void RemoveOldAnnouncements(Desk& desk) {
  const bool plain = UnattendedWithoutTerminal(desk.Session);
  if (!plain) {
    ClearWorkBox(desk.Style);
    ClearHelpBox(desk.Style);
  }
  // Without a store there is nothing to remove (and no index file to read).
  if (desk.Store.ParametersNotSet()) return;

  // Nobody watches the unattended run: what cannot be read is noted for its report.
  const auto note = [&](const Status& status, const std::string& what) {
    if (!status.ok() && !desk.Session.Interactive)
      NoteProblem(desk.Session, status.code, "cannot read " + what + ": " + desk.Store.ErrorText(status.code));
  };
  StoreCounts counts;
  note(desk.Store.ReadCounts(counts), "the count record");
  const int32_t n = counts.Records;
  int32_t i = 1;
  bool forward = true;
  while (n > 0 && i <= n) {
    const int16_t number = static_cast<int16_t>(i);
    const Status read = desk.Store.ReadIndexRecord(i, desk.CurrentRecord);
    note(read, "record " + std::to_string(i));
    desk.CurrentRecordNumber = number;
    // A record that could not be read is passed over, not taken for an old one.
    if (!read.ok() || !IsOld(desk.CurrentRecord, desk.Session.Today.Number)) {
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
      desk.Store.LoadAnnouncement(number, desk.CurrentRecord, desk.Current);
    } else {
      ShowRecord(desk, number, static_cast<uint16_t>(n));
      ClearHelpBox(desk.Style);
      if (desk.Session.Interactive) {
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
        if (const Status status = MarkRemoved(desk, number); status.ok()) {
          if (plain) {
            Con().PlainWrite(RemovedLine(number, desk.CurrentRecord) + "\n");
          } else {
            ClearHelpBox(desk.Style);
            WriteAt(10, 22, "Record removed");
            Con().Delay(1000);
          }
        } else if (!desk.Session.Interactive && status.outcome != Outcome::Changed) {
          // Nobody watches: the run reports it at its end. A record that another
          // station removed or moved meanwhile is no fault.
          NoteProblem(desk.Session, status.code,
                      "record " + std::to_string(number) + " was not marked removed: " +
                          desk.Store.ErrorText(status.code));
        }
        forward = true;
        ++i;
        break;
    }
  }

  if (!plain) {
    ClearHeadingBox(desk.Style);
    ClearHelpBox(desk.Style);
  }
}

}  // namespace vorn
