#pragma once

#include <windows.h>

#include <cstdint>

#include "host/failure.h"

namespace morvik {

/// Maps a Windows error code onto the failure report's table; `otherwise` covers every code the
/// table has no closer entry for.
inline ErrorNumber errorNumberFor(DWORD error, ErrorNumber otherwise) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return otherwise == ErrorNumber::FileNotFound ? otherwise : ErrorNumber::PathNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY: return ErrorNumber::PathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return ErrorNumber::PermissionDenied;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE: return ErrorNumber::BadFileName;
    case ERROR_TOO_MANY_OPEN_FILES: return ErrorNumber::TooManyFiles;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return ErrorNumber::DiskFull;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE: return ErrorNumber::DeviceIoError;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ErrorNumber::OutOfMemory;
    default: return otherwise;
  }
}

/// A Failure for the calling thread's last error.
inline Failure hostFailure(Site site, ErrorNumber otherwise) {
  DWORD error = GetLastError();
  return Failure(errorNumberFor(error, otherwise), site, static_cast<uint16_t>(error));
}

}  // namespace morvik
