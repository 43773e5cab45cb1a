// The error codes of the old file services, which the whole program speaks.
#pragma once
#include <cstdint>
#include <string>

namespace vorn {

enum DosError : uint16_t {
  DosOk = 0,
  DosFunctionNotSupported = 1,  // also "locking not supported" and, from ReadBufferedBlock, end of file
  DosFileNotFound = 2,
  DosPathNotFound = 3,
  DosTooManyOpenFiles = 4,
  DosAccessDenied = 5,
  DosInvalidHandle = 6,
  DosNotEnoughMemory = 8,
  DosNotSameDevice = 17,
  DosSeekError = 25,
  DosWriteFault = 29,
  DosReadFault = 30,
  DosGeneralFailure = 31,
  DosSharingViolation = 32,
  DosLockViolation = 33,
  DosDiskFull = 39,
  DosFileExists = 80,
};

// The system's words for what usually stands behind an old code ("Permission
// denied" for 5, "No space left on device" for 39), for reports to a person. A file
// system that knows the real cause of its last failure says it better
// (FileSystem::ErrorText).
std::string DosErrorText(uint16_t code);

}  // namespace vorn
