#include "output/command_line.h"

#include <gtest/gtest.h>

namespace morvik {
namespace {

TEST(CommandLine, ReadsAsTheDosToolWroteItAndMeasuresItsNamesAsStored) {
  // "Caf\xC3\xA9" is the text of a 4-byte stored name: the length counts 4 for it.
  const LineName cafe("Caf\xC3\xA9", 4);
  struct Case {
    CommandLine line;
    std::string_view text;
    std::size_t length;
  };
  const Case cases[] = {
      {makeDirectoryLine("GAME.dir"), "if not exist \"GAME.dir\\nul\" md \"GAME.dir\"", 41},
      {makeDirectoryLine(cafe), "if not exist \"Caf\xC3\xA9\\nul\" md \"Caf\xC3\xA9\"", 33},
      {changeDirectoryLine("level one"), "cd \"level one\"", 14},
      {changeDirectoryLine(cafe), "cd \"Caf\xC3\xA9\"", 9},
      {enterOutputLine("MY GAME.dir"), "cd MY GAME.dir", 14},
      {parentLine(), "cd ..", 5},
      {copyLine("tmp.tmp", "media\\a.bmp"), "copy/b tmp.tmp \"media\\a.bmp\">nul", 32},
      {copyLine("tmp1.tmp", cafe), "copy/b tmp1.tmp \"Caf\xC3\xA9\">nul", 26},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.line.text(), c.text);
    EXPECT_EQ(c.line.length(), c.length);
  }
}

}  // namespace
}  // namespace morvik
