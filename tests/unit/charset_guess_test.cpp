#include "names/charset_guess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

namespace morvik {
namespace {

// The charsets that a guess can name, as --charset names them.
const std::string_view kCharsets[] = {
    "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254",
    "windows-1255", "windows-1256", "windows-1257", "windows-1258", "cp874",
    "cp932",        "cp936",        "cp949",        "cp950",        "utf-8",
};

struct Names {
  std::string_view charset;  // what they are written in
  std::vector<std::string_view> stored;
};

CharsetGuess guessOf(const std::vector<std::string_view>& stored) {
  CharsetGuess guess;
  for (std::string_view name : stored) guess.add(name);
  return guess;
}

// A few names of a game's files in each code page, as the records store them.
const Names kGames[] = {
    {"cp932",
     {
         // ステージ表示能力02.dat, which windows-1252 shows as ƒXƒe?[ƒW\•\\”\—Í02.dat
         "\x83X\x83"
         "e\x81[\x83W\x95\\\x8E\xA6\x94\\\x97\xCD"
         "02.dat",
         "\x89\xE6\x91\x9C\\\x83^\x83"
         "C\x83g\x83\x8B.bmp",                              // 画像\タイトル.bmp
         "\x8C\xF8\x89\xCA\x89\xB9\\\x94\x9A\x94\xAD.wav",  // 効果音\爆発.wav
     }},
    {"cp936",
     {
         "\xCD\xBC\xC6\xAC\\\xB1\xB3\xBE\xB0.bmp",  // 图片\背景.bmp
         "\xD2\xF4\xC0\xD6\\\xB1\xB3\xBE\xB0\xD2\xF4\xC0\xD6"
         "01.mid",  // 音乐\背景音乐01.mid
         "\xBD\xC7\xC9\xAB\\\xB5\xD0\xC8\xCB"
         "01.bmp",  // 角色\敌人01.bmp
     }},
    {"cp949",
     {
         "\xB1\xD7\xB8\xB2\\\xB9\xE8\xB0\xE6.bmp",  // 그림\배경.bmp
         "\xC0\xBD\xBE\xC7\\\xB9\xE8\xB0\xE6\xC0\xBD\xBE\xC7"
         "01.mid",                                                  // 음악\배경음악01.mid
         "\xC4\xB3\xB8\xAF\xC5\xCD\\\xC1\xD6\xC0\xCE\xB0\xF8.bmp",  // 캐릭터\주인공.bmp
     }},
    {"cp950",
     {
         "\xB9\xCF\xA4\xF9\\\xADI\xB4\xBA.bmp",  // 圖片\背景.bmp
         "\xAD\xB5\xBC\xD6\\\xADI\xB4\xBA\xAD\xB5\xBC\xD6"
         "01.mid",                                 // 音樂\背景音樂01.mid
         "\xA8\xA4\xA6\xE2\\\xBC\xC4\xA4H01.bmp",  // 角色\敵人01.bmp
     }},
    {"windows-1251",
     {
         // Музыка\Главная тема.mid
         "\xCC\xF3\xE7\xFB\xEA\xE0\\\xC3\xEB\xE0\xE2\xED\xE0\xFF \xF2\xE5\xEC\xE0.mid",
         "\xC7\xE2\xF3\xEA\xE8\\\xC2\xE7\xF0\xFB\xE2.wav",  // Звуки\Взрыв.wav
     }},
    {"windows-1253",
     {
         // Μουσική\Κύριο θέμα.mid
         "\xCC\xEF\xF5\xF3\xE9\xEA\xDE\\\xCA\xFD\xF1\xE9\xEF \xE8\xDD\xEC\xE1.mid",
         "\xB9\xF7\xEF\xE9\\\xB8\xEA\xF1\xE7\xEE\xE7.wav",  // Ήχοι\Έκρηξη.wav
     }},
    {"windows-1255",
     {
         "\xEE\xE5\xE6\xE9\xF7\xE4\\\xF0\xE5\xF9\xE0 \xF8\xE0\xF9\xE9.mid",  // מוזיקה\נושא ראשי.mid
         "\xF6\xEC\xE9\xEC\xE9\xED\\\xF4\xE9\xF6\xE5\xF5.wav",  // צלילים\פיצוץ.wav
     }},
    {"windows-1256",
     {
         // موسيقى\اللحن الرئيسي.mid
         "\xE3\xE6\xD3\xED\xDE\xEC\\\xC7\xE1\xE1\xCD\xE4 \xC7\xE1\xD1\xC6\xED\xD3\xED.mid",
         "\xC3\xD5\xE6\xC7\xCA\\\xC7\xE4\xDD\xCC\xC7\xD1.wav",  // أصوات\انفجار.wav
     }},
    {"cp874",
     {
         "\xE0\xBE\xC5\xA7\\\xE0\xBE\xC5\xA7\xCB\xC5\xD1\xA1.mid",  // เพลง\เพลงหลัก.mid
         "\xE0\xCA\xD5\xC2\xA7\\\xC3\xD0\xE0\xBA\xD4\xB4.wav",  // เสียง\ระเบิด.wav
     }},
    {"windows-1250",
     {
         "D\x9Fwi\xEAki\\Strza\xB3.wav",  // Dźwięki\Strzał.wav
         "\x8Fr\xF3"
         "d\xB3"
         "a\\\x9C"
         "cie\xBFka.dat",           // Źródła\ścieżka.dat
         "Motyw g\xB3\xF3wny.mid",  // Motyw główny.mid
     }},
    {"utf-8",
     {
         // 画像\タイトル.bmp
         "\xE7\x94\xBB\xE5\x83\x8F\\\xE3\x82\xBF\xE3\x82\xA4\xE3\x83\x88\xE3\x83\xAB.bmp",
         // Музыка\Звуки.wav
         "\xD0\x9C\xD1\x83\xD0\xB7\xD1\x8B\xD0\xBA\xD0\xB0\\"
         "\xD0\x97\xD0\xB2\xD1\x83\xD0\xBA\xD0\xB8.wav",
     }},
};

const std::vector<std::string_view>& namesIn(std::string_view charset) {
  return std::find_if(std::begin(kGames), std::end(kGames),
                      [&](const Names& game) { return game.charset == charset; })
      ->stored;
}

TEST(CharsetGuess, TellsTheCodePageOfNamesDecodedWithAnother) {
  for (const Names& game : kGames) {
    const CharsetGuess guess = guessOf(game.stored);
    for (std::string_view chosen : kCharsets) {
      SCOPED_TRACE(std::string(game.charset) + " names decoded as " + std::string(chosen));
      const std::optional<std::string_view> hint = guess.hint(chosen);
      if (chosen == game.charset) {
        EXPECT_EQ(hint, std::nullopt);
      } else {
        EXPECT_EQ(hint, game.charset);
      }
    }
  }
}

// Western European names, as windows-1252 and the other Latin code pages read them alike.
const std::vector<std::string_view> kWestern = {
    "M\xE9"
    "dia\\\xE9"
    "cran titre.bmp",  // Média\écran titre.bmp
    "Ger\xE4usche\\Gr\xF6\xDF"
    "e.wav",  // Geräusche\Größe.wav
    "Ni\xF1o\\se\xF1"
    "al.dat",  // Niño\señal.dat
    "\xC6r\xF8\\Sm\xF8rrebr\xF8"
    "d.bmp",  // Ærø\Smørrebrød.bmp
    "Cr\xE8me br\xFBl\xE9"
    "e.mid",                         // Crème brûlée.mid
    "Don\x92t Stop \x96 Remix.mid",  // Don’t Stop – Remix.mid
    "Copyright \xA9.txt",            // Copyright ©.txt
    "Level \xBD.map",                // Level ½.map
    "\xBFQu\xE9?.txt",               // ¿Qué?.txt
    "Fa\xE7"
    "ade.bmp",           // Façade.bmp
    "S\xE3o Paulo.map",  // São Paulo.map
    "\xDE\xF3r.bmp",     // Þór.bmp
};

TEST(CharsetGuess, SaysNothingOfNamesThatReadWellAsDecoded) {
  std::vector<std::string_view> ascii;
  for (int i = 0; i < 50; ++i) ascii.insert(ascii.end(), {"media\\title.bmp", "readme.txt"});
  const CharsetGuess ofAscii = guessOf(ascii);
  for (std::string_view chosen : kCharsets) EXPECT_EQ(ofAscii.hint(chosen), std::nullopt) << chosen;

  const CharsetGuess western = guessOf(kWestern);
  for (std::string_view chosen :
       {"windows-1252", "windows-1250", "windows-1254", "windows-1257", "windows-1258"}) {
    EXPECT_EQ(western.hint(chosen), std::nullopt) << chosen;
  }
  for (std::string_view chosen : {"cp932", "cp936", "windows-1251", "utf-8"}) {
    EXPECT_EQ(western.hint(chosen), "windows-1252") << chosen;
  }
}

TEST(CharsetGuess, NamesTheCommonCodePageOfAScriptUnlessTheBytesTellAnother) {
  const CharsetGuess french = guessOf({
      "M\xE9"
      "dia\\Th\xE8me.mid",  // Média\Thème.mid
      "D\xE9"
      "cor\\For\xEAt.bmp",  // Décor\Forêt.bmp
      "Ch\xE2teau\\Entr\xE9"
      "e.bmp",                       // Château\Entrée.bmp
      "Sauvegardes\\\xC9t\xE9.sav",  // Sauvegardes\Été.sav
  });
  EXPECT_EQ(french.hint("cp932"), "windows-1252");  // not windows-1250, where they read alike
  EXPECT_EQ(french.hint("windows-1250"), std::nullopt);
  // Polish ones hold bytes that windows-1252 reads as symbols (ł as ³) or not at all (Ź).
  EXPECT_EQ(guessOf(namesIn("windows-1250")).hint("windows-1252"), "windows-1250");
}

TEST(CharsetGuess, WantsMoreThanAHandfulOfBytes) {
  CharsetGuess guess;
  guess.add(
      "\x83X\x83"
      "e\x81[\x83W");  // ステージ: four bytes from 0x80 up
  guess.add("readme.txt");
  EXPECT_EQ(guess.hint("windows-1252"), std::nullopt);
  guess.add("\x83{\x83X.bmp");  // ボス.bmp
  EXPECT_EQ(guess.hint("windows-1252"), std::nullopt);
  guess.add(
      "\x89\xB9\x8A"
      "y.mid");  // 音楽.mid
  EXPECT_EQ(guess.hint("windows-1252"), "cp932");

  CharsetGuess russian;
  russian.add("\xCC\xF3\xE7\xFB\xEA\xE0");  // Музыка
  EXPECT_EQ(russian.hint("windows-1252"), std::nullopt);
  russian.add("\xC7\xE2\xF3\xEA\xE8");  // Звуки
  EXPECT_EQ(russian.hint("windows-1252"), "windows-1251");
}

TEST(CharsetGuess, SaysNothingWhenTwoScriptsReadAlike) {
  // 趁堵郝搅谅 in cp936, 냉뗏봔슷좌 in cp949: uncommon in both, and as likely in Big5 or Thai.
  const CharsetGuess guess = guessOf({"\xB3\xC3\xB6\xC2\xBA\xC2\xBD\xC1\xC1\xC2"});
  for (std::string_view chosen : kCharsets) EXPECT_EQ(guess.hint(chosen), std::nullopt) << chosen;
}

TEST(CharsetGuess, TakesTheChosenCharsetByAnyOfItsNames) {
  const CharsetGuess japanese = guessOf(namesIn("cp932"));
  EXPECT_EQ(japanese.hint("shift_jis"), std::nullopt);
  EXPECT_EQ(japanese.hint("932"), std::nullopt);
  EXPECT_EQ(japanese.hint("CP932"), std::nullopt);
  EXPECT_EQ(japanese.hint("1252"), "cp932");
  EXPECT_EQ(japanese.hint("Windows-1251"), "cp932");
  EXPECT_EQ(guessOf(namesIn("utf-8")).hint("utf8"), std::nullopt);
  // Raw names are not decoded, and a charset that is not known decodes nothing.
  EXPECT_EQ(japanese.hint("raw"), std::nullopt);
  EXPECT_EQ(japanese.hint("ebcdic"), std::nullopt);
}

}  // namespace
}  // namespace morvik
