/*
 * Thin wrappers over the platform FileSystem, each of which passes on the DOS-style code of its
 * call. Names longer than the old limit are refused with path-not-found before the file system is
 * asked. Opening and creating functions zero the caller's handle first and set it only on success.
 * ReadBufferedBlock serves small reads from a 256-byte ReadAheadBuffer that OpenSharedBuffered
 * empties. WriteBlock, which WriteBytes also uses, turns a short write into disk full.
 */
#include "store/file_layer.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/dos_errors.h"

namespace vorn {
namespace {

// Names are handed on as the old services took them: at most 79 characters.
bool NameFits(const std::string& name) { return name.size() <= kMaxFileNameLength; }

}  // namespace

uint16_t OpenShared(FileSystem& files, uint16_t& handle, const std::string& name, uint8_t mode) {
  handle = 0;
  if (!NameFits(name)) return DosPathNotFound;
  uint16_t opened = 0;
  const uint16_t code = files.Open(name, mode, opened);
  if (code == DosOk) handle = opened;
  return code;
}

uint16_t OpenSharedBuffered(FileSystem& files, ReadAheadBuffer& buffer, uint16_t& handle, const std::string& name,
                            uint8_t mode) {
  const uint16_t code = OpenShared(files, handle, name, mode);
  // Marking the buffer empty makes the first buffered read fill it from this file instead of
  // handing on bytes left from another. This is done even when the open failed.
  buffer.position = buffer.end = kReadAheadSize;
  return code;
}

uint16_t CloseFile(FileSystem& files, uint16_t handle) { return files.Close(handle); }

uint16_t SeekFile(FileSystem& files, uint16_t handle, int method, int32_t& position) {
  int64_t reached = 0;
  const uint16_t code = files.Seek(handle, method, position, reached);
  if (code != DosOk) return code;
  // A position beyond the 32-bit range is reported as a seek error, and the caller's position is
  // left as it was.
  if (reached > INT32_MAX) return DosSeekError;
  position = static_cast<int32_t>(reached);
  return DosOk;
}

uint16_t ReadBytes(FileSystem& files, uint16_t handle, uint16_t count, std::string& buffer) {
  // For example, a count of 300 reads at most 255 bytes.
  const size_t wanted = std::min<size_t>(count, 255);
  buffer.assign(wanted, '\0');
  size_t done = 0;
  const uint16_t code = files.Read(handle, buffer.data(), wanted, done);
  // At the end of the file the read succeeds with 0 bytes, so the buffer comes back empty with
  // code 0.
  buffer.resize(code == DosOk ? done : 0);
  return code;
}

uint16_t WriteBytes(FileSystem& files, uint16_t handle, uint16_t count, const std::string& buffer) {
  // The count is cut to the buffer's size, so asking for 10 bytes of a 4-byte string writes 4.
  return WriteBlock(files, handle, buffer.data(), static_cast<uint16_t>(std::min<size_t>(count, buffer.size())));
}

uint16_t LockRange(FileSystem& files, uint16_t handle, uint32_t offset, uint16_t length) {
  return files.Lock(handle, offset, length);
}

uint16_t UnlockRange(FileSystem& files, uint16_t handle, uint32_t offset, uint16_t length) {
  return files.Unlock(handle, offset, length);
}

uint16_t ReadBufferedBlock(FileSystem& files, ReadAheadBuffer& buffer, uint16_t handle, char* destination,
                           uint16_t& count) {
  uint16_t delivered = 0;
  uint16_t code = DosOk;
  while (delivered < count) {
    // The buffer is refilled only once every byte read ahead has been handed on.
    if (buffer.position >= buffer.end) {
      size_t got = 0;
      const uint16_t readCode = files.Read(handle, buffer.bytes, kReadAheadSize, got);
      // A read error or an empty read ends the copy. The buffer is emptied so that a later call
      // reads the file again, and `count` keeps what was delivered before the stop.
      if (readCode != DosOk || got == 0) {
        buffer.position = buffer.end = kReadAheadSize;
        code = readCode != DosOk ? readCode : static_cast<uint16_t>(DosFunctionNotSupported);  // 1: end of file
        break;
      }
      // Near the tail of the file fewer than 256 bytes may arrive; `end` marks how many are valid.
      buffer.end = static_cast<int>(got);
      buffer.position = 0;
    }
    // For example, with 56 bytes left in the buffer and a count of 300, the first pass takes 56,
    // and after a refill the second pass takes 244.
    const int take = std::min<int>(count - delivered, buffer.end - buffer.position);
    std::memcpy(destination + delivered, buffer.bytes + buffer.position, static_cast<size_t>(take));
    buffer.position += take;
    delivered = static_cast<uint16_t>(delivered + take);
  }
  count = delivered;
  return code;
}

uint16_t ReadBlock(FileSystem& files, uint16_t handle, char* destination, uint16_t count, uint16_t& done) {
  size_t got = 0;
  const uint16_t code = files.Read(handle, destination, count, got);
  // After a failed read `done` is 0, whatever the file system reported.
  done = static_cast<uint16_t>(code == DosOk ? got : 0);
  return code;
}

uint16_t WriteBlock(FileSystem& files, uint16_t handle, const char* source, uint16_t count) {
  size_t done = 0;
  const uint16_t code = files.Write(handle, source, count, done);
  // The old services reported a full disk only as a short count; here it is an error.
  if (code == DosOk && done < count) return DosDiskFull;
  return code;
}

uint16_t CreateFile(FileSystem& files, uint16_t& handle, const std::string& name) {
  handle = 0;
  if (!NameFits(name)) return DosPathNotFound;
  uint16_t made = 0;
  const uint16_t code = files.Create(name, made);
  if (code == DosOk) handle = made;
  return code;
}

uint16_t CreateNewFile(FileSystem& files, uint16_t& handle, const std::string& name) {
  handle = 0;
  if (!NameFits(name)) return DosPathNotFound;
  uint16_t made = 0;
  const uint16_t code = files.CreateNew(name, made);
  if (code == DosOk) handle = made;
  return code;
}

uint16_t FlushFile(FileSystem& files, uint16_t handle) { return files.Flush(handle); }

uint16_t DeleteFile(FileSystem& files, const std::string& name) {
  if (!NameFits(name)) return DosPathNotFound;
  return files.Delete(name);
}

uint16_t RenameFile(FileSystem& files, const std::string& from, const std::string& to) {
  if (!NameFits(from) || !NameFits(to)) return DosPathNotFound;
  return files.RenameNoReplace(from, to);
}

uint16_t FlushDirectoryOf(FileSystem& files, const std::string& name) {
  const size_t slash = name.rfind('/');
  // For example, "a/b/c" gives "a/b", "/c" gives "/" and a bare "c" gives ".", the current
  // directory.
  const std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
  return files.SyncDirectory(directory);
}

uint16_t ReplaceFile(FileSystem& files, const std::string& from, const std::string& to) {
  if (!NameFits(from) || !NameFits(to)) return DosPathNotFound;
  return files.ReplaceFile(from, to);
}

}  // namespace vorn
