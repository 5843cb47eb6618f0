#include "names/case_fold.h"

#include <gtest/gtest.h>

#include <string>

namespace morvik {
namespace {

TEST(FoldCase, GivesEachLetterItsCapital) {
  struct Case {
    std::string_view small, capital;
  };
  const Case cases[] = {
      {"readme.txt", "README.TXT"},
      {"àéîõøüþ", "ÀÉÎÕØÜÞ"},
      {"ÿµ", "ŸΜ"},
      {"āĉğįķ", "ĀĈĞĮĶ"},  // capitals even
      {"ĺľň", "ĹĽŇ"},      // capitals odd, between ĸ and ŉ
      {"ŋőšŷ", "ŊŐŠŶ"},
      {"źżž", "ŹŻŽ"},
      {"αβωσς", "ΑΒΩΣΣ"},
      {"άέήίόύώϊϋ", "ΆΈΉΊΌΎΏΪΫ"},
      {"абвяѐёџ", "АБВЯЀЁЏ"},
      {"ґ", "Ґ"},            // in windows-1251
      {"ａｍｚ", "ＡＭＺ"},  // fullwidth, in cp932
      {"ḁẓỹ", "ḀẒỸ"},
      {"ꭰⱥ", "ᎠȺ"},  // to a lower code point, and to fewer bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(foldCase(c.small), c.capital) << c.small;
    EXPECT_EQ(foldCase(c.capital), c.capital) << c.capital;
  }
}

TEST(FoldCase, KeepsWhatHasNoOneCharacterCapitalAndBytesThatAreNotUtf8) {
  struct Case {
    std::string_view text, folded;
  };
  const Case cases[] = {
      {"ß×÷ªº", "ß×÷ªº"},
      {"ıİĸŉſ", "ıİĸŉſ"},
      {"ΐΰ", "ΐΰ"},
      {"€日本_1.ա", "€日本_1.ա"},
      {"\xE9t\xE9", "\xE9T\xE9"},  // Latin-1 bytes
      {"\xC3"
       "a",
       "\xC3"
       "A"},                                             // a lead byte without its second byte
      {"a\xC3", "A\xC3"},                                // cut off
      {"\xC1\xA1", "\xC1\xA1"},                          // overlong "a"
      {"\xA9\xED\xA0\x80", "\xA9\xED\xA0\x80"},          // a lone second byte, a surrogate
      {"\xE0\x83\xA0\xEF\xBD", "\xE0\x83\xA0\xEF\xBD"},  // overlong "à", a cut-off "ａ"
      {"ɐɥաֆ𐐨", "ɐɥաֆ𐐨"},  // capitals of three bytes, Armenian, beyond U+FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(foldCase(c.text), c.folded) << c.text;
}

TEST(FoldCase, FoldsEveryTwoByteCharacterToOneThatStays) {
  for (char32_t c = 0x80; c < 0x800; ++c) {
    SCOPED_TRACE(testing::Message() << std::hex << static_cast<unsigned>(c));
    std::string text{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    std::string folded = foldCase(text);
    EXPECT_EQ(folded.size(), 2u);
    EXPECT_EQ(foldCase(folded), folded);
  }
}

}  // namespace
}  // namespace morvik
