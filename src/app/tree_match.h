#pragma once

#include <cstdint>

namespace morvik {

/// How an edited tree met the entries of its input, before anything is written. A tree whose
/// names were decoded in one code page and are looked for in another misses the entries whose
/// names hold letters beyond ASCII, and shows their files as new ones: a game written from it
/// would hold none of its edits.
struct TreeMatch {
  int64_t withData = 0;  // entries that take their file (no pattern leaves them out, none
                         // removes them), that have data and a name that extraction places
  int64_t noFile = 0;    // of those, the entries that find nothing in the tree
  int64_t newFiles = 0;  // files of the tree that no entry names and the patterns take,
                         // whether they can be added or not
};

/// Whether a repack is refused for a tree that does not look like its input's extraction: more
/// than half of the entries with data find no file, and the tree holds a new file. A tree
/// that lacks files but holds none that no entry names is a partial one, and is written.
constexpr bool treeMismatched(const TreeMatch& match) {
  return match.newFiles > 0 && match.noFile > match.withData - match.noFile;
}

}  // namespace morvik
