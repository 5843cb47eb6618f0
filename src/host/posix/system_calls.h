#pragma once

// The system calls of the write path that a file system may answer in its own way, or not
// have at all (FAT, exFAT and NTFS through FUSE among them), as one table: the host owns it
// and hands it to the services that write, and a test installs one whose call answers as such
// a file system does.

#include <sys/types.h>

#include <functional>
#include <memory>

namespace morvik {
class RealHost;
}

namespace morvik::posix {

/// Each call as the system's own: its answer, with errno set on failure. `renameat2` and
/// `copyFileRange` answer ENOSYS where the build leaves the Linux calls out.
struct SystemCalls {
  std::function<int(int dir, const char* path, int flags, mode_t mode)> openat;
  std::function<int(int dir, const char* path, mode_t mode)> mkdirat;
  std::function<int(int fromDir, const char* from, int toDir, const char* to, int flags)> linkat;
  std::function<int(int fromDir, const char* from, int toDir, const char* to)> renameat;
  std::function<int(int fromDir, const char* from, int toDir, const char* to, unsigned flags)>
      renameat2;
  std::function<ssize_t(int in, off_t* inAt, int out, off_t* outAt, size_t count, unsigned flags)>
      copyFileRange;
  std::function<int(int fd, mode_t mode)> fchmod;
  std::function<int(int fd)> fsync;
  std::function<int(int dir, const char* path, int mode, int flags)> faccessat;
};

/// The system's own calls.
const SystemCalls& systemCalls();

/// The host of this machine, as realHost builds it, but for the calls of its write path,
/// which are `calls`.
std::unique_ptr<RealHost> realHostWith(SystemCalls calls);

}  // namespace morvik::posix
