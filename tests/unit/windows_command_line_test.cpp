#include "app/windows_command_line.h"

#include <gtest/gtest.h>

namespace morvik {
namespace {

TEST(SplitCommandTail, FollowsTheCRuntimeRules) {
  struct Case {
    std::string_view tail;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"", {}},
      {" \t ", {}},
      {"--list game.exe", {"--list", "game.exe"}},
      {"  a\t\tb  ", {"a", "b"}},
      {"\"my game.exe\"", {"my game.exe"}},
      {"--output-dir=\"C:\\My Games\\out\" x", {"--output-dir=C:\\My Games\\out", "x"}},
      {"a\"b c\"d", {"ab cd"}},  // quotes toggle anywhere in a word
      {"\"\" \"\"", {"", ""}},   // quoted empty texts are words
      {"\"unterminated  x", {"unterminated  x"}},
      // Backslashes are literal unless they stand before a quote.
      {"C:\\dir\\ a\\\\b", {"C:\\dir\\", "a\\\\b"}},
      {"a\\\"b", {"a\"b"}},               // 1 -> 0 and a literal quote
      {"a\\\\\"b c\"", {"a\\b c"}},       // 2 -> 1 and the quote opens quoting
      {"a\\\\\\\"b c", {"a\\\"b", "c"}},  // 3 -> 1 and a literal quote
      {"\"a\\\\\" b", {"a\\", "b"}},      // 2 -> 1 and the quote closes quoting
      {"\"C:\\dir\\\\\"", {"C:\\dir\\"}},
      // A doubled quote inside quotes is a literal quote, and quoting goes on.
      {"\"a\"\"b c\"", {"a\"b c"}},
      {"\"a\"\" b\" c", {"a\" b", "c"}},
      {"a\"\"b c", {"ab", "c"}},  // outside quotes "" opens and closes
      {"\"\"\"\"", {"\""}},
      {"\"\xc3\xa9t\xc3\xa9.exe\"", {"\xc3\xa9t\xc3\xa9.exe"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(splitCommandTail(c.tail), c.words) << c.tail;
  }
}

}  // namespace
}  // namespace morvik
