#pragma once

// Work that no step of the run waits for, done on a thread of its own while the run goes on.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "host/posix/open_files.h"
#include "host/posix/system_calls.h"

namespace morvik::posix {

/// Work on files that nothing can see, on a thread of its own, so that the run does not wait
/// for it: descriptors let go of (when the last one of a replaced file goes, its blocks are
/// freed, which took ext4 as long as all the rest of a small file's replacement), and files
/// without a name made ahead in the directories that entries go to (about a third of what a
/// new small file costs). It holds no more descriptors than its `shares` give it: the waiting
/// share, as many again being let go of, and two for each directory of the share ahead. The
/// thread starts with the first work handed over, takes no signal (they stay the run's), and
/// is waited for when this goes. Throws nothing: where no thread can be started, or as many
/// descriptors wait as may, a descriptor is closed at once and no file is made ahead.
class Background {
 public:
  /// Makes its files through `calls`, which must outlive it.
  explicit Background(const OpenFileShares& shares, const SystemCalls& calls = systemCalls());
  ~Background();
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  /// Closes `fd`, an open descriptor that nothing else uses, soon.
  void release(int fd);
  /// A file without a name (see makeUnnamed) made ahead in the directory that `dir` holds
  /// open, as the open `opened` (see Place::opened), which the caller owns from now on; -1
  /// when there is none, and the caller makes its own. Where an entry went to this open of the
  /// directory before, another is made ahead for the next.
  int takeUnnamed(uint64_t opened, int dir);

 private:
  const SystemCalls& calls_;
  /// Where the making of a directory's next file ahead stands.
  enum class Making {
    Idle,     // nothing to make, or the one made waits in `file`
    Asked,    // the thread is to make one
    Busy,     // the thread is making one: `dir` is in use
    Refused,  // the thread could not: the run makes its own from then on
  };
  /// A directory that entries go to, and the file made ahead there.
  struct Ahead {
    uint64_t opened = 0;  // the open of the directory it stands for; 0 for a free one
    int dir = -1;         // that directory, held open for the thread
    int file = -1;        // the file made ahead, or -1
    Making making = Making::Idle;
    uint64_t used = 0;  // when it was last taken from, for the least recently used to go
  };
  /// Where the thread stands, as the run sees it under the lock.
  enum class Thread {
    Awake,        // started and at work, or not started yet
    Asleep,       // waits to be woken
    Ending,       // ends at the next chance
    Unstartable,  // no thread could be started
  };

  /// Starts the thread where it has not been; false where it cannot be.
  bool started();
  /// Hands a descriptor to the thread, or closes it at once; with the lock held.
  void letGo(int fd, std::unique_lock<std::mutex>& lock);
  void wake(std::unique_lock<std::mutex>& lock);
  void run();

  const std::size_t most_;  // descriptors that may wait at once
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<int> waiting_;
  std::vector<Ahead> ahead_;  // as many as its share of open files allows
  uint64_t takes_ = 0;
  std::atomic<bool> work_{false};  // work was handed over since the thread last looked
  Thread state_ = Thread::Awake;
  std::thread thread_;
};

}  // namespace morvik::posix
