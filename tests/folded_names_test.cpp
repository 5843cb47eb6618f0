/*
 * Checks that names are matched without regard to case and that a table of names keeps its entries
 * while it grows. The first test adds a few paths, then asks about others that collide with them
 * or only nearly do. The second fills a NameTable under several parents and looks everything up
 * again at the end.
 */
#include "names/folded_names.h"

#include <gtest/gtest.h>

#include <string>

#include "fixture.h"
#include "names/name_table.h"

namespace morvik {
namespace {

TEST(FoldedNames, TellsWhatANameWouldMeetAndSpellsItsDirectoriesAsFirstAdded) {
  FoldedNames names(true);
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
      {"media", false, true, "media"},                      // a directory already
      {"Readme.TXT\\inner", false, true, "Readme.TXT\\inner"},  // a file on its way
      {"media\\sounds", false, true, "Media\\sounds"},
      {"med\\x", false, false, "med\\x"},  // a prefix that is not a whole part
      {"new\\media\\a", false, false, "new\\media\\a"},  // the same name below another
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FoldedNames::Clash clash = names.check(c.name);
    EXPECT_EQ(clash.sameName, c.sameName);
    EXPECT_EQ(clash.fileAndDirectory, c.fileAndDirectory);
    // Only directory parts take the spelling first added; the last part stays as asked. So
    // "MEDIA\title.BMP" becomes "Media\title.BMP", and "media\sounds" keeps its small "sounds"
    // although SOUNDS is known as a directory.
    EXPECT_EQ(names.spell(c.name), c.spelt);
  }
  // What check tells, add tells, and then the name is there.
  EXPECT_TRUE(names.add("README.TXT\\inner").fileAndDirectory);
  // A clash doesn't keep the name out, and it is found again in another case.
  EXPECT_TRUE(names.check("readme.txt\\INNER").sameName);
}

TEST(NameTable, KeepsEveryNameBelowItsParentAsItGrows) {
  NameTable table;
  for (uint32_t i = 0; i < 5000; ++i) {
    EXPECT_TRUE(table.insert(i % 7, fixture::numbered("n", i), i).second);
  }
  // "n3" already stands below parent 3 with the value 3, so the insert returns that value and
  // false, and 99 is dropped. The size below is therefore 5000 plus the empty name.
  EXPECT_EQ(table.insert(3, "n3", 99), std::make_pair(uint32_t{3}, false));
  EXPECT_TRUE(table.insert(0, "", 7).second);  // the empty name too
  EXPECT_EQ(table.size(), 5001u);
  for (uint32_t i = 0; i < 5000; ++i) {
    EXPECT_EQ(table.find(i % 7, fixture::numbered("n", i)), i);
    // The same text below the neighbouring parent must not be found: "n3" is below 3, not 4.
    EXPECT_EQ(table.find((i + 1) % 7, fixture::numbered("n", i)), NameTable::kNone);
  }
  EXPECT_EQ(table.find(0, ""), 7u);
}

}  // namespace
}  // namespace morvik
