#pragma once

#include <cstddef>
#include <limits>
#include <string_view>

namespace morvik {

/// How long a name may be where it is placed: each part between separators, and the whole
/// path, counted in bytes of UTF-8 or, where the host counts so, in UTF-16 units.
struct NameLimits {
  std::size_t part = std::numeric_limits<std::size_t>::max();
  std::size_t path = std::numeric_limits<std::size_t>::max();
  bool utf16 = false;
};

/// Whether `path` (UTF-8, "\" between parts) stays within `limits`.
bool fitsLimits(std::string_view path, const NameLimits& limits);

}  // namespace morvik
