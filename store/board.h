// An open store: the index file VORNMSG.NDX with its settings and counts, and the
// message files beside it. Every protocol by which the programs read and change a
// store is one operation here, written once: reading the counts and the records,
// loading an announcement, appending, rewriting, marking removed, condensing and
// saving the settings. Nothing here draws, waits on its own or ends the program:
// each operation answers a Status, and how long a failed call is tried again is
// the caller's RetryPolicy.
//
// Locking protocol. Every change holds a byte-range lock on each 120-byte record it
// writes, for the length of the write. The operations that depend on the count of
// records (append, mark removed, condense, and the save of the settings' count
// record) lock the count record (record 0) first and keep it across their whole
// sequence; a record is locked after the count record and released before it, so
// two stations never wait on each other for good. Readers take no locks: a read of
// a locked record fails and is tried again under the policy.
#pragma once
#include <cstdint>
#include <string>

#include "platform/files.h"
#include "store/index_record.h"
#include "store/message_file.h"
#include "store/retry_policy.h"
#include "store/settings_header.h"
#include "store/status.h"

namespace vorn {

// N, the records in use (removed ones included), and how many of them are marked
// removed since the last condense.
struct StoreCounts {
  uint16_t Records = 0;
  uint16_t Removed = 0;
};

// What a condense reports while it runs, record by record. Each event comes before
// the step it announces, so that an observer that shows it (and pauses for a reader)
// does so before the files change.
class CondenseObserver {
 public:
  virtual ~CondenseObserver() = default;
  // Record `from` is marked removed: it is dropped and its message file deleted.
  virtual void Dropping(int32_t /*from*/, const IndexRecord& /*record*/) {}
  // Record `from` moves down to number `to`, with its message file.
  virtual void Moving(int32_t /*from*/, int32_t /*to*/, const IndexRecord& /*record*/) {}
  // A message file could not be deleted (`to` empty) or renamed to `to`.
  virtual void FileFailed(const std::string& /*from*/, const std::string& /*to*/, uint16_t /*code*/) {}
};

class Board {
 public:
  // The store in `directory` ('/' separated, without a trailing '/'; empty for the
  // current directory), reached through `files`, its texts scrambled with
  // `scrambleKey`. Nothing is opened until Open.
  Board(FileSystem& files, std::string directory, std::string scrambleKey, RetryPolicy& policy);
  ~Board();  // closes the index file
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // Opens the index file for reading and writing, tries whether byte-range locks
  // work there, and loads the settings and the count record. A user who may read
  // the index file but not write it (its modes, a read-only mount) gets it opened
  // for reading only: the board is then ReadOnly, its probe takes a read lock, and
  // every changing operation answers ReadOnly. NoStore when there is no index file
  // yet: the settings are then the first-run defaults, and the first SaveSettings
  // creates the store. Failed when the file is there but cannot be opened at all.
  [[nodiscard]] Status Open();

  void SetRetryPolicy(RetryPolicy& policy) { policy_ = &policy; }
  RetryPolicy& Policy() const { return *policy_; }

  const std::string& Directory() const { return directory_; }
  const std::string& IndexPath() const { return indexPath_; }
  std::string MessageFileName(int32_t n) const { return vorn::MessageFileName(directory_, n); }
  const std::string& ScrambleKey() const { return key_; }
  // No store has been saved yet in the directory.
  bool ParametersNotSet() const { return parametersNotSet_; }
  // The start-up probe found that the file system refuses byte-range locks: the
  // store then works without them.
  bool LockingAvailable() const { return lockingAvailable_; }
  bool IsOpen() const { return handle_ != 0; }
  // The index file is open for reading only: this user may read the store but not
  // change it.
  bool ReadOnly() const { return readOnly_; }

  // The settings as loaded (or the first-run defaults) and as last saved. Changes
  // made here stay in memory until SaveSettings.
  Settings& settings() { return settings_; }
  const Settings& settings() const { return settings_; }
  // The count record as this program last read it under the lock, or at Open.
  const IndexRecord& CountRecord() const { return countRecord_; }

  // ---- Reading. No locks are taken. ----
  [[nodiscard]] Status ReadCounts(StoreCounts& counts);
  // Record n; a read given up leaves the record empty.
  [[nodiscard]] Status ReadIndexRecord(int32_t n, IndexRecord& record);
  // Fills `a` from message file n, whose index record is `record`. A message file
  // that is missing, cannot be opened or is damaged before its text gives the
  // record's data with the not-available text; a text cut short is shown as far as
  // it goes. The working dates always come from the record. Never fails.
  void LoadAnnouncement(int32_t n, const IndexRecord& record, Announcement& a);

  // ---- Changing. On a ReadOnly board each of these answers ReadOnly at once and
  // touches no file. ----
  // Appends `record` as number N + 1 with its message file from `a`: under the count
  // record's lock, the message file is written first (to a temporary file, renamed
  // into place), then the record, then the new count. Nothing is committed unless
  // every step succeeded. StoreFull when N is already the most. `number` receives
  // the new number.
  [[nodiscard]] Status AppendAnnouncement(const IndexRecord& record, const Announcement& a, int32_t& number);
  // Rewrites record n under its own lock (an approval).
  [[nodiscard]] Status RewriteIndexRecord(int32_t n, const IndexRecord& record);
  // Rewrites message file n from `a` and then record n under its own lock (a change).
  [[nodiscard]] Status ChangeAnnouncement(int32_t n, const IndexRecord& record, const Announcement& a);
  // Marks record n removed: under the count record's lock, the removed count goes up
  // by one and the record is written with its title led by the removed mark.
  // Nothing is written when the count record could not be locked, read or written.
  [[nodiscard]] Status MarkRemoved(int32_t n, IndexRecord record);
  // Drops the removed records with their message files and renumbers the rest from
  // 1 without gaps, under the count record's lock; the selected message follows its
  // announcement. The records are all read before anything changes, so a pass that
  // cannot read them changes nothing.
  [[nodiscard]] Status Condense(CondenseObserver& observer);
  // Writes the settings: the header records and the count record's settings. The
  // first save creates the index file and starts the counts at 0.
  [[nodiscard]] Status SaveSettings(const Settings& settings);

  // Whether writing to `name` would write one of the store's files: decided by
  // device and inode of what the name resolves to, so that links and other
  // spellings of a name are caught, and by the store's own names in its directory.
  bool IsOwnFile(const std::string& name);
  // What one of the store's names leads to (the index file, a message file, the
  // store's directory as Directory() names it, "" for the current one): device,
  // inode, owner and modification time, through the store's own file system.
  uint16_t Identify(const std::string& name, FileIdentity& identity);

 private:
  // The four record operations: each tries its call and asks the policy after a
  // failure.
  Status ReadRecord(int32_t n, IndexRecord& record);
  Status WriteRecord(int32_t n, const IndexRecord& record);
  Status LockRecord(int32_t n);
  Status UnlockRecord(int32_t n);
  // Locks, writes and unlocks record n; a lock given up still writes, as the record
  // layer always has.
  Status WriteLockedRecord(int32_t n, const IndexRecord& record);
  Status WriteMessageFile(int32_t n, const std::string& owner, const Announcement& a);
  Status WriteSettingsHeader();
  Status MakeIndexFile();
  void ProbeLocking();
  Status LoadSettings();

  FileSystem& files_;
  std::string directory_;
  std::string indexPath_;
  std::string key_;
  RetryPolicy* policy_;
  uint16_t handle_ = 0;
  bool parametersNotSet_ = false;
  bool lockingAvailable_ = true;
  bool readOnly_ = false;
  bool createdIndexFile_ = false;  // this program made the index file on its first save
  Settings settings_;
  IndexRecord countRecord_;
};

}  // namespace vorn
