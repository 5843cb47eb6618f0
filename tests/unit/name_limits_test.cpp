/*
 * Checks fitsLimits against a limit for each part and one for the whole path, counted in bytes or
 * in UTF-16 units.
 */
#include "names/name_limits.h"

#include <gtest/gtest.h>

#include <string>

namespace morvik {
namespace {

TEST(NameLimits, EachPartAndTheWholePathInBytesOrUtf16Units) {
  // Separators count towards the whole: 5 + 1 + 5 makes 11, which just fits, and a trailing
  // backslash makes 12.
  const NameLimits bytes{5, 11, false}, units{5, 11, true};
  struct Case {
    std::string path;
    bool fitsBytes;
    bool fitsUnits;
  };
  const std::string cyrillic5 = "\xD0\x94\xD0\x94\xD0\x94\xD0\x94\xD0\x94";  // 10 bytes, 5 units
  const std::string emoji = "\xF0\x9F\x98\x80";                              // 4 bytes, 2 units
  const Case cases[] = {
      {"abcde", true, true},
      {"abcdef", false, false},
      {"abcde\\abcde", true, true},      // 11 in all
      {"abcde\\abcde\\", false, false},  // 12
      {cyrillic5, false, true},
      {emoji + emoji, false, true},
      {emoji + emoji + emoji, false, false},  // 6 units
      {"", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(fitsLimits(c.path, bytes), c.fitsBytes);
    EXPECT_EQ(fitsLimits(c.path, units), c.fitsUnits);
  }
  // Default limits refuse nothing here, not even one part of 100000 bytes.
  EXPECT_TRUE(fitsLimits(std::string(100000, 'x'), NameLimits{}));
}

}  // namespace
}  // namespace morvik
