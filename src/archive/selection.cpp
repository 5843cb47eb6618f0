#include "archive/selection.h"

#include <algorithm>

namespace morvik {
namespace {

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

std::vector<std::string> folded(std::vector<std::string> patterns) {
  for (std::string& pattern : patterns) {
    std::transform(pattern.begin(), pattern.end(), pattern.begin(), fold);
  }
  return patterns;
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

Selection::Selection(std::vector<std::string> include, std::vector<std::string> exclude)
    : include_(folded(std::move(include))), exclude_(folded(std::move(exclude))) {}

bool Selection::selects(std::string_view name) const {
  auto matches = [name](const std::string& pattern) { return matchesPattern(pattern, name); };
  if (!include_.empty() && std::none_of(include_.begin(), include_.end(), matches)) return false;
  return std::none_of(exclude_.begin(), exclude_.end(), matches);
}

}  // namespace morvik
