// A temporary directory for one test, removed with everything in it afterwards.
#pragma once
#include <string>

namespace vorn::testing {

class TempDir {
 public:
  TempDir();
  // A directory under `base` instead of TMPDIR or /tmp.
  explicit TempDir(const std::string& base);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A directory in memory (/dev/shm) where the machine has one, else TMPDIR or /tmp:
// for tests that write and flush a store many times over.
std::string MemoryTempBase();

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);

}  // namespace vorn::testing
