#include "host/posix/io.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#if MORVIK_LINUX_CALLS
#include <sys/sendfile.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>

#include "host/posix/host_error.h"

namespace morvik::posix {
namespace {

// Large enough that a system call moves many pages, small enough to stay in the processor's
// cache between the read and the write.
constexpr int64_t kBuffer = int64_t{1} << 17;
constexpr int64_t kPage = 4096;

// Copies through the buffer. With `outAt`, the current position of `out`, the first write ends
// where a page of `out` ends, so that every write after it covers whole pages: a write that
// starts inside a page cost the run over the kernel's copy what the buffer had won. On -1,
// `readFailed` tells whether reading `in` failed rather than writing `out`.
int64_t copyThroughBuffer(int in, int64_t offset, int out, int64_t count, int64_t outAt,
                          bool& readFailed) {
  std::array<char, kBuffer> buffer;
  int64_t done = 0;
  int64_t chunk = kBuffer - outAt % kPage;
  while (done < count) {
    auto want = static_cast<std::size_t>(std::min<int64_t>(count - done, chunk));
    chunk = kBuffer;
    ssize_t got = ::pread(in, buffer.data(), want, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      readFailed = true;
      return -1;
    }
    if (got == 0) break;
    if (!writeAll(out, std::span<const char>(buffer.data(), static_cast<std::size_t>(got)))) {
      return -1;
    }
    done += got;
  }
  return done;
}

int64_t copyThroughBuffer(int in, int64_t offset, int out, int64_t count, int64_t outAt = 0) {
  bool readFailed = false;
  return copyThroughBuffer(in, offset, out, count, outAt, readFailed);
}

}  // namespace

int64_t sendRange(int in, int64_t offset, int out, int64_t count, bool& readFailed) {
  int64_t done = 0;
  readFailed = false;
#if MORVIK_LINUX_CALLS
  while (done < count) {
    auto from = static_cast<off_t>(offset + done);
    auto want = static_cast<std::size_t>(std::min<int64_t>(count - done, int64_t{1} << 30));
    ssize_t got = ::sendfile(out, in, &from, want);
    if (got > 0) {
      done += got;
      continue;
    }
    if (got == 0) return done;
    if (errno == EINTR) continue;
    // An output that sendfile cannot write to (one opened for appending, say) takes a copy.
    if (errno != EINVAL && errno != ENOSYS) {
      readFailed = errno == EIO;  // sendfile's error for a failed read of its input
      return -1;
    }
    break;
  }
#endif
  const int64_t rest = copyThroughBuffer(in, offset + done, out, count - done, 0, readFailed);
  return rest < 0 ? -1 : done + rest;
}

bool writeAll(int fd, std::span<const char> bytes) {
  while (!bytes.empty()) {
    ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(put));
  }
  return true;
}

bool copiesInKernel(int64_t offset, int64_t at) {
#if MORVIK_LINUX_CALLS
  // Where the input's offset and the output's position lie at different places within their
  // pages, as behind the format's record headers they mostly do, the kernel's copy splits
  // every page: 1 GiB took about 1.4 times as long as cp's aligned copy that way, and about
  // 1.1 times through the buffer. So the copy goes through the buffer then.
  return at >= 0 && (offset - at) % kPage == 0;
#else
  (void)offset, (void)at;
  return false;
#endif
}

bool refusesName(const SystemCalls& calls, int dir, int error) {
  if (error == EINVAL || error == EILSEQ) return true;
  if (error != EPERM) return false;
  // EPERM is also a directory's own refusal (one made immutable, say): whether the directory
  // may be written at all tells the two apart, in one call that makes nothing.
  if (calls.faccessat(dir, ".", W_OK | X_OK, AT_EACCESS) == 0) return true;
  if (errno == ENOSYS || errno == EINVAL) errno = error;
  return false;
}

int64_t copyRange([[maybe_unused]] const SystemCalls& calls, int in, int64_t offset, int out,
                  int64_t count) {
  int64_t done = 0;
#if MORVIK_LINUX_CALLS
  if (count > kBuffer) {
    const off_t at = ::lseek(out, 0, SEEK_CUR);
    if (!copiesInKernel(offset, at))
      return copyThroughBuffer(in, offset, out, count, at < 0 ? 0 : at);
  }
  while (done < count) {
    auto from = static_cast<off_t>(offset + done);
    auto want = static_cast<std::size_t>(std::min<int64_t>(count - done, int64_t{1} << 30));
    ssize_t got = calls.copyFileRange(in, &from, out, nullptr, want, 0);
    if (got > 0) {
      done += got;
      continue;
    }
    if (got == 0) return done;
    if (errno == EINTR) continue;
    // Kernels and file systems without an in-kernel copy for this pair refuse it up front.
    if (!isUnsupported(errno) && errno != EBADF && errno != EPERM) {
      return -1;
    }
    break;
  }
#endif
  int64_t rest = copyThroughBuffer(in, offset + done, out, count - done);
  return rest < 0 ? -1 : done + rest;
}

bool renameNoReplace(const SystemCalls& calls, int fromDir, const std::string& from, int toDir,
                     const std::string& to) {
  // A hard link is made only where nothing stands; the temp name then goes. On ext4 that took
  // 0.46 s for 20,000 small files against 0.56 s by renameat2(RENAME_NOREPLACE), and 0.35 s
  // for creating them straight at their names.
  if (calls.linkat(fromDir, from.c_str(), toDir, to.c_str(), 0) == 0) {
    ::unlinkat(fromDir, from.c_str(), 0);
    return true;
  }
  if (errno == EEXIST) return false;
#if MORVIK_LINUX_CALLS && defined(RENAME_NOREPLACE)
  // File systems without hard links (FAT, say) may still rename without replacing.
  if (calls.renameat2(fromDir, from.c_str(), toDir, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (!isUnsupported(errno)) return false;
#endif
  // Neither: look, then rename. Only a name made in between can be lost that way, never a
  // file of the run's own.
  struct stat info {};
  if (::fstatat(toDir, to.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return false;
  }
  return calls.renameat(fromDir, from.c_str(), toDir, to.c_str()) == 0;
}

bool makesNoUnnamed(int error) { return isUnsupported(error) || error == EISDIR; }

int makeUnnamed([[maybe_unused]] const SystemCalls& calls, [[maybe_unused]] int dir) {
#if MORVIK_UNNAMED_FILES
  // Readable too, so that where it cannot be linked its bytes can be copied to a named file.
  return calls.openat(dir, ".", O_RDWR | O_TMPFILE | O_CLOEXEC, 0666);
#else
  errno = ENOSYS;
  return -1;
#endif
}

bool linkUnnamed([[maybe_unused]] const SystemCalls& calls, [[maybe_unused]] int fd,
                 [[maybe_unused]] int dir, [[maybe_unused]] const std::string& leaf,
                 [[maybe_unused]] bool& throughProc) {
#if MORVIK_UNNAMED_FILES
  // Through /proc, whose path the kernel resolves for each file, 20,000 small files took 1.4
  // times as long as by the descriptor.
  if (!throughProc) {
    if (calls.linkat(fd, "", dir, leaf.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno != ENOENT) return false;
  }
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  if (calls.linkat(AT_FDCWD, path, dir, leaf.c_str(), AT_SYMLINK_FOLLOW) != 0) return false;
  // The descriptor's ENOENT was the kernel's refusal, not a directory gone.
  throughProc = true;
  return true;
#else
  errno = ENOSYS;
  return false;
#endif
}

namespace {

// Where something stands at the target, the two names swap, and the temp name, which then
// holds what stood at the target, is removed: the same end as a rename over it,
// without ext4 writing the new data out at once as it does for a file renamed over another
// (tar, which unlinks and creates, pays that neither). False when the host cannot swap, the
// target's file system renames better than it swaps (see FileSystemWays), nothing stands at
// the target, or a directory does, which is swapped back.
bool exchange([[maybe_unused]] const SystemCalls& calls,
              [[maybe_unused]] UnfinishedFiles& unfinished, [[maybe_unused]] Background& background,
              [[maybe_unused]] const Place& from, [[maybe_unused]] const Place& to) {
#if MORVIK_LINUX_CALLS && defined(RENAME_EXCHANGE)
  if (!to.ways.swapsToReplace) return false;
  // Any refusal, a file system without the swap's among them, leaves the plain rename.
  if (calls.renameat2(from.dir, from.leaf.c_str(), to.dir, to.leaf.c_str(), RENAME_EXCHANGE) != 0) {
    return false;
  }
#if MORVIK_O_PATH
  // A path descriptor, which opens nothing, holds what stood there while its name goes, so
  // that its blocks are freed when the background lets go of it: 20,000 small files replaced
  // took 0.66 of the time that way.
  const int held = ::openat(from.dir, from.leaf.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
#else
  const int held = -1;
#endif
  // The removal is the look at what came out of the swap: it takes no directory. One that
  // another process put at the target after the caller's look goes back at once, before
  // anything else; no sequence of calls closes that instant, and only a run killed in it
  // (SIGKILL) leaves the directory, whole, under the temp name.
  if (::unlinkat(from.dir, from.leaf.c_str(), 0) != 0) {
    const int error = errno;
    calls.renameat2(from.dir, from.leaf.c_str(), to.dir, to.leaf.c_str(), RENAME_EXCHANGE);
    if (held >= 0) ::close(held);
    errno = error;
    return false;
  }
  if (held >= 0) background.release(held);
  unfinished.drop(from.dir, from.leaf);
  return true;
#else
  return false;
#endif
}

}  // namespace

bool replaceByRename(const SystemCalls& calls, UnfinishedFiles& unfinished, Background& background,
                     const Place& from, const Place& to) {
  UnfinishedFiles::Step step(unfinished);
  if (exchange(calls, unfinished, background, from, to)) return true;
#if MORVIK_O_PATH
  // Where the file system renames better than it swaps, a path descriptor holds what stands
  // at the target while the rename takes its name, so that its blocks are freed when the
  // background lets go of it, not in the rename.
  const int held = to.ways.swapsToReplace
                       ? -1
                       : ::openat(to.dir, to.leaf.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
#else
  const int held = -1;
#endif
  // A rename replaces whatever stands at the target, a link or a pipe included, without
  // opening it; a file's other names keep their bytes.
  if (calls.renameat(from.dir, from.leaf.c_str(), to.dir, to.leaf.c_str()) != 0) {
    const int error = errno;
    if (held >= 0) ::close(held);
    // A directory that has to grow for the name may find the disk full.
    if (isOutOfRoom(error)) throw hostFailure(Site::TempMove, ErrorNumber::DiskFull);
    errno = error;
    return false;
  }
  if (held >= 0) background.release(held);
  unfinished.drop(from.dir, from.leaf);
  return true;
}

}  // namespace morvik::posix
