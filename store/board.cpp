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
  return LoadSettings();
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
  const Status status = ReadRecord(0, count);
  counts.Records = count.FirstDay;
  counts.Removed = count.LastDay;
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
  IndexRecord count;
  status = ReadRecord(0, count);
  if (!status.ok()) {
    (void)UnlockRecord(0);
    return status;
  }
  // Another station may have taken the last number since the caller looked.
  if (count.FirstDay >= kMaxAnnouncements) {
    (void)UnlockRecord(0);
    return Status::StoreFull();
  }
  const auto n = static_cast<int32_t>(count.FirstDay + 1);
  // The message file first: until the count says N + 1, a file of that number is
  // no announcement, and the next append replaces it.
  status = WriteMessageFile(n, record.Owner, a);
  if (status.ok()) status = WriteLockedRecord(n, record);
  if (status.ok()) {
    count.FirstDay = static_cast<uint16_t>(n);
    status = WriteRecord(0, count);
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

Status Board::MarkRemoved(int32_t n, IndexRecord record) {
  if (readOnly_) return Status::ReadOnly();
  // The count record is locked and read again first, so that removals on several
  // stations add up; writing back a count record whose read was given up would wipe
  // the store's counts.
  CriticalSection section;
  Status status = LockRecord(0);
  if (!status.ok()) return status;
  IndexRecord count;
  status = ReadRecord(0, count);
  if (status.ok()) {
    count.LastDay = static_cast<uint16_t>(count.LastDay + 1);
    status = WriteRecord(0, count);
  }
  if (status.ok()) {
    countRecord_ = count;
    record.Title = MarkTitle(RemovedMark, record.Title);
    status = WriteLockedRecord(n, record);
  }
  (void)UnlockRecord(0);
  return status;
}

Status Board::Condense(CondenseObserver& observer) {
  if (readOnly_) return Status::ReadOnly();
  // Without a store there is nothing to condense; above all, the settings header
  // must not be written, which would create one.
  if (parametersNotSet_ || handle_ == 0) return Status::Ok();
  const int32_t oldSelected = SelectedMessageNumber(settings_);
  int32_t newSelected = oldSelected;

  // The whole pass is one step: a request to end the program takes effect only once
  // the count record is written and unlocked and the settings follow it.
  CriticalSection section;
  Status status = LockRecord(0);
  // Without the count record's lock others could append meanwhile: the pass does not start.
  if (!status.ok()) return status;
  IndexRecord count;
  status = ReadRecord(0, count);
  const int32_t n = count.FirstDay;
  std::vector<IndexRecord> records(static_cast<size_t>(n) + 1);
  for (int32_t j = 1; j <= n && status.ok(); ++j) status = ReadRecord(j, records[static_cast<size_t>(j)]);
  if (!status.ok()) {
    (void)UnlockRecord(0);
    return status;
  }

  int32_t i = 0;
  for (int32_t j = 1; j <= n; ++j) {
    const IndexRecord& record = records[static_cast<size_t>(j)];
    if (HasMark(record.Title, RemovedMark)) {
      observer.Dropping(j, record);
      const std::string name = MessageFileName(j);
      const uint16_t code = DeleteFile(files_, name);
      if (code != DosOk) observer.FileFailed(name, "", code);
      if (j == oldSelected) newSelected = 0;
      continue;
    }
    ++i;
    if (i == j) continue;  // stays where it is
    observer.Moving(j, i, record);
    (void)WriteLockedRecord(i, record);
    const std::string from = MessageFileName(j), to = MessageFileName(i);
    const uint16_t code = RenameFile(files_, from, to);
    if (code != DosOk) observer.FileFailed(from, to, code);
    if (j == oldSelected) newSelected = i;
  }
  // The renamed and deleted files reach the disk before the count that relies on them.
  (void)FlushDirectoryOf(files_, indexPath_);
  count.FirstDay = static_cast<uint16_t>(i);
  count.LastDay = 0;
  status = WriteRecord(0, count);
  (void)UnlockRecord(0);
  countRecord_.FirstDay = count.FirstDay;
  countRecord_.LastDay = count.LastDay;

  if (newSelected != oldSelected) {
    settings_.SelectedMessage = std::to_string(newSelected);
    const Status saved = WriteSettingsHeader();
    if (status.ok()) status = saved;
  }
  return status;
}

// ---- Settings ----

// Makes the index file on a first save, unless another station made it meanwhile.
Status Board::MakeIndexFile() {
  uint16_t made = 0;
  const uint16_t code = CreateNewFile(files_, made, indexPath_);
  createdIndexFile_ = code == DosOk;
  if (createdIndexFile_) {
    (void)CloseFile(files_, made);
  } else if (code != DosFileExists) {
    return Status::Failed(code);
  }
  if (handle_ != 0) (void)CloseFile(files_, handle_);
  handle_ = 0;
  const uint16_t opened = OpenShared(files_, handle_, indexPath_, kOpenReadWriteDenyNone);
  if (opened != DosOk) return Status::Failed(opened);
  // Start-up could not try the locks on a file that was not there: try them now.
  ProbeLocking();
  return Status::Ok();
}

Status Board::WriteSettingsHeader() {
  CriticalSection section;
  const std::array<IndexRecord, 7> header = EncodeSettingsHeader(settings_, key_);
  Status status = Status::Ok();
  for (int32_t n = -7; n <= -1; ++n) {
    const Status written = WriteLockedRecord(n, header[static_cast<size_t>(n + 7)]);
    if (status.ok()) status = written;
  }
  return status;
}

Status Board::SaveSettings(const Settings& settings) {
  if (readOnly_) return Status::ReadOnly();
  // The header records and the count record go out as one step: a request to end
  // the program waits until both are written and unlocked.
  CriticalSection section;
  if (parametersNotSet_) {
    const Status made = MakeIndexFile();
    if (!made.ok()) return made;
  }
  settings_ = settings;
  NormaliseSettings(settings_);
  Status status = WriteSettingsHeader();

  // The count record's settings, under its lock; its counts stay as another
  // station may just have changed them, unless this program made the file.
  const Status locked = LockRecord(0);
  if (!locked.ok()) return status.ok() ? locked : status;
  IndexRecord count;
  const Status read = ReadRecord(0, count);
  if (!read.ok()) {
    (void)UnlockRecord(0);
    return status.ok() ? read : status;
  }
  count = EncodeCountRecordSettings(settings_, count);
  if (parametersNotSet_) {
    if (createdIndexFile_) {
      count.FirstDay = 0;
      count.LastDay = 0;
    }
    createdIndexFile_ = false;
    parametersNotSet_ = false;
  }
  const Status written = WriteRecord(0, count);
  (void)UnlockRecord(0);
  if (written.ok()) countRecord_ = count;
  return status.ok() ? written : status;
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
