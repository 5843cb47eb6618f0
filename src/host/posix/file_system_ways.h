#pragma once

// The ways of writing that a file system has its own costs for, chosen from what it says it is.

#include <sys/types.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace morvik::posix {

/// How files are best written on one file system. Each way keeps the same promises: only its
/// cost differs from one file system to another.
struct FileSystemWays {
  /// Files without a name are made ahead on the background thread. Where the file system
  /// serialises changes to its tree (btrfs), that thread's creates stall the run's own links
  /// in the same tree, and the run goes faster making each itself.
  bool makesAhead = true;
  /// A file replaced takes its name by a swap of the two names rather than by a rename over
  /// what stood there: ext4 writes out at once the data of a file renamed over another. On
  /// btrfs a swap changes two names in each directory where a rename changes one. Either way
  /// what stood there is let go of on the background thread, which frees its blocks.
  bool swapsToReplace = true;
};

/// The ways for the file system whose `statfs` type is `type`.
FileSystemWays waysOfType(int64_t type);

/// The ways of the file system of each directory, asked of it once per device.
class FileSystemKinds {
 public:
  /// The ways of `device`, the device of the open directory `dir`; where it has not been seen,
  /// asked of `dir`, and those of most file systems where it gives no answer.
  FileSystemWays of(dev_t device, int dir);

 private:
  std::vector<std::pair<dev_t, FileSystemWays>> known_;
};

}  // namespace morvik::posix
