#include "names/name_match.h"

#include <algorithm>

#include "names/ascii.h"
#include "names/case_table.h"
#include "names/utf8.h"

namespace morvik {
namespace {

// "/" matches "\\": both separate a path's parts.
char foldAscii(char c) { return c == '/' ? '\\' : toAsciiUpper(c); }

// Whether a character folds as foldCase folds it: a well-formed sequence of two or three bytes
// (every letter that has a capital, and every capital, is one).
bool mayFold(Utf8Character c) {
  return c.length > 1 && c.length < 4 && c.length == utf8Length(c.codePoint);
}

// Compares a character of the pattern with one of the name: `p` and `n` are their first
// bytes, `pc` and `nc` what they read as.
struct AsciiCase {
  static bool same(std::string_view pattern, std::size_t p, Utf8Character pc,
                   std::string_view name, std::size_t n, Utf8Character nc) {
    if (pc.length == 1 && nc.length == 1) return foldAscii(pattern[p]) == foldAscii(name[n]);
    return pattern.substr(p, pc.length) == name.substr(n, nc.length);
  }
};

struct LetterCase {
  static bool same(std::string_view pattern, std::size_t p, Utf8Character pc,
                   std::string_view name, std::size_t n, Utf8Character nc) {
    if (mayFold(pc) && mayFold(nc)) {
      return capitalInTable(pc.codePoint) == capitalInTable(nc.codePoint);
    }
    return AsciiCase::same(pattern, p, pc, name, n, nc);
  }
};

template <typename Case>
bool matches(std::string_view pattern, std::string_view name) {
  // Greedy, going back only to the last star: a star can always take over what an earlier
  // star would have matched, so no earlier choice needs a second try. Both texts are walked
  // one character at a time, so a star never leaves "?" in the middle of a character, and a
  // letter is compared with a letter.
  std::size_t p = 0, n = 0;
  std::size_t starAt = std::string_view::npos, resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = n;
      continue;
    }
    const Utf8Character nc = utf8At(name, n);
    if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n += nc.length;
      continue;
    }
    if (p < pattern.size()) {
      const Utf8Character pc = utf8At(pattern, p);
      if (Case::same(pattern, p, pc, name, n, nc)) {
        p += pc.length;
        n += nc.length;
        continue;
      }
    }
    if (starAt == std::string_view::npos) return false;
    p = starAt + 1;
    resumeAt += utf8At(name, resumeAt).length;
    n = resumeAt;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool matchesPattern(std::string_view pattern, std::string_view name) {
  return matches<LetterCase>(pattern, name);
}

std::optional<std::string> findEntry(std::string_view pattern, std::vector<std::string> names) {
  if (pattern.empty()) return std::nullopt;
  if (std::find(names.begin(), names.end(), pattern) != names.end()) return std::string(pattern);
  std::sort(names.begin(), names.end());
  for (std::string& name : names) {
    if (matches<AsciiCase>(pattern, name)) return std::move(name);
  }
  return std::nullopt;
}

}  // namespace morvik
