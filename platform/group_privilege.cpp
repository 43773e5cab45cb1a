#include "platform/group_privilege.h"

#include <sys/auxv.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {
namespace {

// Nothing the program makes for the store may give others any right.
constexpr mode_t kClosedToOthers = 007;

}  // namespace

GroupPrivilege::GroupPrivilege() {
  gid_t real = 0, effective = 0, saved = 0;
  getresgid(&real, &effective, &saved);
  real_ = real;
  program_ = effective;
  protected_ = real != effective;
  // umask can only be read by setting it.
  userMask_ = umask(022);
  umask(userMask_);
}

GroupPrivilege& GroupPrivilege::OfProcess() {
  static GroupPrivilege privilege;
  return privilege;
}

// The kernel makes a set-ID program undumpable at its start, but every later change
// of the effective group sets the flag back to the system's fs.suid_dumpable, which
// an administrator may have set to 1. So it is set again after each change.
void GroupPrivilege::KeepUndumpable() const { prctl(PR_SET_DUMPABLE, 0, 0, 0, 0); }

void GroupPrivilege::Harden() {
  if (!protected_) return;
  KeepUndumpable();
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
  umask(userMask_ | kClosedToOthers);
}

bool GroupPrivilege::EnterUserGroup() {
  if (!protected_ || dropped_) return true;
  // setegid also sets the group that the kernel checks file access with.
  const bool entered = setegid(real_) == 0 && getegid() == real_;
  KeepUndumpable();
  if (!entered) {
    LeaveUserGroup();
    return false;
  }
  umask(userMask_);
  return true;
}

void GroupPrivilege::LeaveUserGroup() {
  if (!protected_ || dropped_) return;
  // Should taking the program's group back fail, the store's files are refused from
  // then on: a safe failure.
  (void)setegid(program_);
  KeepUndumpable();
  umask(userMask_ | kClosedToOthers);
}

bool GroupPrivilege::DropForGood() {
  if (!protected_ || dropped_) return true;
  const bool dropped = setresgid(real_, real_, real_) == 0;
  KeepUndumpable();
  gid_t real = 0, effective = 0, saved = 0;
  getresgid(&real, &effective, &saved);
  if (!dropped || real != real_ || effective != real_ || saved != real_) return false;
  dropped_ = true;
  umask(userMask_);
  return true;
}

bool SecureRun() {
  static const bool secure =
      getauxval(AT_SECURE) != 0 || getuid() != geteuid() || getgid() != getegid();
  return secure;
}

std::string ProtectedRunRefusal(const std::string& buildStoreDirectory) {
  if (getuid() != geteuid())
    return "vornbrd: this program must not be installed set-user-ID; install it set-group-ID "
           "to the board's group (mode 2755)";
  if (SecureRun() && buildStoreDirectory.empty())
    return "vornbrd: a set-group-ID board needs the store's directory fixed when it is built "
           "(VORN_STORE_DIR)";
  return std::string();
}

}  // namespace vorn
