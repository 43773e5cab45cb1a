// The two groups of a board installed set-group-ID to a group of its own (the
// protected store): the user's own group, which is the real group, and the
// program's group, which is the effective and saved group at start. The program's
// group is for the store's files alone. Every file the user names is reached with
// the user's own group (user_files.h), and once nothing of the store remains to be
// done the program's group is given up for good.
//
// The effective group stays the program's between those calls on purpose: the C
// library and ncurses decide whether to trust the environment (TERMINFO,
// TERMINFO_DIRS, $HOME/.terminfo, LOCPATH, ...) by comparing the real and
// effective ids at the moment they look, and a set-ID program must never read a
// terminal description or a locale that the user chose by a path.
#pragma once
#include <sys/types.h>

#include <string>

namespace vorn {

// Switches the effective group to the user's own and back, around the calls that
// reach a file the user named.
class GroupSwitch {
 public:
  virtual ~GroupSwitch() = default;
  // False when the user's own group could not be taken: the call must not be made.
  virtual bool EnterUserGroup() = 0;
  virtual void LeaveUserGroup() = 0;
};

class GroupPrivilege : public GroupSwitch {
 public:
  // The process's groups as it started. The first call takes them, so it must come
  // before anything changes them (the program entry makes it first).
  static GroupPrivilege& OfProcess();

  // Started with an effective group other than the real one.
  bool Protected() const { return protected_; }
  // The program's group, whether it is still held.
  bool Dropped() const { return dropped_; }

  // Once, at the start of a protected run: no core dump and no memory that the user
  // could read through /proc or ptrace, and nothing the program makes for the store
  // open to others (the user's own umask comes back for the files the user names).
  void Harden();

  // The user's own group (and umask) for the calls that reach a file the user
  // named; LeaveUserGroup takes the program's group again unless it was dropped.
  bool EnterUserGroup() override;
  void LeaveUserGroup() override;

  // Real, effective and saved group all become the user's own: nothing of the store
  // can be opened any more. Files already open stay usable. False when the kernel
  // refused, which a caller must treat as fatal.
  bool DropForGood();

 private:
  GroupPrivilege();
  void KeepUndumpable() const;

  gid_t real_ = 0;
  gid_t program_ = 0;
  bool protected_ = false;
  bool dropped_ = false;
  mode_t userMask_ = 022;
};

// The C library's secure mode: the program was started set-user-ID or
// set-group-ID (or with other rights that the start granted). Taken at the first
// call, which must come before any change of the groups.
bool SecureRun();

// Why this process must not run as it was started, or empty: a set-user-ID start
// (the board only knows how to confine a group), or a set-group-ID start without a
// store directory fixed when the program was built (`buildStoreDirectory`).
std::string ProtectedRunRefusal(const std::string& buildStoreDirectory);

}  // namespace vorn
