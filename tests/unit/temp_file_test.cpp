#include "output/temp_file.h"

#include <gtest/gtest.h>

#include "expect_failure.h"
#include "fakes.h"

namespace morvik {
namespace {

// Opens the temp file for `entryName`, writes `bytes`, and leaves it under its name.
std::string openFor(fakes::OutputRig& rig, TempFile& temp, std::string_view entryName,
                    std::string_view bytes = {}) {
  temp.open(rig.out, entryName).append(bytes);
  temp.close();
  std::string name = temp.name();
  temp.release();
  return name;
}

TEST(TempFile, NeverTakesAStoredNameOrAnythingThatStandsThere) {
  fakes::OutputRig rig;
  TempFile temp;
  EXPECT_EQ(openFor(rig, temp, "a.txt"), "tmp.tmp");
  rig.disk.files.erase("GAME.dir\\tmp.tmp");
  EXPECT_EQ(openFor(rig, temp, "TMP.TMP"), "tmp1.tmp");  // the entry's own name, any case
  rig.disk.files.erase("GAME.dir\\tmp1.tmp");
  rig.disk.files["GAME.dir\\tmp.tmp"] = "stored earlier";
  rig.disk.directories = {"GAME.dir\\tmp1.tmp"};
  EXPECT_EQ(openFor(rig, temp, "b.txt"), "tmp2.tmp");
  EXPECT_EQ(rig.disk.files.at("GAME.dir\\tmp.tmp"), "stored earlier");
}

TEST(TempFile, TriesEachTakenNameOnceARun) {
  // tmp1.tmp to tmp3000.tmp stand in the output directory, then 3000 entries are stored as
  // tmp.tmp: each temp file must find its name in a few tries, not by walking past them all.
  fakes::OutputRig rig;
  for (int i = 1; i <= 3000; ++i) rig.disk.files["GAME.dir\\tmp" + std::to_string(i) + ".tmp"];
  TempFile temp;
  for (int i = 0; i < 3000; ++i) {
    EXPECT_EQ(openFor(rig, temp, "tmp.tmp"), "tmp3001.tmp");
    rig.disk.files.erase("GAME.dir\\tmp3001.tmp");
  }
  EXPECT_LE(rig.disk.creates, 3000 + 3000);
}

TEST(TempFile, AMissingOutputDirectoryEndsTheRun) {
  fakes::OutputRig rig;
  rig.disk.files["GAME.dir"] = "a file in the way";
  TempFile temp;
  expectFailure(ErrorNumber::PathNotFound, [&] { temp.open(rig.out, "a.txt"); });
}

TEST(TempFile, BesideAFinalNameItIsNamedForTheProgramAndTheEntry) {
  fakes::OutputRig rig;
  // 125 "é" and an "e": the entry's part is cut at a character, so that 255 bytes hold all.
  std::string longLeaf;
  for (int i = 0; i < 125; ++i) longLeaf += "\xC3\xA9";
  longLeaf += 'e';
  for (const std::string& leaf : {std::string("x.bin"), longLeaf}) {
    SCOPED_TRACE(leaf.size());
    TempFile temp;
    ASSERT_EQ(temp.openBeside(rig.out, "media", leaf), Standing::Created);
    temp.close();
    ASSERT_TRUE(temp.name().starts_with("media\\."));
    const std::string own = temp.name().substr(6);
    EXPECT_TRUE(isTempNameBeside(own)) << own;
    EXPECT_LE(own.size(), kLongestSureName);
    const std::string kept = own.substr(1, own.size() - 1 - kReplacementTagLength);
    EXPECT_EQ(kept, leaf == longLeaf ? longLeaf.substr(0, 240) : leaf);
  }
}

TEST(TempName, OnlyTheExactShapeOfATempNameBesideAFinalNameIsTakenForOne) {
  const struct {
    const char* name;
    bool temp;
  } cases[] = {
      {".x.bin.morvik-ab12cd", true},
      {".NEW.EXE.morvik-000000", true},
      {"..morvik-zzzzzz", false},
      {"tmp.tmp", false},
      {"tmp1.tmp", false},
      {".x.morvik-1.tmp", false},
      {".x.bin.morvik-ab12cd.tmp", false},
      {".x.bin.morvik-AB12CD", false},
      {".x.bin.morvik-ab12c", false},
      {".x.bin.morvik-ab12cde", false},
      {"x.bin.morvik-ab12cd", false},
      {".morvik-ab12cd", false},
      {".x.bin-morvik-ab12cd", false},
      {".x.bin.morvik-ab_2cd", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isTempNameBeside(c.name), c.temp) << c.name;
}

}  // namespace
}  // namespace morvik
