// A file system for tests that tells, before every call that changes a file or a
// lock, which file it is about and where: a test can stop a protocol between two of
// its steps there (let another station act, check what is on disk) and go on.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/faulty_files.h"

namespace vorn::testing {

struct FileStep {
  FileCall call = FileCall::Any;
  std::string path;  // the file's name as it was opened (for a rename, the old name)
  int64_t at = 0;    // where a write lands, or where a lock or unlock starts
};

class HookedFiles : public FaultyFiles {
 public:
  using FaultyFiles::FaultyFiles;
  // Runs before each write, lock, unlock, replace, rename and delete.
  std::function<void(const FileStep&)> before;

  uint16_t Open(const std::string& path, uint8_t mode, uint16_t& handle) override {
    const uint16_t code = FaultyFiles::Open(path, mode, handle);
    return Remember(code, handle, path);
  }
  uint16_t Create(const std::string& path, uint16_t& handle) override {
    const uint16_t code = FaultyFiles::Create(path, handle);
    return Remember(code, handle, path);
  }
  uint16_t CreateNew(const std::string& path, uint16_t& handle) override {
    const uint16_t code = FaultyFiles::CreateNew(path, handle);
    return Remember(code, handle, path);
  }
  uint16_t Seek(uint16_t handle, int method, int64_t distance, int64_t& position) override {
    const uint16_t code = FaultyFiles::Seek(handle, method, distance, position);
    if (code == 0) at_[handle] = position;
    return code;
  }
  uint16_t Read(uint16_t handle, void* buffer, size_t count, size_t& done) override {
    const uint16_t code = FaultyFiles::Read(handle, buffer, count, done);
    at_[handle] += static_cast<int64_t>(done);
    return code;
  }
  uint16_t Write(uint16_t handle, const void* buffer, size_t count, size_t& done) override {
    Tell(FileCall::Write, paths_[handle], at_[handle]);
    const uint16_t code = FaultyFiles::Write(handle, buffer, count, done);
    at_[handle] += static_cast<int64_t>(done);
    return code;
  }
  uint16_t Lock(uint16_t handle, uint32_t offset, uint32_t length) override {
    Tell(FileCall::Lock, paths_[handle], offset);
    return FaultyFiles::Lock(handle, offset, length);
  }
  uint16_t Unlock(uint16_t handle, uint32_t offset, uint32_t length) override {
    Tell(FileCall::Unlock, paths_[handle], offset);
    return FaultyFiles::Unlock(handle, offset, length);
  }
  uint16_t Delete(const std::string& path) override {
    Tell(FileCall::Delete, path, 0);
    return FaultyFiles::Delete(path);
  }
  uint16_t RenameNoReplace(const std::string& from, const std::string& to) override {
    Tell(FileCall::RenameNoReplace, from, 0);
    return FaultyFiles::RenameNoReplace(from, to);
  }
  uint16_t ReplaceFile(const std::string& from, const std::string& to) override {
    Tell(FileCall::ReplaceFile, to, 0);
    return FaultyFiles::ReplaceFile(from, to);
  }

 private:
  uint16_t Remember(uint16_t code, uint16_t handle, const std::string& path) {
    if (code == 0) {
      paths_[handle] = path;
      at_[handle] = 0;
    }
    return code;
  }
  void Tell(FileCall call, const std::string& path, int64_t at) {
    if (before) before(FileStep{call, path, at});
  }
  std::map<uint16_t, std::string> paths_;
  std::map<uint16_t, int64_t> at_;
};

// Whether a path names the given file of a store: "VORNMSG.NDX", "VORNMSG.001".
inline bool IsStoreFile(const std::string& path, const std::string& name) {
  return path.size() >= name.size() + 1 && path.compare(path.size() - name.size() - 1, name.size() + 1, "/" + name) == 0;
}

}  // namespace vorn::testing
