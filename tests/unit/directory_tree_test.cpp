/*
 * Checks the exact command lines sent to a fake interpreter when a nested directory is made below
 * GAME.dir. The expected lines come from the line builders themselves, so one literal string pins
 * the md wording. The cases cover the normal walk, a cd that fails and the length limit.
 */
#include "output/directory_tree.h"

#include <gtest/gtest.h>

#include "expect_failure.h"
#include "fakes.h"
#include "host/failure.h"
#include "output/command_line.h"

namespace morvik {
namespace {

using Lines = std::vector<std::string>;

struct TreeRig : fakes::OutputRig {
  Lines linesFor(const std::vector<LineName>& directories) {
    // Cleared before the call, not after, so that lines run before a failure can still be read.
    interpreter.lines.clear();
    createDirectoryPath(out, directories);
    return interpreter.lines;
  }
};

std::string md(std::string_view name) { return makeDirectoryLine(name).text(); }
std::string cd(std::string_view name) { return changeDirectoryLine(name).text(); }

TEST(CreateDirectoryPath, StepsDownOneComponentAtATimeAndBackUp) {
  TreeRig rig;
  EXPECT_EQ(rig.linesFor({"media", "sounds"}),
            (Lines{md("GAME.dir"), cd("GAME.dir"), md("media"), cd("media"), md("sounds"), "cd ..",
                   "cd .."}));
  EXPECT_EQ(rig.linesFor({}), (Lines{md("GAME.dir"), cd("GAME.dir"), "cd .."}));
  EXPECT_EQ(rig.linesFor({"level one"}),
            (Lines{md("GAME.dir"), cd("GAME.dir"), md("level one"), "cd .."}));
  // The same path again issues the same lines.
  EXPECT_EQ(rig.linesFor({"a", "b", "c"}).size(), 3u * 4 - 2);
  // Four levels with GAME.dir, at md, cd and "cd .." each, but the last is never entered: 12 - 2 =
  // 10.
  EXPECT_EQ(rig.linesFor({"a", "b", "c"}).size(), 3u * 4 - 2);
  EXPECT_EQ(md("GAME.dir"), "if not exist \"GAME.dir\\nul\" md \"GAME.dir\"");
}

TEST(CreateDirectoryPath, ADirectoryThatCannotBeEnteredIsNotLeft) {
  TreeRig rig;
  rig.interpreter.failing = {cd("media")};  // a file named media is in the way
  EXPECT_EQ(rig.linesFor({"media", "sub", "deeper"}),
            (Lines{md("GAME.dir"), cd("GAME.dir"), md("media"), cd("media"), "cd .."}));
  // Nothing was entered, so a "cd .." here would climb above the start.
  rig.interpreter.failing = {cd("GAME.dir")};
  EXPECT_EQ(rig.linesFor({"media"}), (Lines{md("GAME.dir"), cd("GAME.dir")}));
}

TEST(CreateDirectoryPath, LinesUpTo124Characters) {
  TreeRig rig;
  const std::string name49(49, 'd'), name50(50, 'd');
  // The name stands twice beside 25 fixed characters: 2 * 49 + 25 = 123, while 50 gives 125.
  EXPECT_EQ(md(name49).size(), 123u);
  EXPECT_EQ(rig.linesFor({name49}).size(), 4u);
  // A name counts as long as it is stored, whatever its text's length.
  EXPECT_EQ(rig.linesFor({LineName(name50 + name50, 49)}).size(), 4u);
  expectFailure(ErrorNumber::IllegalFunctionCall, [&] { rig.linesFor({LineName(name49, 50)}); });
  expectFailure(ErrorNumber::IllegalFunctionCall, [&] { rig.linesFor({"a", name50}); });
  // The lines before the long one have run.
  EXPECT_EQ(rig.interpreter.lines, (Lines{md("GAME.dir"), cd("GAME.dir"), md("a"), cd("a")}));
}

}  // namespace
}  // namespace morvik
