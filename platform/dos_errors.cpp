/*
 * Turns an old DOS code into words for a person, mostly through the host's strerror text for the
 * errno that matches it.
 */
#include "platform/dos_errors.h"

#include <cerrno>
#include <cstring>

namespace vorn {

// The host's words for the errno that usually stands behind each old code.
std::string DosErrorText(uint16_t code) {
  int err = 0;
  switch (code) {
    case DosOk: return "Success";
    case DosFunctionNotSupported: err = EOPNOTSUPP; break;
    case DosFileNotFound: err = ENOENT; break;
    case DosPathNotFound: err = ENOTDIR; break;
    case DosTooManyOpenFiles: err = EMFILE; break;
    case DosAccessDenied: err = EACCES; break;
    case DosInvalidHandle: err = EBADF; break;
    case DosNotEnoughMemory: err = ENOMEM; break;
    case DosNotSameDevice: err = EXDEV; break;
    case DosSeekError: err = EINVAL; break;
    case DosWriteFault: case DosReadFault: case DosGeneralFailure: err = EIO; break;
    case DosSharingViolation: err = EBUSY; break;
    // A lock conflict has no close errno, so it gets words of its own.
    case DosLockViolation: return "Locked by another station";
    case DosDiskFull: err = ENOSPC; break;
    case DosFileExists: err = EEXIST; break;
    // An unknown code keeps its number, for example "DOS error 18".
    default: return "DOS error " + std::to_string(code);
  }
  return std::strerror(err);
}

}  // namespace vorn
