// Files and byte-range locks as the old file services offered them, on top of the
// host's file system. Every call answers with an old DOS error code (0 success).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dos_errors.h"

namespace vorn {

// Only regular files are opened or created: a name that leads to a pipe, a device,
// a socket or a directory is refused with 5 (access denied) without waiting, so
// that a named pipe put in place of a message file or chosen as an export cannot
// block the program.
//
// Access in bits 0-2 of an open mode: 0 read, 1 write, 2 read/write. Sharing bits
// are accepted and ignored: every open lets others read and write, and integrity
// rests on the byte-range locks.
inline constexpr uint8_t kOpenReadDenyNone = 0x40;
inline constexpr uint8_t kOpenReadWriteDenyNone = 0x42;

// What a name leads to, links followed: two names lead to the same file when
// device and inode agree.
struct FileIdentity {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  bool Regular = false;
  bool Directory = false;
  uint32_t Owner = 0;      // the user number of the file's owner
  int64_t ModifiedAt = 0;  // the last change of its content, seconds since 1970 UTC
  bool SameFile(const FileIdentity& other) const { return Device == other.Device && Inode == other.Inode; }
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual uint16_t Open(const std::string& path, uint8_t mode, uint16_t& handle) = 0;
  virtual uint16_t Create(const std::string& path, uint16_t& handle) = 0;  // read/write; an existing file is emptied
  // Read/write, only when no file of that name exists yet (80 when one does). The
  // default is not atomic; the real file system makes it so.
  virtual uint16_t CreateNew(const std::string& path, uint16_t& handle) {
    handle = 0;
    if (Exists(path)) return DosFileExists;
    return Create(path, handle);
  }
  virtual uint16_t Close(uint16_t handle) = 0;
  // method 0 from the start, 1 from the current position, 2 from the end.
  virtual uint16_t Seek(uint16_t handle, int method, int64_t distance, int64_t& position) = 0;
  // A read or write of a range that another instance holds locked fails with 33.
  virtual uint16_t Read(uint16_t handle, void* buffer, size_t count, size_t& done) = 0;
  virtual uint16_t Write(uint16_t handle, const void* buffer, size_t count, size_t& done) = 0;
  // An exclusive lock of the range; on a handle open for reading only a shared one,
  // which is all such a handle may hold. Either conflicts with another instance's
  // exclusive lock (33).
  virtual uint16_t Lock(uint16_t handle, uint32_t offset, uint32_t length) = 0;
  virtual uint16_t Unlock(uint16_t handle, uint32_t offset, uint32_t length) = 0;
  virtual uint16_t Flush(uint16_t handle) = 0;  // data reaches the disk
  virtual uint16_t Delete(const std::string& path) = 0;
  virtual uint16_t RenameNoReplace(const std::string& from, const std::string& to) = 0;  // 5 when `to` exists
  virtual uint16_t ReplaceFile(const std::string& from, const std::string& to) = 0;      // atomic rename over `to`
  virtual uint16_t MakeDirectory(const std::string& path) = 0;
  // A directory that only this user may enter, read or change. Where the file
  // system has no owners it is an ordinary directory.
  virtual uint16_t MakePrivateDirectory(const std::string& path) { return MakeDirectory(path); }
  // Creates and opens (read/write) a new file whose name is `prefix` followed by
  // characters that make it unique in its directory, readable and writable only by
  // this user; `path` receives its name. For writing a file beside the one it will
  // replace. A file system that cannot do this answers 1.
  virtual uint16_t CreateTemporary(const std::string& prefix, uint16_t& handle, std::string& path) {
    (void)prefix;
    handle = 0;
    path.clear();
    return DosFunctionNotSupported;
  }
  // The absolute name of an existing file or directory with every symbolic link,
  // "." and ".." resolved, so that two names of one directory give the same text. A
  // file system that cannot tell answers 1 and an empty path.
  virtual uint16_t CanonicalPath(const std::string& path, std::string& canonical) {
    (void)path;
    canonical.clear();
    return DosFunctionNotSupported;
  }
  virtual bool Exists(const std::string& path) = 0;
  // The system's words for `code` when the last call that failed answered it (for
  // example "Permission denied" or "No space left on device"); otherwise the usual
  // words for that code.
  virtual std::string ErrorText(uint16_t code) { return DosErrorText(code); }
  // Whether a file is a program that may be run, and making it one (as far as it may
  // be read). A file system without such a mark answers false and 0.
  virtual bool Executable(const std::string& /*path*/) { return false; }
  virtual uint16_t MakeExecutable(const std::string& /*path*/) { return DosOk; }
  // The current directory, '/' separated, without a trailing '/' except for the root.
  // A file system that cannot tell answers 3 (path not found) and an empty path.
  // Makes the names in `directory` durable: renames and deletions made there survive
  // a crash. Renaming does not do this by itself, so that a batch of renames costs
  // one flush of the directory.
  virtual uint16_t SyncDirectory(const std::string& directory) {
    (void)directory;
    return 0;
  }
  // The file that `path` names, links followed; 2 when there is none. A file system
  // that cannot tell answers 1.
  virtual uint16_t Identify(const std::string& /*path*/, FileIdentity& identity) {
    identity = FileIdentity{};
    return DosFunctionNotSupported;
  }
  // The absolute path that a file created or written under `path` would have: every
  // link followed, a link to a file that does not exist yet included. The last part
  // need not exist. A file system that cannot tell answers the path as it is.
  virtual uint16_t ResolvePath(const std::string& path, std::string& resolved) {
    resolved = path;
    return DosOk;
  }
  virtual uint16_t CurrentDirectory(std::string& path) {
    path.clear();
    return DosPathNotFound;
  }
  // Files of a shared store: every file that Create or CreateNew makes from now on
  // whose name begins with `namePrefix` takes the group of the directory it is made
  // in and the permission bits of `modelFile` (when that exists), whatever the
  // creator's umask. Other files (exports, news sheets) are left as made. An empty
  // prefix ends the sharing. A file system without owners and modes ignores it.
  virtual void ShareNewFiles(const std::string& namePrefix, const std::string& modelFile) {
    (void)namePrefix;
    (void)modelFile;
  }
};

}  // namespace vorn
