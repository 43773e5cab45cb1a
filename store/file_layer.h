// The shared-file layer: open with an access and sharing mode, seek, read, write,
// byte-range locks, and one read-ahead buffer for reading a file in small pieces.
// Nothing here shows anything or stops the program: every routine sets
// LastDosError (0 on success) and the caller decides.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vorn {

extern uint16_t LastDosError;

inline constexpr int kReadAheadSize = 256;
// Longer names are refused with 3 (path not found), as the old services had room
// for no more.
inline constexpr size_t kMaxFileNameLength = 79;

void OpenShared(uint16_t& handle, const std::string& name, uint8_t mode);          // handle 0 on failure
void OpenSharedBuffered(uint16_t& handle, const std::string& name, uint8_t mode);  // also empties the read-ahead buffer
void CloseFile(uint16_t handle);
void SeekFile(uint16_t handle, int method, int32_t& position);  // position unchanged on failure
// Reads up to `count` (at most 255) bytes into `buffer`, which afterwards holds what
// was read (nothing after a failure). Reading at the end of the file is no error.
void ReadBytes(uint16_t handle, uint16_t count, std::string& buffer);
// Writes the first `count` bytes of `buffer` (no more than it holds). A write that
// the disk cuts short fails with 39.
void WriteBytes(uint16_t handle, uint16_t count, const std::string& buffer);
void LockRange(uint16_t handle, uint32_t offset, uint16_t length);
void UnlockRange(uint16_t handle, uint32_t offset, uint16_t length);
// Copies the next `count` bytes through the read-ahead buffer; count becomes what was
// delivered; LastDosError 1 at end of file.
void ReadBufferedBlock(uint16_t handle, char* destination, uint16_t& count);

// Whole-block helpers for the program's own text files (editor file commands,
// export, import, news sheet): read or write up to 65535 bytes in one call.
void ReadBlock(uint16_t handle, char* destination, uint16_t count, uint16_t& done);
void WriteBlock(uint16_t handle, const char* source, uint16_t count);
void CreateFile(uint16_t& handle, const std::string& name);  // read/write; an existing file is emptied
void CreateNewFile(uint16_t& handle, const std::string& name);  // read/write; fails (80) when the file exists
void FlushFile(uint16_t handle);  // what was written reaches the disk
void DeleteFile(const std::string& name);
void RenameFile(const std::string& from, const std::string& to);  // fails (5) when `to` exists
// Makes renames and deletions in the directory that holds `name` durable.
void FlushDirectoryOf(const std::string& name);
void ReplaceFile(const std::string& from, const std::string& to);  // one rename that takes the place of `to`

}  // namespace vorn
