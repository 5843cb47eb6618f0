#include "host/posix_io.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace morvik::posix {
namespace {

// Large enough that a system call moves many pages, small enough to stay in the processor's
// cache between the read and the write.
constexpr int64_t kBuffer = int64_t{1} << 17;

int64_t copyThroughBuffer(int in, int64_t offset, int out, int64_t count) {
  std::array<char, kBuffer> buffer;
  int64_t done = 0;
  while (done < count) {
    auto want = static_cast<std::size_t>(
        std::min<int64_t>(count - done, static_cast<int64_t>(buffer.size())));
    ssize_t got = ::pread(in, buffer.data(), want, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    if (!writeAll(out, std::span<const char>(buffer.data(), static_cast<std::size_t>(got)))) {
      return -1;
    }
    done += got;
  }
  return done;
}

#ifdef __linux__
// Whether `offset` in the input and the current position of `out` lie at the same place within
// their pages. Where they do not, as behind the format's record headers they mostly do not, the
// kernel's copy moves each page in two pieces: 1 GiB took about 1.4 times as long as cp's
// aligned copy that way, and about 1.15 times through the buffer.
bool samePageOffset(int64_t offset, int out) {
  long page = ::sysconf(_SC_PAGESIZE);
  off_t at = ::lseek(out, 0, SEEK_CUR);
  return page <= 0 || at < 0 || (offset - at) % page == 0;
}
#endif

}  // namespace

bool writeAll(int fd, std::span<const char> bytes) {
  while (!bytes.empty()) {
    ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(put));
  }
  return true;
}

int64_t copyRange(int in, int64_t offset, int out, int64_t count) {
  int64_t done = 0;
#ifdef __linux__
  if (count > kBuffer && !samePageOffset(offset, out)) {
    return copyThroughBuffer(in, offset, out, count);
  }
  while (done < count) {
    auto from = static_cast<off_t>(offset + done);
    auto want = static_cast<std::size_t>(std::min<int64_t>(count - done, int64_t{1} << 30));
    ssize_t got = ::copy_file_range(in, &from, out, nullptr, want, 0);
    if (got > 0) {
      done += got;
      continue;
    }
    if (got == 0) return done;
    if (errno == EINTR) continue;
    // Kernels and file systems without an in-kernel copy for this pair refuse it up front.
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
        errno != EBADF && errno != EPERM) {
      return -1;
    }
    break;
  }
#endif
  int64_t rest = copyThroughBuffer(in, offset + done, out, count - done);
  return rest < 0 ? -1 : done + rest;
}

}  // namespace morvik::posix
