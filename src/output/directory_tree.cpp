#include "output/directory_tree.h"

#include <string>

#include "host/command_line.h"
#include "output/placeable.h"

namespace morvik {
namespace {

// Makes the first component of `path` and, when more follow, steps into it and on. The last
// component is made but never entered. A directory that cannot be entered ends the walk there,
// with no parent line for it, so the walk never climbs above where it began.
void walkPath(OutputTree& out, std::string_view path) {
  if (path.empty()) return;
  std::size_t slash = path.find('\\');
  if (slash == std::string_view::npos) {
    makeDirectory(out, path);
    return;
  }
  std::string_view head = path.substr(0, slash);
  makeDirectory(out, head);
  if (!runLine(out, changeDirectoryLine(head))) return;
  walkPath(out, path.substr(slash + 1));
  runLine(out, parentLine());
}

}  // namespace

void makeDirectory(OutputTree& out, std::string_view name) {
  runLine(out, makeDirectoryLine(name));
}

void createDirectoryPath(OutputTree& out, std::string_view path) {
  std::size_t slash = path.find('\\');
  std::string_view directoryPart =
      slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  if (!isPlaceable(directoryPart)) return;
  walkPath(out, path);
}

}  // namespace morvik
