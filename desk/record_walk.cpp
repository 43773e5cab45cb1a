/*
 * Drives a walk over the store's index records, one record number at a time, for the screens that
 * change or remove announcements. StartRecordWalk reads the record count once. On each pass
 * ShowWalkRecord either shows a record the user may alter and resets the stepped-over tally, or
 * calls StepOverRecord to move on. For a shown record the caller reads a key with ReadWalkChoice,
 * hands ESC, F9 or F10 to MoveWalk, and acts itself on the action letter. All position state lives
 * in the RecordWalk that the caller owns.
 */
#include "desk/record_walk.h"

#include <cctype>
#include <string>

#include "console/field_entry.h"
#include "desk/desk.h"
#include "desk/identity.h"
#include "desk/reading.h"
#include "platform/console.h"
#include "platform/env.h"
#include "store/message_file.h"

namespace vorn {

void StartRecordWalk(Desk& desk, RecordWalk& walk) {
  StoreCounts counts;
  (void)desk.Store.ReadCounts(counts);
  walk = RecordWalk{};
  walk.Count = counts.Records;
  walk.Leave = walk.Count == 0;
}

bool MayAlter(const Session& session, const IndexRecord& record) {
  return record.Owner == session.UserId || session.ManagementAccess;
}

void StepOverRecord(RecordWalk& walk) {
  // NoteRecordShown resets the tally, so this ends only a walk that has gone 2×N steps in a row
  // without showing anything; with N = 3 the seventh such step ends it.
  if (++walk.PassedOver > 2 * walk.Count) {
    walk.Leave = true;
    return;
  }
  if (walk.Backward) {
    if (walk.Index <= 1) {
      walk.Backward = false;
      walk.Index = 2;
      if (walk.Count < 2) walk.Leave = true;  // one record: nothing to turn to
    } else {
      --walk.Index;
    }
  } else if (walk.Index < walk.Count) {
    ++walk.Index;
  } else {
    // This is the forward end: with N = 3 and the walk at record 3, it turns back to record 2, and
    // it ends here instead if no record has been shown on the way.
    if (walk.NoneShown) walk.Leave = true;
    walk.Backward = true;
    walk.Index = walk.Count - 1;
    if (walk.Index < 1) walk.Leave = true;  // one record: nothing to turn back to
  }
}

void NoteRecordShown(RecordWalk& walk) {
  walk.NoneShown = false;
  walk.PassedOver = 0;
}

bool ShowWalkRecord(Desk& desk, RecordWalk& walk) {
  // The record read is whatever the store holds at this number now, since the count is not read
  // again during the walk.
  const auto i = static_cast<int16_t>(walk.Index);
  (void)desk.Store.ReadIndexRecord(i, desk.CurrentRecord);
  desk.CurrentRecordNumber = i;
  if (!MayAlter(desk.Session, desk.CurrentRecord)) {
    StepOverRecord(walk);
    return false;
  }
  desk.Store.LoadAnnouncement(i, desk.CurrentRecord, desk.Current);
  NoteRecordShown(walk);
  ShowAnnouncement(desk, true);
  Con().GotoXY(60, 2);
  Con().Write("Msg " + std::to_string(i) + " of " + std::to_string(walk.Count));
  return true;
}

void MoveWalk(RecordWalk& walk, WalkChoice choice) {
  switch (choice) {
    case WalkChoice::Leave:
      walk.Leave = true;
      break;
    case WalkChoice::Previous:
      StepBackward(walk);
      break;
    case WalkChoice::Next:
      StepForward(walk);
      break;
    case WalkChoice::Act:
      break;
  }
}

void StepBackward(RecordWalk& walk) {
  walk.Backward = true;
  if (walk.Index > 1) --walk.Index;
}

void StepForward(RecordWalk& walk) {
  if (walk.Index < walk.Count) ++walk.Index;
  walk.Backward = false;
}

void MoveOnAfterUpdate(RecordWalk& walk) {
  if (walk.Index < walk.Count) ++walk.Index;
}

WalkChoice ReadWalkChoice(char actionLetter) {
  const int letter = std::toupper(static_cast<unsigned char>(actionLetter));
  for (;;) {
    Con().GotoXY(18, 21);
    const KeyPress pressed = Con().ReadKeyPress();
    if (pressed.IsChar(key::Esc)) return WalkChoice::Leave;
    if (pressed.Is(scan::F9)) return WalkChoice::Previous;
    if (pressed.Is(scan::F10)) return WalkChoice::Next;
    // A Char of 0 is a key with only a scan code, so an F-key never matches the action letter.
    if (pressed.Char != 0 && std::toupper(pressed.Char) == letter) {
      return WalkChoice::Act;
    }
  }
}

bool GiveRecordPassword(const Desk& desk, const IndexRecord& record, void (*afterPrompt)(const Desk&)) {
  const bool required = PasswordRequired(desk.Store.settings(), desk.Session);
  std::string password;
  for (;;) {
    AskAnnouncementPassword(desk.Style, required, desk.Store.ScrambleKey(), password);
    if (afterPrompt) afterPrompt(desk);
    if (password == PasswordCancelled) return false;
    if (password == NoPasswordAsked || password == record.Password) return true;
  }
}

}  // namespace vorn
