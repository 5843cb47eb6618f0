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
constexpr int64_t kPage = 4096;

// Copies through the buffer. With `outAt`, the current position of `out`, the first write ends
// where a page of `out` ends, so that every write after it covers whole pages: a write that
// starts inside a page cost the run over the kernel's copy what the buffer had won.
int64_t copyThroughBuffer(int in, int64_t offset, int out, int64_t count, int64_t outAt = 0) {
  std::array<char, kBuffer> buffer;
  int64_t done = 0;
  int64_t chunk = kBuffer - outAt % kPage;
  while (done < count) {
    auto want = static_cast<std::size_t>(std::min<int64_t>(count - done, chunk));
    chunk = kBuffer;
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
  // Where the input's offset and the output's position lie at different places within their
  // pages, as behind the format's record headers they mostly do, the kernel's copy splits
  // every page: 1 GiB took about 1.4 times as long as cp's aligned copy that way, and about
  // 1.1 times through the buffer.
  if (count > kBuffer) {
    off_t at = ::lseek(out, 0, SEEK_CUR);
    if (at >= 0 && (offset - at) % kPage != 0) return copyThroughBuffer(in, offset, out, count, at);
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
