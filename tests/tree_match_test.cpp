/*
 * Checks when a directory tree is judged not to belong to an archive, from three counts: entries
 * with data, those without a file, and new files.
 */
#include "app/tree_match.h"

#include <gtest/gtest.h>

namespace morvik {
namespace {

TEST(TreeMatch, RefusedWhenMostEntriesFindNoFileAndNewFilesAreThere) {
  struct Case {
    const char* what;
    TreeMatch match;
    bool refused;
  };
  const Case cases[] = {
      {"a tree as extracted", {10, 0, 0}, false},
      {"edits and a few new files", {10, 1, 3}, false},
      {"more than half missing, and a new file", {10, 6, 1}, true},
      {"names read in another code page: all missing, all new", {45, 45, 45}, true},
      {"exactly half missing", {10, 5, 4}, false},
      {"one entry, missing, and a new file", {1, 1, 1}, true},
      {"a partial tree: most missing, nothing new", {10, 9, 0}, false},
      {"no entry with data, and new files", {0, 0, 5}, false},
  };
  // Both conditions must hold: 6 of 10 missing with 1 new file is refused, but exactly half (5 of
  // 10) is not, nor 9 of 10 with nothing new.
  for (const Case& c : cases) {
    EXPECT_EQ(treeMismatched(c.match), c.refused) << c.what;
  }
}

}  // namespace
}  // namespace morvik
