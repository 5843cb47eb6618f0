/*
 * Measures the whole path and then each of its parts, stopping at the first that is too long.
 */
#include "names/name_limits.h"

#include "names/parts.h"
#include "names/utf8.h"

namespace morvik {
namespace {

std::size_t lengthOf(std::string_view text, bool utf16) {
  if (!utf16) return text.size();
  std::size_t units = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Character c = utf8At(text, at);
    at += c.length;
    // A character past U+FFFF is a surrogate pair in UTF-16: U+1F600 has 4 bytes but counts 2.
    units += c.codePoint >= 0x10000 ? 2 : 1;
  }
  return units;
}

}  // namespace

bool fitsLimits(std::string_view path, const NameLimits& limits) {
  if (lengthOf(path, limits.utf16) > limits.path) return false;
  for (const Part& part : partsOf(path)) {
    if (lengthOf(part.text, limits.utf16) > limits.part) return false;
  }
  return true;
}

}  // namespace morvik
