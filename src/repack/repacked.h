#pragma once

#include <cstdint>

namespace morvik {

/// What a repack made of one entry of the new file.
enum class Repacked : uint8_t {
  Same,      // its file in the tree holds the input's data
  Replaced,  // its file's bytes take the place of the input's data
  Added,     // a file of the tree that no entry names
  Kept,      // carried over from the input unchanged, for the reason given
  Removed,   // taken out: --remove names it, or --prune and its file is gone from the tree
};

/// Why a repack carried an entry over unchanged.
enum class KeptBecause : uint8_t {
  None,
  NoFile,         // nothing stands in the tree where extraction places it
  NotRegular,     // a link, a pipe or a directory stands there
  LeftOut,        // --include or --exclude left it out
  NotPlaced,      // extraction does not place its name
  LaterSameName,  // a later entry of the same name takes the file
  LaterSameFile,  // a later entry's name reaches the same file, which it takes
};

}  // namespace morvik
