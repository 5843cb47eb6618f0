#pragma once

#include <cerrno>
#include <cstdint>

#include "host/failure.h"

namespace morvik {

/// Maps an errno value onto the failure report's table; `otherwise` covers every value the
/// table has no closer entry for.
inline ErrorNumber errorNumberFor(int error, ErrorNumber otherwise) {
  switch (error) {
    case ENOENT:
      return otherwise == ErrorNumber::FileNotFound ? otherwise : ErrorNumber::PathNotFound;
    case ENOTDIR: return ErrorNumber::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return ErrorNumber::PermissionDenied;
    case EISDIR: return ErrorNumber::PathFileAccessError;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: return ErrorNumber::BadFileName;
    case EMFILE:
    case ENFILE: return ErrorNumber::TooManyFiles;
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return ErrorNumber::DiskFull;
    case EIO: return ErrorNumber::DeviceIoError;
    case ENOMEM: return ErrorNumber::OutOfMemory;
    default: return otherwise;
  }
}

/// Whether `error` says the disk or the user's quota has no more room.
inline bool isOutOfRoom(int error) {
#ifdef EDQUOT
  if (error == EDQUOT) return true;
#endif
  return error == ENOSPC || error == EFBIG;
}

/// Whether `error` says the process or the system has no descriptor left to open a file with:
/// never the trouble of the file asked for, so it ends the run.
inline bool isOutOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

/// Whether `error` says that a call is not had here at all: not by the kernel (ENOSYS), not by
/// the file system (EOPNOTSUPP, and the EINVAL that some answer for a flag they do not know),
/// or not between two file systems (EXDEV). A way round it is taken then.
inline bool isUnsupported(int error) {
  return error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL ||
         error == EXDEV;
}

/// A Failure for the current errno.
inline Failure hostFailure(Site site, ErrorNumber otherwise) {
  int error = errno;
  return Failure(errorNumberFor(error, otherwise), site, static_cast<uint16_t>(error));
}

}  // namespace morvik
