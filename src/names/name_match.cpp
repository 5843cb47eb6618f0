#include "names/name_match.h"

#include <algorithm>

#include "names/ascii.h"
#include "names/utf8.h"

namespace morvik {
namespace {

// Letters a to z match their upper case, and "/" matches "\\": both separate a path's parts.
char fold(char c) { return c == '/' ? '\\' : toAsciiUpper(c); }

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
      n += utf8At(name, n).length;
    } else if (p < pattern.size() && fold(pattern[p]) == fold(name[n])) {
      ++p;
      ++n;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      resumeAt += utf8At(name, resumeAt).length;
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
