// The shares of open files that a POSIX host hands its working tree and its background.
#include "host/posix/open_files.h"

#include <gtest/gtest.h>

#include <string>

namespace morvik::posix {
namespace {

// The most that the tree and the background keep open together under `shares`.
std::size_t held(const OpenFileShares& shares) {
  return shares.directories + 2 * shares.waiting + 2 * shares.ahead;
}

TEST(OpenFiles, TheSharesFitInWhatTheLimitLeavesTheRun) {
  for (std::size_t open : {0, 3, 6, 40}) {
    for (std::size_t limit = 0; limit <= 12000; ++limit) {
      SCOPED_TRACE("limit " + std::to_string(limit) + ", open " + std::to_string(open));
      const OpenFileShares shares = sharesOf(limit, open);
      ASSERT_GE(shares.directories, 1u);
      // Room for the run's own and one directory: the rest fits too.
      if (limit >= open + kRunOwn + 1) {
        ASSERT_LE(open + kRunOwn + held(shares), limit);
      }
    }
  }
  // Where descriptors abound, no share grows without end: a deep tree holds at most 1024
  // directories, and the background no more than it can use.
  const OpenFileShares many = sharesOf(1 << 20, 3);
  EXPECT_EQ(many.directories, 1024u);
  EXPECT_EQ(many.waiting, 1024u);
  EXPECT_EQ(many.ahead, 64u);
}

}  // namespace
}  // namespace morvik::posix
