/*
 * Drops supplementary groups, then sets group and user, and checks both user ids took effect.
 */
#include "support/run_as.h"

#include <grp.h>
#include <unistd.h>

namespace vorn::testing {

bool BecomeUser(const RunAs& user) {
  return setgroups(0, nullptr) == 0 && setgid(user.gid) == 0 && setuid(user.uid) == 0 && getuid() == user.uid &&
         geteuid() == user.uid;
}

}  // namespace vorn::testing
