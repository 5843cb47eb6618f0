#pragma once

// The current directory that the interpreter's "cd" lines and the file services share. It is
// kept as a path of components below the start directory, each opened as a directory
// descriptor, so the process itself never changes directory:
// - no link is followed below the first component (the output directory, which may be a link
//   of the user's choosing), so nothing is ever written outside the output directory;
// - the descriptors need search permission only, so a start directory that cannot be listed
//   serves as well as any.

#include <csignal>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/file_system.h"

namespace morvik::posix {

/// Where a name's last component lives.
struct Place {
  int dir = -1;     // the directory that holds `leaf`, opened; AT_FDCWD for the start directory
  std::string leaf;
  bool atTop = false;  // `leaf` sits in the start directory: it is the output directory itself
  Standing standing = Standing::Created;  // Created when `dir` was found; else why not
};

class WorkingTree {
 public:
  /// The one tree of the process, which the signal handlers clean up.
  static WorkingTree& instance();

  /// Finds the directory that holds the last component of `name` ("\" between components),
  /// relative to the current directory. The descriptor of an earlier `locate` may be closed
  /// by this one, unless it is `keep` or holds an unfinished file.
  Place locate(std::string_view name, int keep = -1);
  /// Starts afresh from the process's current directory: for a new run.
  void reset();
  /// Makes `name`, relative to the current directory, the current directory.
  bool enter(std::string_view name);
  /// Returns to the directory that the innermost open `enter` left; false when there is none.
  bool leave();

  /// Records a file this run made and has not finished; its directory stays open meanwhile.
  void addUnfinished(int dir, std::string_view leaf);
  /// The file is finished, moved or removed.
  void dropUnfinished(int dir, std::string_view leaf);
  /// Removes every unfinished file. Safe to call from a signal handler.
  void removeUnfinished() noexcept;

  /// For the handlers of the signals that end a run: removes the unfinished files and ends
  /// the process by `signal`, at once or, while a step is held, when it is done.
  void endBy(int signal) noexcept;

  /// Holds off `endBy` for one step: a file made and recorded, or moved or removed and
  /// forgotten, so that no signal falls between the two halves.
  class Step {
   public:
    explicit Step(WorkingTree& tree) : tree_(tree) { tree_.holding_ = tree_.holding_ + 1; }
    ~Step();
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

   private:
    WorkingTree& tree_;
  };

 private:
  struct Opened {
    int fd;
    Standing standing;
  };
  /// The directory at `path` (components below the start directory), opened or from the cache.
  Opened openDirectory(const std::string& path);
  std::string join(std::string_view name) const;
  /// Closes the cached descriptors once there are many, but for `keep` and the pinned ones.
  void trim(int keep);
  bool pinned(int fd) const;

  static constexpr std::size_t kCached = 64;
  static constexpr std::size_t kSlots = 4;
  static constexpr std::size_t kLeafBytes = 4096;

  std::vector<std::string> entered_;  // the paths each `enter` made current, innermost last
  std::unordered_map<std::string, int> cache_;
  // Fixed slots, so the signal handler reads them without allocating or locking.
  struct Unfinished {
    volatile int used = 0;
    int dir = -1;
    char leaf[kLeafBytes] = {};
  };
  Unfinished unfinished_[kSlots];
  volatile sig_atomic_t holding_ = 0;  // steps in hand
  volatile sig_atomic_t pending_ = 0;  // the signal held off, or 0
};

}  // namespace morvik::posix
