/*
 * Checks how a name is split at its backslashes into parts, each with the path leading up to it,
 * and how two paths are ordered from the first parts where they differ. The splitting is tested
 * both through a plain loop and through range algorithms. The ordering is checked against a byte
 * comparison of the joined texts.
 */
#include "names/parts.h"

#include <gtest/gtest.h>

#include <optional>
#include <ranges>
#include <string>
#include <vector>

namespace morvik {
namespace {

// A borrowed range lets its iterators outlive it. The find_if below is given a temporary Parts and
// would otherwise return std::ranges::dangling instead of an iterator.
static_assert(std::ranges::forward_range<Parts> && std::ranges::borrowed_range<Parts>);

// Each part as "text|path", the last one marked with a "$".
std::vector<std::string> partsAsText(std::string_view name) {
  std::vector<std::string> parts;
  for (const Part& part : partsOf(name)) {
    parts.push_back(std::string(part.text) + "|" + std::string(part.path) + (part.last ? "$" : ""));
  }
  return parts;
}

// A name with n backslashes gives n + 1 parts, empty ones included, so even the empty name has
// one. A part's path stops before the backslash that follows it: in the name a, two backslashes,
// b, the empty middle part has the path "a\".
TEST(Parts, SplitsAtEveryBackslashIntoPartsAndThePathsUpToThem) {
  const std::pair<std::string_view, std::vector<std::string>> cases[] = {
      {"", {"|$"}},
      {"readme.txt", {"readme.txt|readme.txt$"}},
      {"media\\sounds\\click.wav",
       {"media|media", "sounds|media\\sounds", "click.wav|media\\sounds\\click.wav$"}},
      {"media\\", {"media|media", "|media\\$"}},
      {"\\media", {"|", "media|\\media$"}},
      {"a\\\\b", {"a|a", "|a\\", "b|a\\\\b$"}},
      {"\\", {"|", "|\\$"}},
      {"a/b", {"a/b|a/b$"}},  // only "\" separates
  };
  for (const auto& [name, parts] : cases) EXPECT_EQ(partsAsText(name), parts) << name;
}

TEST(Parts, WorksWithRangeAlgorithmsAndStopsWhereTheyStop) {
  const std::string_view name = "a\\bb\\ccc";
  EXPECT_EQ(std::ranges::distance(partsOf(name)), 3);
  auto found = std::ranges::find_if(partsOf(name), [](const Part& p) { return p.text == "bb"; });
  ASSERT_NE(found, partsOf(name).end());
  EXPECT_EQ((*found).path, "a\\bb");
  // Going on from the found part shows that the iterator still works after the search; one more
  // step reaches the end.
  EXPECT_EQ((*++found).text, "ccc");
  EXPECT_EQ(++found, partsOf(name).end());
}

TEST(Parts, TwoPathsCompareInByteOrderFromTheFirstPartsWhereTheyDiffer) {
  // Every pair of paths of up to two parts from these: blanks and dots sort before "\", and
  // bytes above 127 after it; a part holding "\" leaves the order to the parts below.
  const std::vector<std::string> pool = {"a", "a b", "a.txt", "ab", "a\\b", "A", "\xE9", "a]"};
  // The 8 single parts and 64 pairs make 72 paths, and each two different ones are compared both
  // ways round.
  std::vector<std::vector<std::string>> paths;
  for (const std::string& first : pool) {
    paths.push_back({first});
    for (const std::string& second : pool) paths.push_back({first, second});
  }
  const auto joined = [](const std::vector<std::string>& path) {
    std::string text;
    for (const std::string& part : path) text += (text.empty() ? "" : "\\") + part;
    return text;
  };
  for (const auto& a : paths) {
    for (const auto& b : paths) {
      if (a == b) continue;
      // Stops at the first difference or at the last part of the shorter path, so both indexes
      // stay valid. For "a" against "a", "b" it stays at 0, and only the flags for the last part
      // tell the two apart.
      std::size_t i = 0;
      while (i + 1 < a.size() && i + 1 < b.size() && a[i] == b[i]) ++i;
      SCOPED_TRACE(joined(a) + " against " + joined(b));
      const std::optional<bool> before =
          beforeFromParts(a[i], i + 1 == a.size(), b[i], i + 1 == b.size());
      if (before) {
        // std::string compares chars as unsigned bytes, which puts \xE9 after the backslash.
        // "a.txt" comes before "a\b" although "a" is its prefix, because "." is the lower byte.
        EXPECT_EQ(*before, joined(a) < joined(b));
      } else {
        // No answer is accepted only where one of the two parts holds a backslash, as with the
        // single part "a\b" against "a" followed by "b", which join to the same text.
        EXPECT_TRUE(a[i].find('\\') != std::string::npos || b[i].find('\\') != std::string::npos);
      }
    }
  }
}

}  // namespace
}  // namespace morvik
