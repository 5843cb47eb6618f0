#include "output/directory_tree.h"

#include <string>

#include "host/command_line.h"
#include "names/parts.h"
#include "names/placeable.h"

namespace morvik {
namespace {

// Makes each component of `path` and steps into it, but for the last, which is made and
// never entered; then climbs back as many levels as it went down. A directory that cannot be
// entered ends the descent there, with no parent line for it, so the walk never climbs above
// where it began.
void walkPath(OutputTree& out, std::string_view path) {
  std::size_t entered = 0;
  for (const Part& part : partsOf(path)) {
    if (part.last && part.text.empty()) break;  // no path, or nothing after its last separator
    makeDirectory(out, part.text);
    if (part.last || !runLine(out, changeDirectoryLine(part.text))) break;
    ++entered;
  }
  for (; entered > 0; --entered) runLine(out, parentLine());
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
