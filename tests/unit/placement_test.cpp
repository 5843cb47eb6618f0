/*
 * Checks the step that puts a finished temp file at its final name by commands to an interpreter:
 * enter the output directory, copy, and go back. The temp file is written and closed before
 * placeFromTemp is called. A failed copy is told by the result, a directory that cannot be entered
 * by a failure.
 */
#include "output/placement.h"

#include <gtest/gtest.h>

#include "expect_failure.h"
#include "fakes.h"

namespace morvik {
namespace {

using Lines = std::vector<std::string>;
using Files = std::map<std::string, std::string>;

TEST(PlaceFromTemp, MovesTheTempFileOverTheTargetInsideTheOutputDirectory) {
  fakes::OutputRig rig;
  rig.disk.files["GAME.dir\\media\\level one.bmp"] = "old bytes";
  TempFile temp;
  // The length is given because the bytes end in a NUL. Together with 0x1A they show that the copy
  // is binary and neither stops early nor changes line ends.
  temp.open(rig.out, "media\\level one.bmp").append(std::string_view("\r\n\x1A\0", 4));
  temp.close();
  EXPECT_TRUE(placeFromTemp(rig.out, temp, "media\\level one.bmp"));
  EXPECT_EQ(rig.interpreter.lines,
            (Lines{"cd GAME.dir", "copy/b tmp.tmp \"media\\level one.bmp\">nul", "cd .."}));
  EXPECT_EQ(rig.disk.files,
            (Files{{"GAME.dir\\media\\level one.bmp", std::string("\r\n\x1A\0", 4)}}));
  EXPECT_TRUE(rig.disk.unfinished.empty());
  // Empty is the start directory: the run must be back there, after a failed copy too.
  EXPECT_EQ(rig.disk.cwd, "");
}

TEST(PlaceFromTemp, RemovesTheTempFileWhenTheCopyFails) {
  fakes::OutputRig rig;
  rig.interpreter.failing = {"copy/b tmp.tmp \"x.bmp\">nul"};
  TempFile temp;
  temp.open(rig.out, "x.bmp");
  temp.close();
  EXPECT_FALSE(placeFromTemp(rig.out, temp, "x.bmp"));
  EXPECT_TRUE(rig.disk.files.empty());
  EXPECT_EQ(rig.disk.cwd, "");
}

TEST(PlaceFromTemp, TouchesNothingWhenTheOutputDirectoryCannotBeEntered) {
  fakes::OutputRig rig;
  rig.interpreter.failing = {"cd GAME.dir"};
  // It bears the temp file's own name. Copying or removing tmp.tmp after the failed cd would hit
  // this file instead of the one in GAME.dir.
  rig.disk.files["tmp.tmp"] = "a file of the user's in the start directory";
  TempFile temp;
  temp.open(rig.out, "a.txt");
  temp.close();
  expectFailure(ErrorNumber::FileNotFound, [&] { placeFromTemp(rig.out, temp, "a.txt"); });
  EXPECT_EQ(rig.disk.files.count("tmp.tmp"), 1u);
}

}  // namespace
}  // namespace morvik
