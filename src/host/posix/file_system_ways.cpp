#include "host/posix/file_system_ways.h"

#if defined(__linux__)
#include <sys/vfs.h>
#endif

#include <algorithm>

namespace morvik::posix {
namespace {

// statfs's f_type of btrfs (BTRFS_SUPER_MAGIC in <linux/magic.h>).
constexpr int64_t kBtrfs = 0x9123683E;

}  // namespace

FileSystemWays waysOfType(int64_t type) {
  FileSystemWays ways;
  if (type == kBtrfs) {
    // Measured with 20,000 small files: 1.15 times as long with the files made ahead as
    // without, and replaced by swaps 1.2 times as long as by renames.
    ways.makesAhead = false;
    ways.swapsToReplace = false;
  }
  return ways;
}

FileSystemWays FileSystemKinds::of(dev_t device, [[maybe_unused]] int dir) {
  auto found = std::find_if(known_.begin(), known_.end(),
                            [&](const auto& known) { return known.first == device; });
  if (found != known_.end()) return found->second;
  FileSystemWays ways;
#if defined(__linux__)
  struct statfs info {};
  if (::fstatfs(dir, &info) == 0) ways = waysOfType(static_cast<int64_t>(info.f_type));
#endif
  known_.emplace_back(device, ways);
  return ways;
}

}  // namespace morvik::posix
