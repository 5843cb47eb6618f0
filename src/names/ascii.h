#pragma once

#include <algorithm>
#include <string_view>

namespace morvik {

// ASCII letter case: a to z and A to Z, and nothing else, whatever the locale. DOS upper-cased
// its command line so, and charset and device names and wildcards are matched so.

/// The capital of an ASCII letter a to z; any other byte as it is.
constexpr char toAsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/// Whether two texts are the same once ASCII letters are upper-cased; other bytes must match
/// exactly.
constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return toAsciiUpper(x) == toAsciiUpper(y);
         });
}

}  // namespace morvik
