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

// How two characters beyond ASCII compare, `pattern` and `name` their bytes.
struct AsciiCase {
  static bool same(std::string_view pattern, Utf8Character, std::string_view name, Utf8Character) {
    return pattern == name;
  }
};
struct LetterCase {
  static bool same(std::string_view pattern, Utf8Character pc, std::string_view name,
                   Utf8Character nc) {
    if (mayFold(pc) && mayFold(nc)) {
      return capitalInTable(pc.codePoint) == capitalInTable(nc.codePoint);
    }
    return pattern == name;
  }
};

// The bytes that the character at `p` in the pattern and the one at `n` in the name take
// when the two match; none when they do not.
struct Step {
  std::size_t pattern = 0, name = 0;
};
template <typename Case>
Step matchAt(std::string_view pattern, std::size_t p, std::string_view name, std::size_t n) {
  if (static_cast<unsigned char>(pattern[p]) < 0x80 && static_cast<unsigned char>(name[n]) < 0x80) {
    return foldAscii(pattern[p]) == foldAscii(name[n]) ? Step{1, 1} : Step{};
  }
  const Utf8Character pc = utf8At(pattern, p), nc = utf8At(name, n);
  return Case::same(pattern.substr(p, pc.length), pc, name.substr(n, nc.length), nc)
             ? Step{pc.length, nc.length}
             : Step{};
}

// The bytes that the character at `at` takes.
std::size_t lengthAt(std::string_view text, std::size_t at) {
  return static_cast<unsigned char>(text[at]) < 0x80 ? 1 : utf8At(text, at).length;
}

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
    if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n += lengthAt(name, n);
      continue;
    }
    if (p < pattern.size()) {
      if (const Step step = matchAt<Case>(pattern, p, name, n); step.name > 0) {
        p += step.pattern;
        n += step.name;
        continue;
      }
    }
    if (starAt == std::string_view::npos) return false;
    p = starAt + 1;
    resumeAt += lengthAt(name, resumeAt);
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
