#include "desk/removing.h"

#include <string>

#include "console/screen_frame.h"
#include "desk/desk_state.h"
#include "desk/reading.h"
#include "desk/record_walk.h"
#include "platform/console.h"
#include "platform/env.h"
#include "store/file_layer.h"
#include "store/index_record.h"
#include "store/message_file.h"

namespace vorn {
namespace {

// Marks record i removed: the count record is locked and read again first, so
// that removals on several stations add up, and the record is locked after it and
// released before it. Nothing is written unless the count record was locked and
// read: writing back a count record whose read the user gave up would wipe the
// store's counts. False when nothing was removed.
bool MarkCurrentRecordRemoved(int16_t i) {
  CriticalSection section;
  LastDosError = 0;
  LockIndexRecord(0);
  if (LastDosError != 0) return false;
  IndexRecord countRecord;
  ReadIndexRecord(0, countRecord);
  if (LastDosError != 0) {
    UnlockIndexRecord(0);
    return false;
  }
  ++countRecord.LastDay;
  WriteIndexRecord(0, countRecord);
  LastDosError = 0;
  LockIndexRecord(i);
  const bool locked = LastDosError == 0;  // given up: the record is written without its lock
  WriteIndexRecord(i, Desk.CurrentRecord);
  if (locked) UnlockIndexRecord(i);
  UnlockIndexRecord(0);
  return true;
}

}  // namespace

void ShowRemoveKeys() {
  ClearHelpBox();
  WriteAt(10, 21, "Press R   to remove this announcement");
  WriteAt(10, 22, "Press F10 to see the next announcement");
  WriteAt(10, 23, "Press F9  to see the previous announcement");
  WriteAt(10, 24, "Press ESC to return to the main menu");
}

void RemoveAnnouncements() {
  ShowRemoveKeys();
  RecordWalk walk;
  StartRecordWalk(walk);
  while (!walk.Leave) {
    if (!ShowWalkRecord(walk)) continue;
    const int16_t i = Desk.CurrentRecordNumber;
    const WalkChoice choice = ReadWalkChoice('R');
    switch (choice) {
      case WalkChoice::Leave:
      case WalkChoice::Previous:
      case WalkChoice::Next:
        MoveWalk(walk, choice);
        break;
      case WalkChoice::Act: {
        if (!GiveRecordPassword(Desk.CurrentRecord, ShowRemoveKeys)) {
          walk.Leave = true;  // ESC at the password prompt ends the walk
          break;
        }
        WriteAt(65, 6, "removed");
        IndexRecord& record = Desk.CurrentRecord;
        record.FirstDay = Desk.Current.FirstDate.Number;
        record.LastDay = Desk.Current.LastDate.Number;
        record.Title = MarkTitle(RemovedMark, Desk.Current.MessageTitle);
        if (MarkCurrentRecordRemoved(i)) {
          MoveOnAfterUpdate(walk);
          Con().Delay(1500);
        } else {
          ClearHelpBox();
          WriteAt(10, 23, "The announcement could not be removed.");
          Con().Delay(3000);
          ShowRemoveKeys();
        }
        break;
      }
    }
  }
  if (walk.NoneShown) {
    ClearHelpBox();
    WriteAt(10, 23, "No announcements available for removing at this time.");
    Con().Delay(1500);
    ClearHelpBox();
  }
}

}  // namespace vorn
