#include "names/entry_name.h"

#include <gtest/gtest.h>

#include <memory>

#include "host/host.h"

namespace morvik {
namespace {

struct Case {
  const char* charset;  // nullptr: the stored bytes serve as the text
  std::string_view stored;
  std::vector<std::pair<std::string_view, std::string_view>> parts;  // stored, text
};

TEST(EntryName, SplitsOnceAtTheSeparatorsKnowingEachPartInBothSpellings) {
  const Case cases[] = {
      {nullptr, "title.bmp", {{"title.bmp", "title.bmp"}}},
      {nullptr, "media\\\\x", {{"media", "media"}, {"", ""}, {"x", "x"}}},
      {nullptr, "", {{"", ""}}},
      {"windows-1252",
       "M\xE9"
       "dia\\caf\xE9.wav",
       {{"M\xE9"
         "dia",
         "M\xC3\xA9"
         "dia"},
        {"caf\xE9.wav", "caf\xC3\xA9.wav"}}},
      // 0x95 0x5C is one character whose second byte is no separator; the lone 0x5C is.
      {"cp932",
       "\x95\x5C\\\x95\x5C.txt",
       {{"\x95\x5C", "\xE8\xA1\xA8"}, {"\x95\x5C.txt", "\xE8\xA1\xA8.txt"}}},
      // An undecodable byte is spelt as an escape, and the separator after it still counts.
      {"utf-8", "\xFF\\a", {{"\xFF", "\xEF\x9F\xBF"}, {"a", "a"}}},
      {"utf-8", "\xD0\x94\\\xD0\xB0", {{"\xD0\x94", "\xD0\x94"}, {"\xD0\xB0", "\xD0\xB0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.charset ? c.charset : "none") + " " + std::string(c.stored));
    std::unique_ptr<NameCodec> codec = c.charset ? nameCodecFor(c.charset) : nullptr;
    const EntryName name(c.stored, codec.get());
    EXPECT_EQ(name.stored(), c.stored);
    ASSERT_EQ(name.parts().size(), c.parts.size());
    for (std::size_t i = 0; i < c.parts.size(); ++i) {
      EXPECT_EQ(name.parts()[i].stored, c.parts[i].first);
      EXPECT_EQ(name.parts()[i].text, c.parts[i].second);
    }
    const NamePiece leaf = name.leaf();
    EXPECT_EQ(leaf.stored, c.parts.back().first);
    const NamePiece directory = name.directory();
    if (c.parts.size() == 1) {
      EXPECT_TRUE(directory.stored.empty() && directory.text.empty());
    } else {
      EXPECT_EQ(std::string(directory.stored) + "\\" + std::string(leaf.stored), name.stored());
      EXPECT_EQ(std::string(directory.text) + "\\" + std::string(leaf.text), name.text());
    }
  }
}

}  // namespace
}  // namespace morvik
