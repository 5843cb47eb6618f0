/*
 * Cuts names by position alone and returns views into the caller's text, which must outlive them.
 */
#include "archive/entry_name.h"

namespace morvik {

// The last byte goes whatever its value.
std::string_view entryNameOf(std::string_view storedName) {
  return storedName.substr(0, storedName.empty() ? 0 : storedName.size() - 1);
}

std::string_view directoryPartOf(std::string_view entryName) {
  std::size_t slash = entryName.rfind('\\');
  return slash == std::string_view::npos ? std::string_view{} : entryName.substr(0, slash);
}

}  // namespace morvik
