// The shared-file layer: open with an access and sharing mode, seek, read, write,
// byte-range locks, and a read-ahead buffer for reading a file in small pieces, on
// a FileSystem of the platform. Nothing here shows anything or stops the program:
// every routine answers the old DOS error code of its call (0 on success) and the
// caller decides.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files.h"

namespace vorn {

inline constexpr int kReadAheadSize = 256;
// Longer names are refused with 3 (path not found), as the old services had room
// for no more.
inline constexpr size_t kMaxFileNameLength = 79;

// A read-ahead buffer serves one file at a time; opening a file with
// OpenSharedBuffered empties it.
struct ReadAheadBuffer {
  char bytes[kReadAheadSize] = {};
  int position = kReadAheadSize;
  int end = kReadAheadSize;
};

uint16_t OpenShared(FileSystem& files, uint16_t& handle, const std::string& name, uint8_t mode);  // handle 0 on failure
uint16_t OpenSharedBuffered(FileSystem& files, ReadAheadBuffer& buffer, uint16_t& handle, const std::string& name,
                            uint8_t mode);
uint16_t CloseFile(FileSystem& files, uint16_t handle);
uint16_t SeekFile(FileSystem& files, uint16_t handle, int method, int32_t& position);  // position unchanged on failure
// Reads up to `count` (at most 255) bytes into `buffer`, which afterwards holds what
// was read (nothing after a failure). Reading at the end of the file is no error.
uint16_t ReadBytes(FileSystem& files, uint16_t handle, uint16_t count, std::string& buffer);
// Writes the first `count` bytes of `buffer` (no more than it holds). A write that
// the disk cuts short fails with 39.
uint16_t WriteBytes(FileSystem& files, uint16_t handle, uint16_t count, const std::string& buffer);
uint16_t LockRange(FileSystem& files, uint16_t handle, uint32_t offset, uint16_t length);
uint16_t UnlockRange(FileSystem& files, uint16_t handle, uint32_t offset, uint16_t length);
// Copies the next `count` bytes through the read-ahead buffer; count becomes what was
// delivered; the answer is 1 at the end of the file.
uint16_t ReadBufferedBlock(FileSystem& files, ReadAheadBuffer& buffer, uint16_t handle, char* destination,
                           uint16_t& count);

// Whole-block helpers for the program's own text files (export, import, news
// sheet): read or write up to 65535 bytes in one call.
uint16_t ReadBlock(FileSystem& files, uint16_t handle, char* destination, uint16_t count, uint16_t& done);
uint16_t WriteBlock(FileSystem& files, uint16_t handle, const char* source, uint16_t count);
uint16_t CreateFile(FileSystem& files, uint16_t& handle, const std::string& name);  // read/write; an existing file is emptied
uint16_t CreateNewFile(FileSystem& files, uint16_t& handle, const std::string& name);  // fails (80) when the file exists
uint16_t FlushFile(FileSystem& files, uint16_t handle);  // what was written reaches the disk
uint16_t DeleteFile(FileSystem& files, const std::string& name);
uint16_t RenameFile(FileSystem& files, const std::string& from, const std::string& to);  // fails (5) when `to` exists
// Makes renames and deletions in the directory that holds `name` durable.
uint16_t FlushDirectoryOf(FileSystem& files, const std::string& name);
uint16_t ReplaceFile(FileSystem& files, const std::string& from, const std::string& to);  // one rename over `to`

}  // namespace vorn
