// Appending an announcement to the store: the one rule that adding and importing follow.
#pragma once

namespace vorn {

enum class AppendResult { Appended, StoreFull, Abandoned };

// Appends Desk.CurrentRecord as record N + 1 and then writes its message file from
// Desk.Current: lock the count record and read it, lock, write and unlock record
// N + 1, write the new count, unlock the count record, write the message file.
// Refused (StoreFull) when the store already holds the most records that have
// message file names. Abandoned when the user gave up waiting on the count record
// (the count is then unknown, and writing could overwrite a record and the settings
// kept in the count record) or on writing the new record or the count; nothing is
// stored then. Desk.CurrentRecordNumber becomes the new number on success.
AppendResult AppendAnnouncement();

}  // namespace vorn
