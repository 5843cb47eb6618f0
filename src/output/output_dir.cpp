/*
 * Derives a directory name from an input path by text alone.
 */
#include "output/output_dir.h"

namespace morvik {

std::string outputDirFor(std::string_view inputName) {
  const std::size_t cut = inputName.find_last_of("/\\");
  const std::string_view base =
      cut == std::string_view::npos ? inputName : inputName.substr(cut + 1);
  // Without a dot, `rfind` gives npos, keeping all of `base`.
  std::string dir(base.substr(0, base.rfind('.')));
  dir += ".dir";
  return dir;
}

}  // namespace morvik
