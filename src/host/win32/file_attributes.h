#pragma once

// What a Windows file's attributes say it is.

#include <windows.h>

namespace morvik::win32 {

/// A directory itself, not a link or a junction to one.
inline bool isPlainDirectory(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

/// Nothing but a file: no directory, no link or other reparse point, no device.
inline bool isPlainFile(DWORD attributes) {
  return !(attributes &
           (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}

}  // namespace morvik::win32
