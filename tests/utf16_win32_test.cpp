/*
 * Converts text between UTF-8 and UTF-16 in both directions; a cut-off UTF-8 sequence or a lone
 * surrogate becomes U+FFFD instead of failing.
 */
#include "host/utf16_win32.h"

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

}  // namespace
}  // namespace morvik
