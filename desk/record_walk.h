// The walk over the announcements a user may change or remove: it shows the user's
// own records one at a time (every record to a power user) and steps over the rest,
// turning at the first and the last record.
#pragma once
#include <cstdint>

#include "desk/desk.h"
#include "store/index_record.h"

namespace vorn {

struct RecordWalk {
  int32_t Count = 0;  // N, read once when the walk starts
  int32_t Index = 1;  // the record the next pass reads
  bool Backward = false;
  bool NoneShown = true;
  bool Leave = false;
  int32_t PassedOver = 0;  // records stepped over since one was last shown
};

// Reads the count record and sets the walk at record 1 (leaving at once when the
// store holds no records).
void StartRecordWalk(Desk& desk, RecordWalk& walk);
// The record is the user's to change or remove: the user posted it, or is a power user.
bool MayAlter(const Session& session, const IndexRecord& record);
// Steps over a record the user may not alter: on in the walk's direction, turning at
// either end; at the last record the walk ends if nothing has been shown yet. A walk
// whose shown records have all gone (renumbered by a condense elsewhere) ends once
// it has passed over every record twice, rather than turning for ever.
void StepOverRecord(RecordWalk& walk);
// A record has been shown.
void NoteRecordShown(RecordWalk& walk);
// F9 and F10 on a shown record.
void StepBackward(RecordWalk& walk);
void StepForward(RecordWalk& walk);
// After a change or a removal the walk moves on to the next record (or stays on the last).
void MoveOnAfterUpdate(RecordWalk& walk);

// Reads the walk's record into the desk's current record. A record the user may
// alter is loaded and shown with its number (true); any other is stepped over (false).
bool ShowWalkRecord(Desk& desk, RecordWalk& walk);

// What the user chose for the shown record.
enum class WalkChoice { Leave, Act, Previous, Next };
// Carries out ESC, F9 or F10 on the walk; Act is the caller's.
void MoveWalk(RecordWalk& walk, WalkChoice choice);
// Reads keys with the cursor at column 18, row 21 until ESC, the action's letter (in
// either case), F9 or F10; other keys are ignored.
WalkChoice ReadWalkChoice(char actionLetter);

// Asks for the shown record's password until the answer matches the record's, no
// password was asked, or the user pressed ESC (then false). `afterPrompt`, when
// given, runs after every prompt.
bool GiveRecordPassword(const Desk& desk, const IndexRecord& record, void (*afterPrompt)(const Desk&));

}  // namespace vorn
