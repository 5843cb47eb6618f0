#include "host/name_match.h"

#include <algorithm>

namespace morvik {
namespace {

char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool matchesFolded(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t starAt = std::string_view::npos, resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
      ++p;
      ++n;
    } else if (starAt != std::string_view::npos) {
      // Let the last "*" swallow one more character and try again from there.
      p = starAt + 1;
      n = ++resumeAt;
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
    if (matchesFolded(pattern, name)) return std::move(name);
  }
  return std::nullopt;
}

}  // namespace morvik
