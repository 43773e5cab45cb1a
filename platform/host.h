// What the program learns about the machine and the person running it.
#pragma once
#include <cstdint>
#include <string>

namespace vorn {

class Host {
 public:
  virtual ~Host() = default;
  virtual std::string ExecutablePath() = 0;  // full path of the running program, '/' separated
  // Network identity: the file server of `directory` when it lies on a network file
  // system, else this host's short name; and the login name of the effective user.
  virtual std::string ServerName(const std::string& directory) = 0;
  virtual std::string LoginName() = 0;
  virtual uint32_t RandomSeed() = 0;  // from the clock
};

}  // namespace vorn
