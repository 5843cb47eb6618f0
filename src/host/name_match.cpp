#include "host/name_match.h"

#include <algorithm>

namespace morvik {
namespace {

// Letters a to z match their upper case, and "/" matches "\\": both separate a path's parts.
char fold(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return c == '/' ? '\\' : c;
}

/// The length of the character that starts at `at`: a well-formed UTF-8 sequence, or 1.
std::size_t characterLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4
                       : lead >= 0xE0 && lead < 0xF0 ? 3
                       : lead >= 0xC2 && lead < 0xE0 ? 2
                                                     : 1;
  if (at + length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

}  // namespace

bool matchesPattern(std::string_view pattern, std::string_view name) {
  // Greedy, going back only to the last star: a star can always take over what an earlier
  // star would have matched, so no earlier choice needs a second try. The name is walked
  // one character at a time, so a star never leaves "?" in the middle of a character.
  std::size_t p = 0, n = 0;
  std::size_t starAt = std::string_view::npos, resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n += characterLength(name, n);
    } else if (p < pattern.size() && fold(pattern[p]) == fold(name[n])) {
      ++p;
      ++n;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      resumeAt += characterLength(name, resumeAt);
      n = resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::optional<std::string> findEntry(std::string_view pattern, std::vector<std::string> names) {
  if (pattern.empty()) return std::nullopt;
  if (std::find(names.begin(), names.end(), pattern) != names.end()) return std::string(pattern);
  std::sort(names.begin(), names.end());
  for (std::string& name : names) {
    if (matchesPattern(pattern, name)) return std::move(name);
  }
  return std::nullopt;
}

}  // namespace morvik
