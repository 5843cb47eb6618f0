#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morvik {

/// The temp file's first name, the one the DOS tool always used.
inline constexpr std::string_view kTempName = "tmp.tmp";

/// How many temp names there are: tmp.tmp, then tmp1.tmp to tmp99999.tmp, all of them 8.3.
inline constexpr uint32_t kTempNames = 100000;

/// The temp name of `index`: tmp.tmp for 0, else tmpN.tmp.
inline std::string tempName(uint32_t index) {
  if (index == 0) return std::string(kTempName);
  // Built by appending, which GCC 12 does not mistake for an overlapping copy (-Wrestrict).
  std::string name = "tmp";
  name += std::to_string(index);
  name += ".tmp";
  return name;
}

}  // namespace morvik
