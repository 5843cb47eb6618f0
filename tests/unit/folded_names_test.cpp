#include "names/folded_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "names/name_table.h"

namespace morvik {
namespace {

TEST(FoldedNames, TellsWhatANameWouldMeetAndSpellsItsDirectoriesAsFirstAdded) {
  FoldedNames names(FoldedNames::Spellings::Kept);
  for (const char* name : {"Media\\Title.bmp", "media\\SOUNDS\\click.wav", "readme.txt"}) {
    const FoldedNames::Clash clash = names.add(name);
    EXPECT_FALSE(clash.sameName || clash.fileAndDirectory) << name;
  }
  const struct {
    const char* name;
    bool sameName;
    bool fileAndDirectory;
    const char* spelt;
  } cases[] = {
      {"MEDIA\\title.BMP", true, false, "Media\\title.BMP"},
      {"media\\sounds\\new.wav", false, false, "Media\\SOUNDS\\new.wav"},
      {"media", false, true, "media"},                          // a directory already
      {"Readme.TXT\\inner", false, true, "Readme.TXT\\inner"},  // a file on its way
      {"media\\sounds", false, true, "Media\\sounds"},
      {"med\\x", false, false, "med\\x"},                // a prefix that is not a whole part
      {"new\\media\\a", false, false, "new\\media\\a"},  // the same name below another
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FoldedNames::Clash clash = names.check(c.name);
    EXPECT_EQ(clash.sameName, c.sameName);
    EXPECT_EQ(clash.fileAndDirectory, c.fileAndDirectory);
    EXPECT_EQ(names.spell(c.name), c.spelt);
  }
  // What check tells, add tells, and then the name is there.
  EXPECT_TRUE(names.add("README.TXT\\inner").fileAndDirectory);
  EXPECT_TRUE(names.check("readme.txt\\INNER").sameName);
}

TEST(NameTable, KeepsEveryNameBelowItsParentAsItGrows) {
  NameTable table;
  for (uint32_t i = 0; i < 5000; ++i) {
    EXPECT_TRUE(table.insert(i % 7, fixture::numbered("n", i), i).second);
  }
  EXPECT_EQ(table.insert(3, "n3", 99), std::make_pair(uint32_t{3}, false));
  EXPECT_TRUE(table.insert(0, "", 7).second);  // the empty name too
  EXPECT_EQ(table.size(), 5001u);
  for (uint32_t i = 0; i < 5000; ++i) {
    EXPECT_EQ(table.find(i % 7, fixture::numbered("n", i)), i);
    EXPECT_EQ(table.find((i + 1) % 7, fixture::numbered("n", i)), NameTable::kNone);
  }
  EXPECT_EQ(table.find(0, ""), 7u);
}

TEST(NameTable, TellsLongNamesApartByTheirDigests) {
  // Names around the length from which a name is kept as its digest, and names far longer
  // than 64 KiB, which a name kept whole could not be: each differing from the next in one
  // byte, at its start or its end.
  std::vector<std::string> names;
  for (std::size_t length :
       {NameTable::kInline - 1, NameTable::kInline, NameTable::kInline + 1, std::size_t{100000}}) {
    const std::string name(length, 'x');
    names.push_back(name);
    names.push_back("y" + name.substr(1));
    names.push_back(name.substr(1) + "y");
  }
  NameTable table;
  for (uint32_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i].size());
    EXPECT_TRUE(table.insert(1, names[i], i).second);
    EXPECT_FALSE(table.insert(1, names[i], 99).second);
    EXPECT_TRUE(table.insert(2, names[i], i).second);  // below another parent, another name
  }
  for (uint32_t i = 0; i < names.size(); ++i) EXPECT_EQ(table.find(1, names[i]), i);
  EXPECT_EQ(table.find(1, std::string(NameTable::kInline + 2, 'x')), NameTable::kNone);
}

TEST(FoldedNames, TellsOfNamesLongerThan64KiB) {
  // 22,000 euro signs, each 3 bytes of UTF-8: a part of 66,000 bytes.
  std::string euros;
  for (int i = 0; i < 22000; ++i) euros += "\xE2\x82\xAC";
  FoldedNames names(FoldedNames::Spellings::Kept);
  EXPECT_FALSE(names.add(euros).sameName);
  EXPECT_TRUE(names.add(euros).sameName);
  EXPECT_FALSE(names.add(euros + "\\inner").sameName);
  EXPECT_TRUE(names.check(euros).fileAndDirectory);
  EXPECT_EQ(names.spell(euros + "\\x"), euros + "\\x");
  EXPECT_FALSE(names.add("b.txt").sameName);
  EXPECT_TRUE(names.add("B.TXT").sameName);
}

}  // namespace
}  // namespace morvik
