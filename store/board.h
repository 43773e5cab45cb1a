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
//
// Crash safety. Every change leaves the store consistent after each of its steps,
// so that a program stopped anywhere (killed, crashed, a power cut) leaves a store
// that the next program takes as it is, or finishes. An append commits with its
// count; a removal with its record. A condense and a settings save first write what
// they are about to do to the journal VORNMSG.JNL (store/journal.h) and make it
// durable; whoever next takes the count record's lock (Open, and every operation
// that locks it) and finds a journal finishes that work first. Every step of it can
// be done twice: a file already moved or deleted is passed over.
//
// Bounds. The count of records is trusted only up to 999 and up to the records the
// index file holds: whatever a damaged count record says, no operation reads or
// writes past them, and only an append makes the file grow, by one record.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/files.h"
#include "store/index_record.h"
#include "store/journal.h"
#include "store/message_file.h"
#include "store/retry_policy.h"
#include "store/settings_header.h"
#include "store/status.h"

namespace vorn {

// N, the records in use (removed ones included), and how many of them are marked
// removed since the last condense. N is the count record's, but never more than 999
// nor than the records the index file holds; the removed count never more than N.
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
  // A message file could not be deleted (`to` empty) or renamed to `to`; `reason`
  // is the system's word for `code`. A file that was not there (code 2) only goes
  // without saying; any other failure keeps the record where its file is (a removed
  // one stays, still marked removed), or, for a file that waits under its moved
  // name, leaves the journal for the next program to finish.
  virtual void FileFailed(const std::string& /*from*/, const std::string& /*to*/, uint16_t /*code*/,
                          const std::string& /*reason*/) {}
  // A step other than a message file failed (the journal, a record of the index
  // file); `what` says which. The condense stops there.
  virtual void StepFailed(const std::string& /*what*/, uint16_t /*code*/, const std::string& /*reason*/) {}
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
  // A journal left by a program that stopped is finished first when the count
  // record can be locked at once; when another program holds it, that one is at
  // work and the store is taken as it is.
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
  const std::string& JournalPath() const { return journalPath_; }
  // The system's words for an error code that one of this store's calls answered.
  std::string ErrorText(uint16_t code) { return files_.ErrorText(code); }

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
  // Marks record n removed: under the count record's lock, the record is written
  // with its title led by the removed mark, and then the removed count goes up by
  // one. `seen` is record n as the caller read it: when the record on disk is no
  // longer that one (another station removed or changed it, or a condense moved
  // another announcement into its place), nothing is written and the answer is
  // Changed. Nothing is written either when the count record could not be locked or
  // read, or n lies outside 1 to N.
  [[nodiscard]] Status MarkRemoved(int32_t n, const IndexRecord& seen, IndexRecord record);
  // Drops the removed records with their message files and renumbers the rest from
  // 1 without gaps, under the count record's lock; the selected message follows its
  // announcement. The records are all read and the journal written before anything
  // changes, so a pass that cannot read them or write the journal changes nothing.
  // A record whose message file cannot be deleted or moved keeps its place with its
  // file (the records before it then keep a placeholder); the answer is then Failed
  // with the first such error, once the rest is done.
  [[nodiscard]] Status Condense(CondenseObserver& observer);
  // Writes the settings: the header records and the count record's settings, under
  // the count record's lock and through the journal, so that they change together.
  // The first save creates the index file, complete, under its name at once, with
  // the counts at 0.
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
  Status WriteHeaderRecords(const std::array<IndexRecord, 7>& header);
  Status MakeIndexFile(bool& made);
  Status OpenIndexFile();
  void ProbeLocking();
  Status LoadSettings();
  // The settings as the index file holds them now.
  Status ReadStoredSettings(Settings& settings);
  // How many whole announcement records the index file holds, and N as far as it is
  // to be trusted.
  Status RecordsInFile(int32_t& records);
  Status TrustedCount(const IndexRecord& count, int32_t& n);

  // ---- The journal. Each of these runs with the count record locked. ----
  // Finishes the work that a journal left by a stopped program describes.
  Status FinishInterruptedWork(CondenseObserver& observer);
  // Writes the journal under its name, durable when the answer is 0; `placed`: it
  // has its name (perhaps not yet durably), and the work it describes must be done.
  uint16_t WriteJournal(const std::string& bytes, bool& placed);
  uint16_t WriteJournalLayout(size_t at, const std::string& bytes);
  uint16_t RemoveJournal();
  Status CondenseLocked(CondenseObserver& observer);
  // Moves the files out of the way and works out the layout, unless the journal
  // holds it; then puts everything in its place. `fresh`: the first run, which
  // tells the observer of every record; a run that finishes a journal tells only of
  // failures.
  Status RunCondense(const Journal& journal, size_t layoutAt, CondenseObserver& observer, bool fresh);
  Status ApplySettings(const SettingsIntent& intent);

  FileSystem& files_;
  std::string directory_;
  std::string indexPath_;
  std::string journalPath_;
  std::string journalDraftPath_;
  std::string key_;
  RetryPolicy* policy_;
  uint16_t handle_ = 0;
  bool parametersNotSet_ = false;
  bool lockingAvailable_ = true;
  bool readOnly_ = false;
  Settings settings_;
  IndexRecord countRecord_;
};

}  // namespace vorn
