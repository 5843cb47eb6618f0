#include "host/win32/utf16.h"

#include <gtest/gtest.h>

namespace morvik {
namespace {

TEST(Utf16, WidensAndNarrowsWithReplacementForWhatIsNotText) {
  EXPECT_EQ(widen(""), L"");
  EXPECT_EQ(widen("a\\é😀"), L"a\\\u00E9\U0001F600");
  EXPECT_EQ(narrow(L"a\\\u00E9\U0001F600"), "a\\é😀");
  EXPECT_EQ(narrow(L""), "");
  EXPECT_EQ(widen("\xC3"), L"\uFFFD");
  EXPECT_EQ(narrow(std::wstring(1, wchar_t{0xD800})), "\uFFFD");
}

// Every way of cutting the text into two pieces gives the same characters: what a cut leaves
// of a character waits for the next piece.
std::wstring widenedInTwo(PieceWidener& widener, std::string_view text, std::size_t cut) {
  std::wstring wide = widener.widen(text.substr(0, cut));
  wide += widener.widen(text.substr(cut));
  return wide + widener.finish();
}

TEST(PieceWidener, ReadsTextCutAnywhereInItsCodePage) {
  struct Case {
    const char* what;
    UINT codePage;
    UINT ansi;
    std::string_view text;
    std::wstring_view wide;
  };
  const Case cases[] = {
      {"windows-1252", CP_ACP, 1252, "caf\xE9 M\xFCller\r\n", L"caf\u00E9 M\u00FCller\r\n"},
      // 0x5C is a trail byte here, not a backslash
      {"cp932", CP_ACP, 932, "\x95\x5C\\\x83\x5E.txt", L"\u8868\\\u30BF.txt"},
      {"UTF-8", CP_UTF8, 1252, "\xD0\x97\xE3\x82\xBF\xF0\x9F\x98\x80!", L"\u0417\u30BF\U0001F600!"},
      // What the user typed, in the ANSI code page, among decoded names
      {"UTF-8 and windows-1252", CP_UTF8, 1252, "caf\xE9\\\xE3\x82\xBF", L"caf\u00E9\\\u30BF"},
      {"UTF-8 and cp932", CP_UTF8, 932, "\x95\x5C\\\xE3\x82\xBF", L"\u8868\\\u30BF"},
      // Overlong forms and surrogates are no UTF-8
      {"not UTF-8", CP_UTF8, 1252, "\xC0\xAF\xED\xA0\x80", L"\u00C0\u00AF\u00ED\u00A0\u20AC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
      SCOPED_TRACE(cut);
      PieceWidener widener(c.codePage, c.ansi);
      EXPECT_EQ(widenedInTwo(widener, c.text, cut), c.wide);
    }
  }
}

TEST(PieceWidener, HoldsACutCharacterUntilItsRestOrTheEnd) {
  PieceWidener widener(CP_UTF8, 1252);
  EXPECT_EQ(widener.widen("a\xE3\x82"), L"a");
  EXPECT_EQ(widener.widen("\xBF"), L"\u30BF");
  EXPECT_EQ(widener.widen("\xE3"), L"");
  // Never completed, the bytes are the ANSI code page's
  EXPECT_EQ(widener.finish(), L"\u00E3");
  EXPECT_EQ(widener.finish(), L"");

  widener.readIn(CP_ACP);
  EXPECT_EQ(widener.widen("\xD0\x97"), L"\u00D0\u2014");
}

}  // namespace
}  // namespace morvik
