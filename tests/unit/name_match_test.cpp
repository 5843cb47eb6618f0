#include "names/name_match.h"

#include <gtest/gtest.h>

namespace morvik {
namespace {

TEST(MatchesPattern, FoldsLetterCaseAsAFileSearchDoes) {
  struct Case {
    std::string_view pattern, name;
    bool matches;
  };
  const Case cases[] = {
      {"GAME.EXE", "game.exe", true},     {"GAME.EXE", "MyGame.Exe", false},
      {"MYGAME.EXE", "MyGame.Exe", true}, {"GAME.EXE", "GAME.EXE.BAK", false},
      {"GAME.EX", "GAME.EXE", false},     {"G*.EXE", "game.exe", true},
      {"*.EXE", "a.b.exe", true},         {"*", "anything", true},
      {"G?ME.EXE", "gAme.exe", true},     {"G?ME.EXE", "gme.exe", false},
      {"*E*E", "game.exe", true},         {"*X", "game.exe", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchesPattern(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
  }
}

TEST(MatchesPattern, TakesDosWildcardsOnTheWholeName) {
  struct Case {
    std::string_view pattern, name;
    bool matches;
  };
  const Case cases[] = {
      {"readme.txt", "readme.txt", true},
      {"readme.txt", "docs\\readme.txt", false},  // the whole name, not its last part
      {"readme", "readme.txt", false},
      {"", "", true},
      {"", "a", false},
      {"*", "", true},
      {"*.wav", "media\\sounds\\click.wav", true},  // "*" runs over separators
      {"media\\*", "media\\sounds\\click.wav", true},
      {"media/*.bmp", "media\\title.bmp", true},  // either separator on either side
      {"media\\*.bmp", "media/title.bmp", true},
      {"*\\*\\*", "media\\title.bmp", false},
      {"*\\*\\*", "media\\sounds\\click.wav", true},
      {"MEDIA\\TITLE.BMP", "media\\Title.bmp", true},  // letters fold
      {"level?.dba", "level1.dba", true},
      {"level?.dba", "level.dba", false},
      {"level?.dba", "level12.dba", false},
      {"?", "\\", true},
      {"*.*", "saves", false},
      {"s*s", "s", false},
      {"*a*b*c", "xxaxxbxxcxx", false},
      {"*a*b*c*", "xxaxxbxxcxx", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchesPattern(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
  }
}

TEST(MatchesPattern, FoldsLetterCaseAsExtractionMergesDirectories) {
  struct Case {
    std::string_view pattern, name;
    bool matches;
  };
  const Case cases[] = {
      {"MÉDIA/*", "média\\intro.bmp", true},
      {"MÉDIA/*", "Média\\intro.bmp", true},
      {"média/*", "MÉDIA\\intro.bmp", true},
      {"MÉDIA/*", "media\\intro.bmp", false},  // an accent is no letter case
      {"ÇA VA.TXT", "ça va.txt", true},
      {"МУЗЫКА\\*.WAV", "музыка\\бой.wav", true},
      {"ΤΈΛΟΣ.DAT", "τέλος.dat", true},   // final sigma too
      {"ＢＧＭ*", "ｂｇｍ01.mid", true},  // fullwidth, as cp932 names hold them
      {"Ⱥ?", "ⱥa", true},                 // a capital of fewer bytes than its letter
      {"ステージ*", "ステージ01.dat", true},
      {"M?DIA", "MÉDIA", true},  // "?" takes the whole letter
      {"m?dia", "MÉDIA", true},
      {"*É", "café", true},  // after a star too
      {"*É*", "cafe", false},
      {"?É??", "cafés", false},
      // What foldCase leaves as it is matches only itself.
      {"SS", "ß", false},
      {"ß*", "ß.txt", true},
      {"I", "ı", false},
      {"S", "ſ", false},
      {"\xC9", "\xE9", false},  // Latin-1 bytes, not UTF-8
      {"É", "\xE9", false},
      {"A", "\xC1\xA1", false},  // an overlong "a"
      {"\xC1\xA1", "\xC1\xA1", true},
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", false},  // beyond U+FFFF: 𐐀 and 𐐨
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchesPattern(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
  }
}

TEST(MatchesPattern, QuestionMarkTakesAWholeUtf8Character) {
  const std::string_view euro = "\xe2\x82\xac";  // three bytes, one character
  EXPECT_TRUE(matchesPattern("?", euro));
  EXPECT_FALSE(matchesPattern("??", euro));
  EXPECT_FALSE(matchesPattern("*??", euro));  // a star does not stop inside the character
  EXPECT_TRUE(matchesPattern("?\xe2\x82\xac?", "a\xe2\x82\xac\xc3\xa9"));
  EXPECT_TRUE(matchesPattern("*?", "x\xf0\x9f\x8e\xae"));
  // Bytes that are not UTF-8 count one by one.
  EXPECT_TRUE(matchesPattern("???", "\xe2\x82x"));
  EXPECT_TRUE(matchesPattern("??", "\xff\xfe"));
  EXPECT_TRUE(matchesPattern("?", "\xc3"));  // cut short at the end
}

TEST(MatchesPattern, ManyStars) {
  // A matcher that went back into every star would not finish these.
  std::string stars;
  for (int i = 0; i < 20; ++i) stars += "*a";
  const std::string name(2000, 'a');
  EXPECT_FALSE(matchesPattern(stars + "*b", name));
  EXPECT_TRUE(matchesPattern(stars + "*b", name + "b"));
  EXPECT_FALSE(matchesPattern("a" + std::string(40, '*') + "b", name));
  EXPECT_FALSE(matchesPattern(stars, std::string(19, 'a')));
  EXPECT_TRUE(matchesPattern(stars, std::string(20, 'a')));
}

TEST(FindEntry, ExactSpellingWinsThenFirstInByteOrder) {
  EXPECT_EQ(findEntry("GAME.EXE", {"game.exe", "GAME.EXE", "Game.exe"}), "GAME.EXE");
  EXPECT_EQ(findEntry("GAME.EXE", {"game.exe", "Game.exe"}), "Game.exe");
  EXPECT_EQ(findEntry("*.EXE", {"b.exe", "a.EXE", "c.txt"}), "a.EXE");
  EXPECT_EQ(findEntry("GAME.EXE", {"other.exe"}), std::nullopt);
  EXPECT_EQ(findEntry("", {"game.exe"}), std::nullopt);
}

TEST(FindEntry, FoldsLettersAToZAloneAsTheDosSearch) {
  EXPECT_EQ(findEntry("MéDIA.EXE", {"média.exe"}), "média.exe");
  EXPECT_EQ(findEntry("MÉDIA.EXE", {"média.exe"}), std::nullopt);
}

}  // namespace
}  // namespace morvik
