#pragma once

// Writing a file's bytes on Windows, shared by the file services' new files and replacements.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <span>

#include "host/win32/host_error.h"

namespace morvik::win32 {

/// Writes all of `bytes` at the file's position. Throws Failure at Site::TempWrite.
inline void writeAll(HANDLE file, std::span<const char> bytes) {
  while (!bytes.empty()) {
    auto want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD put = 0;
    if (!::WriteFile(file, bytes.data(), want, &put, nullptr)) {
      throw hostFailure(Site::TempWrite, ErrorNumber::DeviceIoError);
    }
    bytes = bytes.subspan(put);
  }
}

/// Grows the file by `count` bytes, which read back as zero bytes, and moves its position to
/// the new end. Throws Failure at Site::TempWrite.
inline void growBy(HANDLE file, int64_t count) {
  if (count <= 0) return;
  LARGE_INTEGER step;
  step.QuadPart = count;
  if (!SetFilePointerEx(file, step, nullptr, FILE_END) || !SetEndOfFile(file)) {
    throw hostFailure(Site::TempWrite, ErrorNumber::DeviceIoError);
  }
}

}  // namespace morvik::win32
