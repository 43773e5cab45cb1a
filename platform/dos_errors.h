// The error codes of the old file services, which the whole program speaks.
#pragma once
#include <cstdint>

namespace vorn {

enum DosError : uint16_t {
  DosOk = 0,
  DosFunctionNotSupported = 1,  // also "locking not supported" and, from ReadBufferedBlock, end of file
  DosFileNotFound = 2,
  DosPathNotFound = 3,
  DosTooManyOpenFiles = 4,
  DosAccessDenied = 5,
  DosInvalidHandle = 6,
  DosLockViolation = 33,
};

}  // namespace vorn
