#include "repack/tree_match.h"

#include <gtest/gtest.h>

namespace morvik {
namespace {

TEST(TreeMatch, RefusedWhenNoEntryFindsItsFileOrMostNamesBeyondAsciiMissTheirsBesideNewOnes) {
  using enum TreeVerdict;
  struct Case {
    const char* what;
    TreeMatch match;  // with data, no file; beyond ASCII, of those no file; new beyond ASCII
    TreeVerdict verdict;
  };
  const Case cases[] = {
      {"a tree as extracted", {10, 0, 2, 0, 0}, Extracted},
      {"edits and a few new files", {10, 1, 4, 1, 3}, Extracted},
      {"51 ASCII names found, the 4 beyond ASCII missed, 4 new", {55, 4, 4, 4, 4}, OtherCodePage},
      {"exactly half beyond ASCII missing", {10, 2, 4, 2, 4}, Extracted},
      {"names beyond ASCII missing, the new files in ASCII", {10, 4, 4, 4, 0}, Extracted},
      {"an ASCII folder renamed: 2 of 3 missing, all ASCII", {3, 2, 0, 0, 0}, Extracted},
      {"every name beyond ASCII, all missing, all new", {45, 45, 45, 45, 45}, OtherCodePage},
      {"an empty tree", {200, 200, 0, 0, 0}, NoneFound},
      {"all missing, an ASCII name among them, new files beyond ASCII", {5, 5, 4, 4, 4}, NoneFound},
      {"all missing, every name beyond ASCII, nothing new", {3, 3, 3, 3, 0}, NoneFound},
      {"one entry, missing", {1, 1, 0, 0, 0}, NoneFound},
      {"no entry with data", {0, 0, 0, 0, 5}, Extracted},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(treeVerdict(c.match), c.verdict) << c.what;
  }
  EXPECT_TRUE(beyondAscii("\xC0\xE1\xE2.txt"));
  EXPECT_FALSE(beyondAscii("media\\title.bmp"));
}

}  // namespace
}  // namespace morvik
