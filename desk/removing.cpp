/*
 * Lets the user mark their own announcements as removed, walking them one at a time with the
 * record walk; a power user sees every record. Each shown record waits for R, F9, F10 or ESC. R
 * asks for the record's password, then hands the store the old index record together with a copy
 * that carries the loaded announcement's dates and title.
 */
#include "desk/removing.h"

#include <string>

#include "console/screen_frame.h"
#include "desk/desk.h"
#include "desk/reading.h"
#include "desk/record_walk.h"
#include "platform/console.h"
#include "platform/env.h"
#include "store/index_record.h"
#include "store/message_file.h"

namespace vorn {
void ShowRemoveKeys(const Desk& desk) {
  ClearHelpBox(desk.Style);
  WriteAt(10, 21, "Press R   to remove this announcement");
  WriteAt(10, 22, "Press F10 to see the next announcement");
  WriteAt(10, 23, "Press F9  to see the previous announcement");
  WriteAt(10, 24, "Press ESC to return to the main menu");
}

void RemoveAnnouncements(Desk& desk) {
  if (RefuseOnReadOnlyBoard(desk)) return;
  ShowRemoveKeys(desk);
  RecordWalk walk;
  StartRecordWalk(desk, walk);
  while (!walk.Leave) {
    // A record the user may not alter has already been stepped over, so the loop just reads the
    // next one.
    if (!ShowWalkRecord(desk, walk)) continue;
    const int16_t i = desk.CurrentRecordNumber;
    const WalkChoice choice = ReadWalkChoice('R');
    switch (choice) {
      case WalkChoice::Leave:
      case WalkChoice::Previous:
      case WalkChoice::Next:
        MoveWalk(walk, choice);
        break;
      case WalkChoice::Act: {
        if (!GiveRecordPassword(desk, desk.CurrentRecord, ShowRemoveKeys)) {
          walk.Leave = true;  // ESC at the password prompt ends the walk
          break;
        }
        WriteAt(65, 6, "removed");
        IndexRecord record = desk.CurrentRecord;
        record.FirstDay = desk.Current.FirstDate.Number;
        record.LastDay = desk.Current.LastDate.Number;
        record.Title = desk.Current.MessageTitle;  // the removed mark goes in front of it
        if (desk.Store.MarkRemoved(i, desk.CurrentRecord, record).ok()) {
          MoveOnAfterUpdate(walk);
          Con().Delay(1500);
        } else {
          ClearHelpBox(desk.Style);
          WriteAt(10, 23, "The announcement could not be removed.");
          Con().Delay(3000);
          ShowRemoveKeys(desk);
        }
        break;
      }
    }
  }
  // This holds when the store had no records or none was the user's, so the walk ended before it
  // showed anything.
  if (walk.NoneShown) {
    ClearHelpBox(desk.Style);
    WriteAt(10, 23, "No announcements available for removing at this time.");
    Con().Delay(1500);
    ClearHelpBox(desk.Style);
  }
}

}  // namespace vorn
