/*
 * Sends make and enter lines down the path, counts the directories entered, and climbs back by
 * that count.
 */
#include "output/directory_tree.h"

namespace morvik {

void createDirectoryPath(OutputTree& out, std::span<const LineName> directories) {
  std::size_t entered = 0;
  auto makeAndEnter = [&](LineName name, bool last) {
    runLine(out, makeDirectoryLine(name));
    // The make line's result is ignored: entering decides whether the descent goes on.
    if (last || !runLine(out, changeDirectoryLine(name))) return false;
    ++entered;
    return true;
  };
  if (makeAndEnter(out.outputDirName(), false)) {
    for (std::size_t i = 0; i < directories.size(); ++i) {
      if (!makeAndEnter(directories[i], i + 1 == directories.size())) break;
    }
  }
  // For OUT with A and B, two were entered.
  for (; entered > 0; --entered) runLine(out, parentLine());
}

}  // namespace morvik
