// A host for tests: the program path, the server, the login name and the random
// seed are whatever the test sets.
#pragma once
#include <functional>
#include <map>
#include <string>

#include "platform/host.h"

namespace vorn::testing {

class FakeHost : public Host {
 public:
  std::string executablePath = "/srv/board/vornbrd";
  std::string server = "fileserver";
  std::string login = "jsmith";
  uint32_t seed = 1;
  std::string lastDirectoryAsked;
  int storePrivilegeDrops = 0;
  std::function<void()> onDropStorePrivilege;  // runs at each drop

  std::string ExecutablePath() override { return executablePath; }
  std::string ServerName(const std::string& directory) override {
    lastDirectoryAsked = directory;
    return server;
  }
  std::string LoginName() override { return login; }
  uint32_t RandomSeed() override { return seed; }
  void DropStorePrivilege() override {
    ++storePrivilegeDrops;
    if (onDropStorePrivilege) onDropStorePrivilege();
  }
};

}  // namespace vorn::testing
