#include "host/posix/open_files.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>

namespace morvik::posix {
namespace {

// More than the shares and the run's own ever take together, for a hard limit that the host
// will not give whole (an unlimited one, on macOS).
constexpr rlim_t kUseful = 4096;

// How many descriptors, from 0 on, are looked at for being open, one call each. Those from
// here on go uncounted: under a higher limit, the shares leave twenty or more spare for them.
// Looking at the first 1024 added 0.05 calls to each file of a run of 20,000 small ones.
constexpr std::size_t kLookedAt = 64;

// The descriptors below `below` that are open: those the process was started with, mostly
// standard input, output and error, but a shell or a parent may hand down more.
std::size_t openBelow(std::size_t below) {
  std::size_t open = 0;
  for (int fd = 0; static_cast<std::size_t>(fd) < below; ++fd) open += ::fcntl(fd, F_GETFD) != -1;
  return open;
}

}  // namespace

OpenFileShares sharesOf(std::size_t limit, std::size_t open) {
  const std::size_t taken = open + kRunOwn;
  const std::size_t spare = limit > taken ? limit - taken : 0;
  // At most five eighths of what is spare: the background's waiting descriptors count twice,
  // and so do its directories.
  return {std::clamp<std::size_t>(spare / 4, 1, 1024), std::min<std::size_t>(spare / 8, 1024),
          std::min<std::size_t>(spare / 16, 64)};
}

OpenFileShares takeOpenFiles() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) limit.rlim_cur = limit.rlim_max = 256;
  if (limit.rlim_cur < limit.rlim_max) {
    // Only the soft limit moves: no privilege is needed up to the hard one.
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) != 0) {
      raised.rlim_cur = std::min(limit.rlim_max, kUseful);
      if (raised.rlim_cur <= limit.rlim_cur || ::setrlimit(RLIMIT_NOFILE, &raised) != 0) {
        raised = limit;
      }
    }
    limit = raised;
  }
  const rlim_t soft = limit.rlim_cur == RLIM_INFINITY ? kUseful : limit.rlim_cur;
  const std::size_t usable = static_cast<std::size_t>(std::min<rlim_t>(soft, rlim_t{1} << 20));
  return sharesOf(usable, openBelow(std::min(usable, kLookedAt)));
}

}  // namespace morvik::posix
