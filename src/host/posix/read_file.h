#pragma once

// A regular file open for reading on POSIX, shared by the file services and the source tree so
// that a copy out of either goes through the kernel (see posix::copyRange).

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "host/posix/host_error.h"
#include "host/read_file.h"

namespace morvik::posix {

class PosixReadFile final : public ReadFile {
 public:
  /// Takes `fd`, of a regular file described by `info`; a read that fails reports `readSite`.
  PosixReadFile(int fd, const struct stat& info, Site readSite)
      : fd_(fd), opened_(info), readSite_(readSite) {}
  ~PosixReadFile() override { ::close(fd_); }
  PosixReadFile(const PosixReadFile&) = delete;
  PosixReadFile& operator=(const PosixReadFile&) = delete;

  int64_t size() const override { return static_cast<int64_t>(opened_.st_size); }
  int fd() const { return fd_; }
  /// Where a failed read of this file is reported.
  Site readSite() const { return readSite_; }

  ReadResult readAt(int64_t offset, std::span<char> dest) override {
    std::size_t done = 0;
    while (done < dest.size()) {
      ssize_t got = ::pread(fd_, dest.data() + done, dest.size() - done,
                            static_cast<off_t>(offset) + static_cast<off_t>(done));
      if (got == 0) break;
      if (got < 0) {
        if (errno == EINTR) continue;
        return {done, hostFailure(readSite_, ErrorNumber::DeviceIoError)};
      }
      done += static_cast<std::size_t>(got);
    }
    return {done};
  }

  bool changed() override {
    struct stat now {};
    if (::fstat(fd_, &now) != 0) return true;
    return now.st_size != opened_.st_size || !sameTime(modifiedAt(now), modifiedAt(opened_)) ||
           !sameTime(changedAt(now), changedAt(opened_));
  }

  std::optional<uint32_t> permissions() const override {
    return static_cast<uint32_t>(opened_.st_mode & 07777);
  }

  std::optional<FileId> id() const override {
    return FileId{static_cast<uint64_t>(opened_.st_dev), static_cast<uint64_t>(opened_.st_ino)};
  }

 private:
  static timespec modifiedAt(const struct stat& info) {
#if defined(__APPLE__)
    return info.st_mtimespec;
#else
    return info.st_mtim;
#endif
  }
  // The status change time, which every write and every change of the other times sets to the
  // clock's, and which nothing sets back.
  static timespec changedAt(const struct stat& info) {
#if defined(__APPLE__)
    return info.st_ctimespec;
#else
    return info.st_ctim;
#endif
  }
  static bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  }

  int fd_;
  struct stat opened_;
  Site readSite_;
};

}  // namespace morvik::posix
