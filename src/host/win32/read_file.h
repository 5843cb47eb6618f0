#pragma once

// A regular file open for reading on Windows, shared by the file services and the source tree.

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "host/read_file.h"
#include "host/win32/host_error.h"

namespace morvik::win32 {

/// The file's length and the time of its last write, as they stand now.
inline bool stateOf(HANDLE handle, LARGE_INTEGER& size, FILETIME& written) {
  return GetFileSizeEx(handle, &size) && GetFileTime(handle, nullptr, nullptr, &written);
}

/// The time the file last changed in any way, its times included, which no program sets back;
/// 0 where the file system does not tell it.
inline int64_t changeTimeOf(HANDLE handle) {
  FILE_BASIC_INFO info{};
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info)) return 0;
  return info.ChangeTime.QuadPart;
}

/// Which file `info` tells of: its volume's serial number and its index there.
inline FileId idOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return FileId{info.dwVolumeSerialNumber,
                (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

class Win32ReadFile final : public ReadFile {
 public:
  /// Takes `handle`, of a file of `size` bytes last written at `written`; a read that fails
  /// reports `readSite`. The time of the file's last change is taken now, before anything is
  /// read.
  Win32ReadFile(HANDLE handle, LARGE_INTEGER size, FILETIME written, Site readSite)
      : handle_(handle),
        size_(size.QuadPart),
        written_(written),
        changed_(changeTimeOf(handle)),
        readSite_(readSite) {}
  ~Win32ReadFile() override { CloseHandle(handle_); }
  Win32ReadFile(const Win32ReadFile&) = delete;
  Win32ReadFile& operator=(const Win32ReadFile&) = delete;

  int64_t size() const override { return size_; }

  ReadResult readAt(int64_t offset, std::span<char> dest) override {
    std::size_t done = 0;
    while (done < dest.size()) {
      uint64_t at = static_cast<uint64_t>(offset) + done;
      OVERLAPPED where{};
      where.Offset = static_cast<DWORD>(at);
      where.OffsetHigh = static_cast<DWORD>(at >> 32);
      auto want = static_cast<DWORD>(std::min<std::size_t>(dest.size() - done, 1u << 30));
      DWORD got = 0;
      if (!::ReadFile(handle_, dest.data() + done, want, &got, &where)) {
        if (GetLastError() == ERROR_HANDLE_EOF) break;
        return {done, hostFailure(readSite_, ErrorNumber::DeviceIoError)};
      }
      if (got == 0) break;
      done += got;
    }
    return {done};
  }

  bool changed() override {
    LARGE_INTEGER size{};
    FILETIME written{};
    return !stateOf(handle_, size, written) || size.QuadPart != size_ ||
           CompareFileTime(&written, &written_) != 0 || changeTimeOf(handle_) != changed_;
  }

  std::optional<FileId> id() const override {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle_, &info)) return std::nullopt;
    return idOf(info);
  }

 private:
  HANDLE handle_;
  int64_t size_;
  FILETIME written_;
  int64_t changed_;  // the time of the last change of any kind
  Site readSite_;
};

}  // namespace morvik::win32
