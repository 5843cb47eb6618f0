/*
 * Checks which command lines `createDirectoryPath` issues for a path, using a fake interpreter
 * that records them in order. Each component but the last is made and entered, and the steps are
 * undone with `cd ..` at the end. The tests also cover paths refused whole, directories that
 * cannot be entered, and lines that grow too long.
 */
#include "output/directory_tree.h"

#include <gtest/gtest.h>

#include "expect_failure.h"
#include "fakes.h"
#include "host/failure.h"
#include "host/command_line.h"

namespace morvik {
namespace {

using Lines = std::vector<std::string>;

struct TreeRig : fakes::OutputRig {
  // Starts from an empty record, so one rig serves many paths. When the call throws, the lines
  // already issued stay in `interpreter.lines`.
  Lines linesFor(std::string_view path) {
    interpreter.lines.clear();
    createDirectoryPath(out, path);
    return interpreter.lines;
  }
};

std::string md(std::string_view name) { return makeDirectoryLine(name); }
std::string cd(std::string_view name) { return changeDirectoryLine(name); }

TEST(CreateDirectoryPath, StepsDownOneComponentAtATimeAndBackUp) {
  TreeRig rig;
  EXPECT_EQ(rig.linesFor("GAME.dir\\media\\sounds"),
            (Lines{md("GAME.dir"), cd("GAME.dir"), md("media"), cd("media"), md("sounds"),
                   "cd ..", "cd .."}));
  EXPECT_EQ(rig.linesFor("GAME.dir\\"), (Lines{md("GAME.dir"), cd("GAME.dir"), "cd .."}));
  EXPECT_EQ(rig.linesFor("GAME.dir\\level one"),
            (Lines{md("GAME.dir"), cd("GAME.dir"), md("level one"), "cd .."}));
  EXPECT_EQ(rig.linesFor("GAME.dir"), (Lines{md("GAME.dir")}));
  EXPECT_EQ(rig.linesFor(""), Lines{});
  // The same path again issues the same lines.
  EXPECT_EQ(rig.linesFor("GAME.dir\\a\\b\\c").size(), 3u * 4 - 2);
  // Four components take md, cd and `cd ..` each, and the last needs only its md: 3 * 4 - 2 = 10
  // lines.
  EXPECT_EQ(rig.linesFor("GAME.dir\\a\\b\\c").size(), 3u * 4 - 2);
  EXPECT_EQ(md("GAME.dir"), "if not exist \"GAME.dir\\nul\" md \"GAME.dir\"");
}

TEST(CreateDirectoryPath, IssuesNothingForAnUnsafeDirectoryPart) {
  TreeRig rig;
  // The leading `GAME.dir` is fine in each path, yet no line for it may run: the whole path is
  // judged before the first line is issued.
  for (std::string_view path : {"GAME.dir\\..", "GAME.dir\\a\\..\\..\\b", "GAME.dir\\.",
                                "GAME.dir\\...", "GAME.dir\\a\\\\b", "GAME.dir\\\\a",
                                "GAME.dir\\a\\", "GAME.dir\\C:", "GAME.dir\\a/b", "GAME.dir\\a*"}) {
    EXPECT_EQ(rig.linesFor(path), Lines{}) << path;
  }
}

TEST(CreateDirectoryPath, ADirectoryThatCannotBeEnteredIsNotLeft) {
  TreeRig rig;
  // The failing line is still recorded. Only GAME.dir was entered, so a single `cd ..` follows; a
  // second would leave the starting directory.
  rig.interpreter.failing = {cd("media")};  // a file named media is in the way
  EXPECT_EQ(rig.linesFor("GAME.dir\\media\\sub\\deeper"),
            (Lines{md("GAME.dir"), cd("GAME.dir"), md("media"), cd("media"), "cd .."}));
  rig.interpreter.failing = {cd("GAME.dir")};
  EXPECT_EQ(rig.linesFor("GAME.dir\\media"), (Lines{md("GAME.dir"), cd("GAME.dir")}));
}

TEST(CreateDirectoryPath, LinesUpTo124Characters) {
  TreeRig rig;
  const std::string name49(49, 'd'), name50(50, 'd');
  // The fixed text of the line is 25 characters and the name stands in it twice: 25 + 2 * 49 = 123
  // fits, while 25 + 2 * 50 = 125 does not.
  EXPECT_EQ(md(name49).size(), 123u);
  EXPECT_EQ(rig.linesFor("GAME.dir\\" + name49).size(), 4u);
  expectFailure(ErrorNumber::IllegalFunctionCall, [&] { rig.linesFor("GAME.dir\\a\\" + name50); });
  // The lines before the long one have run.
  EXPECT_EQ(rig.interpreter.lines, (Lines{md("GAME.dir"), cd("GAME.dir"), md("a"), cd("a")}));
}

}  // namespace
}  // namespace morvik
