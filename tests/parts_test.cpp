/*
 * Checks that a name splits into parts at backslashes, each part carrying the path up to it, and
 * that the result works as a standard range.
 */
#include "names/parts.h"

#include <gtest/gtest.h>

#include <ranges>
#include <string>
#include <vector>

namespace morvik {
namespace {

// The find_if call below relies on the borrowed property: it searches a temporary, and would
// otherwise get std::ranges::dangling instead of an iterator.
static_assert(std::ranges::forward_range<Parts> && std::ranges::borrowed_range<Parts>);

// Each part as "text|path", the last one marked with a "$".
std::vector<std::string> partsAsText(std::string_view name) {
  std::vector<std::string> parts;
  for (const Part& part : partsOf(name)) {
    parts.push_back(std::string(part.text) + "|" + std::string(part.path) + (part.last ? "$" : ""));
  }
  return parts;
}

TEST(Parts, SplitsAtEveryBackslashIntoPartsAndThePathsUpToThem) {
  // Each backslash adds one part, even an empty one, so "\" gives two and the empty name still
  // gives one.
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
  EXPECT_EQ((*++found).text, "ccc");
  // This end comes from a fresh Parts object, so iterators of separate objects over one name must
  // compare equal.
  EXPECT_EQ(++found, partsOf(name).end());
}

}  // namespace
}  // namespace morvik
