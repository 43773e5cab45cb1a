// The host as Linux shows it: the running executable, the file server of a
// directory, the login name of the real user, and a seed from the clock.
//
// A secure run (the program installed set-group-ID, see group_privilege.h) takes
// nothing from the environment: the store is the directory fixed when the program
// was built (VORNBRD_DIR is ignored, with one line on standard error), the home
// directory is the password entry's, and EnvironmentVariable answers nothing.
#pragma once
#include <string>
#include <utility>

#include "platform/host.h"

namespace vorn {

class PosixHost : public Host {
 public:
  // The store's directory fixed when the program was built: VORN_STORE_DIR, or
  // `buildStoreDirectory` for a build that fixes another one.
  PosixHost();
  explicit PosixHost(std::string buildStoreDirectory) : buildStoreDirectory_(std::move(buildStoreDirectory)) {}
  const std::string& BuildStoreDirectory() const { return buildStoreDirectory_; }

  std::string ExecutablePath() override;  // /proc/self/exe
  std::string ServerName(const std::string& directory) override;
  std::string LoginName() override;       // of the real user
  uint32_t RandomSeed() override;
  std::optional<std::string> EnvironmentVariable(const std::string& name) override;
  std::string HomeDirectory() override;  // $HOME when it is set, else the password entry's
  // VORNBRD_DIR when set, else the directory fixed when the program was built, else
  // the program's own directory. A secure run: the directory fixed when it was built.
  std::string StoreDirectory() override;
  void DropStorePrivilege() override;  // the program's group, for good; ends the program if refused

 private:
  std::string buildStoreDirectory_;
  bool ignoredNoted_ = false;  // the line about an ignored VORNBRD_DIR was written
};

// The store's directory by the rule of StoreDirectory: `fromEnvironment` (null when
// VORNBRD_DIR is not set) when it is not empty, else `buildDefault` when that is not
// empty, else `programDirectory`. A relative choice is taken from
// `currentDirectory` (when known); trailing '/' are dropped (the root stays "/").
std::string ChooseStoreDirectory(const char* fromEnvironment, const std::string& buildDefault,
                                 const std::string& programDirectory, const std::string& currentDirectory);

// The file server of `directory` as /proc/self/mountinfo (text `mountInfo`) tells it:
// the host part of an NFS mount source (host:/export), the server of a CIFS/SMB
// share (//server/share); for a directory on a local file system, `localHost` cut
// to its short name (up to the first dot). `directory` must be absolute and free of
// symbolic links.
std::string ServerFromMountInfo(const std::string& mountInfo, const std::string& directory,
                                const std::string& localHost);

}  // namespace vorn
