/*
 * Records, in a fixed set of slots, files that a run has made and not finished, so that a signal
 * ending the run can take them away. A file enters by add and leaves by drop once it need not be
 * removed. endBy writes the stored erase bytes to standard error, removes the recorded files and
 * raises the signal again; while holding_ is not zero it only notes the signal, which the last
 * Step then delivers.
 */
#include "host/unfinished_files_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace morvik::posix {

bool UnfinishedFiles::holdsDirectory(int dir) const {
  for (const Slot& slot : slots_) {
    if (slot.used && slot.dir == dir) return true;
  }
  return false;
}

void UnfinishedFiles::add(int dir, std::string_view leaf, int fd) {
  struct stat info {};
  ::fstat(fd, &info);
  for (Slot& slot : slots_) {
    if (slot.used) continue;
    slot.dir = dir;
    slot.device = info.st_dev;
    slot.inode = info.st_ino;
    std::memcpy(slot.leaf, leaf.data(), leaf.size());
    slot.leaf[leaf.size()] = '\0';
    // Keeps the compiler from setting the flag before the fields are whole, since a signal handler
    // on this thread may read the slot between any two stores.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.used = 1;
    return;
  }
  // With no slot free the process ends, rather than go on with a file that removeAll would miss.
  std::abort();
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
  // Bytes beyond kEraseBytes are cut off.
  const std::size_t length = std::min(bytes.size(), kEraseBytes);
  std::memcpy(erase_, bytes.data(), length);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  eraseLength_ = static_cast<sig_atomic_t>(length);
}

void UnfinishedFiles::endBy(int signal) noexcept {
  if (holding_) {
    pending_ = signal;
    return;
  }
  if (const sig_atomic_t length = eraseLength_; length > 0) {
    const ssize_t written = ::write(STDERR_FILENO, erase_, static_cast<std::size_t>(length));
    (void)written;  // nothing more can be done for the terminal now
  }
  removeAll();
  // Without the default action back in place, raise would call an installed handler again instead
  // of ending the process.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

UnfinishedFiles::Step::~Step() {
  files_.holding_ = files_.holding_ - 1;
  // From holding_ 2, the first Step to go leaves 1 and the signal waits; the second leaves 0 and
  // delivers it.
  if (int signal = files_.pending_; signal != 0 && files_.holding_ == 0) files_.endBy(signal);
}

void UnfinishedFiles::removeAll() noexcept {
  for (Slot& slot : slots_) {
    if (!slot.used) continue;
    // Only the file this run made: another's that has taken the name since stays.
    struct stat info {};
    // A link now at the name is compared as itself, not as its target.
    if (::fstatat(slot.dir, slot.leaf, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        info.st_dev == slot.device && info.st_ino == slot.inode) {
      ::unlinkat(slot.dir, slot.leaf, 0);
    }
    slot.used = 0;
  }
}

}  // namespace morvik::posix
