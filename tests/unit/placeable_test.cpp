/*
 * Checks which names may be placed below the output directory and which ones name a Windows
 * device. Both questions are settled part by part, so one bad part anywhere refuses the whole
 * name.
 */
#include "names/placeable.h"

#include <gtest/gtest.h>

namespace morvik {
namespace {

TEST(IsPlaceable, RefusesEveryNameThatCouldLeaveTheOutputDirectory) {
  // Parts made only of dots and blanks are refused, while dots beside other characters pass, as in
  // "a..b". The last name is given its length because it holds a NUL, at which a plain literal
  // would end.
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
  // The empty text passes isPlaceable but is no name for an entry.
  EXPECT_FALSE(isPlaceableEntryName(""));
  EXPECT_TRUE(isPlaceableEntryName("a"));
}

// Case does not matter, and neither does a blank before the dot, as in "LPT9 .txt". The match must
// be whole: COM10 and xcon are no devices.
TEST(NamesWindowsDevice, AnyPartWhoseNameBeforeItsFirstDotIsADevice) {
  const std::pair<std::string_view, bool> cases[] = {
      {"CON", true},     {"con", true},       {"Nul.txt", true}, {"media\\aux.wav", true},
      {"com1\\x", true}, {"LPT9 .txt", true}, {"conin$", true},  {"CONSOLE", false},
      {"COM10", false},  {"LPT0", false},     {"xcon", false},   {"media\\con2.bmp", false},
      {"", false},
  };
  for (const auto& [name, device] : cases) EXPECT_EQ(namesWindowsDevice(name), device) << name;
}

}  // namespace
}  // namespace morvik
