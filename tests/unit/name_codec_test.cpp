#include "names/name_codec.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "names/entry_name.h"

namespace morvik {
namespace {

using namespace std::string_view_literals;

struct Case {
  std::string_view charset, stored, text;
};

// U+F7xx spells the stored byte xx that reads as no character.
const Case kCases[] = {
    {"windows-1252", "caf\xE9 \xFC\xDF", "café üß"},
    {"cp1252", "\x80\x9F", "€Ÿ"},
    {"windows-1252", "\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},
    {"windows-1250", "\x8A\xE8", "Šč"},
    {"cp1250", "\x83\x98", "\u0083\u0098"},
    {"windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
    {"cp1251", "\x98", "\u0098"},
    // 0x5C is "\" on its own and part of the character as a second byte.
    {"cp932", "\x95\x5C\x8E\xA6\\a", "表示\\a"},
    {"shift_jis", "\\~\xB1", "\\~ｱ"},
    {"cp932",
     "\x85"
     "@",
     "\uF785@"},                    // a lead byte with no characters
    {"cp932", "\x81 ", "\uF781 "},  // a bad second byte
    {"cp932", "a\x95", "a\uF795"},  // cut off
    {"cp932", "\xFD", "\uF7FD"},
    // cp932 reads both as U+2252 and as U+5046, and writes back only the first of each pair.
    {"cp932", "\x81\xE0", "≒"},
    {"cp932", "\x87\x90", "\uF787\uF790"},
    {"cp932", "\xED\x5C", "\uF7ED\uF75C"},  // and the 0x5C inside stays no separator
    {"utf-8", "\xC3\xA9\xF0\x9F\x98\x80", "é😀"},
    {"utf-8", "\xC3", "\uF7C3"},
    {"utf-8",
     "\xE2\x82"
     "a",
     "\uF7E2\uF782a"},
    {"utf-8", "\xC0\x80", "\uF7C0\uF780"},                      // overlong
    {"utf-8", "\xED\xA0\x80", "\uF7ED\uF7A0\uF780"},            // a surrogate
    {"utf-8", "\xF4\x90\x80\x80", "\uF7F4\uF790\uF780\uF780"},  // past U+10FFFF
    {"utf-8", "\xEF\x9E\x80", "\uF7EF\uF79E\uF780"},            // U+F780 itself, unlike 0x80
    // A letter and a combining mark stay two characters, as Windows reads them.
    {"windows-1258", "e\xEC.txt", "e\u0301.txt"},
    {"windows-1255", "\xF9\xC8", "\u05E9\u05B8"},
    {"raw", "\xE9\0\\\xFF"sv, "\xE9\0\\\xFF"sv},
};

TEST(NameCodec, DecodesStoredBytesAndSpellsWhatItCannotRead) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.charset) + " " + std::string(c.stored));
    std::unique_ptr<NameCodec> codec = nameCodecFor(c.charset);
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(codec->decodeName(c.stored).text, c.text);
    EXPECT_EQ(codec->decodes(), c.charset != "raw");
  }
}

TEST(NameCodec, KnowsItsCharsetNamesInAnyLetterCase) {
  for (std::string_view name : {"WINDOWS-1252", "Windows-1250", "CP1251", "Cp932", "Shift_JIS",
                                "UTF-8", "RAW", "utf8", "windows-1258", "CP874", "windows-874",
                                "gbk", "UHC", "Big5", "932", "1251", "cp950", "65001"}) {
    EXPECT_NE(nameCodecFor(name), nullptr) << name;
  }
  for (std::string_view name : {"", "latin1", "windows-125", "cp437", "437", "0", "cp", "shift-jis",
                                "iso-8859-1", "raw ", "cp-1252", "1252x", "99999999999"}) {
    EXPECT_EQ(nameCodecFor(name), nullptr) << name;
  }
}

// Whether `text` is well-formed UTF-8: shortest forms, no surrogates, nothing past U+10FFFF.
bool isUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80   ? 1
                         : lead < 0xC2 ? 0
                         : lead < 0xE0 ? 2
                         : lead < 0xF0 ? 3
                         : lead < 0xF5 ? 4
                                       : 0;
    if (length == 0 || at + length > text.size()) return false;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
      auto next = static_cast<unsigned char>(text[at + i]);
      if ((next & 0xC0) != 0x80) return false;
      c = c << 6 | (next & 0x3F);
    }
    if ((length == 3 && c < 0x800) || (length == 4 && c < 0x10000) || c > 0x10FFFF ||
        (c >= 0xD800 && c <= 0xDFFF)) {
      return false;
    }
    at += length;
  }
  return true;
}

TEST(NameCodec, GivesEveryShortByteStringItsOwnValidTextOfItsLength) {
  std::vector<std::string> stored;
  for (int first = 0; first < 256; ++first) {
    stored.push_back(std::string(1, static_cast<char>(first)));
    for (int second = 0; second < 256; ++second) {
      stored.push_back({static_cast<char>(first), static_cast<char>(second)});
    }
  }
  for (const Case& c : kCases) stored.emplace_back(c.stored);
  const std::set<std::string> distinct(stored.begin(), stored.end());
  for (std::string_view charset :
       {"windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254",
        "windows-1255", "windows-1256", "windows-1257", "windows-1258", "cp874", "cp932", "cp936",
        "cp949", "cp950", "utf-8"}) {
    std::unique_ptr<NameCodec> codec = nameCodecFor(charset);
    std::set<std::string> texts;
    for (const std::string& bytes : distinct) {
      SCOPED_TRACE(std::string(charset) + " " + bytes);
      std::string text = codec->decodeName(bytes).text;
      ASSERT_TRUE(isUtf8(text));
      ASSERT_TRUE(texts.insert(text).second) << "gives " << text << " twice";
      // The command lines' limit counts stored bytes: each part of the name must know its
      // own, and its text be what the part decodes to.
      const EntryName name(bytes, codec.get());
      std::string storedAgain, textAgain;
      for (std::size_t i = 0; i < name.parts().size(); ++i) {
        const NamePiece part = name.parts()[i];
        if (i > 0) storedAgain += '\\', textAgain += '\\';
        storedAgain += part.stored;
        textAgain += part.text;
        ASSERT_EQ(codec->decodeName(part.stored).text, part.text);
      }
      ASSERT_EQ(storedAgain, bytes);
      // And the text turns back into exactly the bytes it was decoded from.
      ASSERT_EQ(codec->encode(text), bytes);
      ASSERT_EQ(textAgain, text);
    }
  }
}

TEST(NameCodec, EncodesOnlyTheTextsThatDecodingGives) {
  struct Case {
    std::string_view charset;
    std::string_view text;
    std::optional<std::string> stored;
  };
  const Case cases[] = {
      {"windows-1252", "caf\u00E9 \u0081", std::string("caf\xE9 \x81")},
      {"windows-1251", "\u041F", std::string("\xCF")},
      {"windows-1252", "\u041F", std::nullopt},  // no such character there
      {"windows-1252", "\uF781", std::nullopt},  // 0x81 decodes as U+0081, not as this
      {"cp932", "\u8868\\\uF795", std::string("\x95\x5C\\\x95")},
      {"utf-8", "\u00E9\uF7FF", std::string("\xC3\xA9\xFF")},
      {"utf-8", "a\xFF", std::nullopt},  // not UTF-8 as decoding writes it
      {"raw", "a\xFF", std::string("a\xFF")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + " " + std::string(c.text));
    EXPECT_EQ(nameCodecFor(c.charset)->encode(c.text), c.stored);
  }
}

TEST(NameCodec, DecodesLongNamesAndStartsEachNameAfresh) {
  std::unique_ptr<NameCodec> codec = nameCodecFor("cp932");
  std::string stored, text;
  for (int i = 0; i < 32768; ++i) {
    stored += "\x95\x5C";
    text += "表";
  }
  EXPECT_EQ(codec->decodeName(stored).text, text);
  EXPECT_EQ(codec->decodeName(stored + "\x95").text, text + "\uF795");
  EXPECT_EQ(codec->decodeName("\x95").text, "\uF795");
  EXPECT_EQ(codec->decodeName("\x5C").text, "\\");
  EXPECT_EQ(codec->decodeName("").text, "");
}

}  // namespace
}  // namespace morvik
