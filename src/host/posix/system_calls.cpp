/*
 * Fills the table of calls with thin forwards to the system, so that code holding a SystemCalls
 * reference works the same with this table or another. Each entry leaves errno as its call set it,
 * since callers read it on failure.
 */
#include "host/posix/system_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/posix/io.h"

namespace morvik::posix {

// The entries match the fields of SystemCalls by position, so a field added or moved there needs
// the same change here.
const SystemCalls& systemCalls() {
  // Built once and never changed: every host that is not a test's reads it.
  static const SystemCalls calls{
      [](int dir, const char* path, int flags, mode_t mode) {
        return ::openat(dir, path, flags, mode);
      },
      [](int dir, const char* path, mode_t mode) { return ::mkdirat(dir, path, mode); },
      [](int fromDir, const char* from, int toDir, const char* to, int flags) {
        return ::linkat(fromDir, from, toDir, to, flags);
      },
      [](int fromDir, const char* from, int toDir, const char* to) {
        return ::renameat(fromDir, from, toDir, to);
      },
      []([[maybe_unused]] int fromDir, [[maybe_unused]] const char* from,
         [[maybe_unused]] int toDir, [[maybe_unused]] const char* to,
         [[maybe_unused]] unsigned flags) {
#if MORVIK_LINUX_CALLS && defined(RENAME_NOREPLACE)
        return ::renameat2(fromDir, from, toDir, to, flags);
#else
        // The answer of a kernel that lacks the call, so a caller meets one kind of refusal
        // whether the build or the kernel leaves it out.
        errno = ENOSYS;
        return -1;
#endif
      },
      []([[maybe_unused]] int in, [[maybe_unused]] off_t* inAt, [[maybe_unused]] int out,
         [[maybe_unused]] off_t* outAt, [[maybe_unused]] size_t count,
         [[maybe_unused]] unsigned flags) -> ssize_t {
#if MORVIK_LINUX_CALLS
        // Where an offset pointer is null, the kernel uses and moves that file's own position;
        // otherwise it moves only the offset pointed to.
        return ::copy_file_range(in, inAt, out, outAt, count, flags);
#else
        errno = ENOSYS;
        return -1;
#endif
      },
      [](int fd, mode_t mode) { return ::fchmod(fd, mode); },
      [](int fd) { return ::fsync(fd); },
      [](int dir, const char* path, int mode, int flags) {
        return ::faccessat(dir, path, mode, flags);
      },
  };
  return calls;
}

}  // namespace morvik::posix
