#include "store/announcement_append.h"

#include "desk/desk_state.h"
#include "platform/env.h"
#include "store/file_layer.h"
#include "store/index_record.h"
#include "store/message_file.h"

namespace vorn {

AppendResult AppendAnnouncement() {
  // A request to end the program waits until the record, the count and the message
  // file are all written.
  CriticalSection section;
  LastDosError = 0;
  LockIndexRecord(0);
  if (LastDosError != 0) return AppendResult::Abandoned;
  IndexRecord countRecord;
  ReadIndexRecord(0, countRecord);
  if (LastDosError != 0) {
    UnlockIndexRecord(0);
    return AppendResult::Abandoned;
  }
  // Another station may have taken the last number since the caller looked.
  if (countRecord.FirstDay >= kMaxAnnouncements) {
    UnlockIndexRecord(0);
    return AppendResult::StoreFull;
  }
  const auto n = static_cast<int16_t>(countRecord.FirstDay + 1);
  LastDosError = 0;
  LockIndexRecord(n);
  const bool recordLocked = LastDosError == 0;  // given up: the record is written without its lock
  LastDosError = 0;
  WriteIndexRecord(n, Desk.CurrentRecord);
  const bool recordWritten = LastDosError == 0;
  if (recordLocked) UnlockIndexRecord(n);
  if (!recordWritten) {
    UnlockIndexRecord(0);
    return AppendResult::Abandoned;
  }
  countRecord.FirstDay = static_cast<uint16_t>(n);
  LastDosError = 0;
  WriteIndexRecord(0, countRecord);
  const bool countWritten = LastDosError == 0;
  UnlockIndexRecord(0);
  if (!countWritten) return AppendResult::Abandoned;
  Desk.CurrentRecordNumber = n;
  WriteMessageFile(n);
  return AppendResult::Appended;
}

}  // namespace vorn
