#pragma once

// Byte moving and renaming on POSIX, shared by the file services and the directory steps.

// Whether the calls that only Linux has (copy_file_range, sync_file_range, renameat2) are
// used: on Linux, unless the build leaves them out (-DMORVIK_NO_LINUX_EXTRAS=ON) so that the
// ways round them that macOS and the BSDs take are the ones run.
#if defined(__linux__) && !defined(MORVIK_NO_LINUX_EXTRAS)
#define MORVIK_LINUX_CALLS 1
#else
#define MORVIK_LINUX_CALLS 0
#endif

#include <fcntl.h>

// Whether a directory may be held by an O_PATH descriptor, which needs no right to read it:
// where the system has one, unless the build leaves the Linux calls out.
#if defined(O_PATH) && !defined(MORVIK_NO_LINUX_EXTRAS)
#define MORVIK_O_PATH 1
#else
#define MORVIK_O_PATH 0
#endif

// Whether a new file may be made without a name (O_TMPFILE) and linked at its name once
// written: on Linux, unless the build leaves the Linux calls out.
#if MORVIK_LINUX_CALLS && defined(O_TMPFILE)
#define MORVIK_UNNAMED_FILES 1
#else
#define MORVIK_UNNAMED_FILES 0
#endif

#include <cstdint>
#include <span>
#include <string>

#include "host/posix/background.h"
#include "host/posix/system_calls.h"
#include "host/posix/unfinished_files.h"
#include "host/posix/working_tree.h"

namespace morvik::posix {

/// How a directory is opened only to work below it, or to enter it: with search permission.
#if MORVIK_O_PATH
inline constexpr int kSearchOnly = O_PATH;
#elif defined(O_SEARCH)
inline constexpr int kSearchOnly = O_SEARCH;
#else
inline constexpr int kSearchOnly = O_RDONLY;
#endif

/// Writes all of `bytes` to `fd`; false, with errno set, when the host cannot.
bool writeAll(int fd, std::span<const char> bytes);

/// Copies up to `count` bytes of `in`, read from `offset` on, to the current position of
/// `out`, and returns how many `in` delivered: fewer at its end. -1, with errno set, when the
/// host cannot read or write. The kernel moves the bytes where it can.
int64_t copyRange(const SystemCalls& calls, int in, int64_t offset, int out, int64_t count);

/// Whether copyRange from `offset` of its input to `at` in its output is made by the kernel,
/// the bytes never brought into the program.
bool copiesInKernel(int64_t offset, int64_t at);

/// As copyRange, to an output that may be a pipe or a terminal rather than a file: through
/// sendfile where the kernel has it. On -1, `readFailed` tells whether reading `in` failed
/// rather than writing `out`.
int64_t sendRange(int in, int64_t offset, int out, int64_t count, bool& readFailed);

/// Renames `from` in `fromDir` to `to` in `toDir` unless something stands at `to`; false, with
/// errno set (EEXIST when something stands there), when it does not. Where the file system has
/// neither hard links nor a rename that never replaces, it looks, then renames.
bool renameNoReplace(const SystemCalls& calls, int fromDir, const std::string& from, int toDir,
                     const std::string& to);

/// Whether the file system refused the name of an entry of `dir` with `error`, rather than the
/// run: EINVAL and EILSEQ are the name's; so is EPERM where `dir` may be written all the same,
/// as FUSE's FAT answers for a name beyond ASCII. Else errno is what stands in the way of the
/// directory (the look's EACCES or EROFS, say), or `error` where the look tells nothing.
bool refusesName(const SystemCalls& calls, int dir, int error);

/// Makes a new empty file without a name in the directory `dir`, open for reading and writing,
/// and returns its descriptor; -1, with errno set, when it cannot (see makesNoUnnamed).
int makeUnnamed(const SystemCalls& calls, int dir);

/// Whether makeUnnamed's `error` says that the file system or the kernel makes no such files:
/// EOPNOTSUPP, EISDIR (a kernel that takes the flag for O_DIRECTORY), EINVAL, EXDEV, or ENOSYS
/// (where the build leaves them out, too).
bool makesNoUnnamed(int error);

/// Links the open file `fd`, made without a name, at `leaf` in `dir`, never replacing what
/// stands there; false, with errno set (EEXIST when something stands there), when it cannot.
/// By the descriptor itself where the kernel lets this process (Linux 6.10 on, or with the
/// capability to read any directory), else through /proc/self/fd; once the kernel has refused
/// the first way, `throughProc` keeps to the second.
/// ENOSYS, EOPNOTSUPP, EINVAL or EXDEV where neither way is had.
bool linkUnnamed(const SystemCalls& calls, int fd, int dir, const std::string& leaf,
                 bool& throughProc);

/// Moves the unfinished file at `from` over whatever stands at `to` but a directory (a file, a
/// link, a pipe), never writing through it, so `to` holds its old bytes or all the new ones
/// at every instant; `from` is then finished, and dropped from `unfinished`. What stood at `to`
/// is let go of in `background`, where its blocks are freed. False, and nothing changed, when
/// the host cannot, with errno set (EXDEV when the two lie on different file systems); a
/// directory put at `to` in the instant before the swap is swapped back at once. Throws
/// Failure ("Disk full") when the target's directory finds no room for the name.
bool replaceByRename(const SystemCalls& calls, UnfinishedFiles& unfinished, Background& background,
                     const Place& from, const Place& to);

}  // namespace morvik::posix
