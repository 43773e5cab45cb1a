// What the program learns about the machine and the person running it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace vorn {

class Host {
 public:
  virtual ~Host() = default;
  virtual std::string ExecutablePath() = 0;  // full path of the running program, '/' separated
  // Network identity: the file server of `directory` when it lies on a network file
  // system, else this host's short name; and the login name of the real user (the
  // person who started the program, also when it runs with a group of its own).
  virtual std::string ServerName(const std::string& directory) = 0;
  virtual std::string LoginName() = 0;
  virtual uint32_t RandomSeed() = 0;  // from the clock
  // The value of an environment variable, or nothing when it is not set (set but
  // empty gives the empty text). A host without an environment has none.
  virtual std::optional<std::string> EnvironmentVariable(const std::string& /*name*/) { return std::nullopt; }
  // The home directory of the person running the program, or empty when it cannot
  // be told.
  virtual std::string HomeDirectory() { return std::string(); }
  // The directory that holds the store, '/' separated, without a trailing '/'. Here
  // the directory of the program file; empty when its path names none (the store is
  // then the current directory). The real host lets the administrator choose.
  virtual std::string StoreDirectory() {
    const std::string path = ExecutablePath();
    const size_t slash = path.rfind('/');
    return slash != std::string::npos && slash >= 1 ? path.substr(0, slash) : std::string();
  }
  // Gives up for good the rights the program holds for its store beyond the user's
  // own (a board installed set-group-ID): called where nothing of the store remains
  // to be opened. Files already open stay usable. A host without such rights does
  // nothing.
  virtual void DropStorePrivilege() {}
};

}  // namespace vorn
