#pragma once

#include <string>
#include <vector>

namespace morvik {

/// Repack mode: the edited tree whose files go back into the input, written as `output`.
struct RepackRequest {
  std::string tree;
  std::string output;
  std::vector<std::string> remove;  // patterns of the entries taken out of the game
  bool noNew = false;               // no file of the tree that no entry names is added
  bool prune = false;               // an entry whose file is gone from the tree is taken out
  bool force = false;               // written even from a tree that does not match the input
  bool dryRun = false;              // planned, checked and reported, and nothing written
};

}  // namespace morvik
