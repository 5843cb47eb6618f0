/*
 * Keeps a table of files that are made but not yet in their final place, so that a run ended by a
 * signal can remove them. A file enters by add or addOpen and leaves by drop; endBy removes those
 * still recorded and raises the signal again. While a Step lives, endBy only notes the signal, and
 * the end of the last Step acts on it.
 */
#include "host/posix/unfinished_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace morvik::posix {

// Slots hold the directory's descriptor number, not a duplicate, so it must stay open while this
// is true.
bool UnfinishedFiles::holdsDirectory(int dir) const {
  for (const Slot& slot : slots_) {
    if (slot.used && slot.dir == dir) return true;
  }
  return false;
}

void UnfinishedFiles::record(int dir, std::string_view leaf, int fd, const struct stat* info) {
  for (Slot& slot : slots_) {
    if (slot.used) continue;
    slot.dir = dir;
    slot.fd = info != nullptr ? -1 : fd;
    slot.device = info != nullptr ? info->st_dev : 0;
    slot.inode = info != nullptr ? info->st_ino : 0;
    std::memcpy(slot.leaf, leaf.data(), leaf.size());
    slot.leaf[leaf.size()] = '\0';
    // The slot is whole before it counts as used, so a signal handler never meets half a record.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.used = 1;
    return;
  }
  std::abort();
}

void UnfinishedFiles::add(int dir, std::string_view leaf, int fd) {
  struct stat info {};
  ::fstat(fd, &info);
  // With the identity taken now, the caller may close `fd` while the record stands.
  record(dir, leaf, fd, &info);
}

// Puts off the fstat: `fd` must stay open until settle or drop, as removeAll asks it for the
// identity.
void UnfinishedFiles::addOpen(int dir, std::string_view leaf, int fd) {
  record(dir, leaf, fd, nullptr);
}

void UnfinishedFiles::settle(int fd) {
  if (fd < 0) return;
  for (Slot& slot : slots_) {
    if (!slot.used || slot.fd != fd) continue;
    struct stat info {};
    ::fstat(fd, &info);
    slot.device = info.st_dev;
    slot.inode = info.st_ino;
    // removeAll trusts the stored identity once fd is -1, so the identity must be in place first.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.fd = -1;
  }
}

void UnfinishedFiles::drop(int dir, std::string_view leaf) {
  for (Slot& slot : slots_) {
    if (slot.used && slot.dir == dir && leaf == slot.leaf) {
      slot.used = 0;
      return;
    }
  }
}

void UnfinishedFiles::eraseOnEnd(std::string_view bytes) noexcept {
  // Cleared before the bytes change, set once they are whole: a signal meets either none or
  // all of them.
  eraseLength_ = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const std::size_t length = std::min(bytes.size(), kEraseBytes);
  std::memcpy(erase_, bytes.data(), length);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  eraseLength_ = static_cast<sig_atomic_t>(length);
}

void UnfinishedFiles::endBy(int signal) noexcept {
  if (holding_) {
    // A later signal replaces one already waiting.
    pending_ = signal;
    return;
  }
  if (const sig_atomic_t length = eraseLength_; length > 0) {
    const ssize_t written = ::write(STDERR_FILENO, erase_, static_cast<std::size_t>(length));
    (void)written;  // nothing more can be done for the terminal now
  }
  removeAll();
  // With the default action back, the parent sees the run ended by this signal.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

UnfinishedFiles::Step::~Step() {
  files_.holding_ = files_.holding_ - 1;
  // Steps nest, as when commit calls discard: the inner end leaves the count at 1, and the signal
  // waits for the outer.
  if (int signal = files_.pending_; signal != 0 && files_.holding_ == 0) files_.endBy(signal);
}

void UnfinishedFiles::removeAll() noexcept {
  for (Slot& slot : slots_) {
    if (!slot.used) continue;
    // Only the file this run made: another's that has taken the name since stays.
    struct stat made {};
    made.st_dev = slot.device;
    made.st_ino = slot.inode;
    // Inode 0 marks an unknown identity, and such a file is left alone.
    if (slot.fd >= 0 && ::fstat(slot.fd, &made) != 0) made.st_ino = 0;
    struct stat info {};
    if (made.st_ino != 0 && ::fstatat(slot.dir, slot.leaf, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        info.st_dev == made.st_dev && info.st_ino == made.st_ino) {
      ::unlinkat(slot.dir, slot.leaf, 0);
    }
    slot.used = 0;
  }
}

}  // namespace morvik::posix
