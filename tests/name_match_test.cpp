/*
 * Checks how a file is found by a DOS-style name. matchesPattern holds one pattern against one
 * whole name, and findEntry picks at most one entry from a list. Both work on plain strings, so no
 * file system is needed.
 */
#include "host/name_match.h"

#include <gtest/gtest.h>

namespace morvik {
namespace {

TEST(MatchesFolded, FoldsLetterCaseAndTakesDosWildcards) {
  struct Case {
    std::string_view pattern, name;
    bool matches;
  };
  // A star may span dots, as in *.EXE against a.b.exe, while a question mark needs a character to
  // stand for.
  const Case cases[] = {
      {"GAME.EXE", "game.exe", true},   {"GAME.EXE", "MyGame.Exe", false},
      {"MYGAME.EXE", "MyGame.Exe", true}, {"GAME.EXE", "GAME.EXE.BAK", false},
      {"GAME.EX", "GAME.EXE", false},   {"G*.EXE", "game.exe", true},
      {"*.EXE", "a.b.exe", true},       {"*", "anything", true},
      {"G?ME.EXE", "gAme.exe", true},   {"G?ME.EXE", "gme.exe", false},
      {"*E*E", "game.exe", true},       {"*X", "game.exe", false},
      {"\xC4.EXE", "\xE4.exe", false},  // only ASCII letters fold
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchesPattern(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
  }
}

TEST(FindEntry, ExactSpellingWinsThenFirstInByteOrder) {
  EXPECT_EQ(findEntry("GAME.EXE", {"game.exe", "GAME.EXE", "Game.exe"}), "GAME.EXE");
  // G (0x47) sorts before g (0x67), so the second in the list wins.
  EXPECT_EQ(findEntry("GAME.EXE", {"game.exe", "Game.exe"}), "Game.exe");
  EXPECT_EQ(findEntry("*.EXE", {"b.exe", "a.EXE", "c.txt"}), "a.EXE");
  EXPECT_EQ(findEntry("GAME.EXE", {"other.exe"}), std::nullopt);
  EXPECT_EQ(findEntry("", {"game.exe"}), std::nullopt);
}

}  // namespace
}  // namespace morvik
