// The file services on a POSIX host (Linux). One PosixFileSystem is one program
// instance: files it opens twice share one open file description, and its
// byte-range locks are Linux open-file-description locks, which conflict with
// every other instance (another process, or another PosixFileSystem object).
//
// The old services also refused other instances' reads and writes of a locked
// range; this class keeps that: each transfer first takes a non-blocking lock
// of the bytes it touches that this instance does not hold itself, and fails
// with 33 when another instance holds any of them.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace vorn {

class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem() = default;
  ~PosixFileSystem() override;  // closes what is still open
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  uint16_t Open(const std::string& path, uint8_t mode, uint16_t& handle) override;
  uint16_t Create(const std::string& path, uint16_t& handle) override;
  uint16_t CreateNew(const std::string& path, uint16_t& handle) override;
  uint16_t Close(uint16_t handle) override;
  uint16_t Seek(uint16_t handle, int method, int64_t distance, int64_t& position) override;
  uint16_t Read(uint16_t handle, void* buffer, size_t count, size_t& done) override;
  uint16_t Write(uint16_t handle, const void* buffer, size_t count, size_t& done) override;
  uint16_t Lock(uint16_t handle, uint32_t offset, uint32_t length) override;
  uint16_t Unlock(uint16_t handle, uint32_t offset, uint32_t length) override;
  uint16_t Flush(uint16_t handle) override;
  uint16_t Delete(const std::string& path) override;
  uint16_t RenameNoReplace(const std::string& from, const std::string& to) override;
  uint16_t ReplaceFile(const std::string& from, const std::string& to) override;
  uint16_t MakeDirectory(const std::string& path) override;
  uint16_t MakePrivateDirectory(const std::string& path) override;      // mode 0700
  uint16_t CreateTemporary(const std::string& prefix, uint16_t& handle, std::string& path) override;  // mode 0600
  uint16_t CanonicalPath(const std::string& path, std::string& canonical) override;
  bool Exists(const std::string& path) override;
  std::string ErrorText(uint16_t code) override;
  uint16_t SyncDirectory(const std::string& directory) override;
  bool Executable(const std::string& path) override;
  uint16_t MakeExecutable(const std::string& path) override;
  uint16_t CurrentDirectory(std::string& path) override;
  uint16_t Identify(const std::string& path, FileIdentity& identity) override;
  uint16_t ResolvePath(const std::string& path, std::string& resolved) override;
  void ShareNewFiles(const std::string& namePrefix, const std::string& modelFile) override;

 private:
  struct Range {
    int64_t start = 0;
    int64_t end = 0;  // one past the last byte
  };
  // One open file description, shared by every handle of this instance on the file.
  struct Description {
    uint64_t device = 0;
    uint64_t inode = 0;
    int accessMode = 0;         // O_RDONLY, O_WRONLY or O_RDWR
    std::vector<Range> held;    // the ranges this instance holds locked, never overlapping
  };
  struct OpenFile {
    std::shared_ptr<Description> description;
    int64_t position = 0;       // each handle has its own file position
  };

  uint16_t Adopt(int fd, int accessMode, uint16_t& handle);
  OpenFile* Find(uint16_t handle);
  // Takes non-blocking locks of the parts of [start, end) that this instance does not
  // hold, for the length of one transfer; `taken` receives them for Release.
  uint16_t Guard(int fd, Description& d, bool forWrite, int64_t start, int64_t end, std::vector<Range>& taken);
  static void Release(int fd, const std::vector<Range>& taken);
  bool Shared(const std::string& path) const;
  // Gives a file just made at `path` the group and mode of a shared store's files.
  void AdjustSharedFile(int fd, const std::string& path) const;

  std::map<uint16_t, OpenFile> files_;
  std::string sharePrefix_;  // names of the shared store's files begin with it; empty: no sharing
  std::string shareModel_;   // the file whose permission bits new files of the store take
};

}  // namespace vorn
