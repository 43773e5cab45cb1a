#include "store/board.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

#include "platform/dos_errors.h"
#include "platform/env.h"
#include "store/file_layer.h"
#include "store/scramble.h"

namespace vorn {
namespace {

constexpr int kTemporaryNameAttempts = 100;

std::string IndexPathIn(const std::string& directory) {
  return directory.empty() ? std::string("VORNMSG.NDX") : directory + "/VORNMSG.NDX";
}

std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

Board::Board(FileSystem& files, std::string directory, std::string scrambleKey, RetryPolicy& policy)
    : files_(files),
      directory_(std::move(directory)),
      indexPath_(IndexPathIn(directory_)),
      journalPath_(directory_.empty() ? std::string(kJournalName) : directory_ + "/" + kJournalName),
      journalDraftPath_(directory_.empty() ? std::string(kJournalDraftName) : directory_ + "/" + kJournalDraftName),
      key_(std::move(scrambleKey)),
      policy_(&policy),
      settings_(FirstRunSettings()) {}

Board::~Board() {
  if (handle_ != 0) (void)CloseFile(files_, handle_);
}

// ---- Opening ----

Status Board::Open() {
  if (handle_ != 0) {
    (void)CloseFile(files_, handle_);
    handle_ = 0;
  }
  // New files of the store (message files, the index on the first save) are made so
  // that everyone who shares the store can use them.
  files_.ShareNewFiles(directory_.empty() ? "VORNMSG." : directory_ + "/VORNMSG.", indexPath_);
  readOnly_ = false;
  uint16_t code = OpenShared(files_, handle_, indexPath_, kOpenReadWriteDenyNone);
  if (code == DosAccessDenied) {
    // A reader who may not write the store (a user outside its group, a service
    // with the store mounted read-only) still reads it; its lock probe then takes a
    // read lock, which a descriptor open for reading can hold.
    if (OpenShared(files_, handle_, indexPath_, kOpenReadDenyNone) == DosOk) {
      readOnly_ = true;
      code = DosOk;
    }
  }
  if (code == DosFileNotFound) {
    // A new installation: nothing is shown until the first save creates the store.
    // The file that save creates is an ordinary one, and locks work on it.
    parametersNotSet_ = true;
    lockingAvailable_ = true;
    settings_ = FirstRunSettings();
    countRecord_ = IndexRecord{};
    return Status::NoStore();
  }
  if (code != DosOk) return Status::Failed(code);
  parametersNotSet_ = false;
  ProbeLocking();
  Status status = LoadSettings();
  // A board open for reading only cannot finish anything: it reads the store as it is.
  if (status.ok() && !readOnly_ && (files_.Exists(journalPath_) || files_.Exists(journalDraftPath_))) {
    // A program stopped in the middle of a condense or a save. Its work is finished
    // here when the count record is free; one attempt, without waiting: whoever
    // holds the lock is still at it.
    const bool locked = !lockingAvailable_ || LockRange(files_, handle_, static_cast<uint32_t>(RecordOffset(0)), kRecordSize) == DosOk;
    if (locked) {
      CondenseObserver quiet;
      (void)FinishInterruptedWork(quiet);  // what is left stays for the next program
      if (lockingAvailable_) (void)UnlockRange(files_, handle_, static_cast<uint32_t>(RecordOffset(0)), kRecordSize);
      status = LoadSettings();
    }
  }
  return status;
}

// Locks and unlocks record -7. A refusal because another instance holds the range
// still shows that locking works; only "not supported" turns it off. On a board
// open for reading only the lock is a read lock, the only kind its file can hold.
void Board::ProbeLocking() {
  const uint16_t code = LockRange(files_, handle_, 0, kRecordSize);
  lockingAvailable_ = code != DosFunctionNotSupported;
  if (code == DosOk) (void)UnlockRange(files_, handle_, 0, kRecordSize);
}

Status Board::LoadSettings() {
  IndexRecord count;
  Status status = ReadRecord(0, count);
  std::array<IndexRecord, 7> header;
  for (int32_t n = -7; n <= -1 && status.ok(); ++n) status = ReadRecord(n, header[static_cast<size_t>(n + 7)]);
  // Records whose read was given up come back empty and are taken as they are.
  countRecord_ = count;
  settings_ = DecodeSettings(header, count, key_);
  return status;
}

Status Board::ReadStoredSettings(Settings& settings) {
  IndexRecord count;
  Status status = ReadRecord(0, count);
  std::array<IndexRecord, 7> header;
  for (int32_t n = -7; n <= -1 && status.ok(); ++n) status = ReadRecord(n, header[static_cast<size_t>(n + 7)]);
  if (status.ok()) settings = DecodeSettings(header, count, key_);
  return status;
}

Status Board::RecordsInFile(int32_t& records) {
  records = 0;
  for (;;) {
    int32_t size = 0;
    const uint16_t code = SeekFile(files_, handle_, 2, size);
    if (code == DosOk) {
      if (size > RecordOffset(1)) records = static_cast<int32_t>((size - RecordOffset(1)) / kRecordSize);
      return Status::Ok();
    }
    if (!policy_->TryAgain(kRetryRead, code)) return Status::GaveUp(code);
  }
}

Status Board::TrustedCount(const IndexRecord& count, int32_t& n) {
  int32_t records = 0;
  const Status status = RecordsInFile(records);
  n = std::min<int32_t>({count.FirstDay, kMaxAnnouncements, records});
  return status;
}

// ---- The four record operations ----

Status Board::ReadRecord(int32_t n, IndexRecord& record) {
  std::string image;
  for (;;) {
    int32_t position = static_cast<int32_t>(RecordOffset(n));
    uint16_t code = SeekFile(files_, handle_, 0, position);
    if (code == DosOk) code = ReadBytes(files_, handle_, kRecordSize, image);
    if (code == DosOk) break;
    if (!policy_->TryAgain(kRetryRead, code)) {
      record = IndexRecord{};
      return Status::GaveUp(code);
    }
  }
  record = DecodeIndexRecord(image);
  return Status::Ok();
}

Status Board::WriteRecord(int32_t n, const IndexRecord& record) {
  const std::string image = EncodeIndexRecord(record);
  for (;;) {
    int32_t position = static_cast<int32_t>(RecordOffset(n));
    uint16_t code = SeekFile(files_, handle_, 0, position);
    if (code == DosOk) code = WriteBytes(files_, handle_, kRecordSize, image);
    if (code == DosOk) return Status::Ok();
    if (!policy_->TryAgain(kRetryRead, code)) return Status::GaveUp(code);
  }
}

Status Board::LockRecord(int32_t n) {
  if (!lockingAvailable_) return Status::Ok();
  for (;;) {
    const uint16_t code = LockRange(files_, handle_, static_cast<uint32_t>(RecordOffset(n)), kRecordSize);
    if (code == DosOk) return Status::Ok();
    if (!policy_->TryAgain(kRetryLock, code)) return Status::GaveUp(code);
  }
}

Status Board::UnlockRecord(int32_t n) {
  if (!lockingAvailable_) return Status::Ok();
  for (;;) {
    const uint16_t code = UnlockRange(files_, handle_, static_cast<uint32_t>(RecordOffset(n)), kRecordSize);
    if (code == DosOk) return Status::Ok();
    if (!policy_->TryAgain(kRetryUnlock, code)) return Status::GaveUp(code);
  }
}

Status Board::WriteLockedRecord(int32_t n, const IndexRecord& record) {
  const bool locked = LockRecord(n).ok();
  const Status written = WriteRecord(n, record);
  if (locked) (void)UnlockRecord(n);
  return written;
}

// ---- Reading ----

Status Board::ReadCounts(StoreCounts& counts) {
  counts = StoreCounts{};
  if (parametersNotSet_ || handle_ == 0) return Status::Ok();  // no store: as empty, and nothing is read
  IndexRecord count;
  Status status = ReadRecord(0, count);
  int32_t n = 0;
  const Status bounded = TrustedCount(count, n);
  if (status.ok()) status = bounded;
  counts.Records = static_cast<uint16_t>(n);
  counts.Removed = std::min<uint16_t>(count.LastDay, counts.Records);
  return status;
}

Status Board::ReadIndexRecord(int32_t n, IndexRecord& record) {
  if (handle_ == 0) {
    record = IndexRecord{};
    return Status::NoStore();
  }
  return ReadRecord(n, record);
}

void Board::LoadAnnouncement(int32_t n, const IndexRecord& record, Announcement& a) {
  ReadAheadBuffer buffer;
  uint16_t handle = 0;
  // Any failure to open (not only a missing file) is shown as a missing file.
  bool loaded = false;
  if (OpenSharedBuffered(files_, buffer, handle, MessageFileName(n), kOpenReadDenyNone) == DosOk) {
    // A read that fails (other than at the end of the file) is tried again under the
    // policy with the letter T; one given up goes on with what was delivered.
    const MessageReader read = [&](char* destination, size_t count) {
      size_t delivered = 0;
      for (;;) {
        uint16_t wanted = static_cast<uint16_t>(count - delivered);
        const uint16_t code = ReadBufferedBlock(files_, buffer, handle, destination + delivered, wanted);
        delivered += wanted;
        if (code < 2 || !policy_->TryAgain(kRetryText, code)) return delivered;
      }
    };
    loaded = DecodeMessageFile(read, key_, a);
    (void)CloseFile(files_, handle);
  }
  if (!loaded) FillFromIndexRecord(record, a);
  SetDatesFromRecord(record, a);
}

// ---- Changing ----

// The new file is made beside the old one under a name of its own, and only when it
// is complete on the disk does it take the old one's place: no reader ever meets
// half a file, and a crash leaves the old file or the new one.
Status Board::WriteMessageFile(int32_t n, const std::string& owner, const Announcement& a) {
  CriticalSection section;
  const std::string name = MessageFileName(n);
  if (name.size() > kMaxFileNameLength) return Status::Failed(DosPathNotFound);
  const std::string image = EncodeMessageFile(a, owner, key_);

  uint16_t handle = 0;
  std::string temporary;
  uint16_t code = DosFileExists;
  for (int attempt = 0; code == DosFileExists && attempt < kTemporaryNameAttempts; ++attempt) {
    temporary = name + ".tmp" + std::to_string(attempt);
    code = files_.CreateNew(temporary, handle);
  }
  if (code != DosOk) return Status::Failed(code);
  size_t done = 0;
  code = files_.Write(handle, image.data(), image.size(), done);
  if (code == DosOk && done < image.size()) code = DosDiskFull;
  if (code == DosOk) code = files_.Flush(handle);
  const uint16_t closed = files_.Close(handle);
  if (code == DosOk) code = closed;
  if (code == DosOk) code = files_.ReplaceFile(temporary, name);
  if (code != DosOk) {
    (void)files_.Delete(temporary);
    return Status::Failed(code);
  }
  return Status::Ok();
}

Status Board::AppendAnnouncement(const IndexRecord& record, const Announcement& a, int32_t& number) {
  number = 0;
  if (readOnly_) return Status::ReadOnly();
  if (parametersNotSet_ || handle_ == 0) return Status::NoStore();
  // A request to end the program waits until the message file, the record and the
  // count are all written, or nothing is.
  CriticalSection section;
  Status status = LockRecord(0);
  if (!status.ok()) return status;
  CondenseObserver quiet;
  status = FinishInterruptedWork(quiet);
  IndexRecord count;
  if (status.ok()) status = ReadRecord(0, count);
  int32_t n = 0;
  if (status.ok()) status = TrustedCount(count, n);
  if (!status.ok()) {
    (void)UnlockRecord(0);
    return status;
  }
  // Another station may have taken the last number since the caller looked.
  if (n >= kMaxAnnouncements) {
    (void)UnlockRecord(0);
    return Status::StoreFull();
  }
  ++n;
  // Drafts of this number's message file were left by an append that stopped while
  // writing (only appends, under the count record's lock, write beyond the count).
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    const std::string draft = MessageFileName(n) + ".tmp" + std::to_string(attempt);
    if (!files_.Exists(draft)) break;
    (void)files_.Delete(draft);
  }
  // The message file first: until the count says N + 1, a file of that number is
  // no announcement, and the next append replaces it. The record reaches the disk
  // before the count that takes it in, and the count before the append is confirmed.
  status = WriteMessageFile(n, record.Owner, a);
  if (status.ok()) status = WriteLockedRecord(n, record);
  if (status.ok()) {
    const uint16_t flushed = FlushFile(files_, handle_);
    if (flushed != DosOk) status = Status::Failed(flushed);
  }
  if (status.ok()) {
    count.FirstDay = static_cast<uint16_t>(n);
    count.LastDay = std::min<uint16_t>(count.LastDay, static_cast<uint16_t>(n - 1));
    status = WriteRecord(0, count);
  }
  if (status.ok()) {
    const uint16_t flushed = FlushFile(files_, handle_);
    if (flushed != DosOk) {
      // The count is written: the announcement is in the store, only perhaps not yet
      // on the disk. It stays, and the caller hears of the fault.
      (void)UnlockRecord(0);
      countRecord_ = count;
      number = n;
      return Status::Failed(flushed);
    }
  }
  (void)UnlockRecord(0);
  if (!status.ok()) {
    (void)files_.Delete(MessageFileName(n));
    return status;
  }
  countRecord_ = count;
  number = n;
  return Status::Ok();
}

Status Board::RewriteIndexRecord(int32_t n, const IndexRecord& record) {
  if (readOnly_) return Status::ReadOnly();
  CriticalSection section;
  return WriteLockedRecord(n, record);
}

Status Board::ChangeAnnouncement(int32_t n, const IndexRecord& record, const Announcement& a) {
  if (readOnly_) return Status::ReadOnly();
  CriticalSection section;
  const Status status = WriteMessageFile(n, record.Owner, a);
  if (!status.ok()) return status;
  return WriteLockedRecord(n, record);
}

Status Board::MarkRemoved(int32_t n, const IndexRecord& seen, IndexRecord record) {
  if (readOnly_) return Status::ReadOnly();
  // The count record is locked and read again first, so that removals on several
  // stations add up, and record n is read again under it: what the caller saw may
  // have been removed or condensed away meanwhile.
  CriticalSection section;
  Status status = LockRecord(0);
  if (!status.ok()) return status;
  CondenseObserver quiet;
  status = FinishInterruptedWork(quiet);
  IndexRecord count;
  if (status.ok()) status = ReadRecord(0, count);
  int32_t records = 0;
  if (status.ok()) status = TrustedCount(count, records);
  IndexRecord current;
  if (status.ok() && (n < 1 || n > records)) status = Status::Changed();
  if (status.ok()) status = ReadRecord(n, current);
  if (status.ok() && EncodeIndexRecord(current) != EncodeIndexRecord(seen)) status = Status::Changed();
  // The mark first, then the count: a program stopped between the two leaves the
  // removed count one short, which only says how much a condense would drop, and
  // never a count that claims a removal that did not happen.
  if (status.ok()) {
    record.Title = MarkTitle(RemovedMark, record.Title);
    status = WriteLockedRecord(n, record);
  }
  if (status.ok()) {
    count.LastDay = static_cast<uint16_t>(std::min<int32_t>(count.LastDay + 1, records));
    status = WriteRecord(0, count);
    if (status.ok()) countRecord_ = count;
  }
  (void)UnlockRecord(0);
  return status;
}

// ---- Condensing ----

Status Board::Condense(CondenseObserver& observer) {
  if (readOnly_) return Status::ReadOnly();
  // Without a store there is nothing to condense; above all, the settings header
  // must not be written, which would create one.
  if (parametersNotSet_ || handle_ == 0) return Status::Ok();

  // A request to end the program takes effect only once the pass is finished. A
  // program killed meanwhile leaves the journal, which the next one finishes.
  CriticalSection section;
  Status status = LockRecord(0);
  // Without the count record's lock others could append meanwhile: the pass does not start.
  if (!status.ok()) return status;
  status = FinishInterruptedWork(observer);
  if (status.ok()) status = CondenseLocked(observer);
  (void)UnlockRecord(0);
  return status;
}

Status Board::CondenseLocked(CondenseObserver& observer) {
  IndexRecord count;
  Status status = ReadRecord(0, count);
  int32_t n = 0;
  if (status.ok()) status = TrustedCount(count, n);
  Settings stored;
  if (status.ok()) status = ReadStoredSettings(stored);
  if (!status.ok()) return status;
  Journal journal;
  journal.plan.SelectedBefore = SelectedMessageNumber(stored);
  journal.plan.Records.resize(static_cast<size_t>(n));
  for (int32_t j = 1; j <= n; ++j) {
    status = ReadRecord(j, journal.plan.Records[static_cast<size_t>(j - 1)]);
    if (!status.ok()) return status;
  }
  const std::vector<IndexRecord>& records = journal.plan.Records;
  const auto removed = [](const IndexRecord& r) { return HasMark(r.Title, RemovedMark); };
  const auto firstRemoved = std::find_if(records.begin(), records.end(), removed);
  if (firstRemoved == records.end()) {
    // Nothing to drop, nothing moves: only the counts are set right.
    count.FirstDay = static_cast<uint16_t>(n);
    count.LastDay = 0;
    status = WriteRecord(0, count);
    if (status.ok()) countRecord_ = count;
    return status;
  }
  // The names under which moved files wait must be free: one that is not was left
  // by a journal that is lost, and may hold an announcement's text.
  for (auto it = firstRemoved; it != records.end(); ++it) {
    const auto j = static_cast<int32_t>(it - records.begin()) + 1;
    const std::string moved = MovedFileName(directory_, j);
    if (!removed(*it) && files_.Exists(moved)) {
      observer.StepFailed("a file is in the way: " + moved, DosFileExists, DosErrorText(DosFileExists));
      return Status::Failed(DosFileExists);
    }
  }
  const std::string plan = EncodeCondensePlan(journal.plan);
  bool placed = false;
  const uint16_t code = WriteJournal(plan, placed);
  if (code != DosOk) observer.StepFailed("cannot write " + journalPath_, code, ErrorText(code));
  // Once the journal has its name, the condense is under way, whoever finishes it.
  if (!placed) return Status::Failed(code);
  status = RunCondense(journal, plan.size(), observer, true);
  return code == DosOk ? status : Status::Failed(code);
}

Status Board::RunCondense(const Journal& journal, size_t layoutAt, CondenseObserver& observer, bool fresh) {
  const CondensePlan& plan = journal.plan;
  const auto n = static_cast<int32_t>(plan.Records.size());
  const auto record = [&](int32_t j) -> const IndexRecord& { return plan.Records[static_cast<size_t>(j - 1)]; };
  const auto removed = [&](int32_t j) { return HasMark(record(j).Title, RemovedMark); };
  Status result = Status::Ok();
  const auto fail = [&](Status status) {
    if (result.ok()) result = status;
  };

  CondenseLayout layout;
  if (journal.layout) {
    layout = *journal.layout;
  } else {
    // Step one: the files of removed records are deleted and the files of records
    // that go down are moved out of the way. Nothing here depends on another
    // record's step, so doing it again after a stop finds each file where the first
    // attempt left it. The layout follows from where the files are afterwards.
    int32_t i = 0;  // slots taken so far
    const auto place = [&](int32_t slot, int32_t from, bool renamed) {
      while (static_cast<int32_t>(layout.Slots.size()) < slot - 1) {
        layout.Slots.push_back(CondenseSlot{});
        ++layout.Removed;
      }
      layout.Slots.push_back(CondenseSlot{from, renamed});
      if (removed(from)) ++layout.Removed;
      i = slot;
    };
    for (int32_t j = 1; j <= n; ++j) {
      const std::string name = MessageFileName(j), moved = MovedFileName(directory_, j);
      if (removed(j)) {
        if (fresh) observer.Dropping(j, record(j));
        const uint16_t code = DeleteFile(files_, name);
        if (code != DosOk && (fresh || code != DosFileNotFound)) observer.FileFailed(name, "", code, ErrorText(code));
        if (files_.Exists(name)) {
          // A file that stays keeps its record, still marked removed.
          place(j, j, false);
          fail(Status::Failed(code != DosOk ? code : static_cast<uint16_t>(DosAccessDenied)));
        }
        continue;
      }
      // The lowest free slot; a name in the way (a file that is no message file of
      // this store) is passed over with a placeholder.
      int32_t slot = i + 1;
      while (slot < j && files_.Exists(MessageFileName(slot))) ++slot;
      if (slot < j) {
        if (fresh) observer.Moving(j, slot, record(j));
        if (!files_.Exists(moved)) {
          const uint16_t code = RenameFile(files_, name, moved);
          if (code != DosOk && (fresh || code != DosFileNotFound))
            observer.FileFailed(name, MessageFileName(slot), code, ErrorText(code));
          if (code != DosOk && code != DosFileNotFound) fail(Status::Failed(code));
        }
      }
      const bool atMoved = files_.Exists(moved), atName = files_.Exists(name);
      if (slot < j && !atMoved && atName) place(j, j, false);  // could not be moved: it stays
      else place(slot, j, atMoved && !atName);  // a file that was missing moves without one
    }
    layout.SelectedAfter = plan.SelectedBefore;
    if (plan.SelectedBefore >= 1 && plan.SelectedBefore <= n) {
      layout.SelectedAfter = 0;  // removed: a random one from now on
      for (size_t s = 0; s < layout.Slots.size(); ++s)
        if (layout.Slots[s].From == plan.SelectedBefore && !removed(plan.SelectedBefore))
          layout.SelectedAfter = static_cast<int32_t>(s + 1);
    }
    const uint16_t code = WriteJournalLayout(layoutAt, EncodeCondenseLayout(layout));
    if (code != DosOk) {
      // The journal goes on without its layout: the next program does step one again
      // (which finds everything done) and carries on.
      observer.StepFailed("cannot write " + journalPath_, code, ErrorText(code));
      fail(Status::Failed(code));
      return result;
    }
  }

  // Step two: each record to its slot, then its file from where it waits; then the
  // counts, the selected message, and the journal goes. What fails here leaves the
  // journal for the next program to finish.
  bool finished = true;
  const auto stepFailed = [&](const std::string& what, Status status) {
    observer.StepFailed(what, status.code, ErrorText(status.code));
    fail(status);
    finished = false;
  };
  for (size_t s = 0; s < layout.Slots.size(); ++s) {
    const CondenseSlot& slot = layout.Slots[s];
    const auto number = static_cast<int32_t>(s + 1);
    if (slot.From != number) {
      const Status written = WriteLockedRecord(number, slot.From != 0 ? record(slot.From) : PlaceholderRecord());
      if (!written.ok()) stepFailed("cannot write record " + std::to_string(number) + " of " + indexPath_, written);
    }
    if (!slot.Renamed) continue;
    const std::string moved = MovedFileName(directory_, slot.From);
    if (!files_.Exists(moved)) continue;  // in its place already
    const uint16_t code = RenameFile(files_, moved, MessageFileName(number));
    if (code != DosOk) {
      observer.FileFailed(moved, MessageFileName(number), code, ErrorText(code));
      fail(Status::Failed(code));
      finished = false;
    }
  }
  // The names and the records reach the disk before the count that relies on them.
  uint16_t code = FlushDirectoryOf(files_, indexPath_);
  if (code == DosOk) code = FlushFile(files_, handle_);
  if (code != DosOk) stepFailed("cannot flush " + indexPath_, Status::Failed(code));

  IndexRecord count;
  Status status = ReadRecord(0, count);
  if (status.ok()) {
    count.FirstDay = static_cast<uint16_t>(layout.Slots.size());
    count.LastDay = layout.Removed;
    status = WriteRecord(0, count);
  }
  if (status.ok()) countRecord_ = count;
  else stepFailed("cannot write the count record of " + indexPath_, status);

  if (layout.SelectedAfter != plan.SelectedBefore) {
    // The selected message follows its announcement, unless somebody chose another
    // one meanwhile.
    Settings stored;
    status = ReadStoredSettings(stored);
    if (status.ok() && SelectedMessageNumber(stored) == plan.SelectedBefore) {
      stored.SelectedMessage = std::to_string(layout.SelectedAfter);
      status = WriteHeaderRecords(EncodeSettingsHeader(stored, key_));
    }
    if (!status.ok()) stepFailed("cannot write the settings of " + indexPath_, status);
    if (SelectedMessageNumber(settings_) == plan.SelectedBefore)
      settings_.SelectedMessage = std::to_string(layout.SelectedAfter);
  }
  code = FlushFile(files_, handle_);
  if (code != DosOk) stepFailed("cannot flush " + indexPath_, Status::Failed(code));

  if (finished) {
    code = RemoveJournal();
    if (code != DosOk) stepFailed("cannot remove " + journalPath_, Status::Failed(code));
  }
  return result;
}

// ---- The journal ----

Status Board::FinishInterruptedWork(CondenseObserver& observer) {
  // A draft of a journal was never in force: its writer stopped before it was complete.
  if (files_.Exists(journalDraftPath_)) {
    const uint16_t code = DeleteFile(files_, journalDraftPath_);
    if (code != DosOk && code != DosFileNotFound) return Status::Failed(code);
  }
  if (!files_.Exists(journalPath_)) return Status::Ok();
  uint16_t handle = 0;
  uint16_t code = OpenShared(files_, handle, journalPath_, kOpenReadDenyNone);
  if (code == DosFileNotFound) return Status::Ok();  // finished meanwhile
  if (code != DosOk) return Status::Failed(code);
  std::string bytes;
  int32_t size = 0;
  code = SeekFile(files_, handle, 2, size);
  if (code == DosOk && static_cast<size_t>(size) <= kLargestJournal) {
    int32_t start = 0;
    code = SeekFile(files_, handle, 0, start);
    bytes.resize(static_cast<size_t>(size));
    size_t done = 0;
    if (code == DosOk) code = files_.Read(handle, bytes.data(), bytes.size(), done);
    bytes.resize(done);
  }
  (void)CloseFile(files_, handle);
  if (code != DosOk) return Status::Failed(code);

  Journal journal;
  size_t layoutAt = 0;
  if (!DecodeJournal(bytes, journal, layoutAt)) {
    // Not a journal this program wrote (a complete one is renamed into place only
    // once it is on the disk): nothing can be finished from it.
    code = RemoveJournal();
    return code == DosOk ? Status::Ok() : Status::Failed(code);
  }
  if (journal.kind == Journal::Kind::Settings) return ApplySettings(journal.settings);
  return RunCondense(journal, layoutAt, observer, false);
}

uint16_t Board::WriteJournal(const std::string& bytes, bool& placed) {
  placed = false;
  uint16_t handle = 0;
  uint16_t code = CreateNewFile(files_, handle, journalDraftPath_);
  if (code != DosOk) return code;
  size_t done = 0;
  code = files_.Write(handle, bytes.data(), bytes.size(), done);
  if (code == DosOk && done < bytes.size()) code = DosDiskFull;
  if (code == DosOk) code = FlushFile(files_, handle);
  const uint16_t closed = CloseFile(files_, handle);
  if (code == DosOk) code = closed;
  if (code == DosOk) code = RenameFile(files_, journalDraftPath_, journalPath_);
  placed = files_.Exists(journalPath_);
  if (code == DosOk) code = FlushDirectoryOf(files_, journalPath_);
  if (!placed) (void)DeleteFile(files_, journalDraftPath_);
  return code;
}

uint16_t Board::WriteJournalLayout(size_t at, const std::string& bytes) {
  uint16_t handle = 0;
  uint16_t code = OpenShared(files_, handle, journalPath_, kOpenReadWriteDenyNone);
  if (code != DosOk) return code;
  auto position = static_cast<int32_t>(at);
  code = SeekFile(files_, handle, 0, position);
  size_t done = 0;
  if (code == DosOk) code = files_.Write(handle, bytes.data(), bytes.size(), done);
  if (code == DosOk && done < bytes.size()) code = DosDiskFull;
  if (code == DosOk) code = FlushFile(files_, handle);
  const uint16_t closed = CloseFile(files_, handle);
  return code == DosOk ? closed : code;
}

uint16_t Board::RemoveJournal() {
  uint16_t code = DeleteFile(files_, journalPath_);
  if (code == DosFileNotFound) code = DosOk;
  if (code == DosOk) code = FlushDirectoryOf(files_, journalPath_);
  return code;
}

Status Board::ApplySettings(const SettingsIntent& intent) {
  Status status = WriteHeaderRecords(intent.Header);
  IndexRecord count;
  if (status.ok()) status = ReadRecord(0, count);
  if (status.ok()) {
    // The counts stay as they are: only the settings in the count record change.
    count.Owner = intent.Count.Owner;
    count.Title = intent.Count.Title;
    status = WriteRecord(0, count);
  }
  if (status.ok()) {
    countRecord_ = count;
    uint16_t code = FlushFile(files_, handle_);
    if (code == DosOk) code = RemoveJournal();
    if (code != DosOk) status = Status::Failed(code);
  }
  return status;
}

// ---- Settings ----

Status Board::OpenIndexFile() {
  if (handle_ != 0) (void)CloseFile(files_, handle_);
  handle_ = 0;
  const uint16_t opened = OpenShared(files_, handle_, indexPath_, kOpenReadWriteDenyNone);
  if (opened != DosOk) return Status::Failed(opened);
  // Start-up could not try the locks on a file that was not there: try them now.
  ProbeLocking();
  return Status::Ok();
}

// The first save: the whole index file (the settings and a count record of 0) is
// written under a name of its own and takes its name only when it is complete on
// the disk, so that no program ever opens half a store. `made` is false when
// another station made the store meanwhile: this save then goes to that one.
Status Board::MakeIndexFile(bool& made) {
  made = false;
  const std::array<IndexRecord, 7> header = EncodeSettingsHeader(settings_, key_);
  std::string image;
  for (const IndexRecord& record : header) image += EncodeIndexRecord(record);
  image += EncodeIndexRecord(EncodeCountRecordSettings(settings_, IndexRecord{}));

  uint16_t handle = 0;
  std::string draft;
  uint16_t code = DosFileExists;
  for (int attempt = 0; code == DosFileExists && attempt < kTemporaryNameAttempts; ++attempt) {
    draft = indexPath_ + ".tmp" + std::to_string(attempt);
    code = CreateNewFile(files_, handle, draft);
  }
  if (code != DosOk) return Status::Failed(code);
  size_t done = 0;
  code = files_.Write(handle, image.data(), image.size(), done);
  if (code == DosOk && done < image.size()) code = DosDiskFull;
  if (code == DosOk) code = FlushFile(files_, handle);
  const uint16_t closed = CloseFile(files_, handle);
  if (code == DosOk) code = closed;
  if (code == DosOk) {
    code = RenameFile(files_, draft, indexPath_);
    made = code == DosOk;
    // Another station was quicker: its store is the one.
    if (!made && files_.Exists(indexPath_)) code = DosOk;
  }
  if (!made) (void)DeleteFile(files_, draft);
  if (code == DosOk && made) code = FlushDirectoryOf(files_, indexPath_);
  if (code != DosOk) return Status::Failed(code);
  return OpenIndexFile();
}

Status Board::WriteHeaderRecords(const std::array<IndexRecord, 7>& header) {
  for (int32_t n = -7; n <= -1; ++n) {
    const Status written = WriteLockedRecord(n, header[static_cast<size_t>(n + 7)]);
    if (!written.ok()) return written;
  }
  return Status::Ok();
}

Status Board::SaveSettings(const Settings& settings) {
  if (readOnly_) return Status::ReadOnly();
  // The header records and the count record go out as one step: a request to end
  // the program waits until both are written and unlocked, and a program that is
  // killed meanwhile leaves the journal, from which the next one finishes the save.
  CriticalSection section;
  Settings saved = settings;
  NormaliseSettings(saved);
  if (parametersNotSet_) {
    settings_ = saved;
    bool made = false;
    const Status status = MakeIndexFile(made);
    if (!status.ok()) return status;
    parametersNotSet_ = false;
    if (made) {
      countRecord_ = EncodeCountRecordSettings(settings_, IndexRecord{});
      return Status::Ok();
    }
  }
  settings_ = saved;

  // Under the count record's lock, so that its counts stay as another station may
  // just have changed them, and so that the save and a journal left by a stopped
  // program never meet.
  Status status = LockRecord(0);
  if (!status.ok()) return status;
  CondenseObserver quiet;
  status = FinishInterruptedWork(quiet);
  IndexRecord count;
  if (status.ok()) status = ReadRecord(0, count);
  if (status.ok()) {
    SettingsIntent intent;
    intent.Header = EncodeSettingsHeader(settings_, key_);
    intent.Count = EncodeCountRecordSettings(settings_, count);
    bool placed = false;
    const uint16_t code = WriteJournal(EncodeSettingsIntent(intent), placed);
    if (placed) status = ApplySettings(intent);
    if (code != DosOk) status = Status::Failed(code);
  }
  (void)UnlockRecord(0);
  return status;
}

// ---- The store's own files ----

bool Board::IsOwnFile(const std::string& name) {
  if (name.empty()) return false;
  std::string resolved;
  if (files_.ResolvePath(name, resolved) != DosOk) resolved = name;

  // A name of the store's in the store's directory, whether or not it exists yet.
  const std::string storeDirectory = directory_.empty() ? "." : directory_;
  FileIdentity directory, target;
  if (files_.Identify(storeDirectory, directory) == DosOk && files_.Identify(ParentOf(resolved), target) == DosOk &&
      directory.SameFile(target) && UpperCase(BaseName(resolved)).rfind("VORNMSG.", 0) == 0)
    return true;

  // The file itself, under any name: the index file or a message file.
  FileIdentity file;
  if (files_.Identify(resolved, file) != DosOk) return false;
  FileIdentity own;
  if (files_.Identify(indexPath_, own) == DosOk && own.SameFile(file)) return true;
  for (int32_t n = 1; n <= kMaxAnnouncements; ++n)
    if (files_.Identify(MessageFileName(n), own) == DosOk && own.SameFile(file)) return true;
  return false;
}

uint16_t Board::Identify(const std::string& name, FileIdentity& identity) {
  return files_.Identify(name.empty() ? "." : name, identity);
}

}  // namespace vorn
