/*
 * Checks which stored names may become paths below the output directory. A bad component anywhere
 * between backslashes refuses the whole name. The empty text passes isPlaceable, and
 * isPlaceableEntryName differs in refusing it.
 */
#include "output/placeable.h"

#include <gtest/gtest.h>

namespace morvik {
namespace {

TEST(IsPlaceable, RefusesEveryNameThatCouldLeaveTheOutputDirectory) {
  // The name with a zero byte needs its explicit length of 3: a plain literal would end after the
  // "a".
  const std::pair<std::string_view, bool> cases[] = {
      {"", true},
      {"readme.txt", true},
      {"media\\sounds\\click.wav", true},
      {"level one.dba", true},
      {".hidden", true},
      {"a..b", true},
      {"\xE9t\xE9.bmp", true},
      {"..", false},
      {".", false},
      {"...", false},
      {". .", false},
      {"media\\..\\..\\x", false},
      {"media\\.\\x", false},
      {"media\\\\x", false},
      {"\\media", false},
      {"media\\", false},
      {"C:x", false},
      {"a/b", false},
      {"a*b", false},
      {"a?b", false},
      {"a\"b", false},
      {"a<b", false},
      {"a>b", false},
      {"a|b", false},
      {"a\tb", false},
      {"a\x1F", false},
      {std::string_view("a\0b", 3), false},
  };
  for (const auto& [text, placeable] : cases) EXPECT_EQ(isPlaceable(text), placeable) << text;
  EXPECT_FALSE(isPlaceableEntryName(""));
  EXPECT_TRUE(isPlaceableEntryName("a"));
}

}  // namespace
}  // namespace morvik
