// Running a program as another user than the test's, for tests of a board installed
// set-group-ID: the test (root) starts the program as a user it created.
#pragma once
#include <sys/types.h>

namespace vorn::testing {

struct RunAs {
  uid_t uid = 0;
  gid_t gid = 0;  // the user's own group; no supplementary groups
};

// Becomes that user: no supplementary groups, then the group, then the user. Only
// async-signal-safe calls, for a child between fork and exec. False when refused.
bool BecomeUser(const RunAs& user);

}  // namespace vorn::testing
