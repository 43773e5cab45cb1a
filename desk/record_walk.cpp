#include "desk/record_walk.h"

#include <cctype>
#include <string>

#include "console/field_entry.h"
#include "desk/desk_state.h"
#include "desk/reading.h"
#include "platform/console.h"
#include "platform/env.h"
#include "store/message_file.h"

namespace vorn {

void StartRecordWalk(RecordWalk& walk) {
  IndexRecord countRecord;
  ReadIndexRecord(0, countRecord);
  walk = RecordWalk{};
  walk.Count = countRecord.FirstDay;
  walk.Leave = walk.Count == 0;
}

bool MayAlter(const IndexRecord& record) { return record.Owner == Desk.UserId || Desk.ManagementAccess; }

void StepOverRecord(RecordWalk& walk) {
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

bool ShowWalkRecord(RecordWalk& walk) {
  const auto i = static_cast<int16_t>(walk.Index);
  ReadIndexRecord(i, Desk.CurrentRecord);
  Desk.CurrentRecordNumber = i;
  if (!MayAlter(Desk.CurrentRecord)) {
    StepOverRecord(walk);
    return false;
  }
  LoadAnnouncement(i);
  NoteRecordShown(walk);
  ShowAnnouncement(true);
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
    const uint8_t key = Con().ReadKey();
    if (key == key::Esc) return WalkChoice::Leave;
    if (key == 0) {
      const uint8_t code = Con().ReadKey();
      if (code == scan::F9) return WalkChoice::Previous;
      if (code == scan::F10) return WalkChoice::Next;
    } else if (std::toupper(key) == letter) {
      return WalkChoice::Act;
    }
  }
}

bool GiveRecordPassword(const IndexRecord& record, void (*afterPrompt)()) {
  std::string password;
  for (;;) {
    AskAnnouncementPassword(password);
    if (afterPrompt) afterPrompt();
    if (password == PasswordCancelled) return false;
    if (password == NoPasswordAsked || password == record.Password) return true;
  }
}

}  // namespace vorn
