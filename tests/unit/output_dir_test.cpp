/*
 * Checks how the output directory's name is made from the input's path: the directories before the
 * name are dropped, the name is cut at its last dot, and ".dir" is added with the case kept.
 */
#include "output/output_dir.h"

#include <gtest/gtest.h>

namespace morvik {
namespace {

TEST(OutputDir, CutsAtTheLastDot) {
  EXPECT_EQ(outputDirFor("GAME.EXE"), "GAME.dir");
  EXPECT_EQ(outputDirFor("GAME"), "GAME.dir");
  EXPECT_EQ(outputDirFor("MY.GAME.EXE"), "MY.GAME.dir");
  EXPECT_EQ(outputDirFor(".EXE"), ".dir");
  EXPECT_EQ(outputDirFor("game.exe"), "game.dir");
}

TEST(OutputDir, TakesTheInputsOwnNameAfterEitherSeparator) {
  EXPECT_EQ(outputDirFor("games/GAME.EXE"), "GAME.dir");
  EXPECT_EQ(outputDirFor("/home/x/my.game.exe"), "my.game.dir");
  EXPECT_EQ(outputDirFor("odd\\name.exe"), "name.dir");
  // The dot in games.d belongs to a directory, so it must not be taken for the place to cut.
  EXPECT_EQ(outputDirFor("games.d/GAME"), "GAME.dir");
}

}  // namespace
}  // namespace morvik
