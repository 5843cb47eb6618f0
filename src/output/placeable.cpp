/*
 * Judges whether a text can serve as a backslash-separated path, first scanning for forbidden
 * characters, then testing each component.
 */
#include "output/placeable.h"

namespace morvik {
namespace {

bool isSafeComponent(std::string_view component) {
  // An empty component fails too, so a leading, trailing or doubled backslash is refused, as are
  // "." and "..".
  return component.find_first_not_of(". ") != std::string_view::npos;
}

}  // namespace

bool isPlaceable(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 32) return false;
    switch (c) {
      case '"': case '/': case ':': case '*': case '?': case '<': case '>': case '|':
        return false;
      default:
        break;
    }
  }
  if (text.empty()) return true;
  for (std::size_t start = 0;;) {
    std::size_t slash = text.find('\\', start);
    if (!isSafeComponent(text.substr(start, slash - start))) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

}  // namespace morvik
