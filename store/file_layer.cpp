#include "store/file_layer.h"

#include <algorithm>
#include <cstring>

#include "platform/dos_errors.h"
#include "platform/env.h"
#include "platform/files.h"

namespace vorn {

uint16_t LastDosError = 0;

namespace {

// The one read-ahead buffer, shared by every file read with ReadBufferedBlock.
struct ReadAheadBuffer {
  char bytes[kReadAheadSize] = {};
  int position = kReadAheadSize;
  int end = kReadAheadSize;
};
ReadAheadBuffer gReadAhead;

// Names are handed on as the old services took them: at most 79 characters.
bool NameFits(const std::string& name) {
  if (name.size() <= kMaxFileNameLength) return true;
  LastDosError = DosPathNotFound;
  return false;
}

}  // namespace

void OpenShared(uint16_t& handle, const std::string& name, uint8_t mode) {
  handle = 0;
  if (!NameFits(name)) return;
  uint16_t opened = 0;
  LastDosError = Files().Open(name, mode, opened);
  if (LastDosError == DosOk) handle = opened;
}

void OpenSharedBuffered(uint16_t& handle, const std::string& name, uint8_t mode) {
  OpenShared(handle, name, mode);
  gReadAhead.position = gReadAhead.end = kReadAheadSize;
}

void CloseFile(uint16_t handle) { LastDosError = Files().Close(handle); }

void SeekFile(uint16_t handle, int method, int32_t& position) {
  int64_t reached = 0;
  LastDosError = Files().Seek(handle, method, position, reached);
  if (LastDosError != DosOk) return;
  if (reached > INT32_MAX) {
    LastDosError = DosSeekError;
    return;
  }
  position = static_cast<int32_t>(reached);
}

void ReadBytes(uint16_t handle, uint16_t count, std::string& buffer) {
  const size_t wanted = std::min<size_t>(count, 255);
  buffer.assign(wanted, '\0');
  size_t done = 0;
  LastDosError = Files().Read(handle, buffer.data(), wanted, done);
  buffer.resize(LastDosError == DosOk ? done : 0);
}

void WriteBytes(uint16_t handle, uint16_t count, const std::string& buffer) {
  WriteBlock(handle, buffer.data(), static_cast<uint16_t>(std::min<size_t>(count, buffer.size())));
}

void LockRange(uint16_t handle, uint32_t offset, uint16_t length) {
  LastDosError = Files().Lock(handle, offset, length);
}

void UnlockRange(uint16_t handle, uint32_t offset, uint16_t length) {
  LastDosError = Files().Unlock(handle, offset, length);
}

void ReadBufferedBlock(uint16_t handle, char* destination, uint16_t& count) {
  uint16_t delivered = 0;
  LastDosError = DosOk;
  while (delivered < count) {
    if (gReadAhead.position >= gReadAhead.end) {
      size_t got = 0;
      const uint16_t code = Files().Read(handle, gReadAhead.bytes, kReadAheadSize, got);
      if (code != DosOk || got == 0) {
        gReadAhead.position = gReadAhead.end = kReadAheadSize;
        LastDosError = code != DosOk ? code : static_cast<uint16_t>(DosFunctionNotSupported);  // 1: end of file
        break;
      }
      gReadAhead.end = static_cast<int>(got);
      gReadAhead.position = 0;
    }
    const int take = std::min<int>(count - delivered, gReadAhead.end - gReadAhead.position);
    std::memcpy(destination + delivered, gReadAhead.bytes + gReadAhead.position, static_cast<size_t>(take));
    gReadAhead.position += take;
    delivered = static_cast<uint16_t>(delivered + take);
  }
  count = delivered;
}

void ReadBlock(uint16_t handle, char* destination, uint16_t count, uint16_t& done) {
  size_t got = 0;
  LastDosError = Files().Read(handle, destination, count, got);
  done = static_cast<uint16_t>(LastDosError == DosOk ? got : 0);
}

void WriteBlock(uint16_t handle, const char* source, uint16_t count) {
  size_t done = 0;
  LastDosError = Files().Write(handle, source, count, done);
  // The old services reported a full disk only as a short count; here it is an error.
  if (LastDosError == DosOk && done < count) LastDosError = DosDiskFull;
}

void CreateFile(uint16_t& handle, const std::string& name) {
  handle = 0;
  if (!NameFits(name)) return;
  uint16_t made = 0;
  LastDosError = Files().Create(name, made);
  if (LastDosError == DosOk) handle = made;
}

void CreateNewFile(uint16_t& handle, const std::string& name) {
  handle = 0;
  if (!NameFits(name)) return;
  uint16_t made = 0;
  LastDosError = Files().CreateNew(name, made);
  if (LastDosError == DosOk) handle = made;
}

void FlushFile(uint16_t handle) { LastDosError = Files().Flush(handle); }

void DeleteFile(const std::string& name) {
  if (!NameFits(name)) return;
  LastDosError = Files().Delete(name);
}

void RenameFile(const std::string& from, const std::string& to) {
  if (!NameFits(from) || !NameFits(to)) return;
  LastDosError = Files().RenameNoReplace(from, to);
}

void FlushDirectoryOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
  LastDosError = Files().SyncDirectory(directory);
}

void ReplaceFile(const std::string& from, const std::string& to) {
  if (!NameFits(from) || !NameFits(to)) return;
  LastDosError = Files().ReplaceFile(from, to);
}

}  // namespace vorn
