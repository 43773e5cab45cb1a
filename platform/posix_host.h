// The host as Linux shows it: the running executable, the file server of a
// directory, the login name of the effective user, and a seed from the clock.
#pragma once
#include <string>

#include "platform/host.h"

namespace vorn {

class PosixHost : public Host {
 public:
  std::string ExecutablePath() override;  // /proc/self/exe
  std::string ServerName(const std::string& directory) override;
  std::string LoginName() override;       // of the effective user
  uint32_t RandomSeed() override;
  std::optional<uint32_t> UserNumber() override;  // getuid()
  std::string ProcessTag() override;              // the process id
  std::optional<std::string> EnvironmentVariable(const std::string& name) override;
  std::string HomeDirectory() override;  // $HOME when it is set, else the password entry's
  // VORNBRD_DIR when set, else the directory fixed when the program was built, else
  // the program's own directory.
  std::string StoreDirectory() override;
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
