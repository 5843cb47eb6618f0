/*
 * Checks how an entry travels through a temp file to its place in the output directory. Bytes go
 * into the temp file first, then placeEntry enters the directory, copies and goes back by
 * interpreter lines. The interpreter records those lines and carries them out on the in-memory
 * disk, so a test can compare both the commands and the resulting files.
 */
#include "output/placement.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "host/failure.h"

namespace morvik {
namespace {

using Lines = std::vector<std::string>;

// The disk is declared first because the interpreter and the output tree both refer to it.
struct PlaceRig {
  fakes::MemoryFileSystem disk;
  fakes::RecordingInterpreter interpreter{&disk};
  OutputTree out{false, "GAME.dir", disk, interpreter};

  // The order is fixed: placeEntry copies what was gathered in the temp file opened for the same
  // entry name.
  bool place(std::string_view entryName, std::string_view bytes) {
    openTempFile(out, entryName);
    appendTempFile(out, std::span<const char>(bytes.data(), bytes.size()));
    return placeEntry(out, entryName);
  }
};

TEST(PlaceEntry, CopiesTheTempFileInsideTheOutputDirectory) {
  PlaceRig rig;
  EXPECT_TRUE(rig.place("media\\level one.bmp", std::string("\r\n\x1A\0", 4)));
  EXPECT_EQ(rig.interpreter.lines,
            (Lines{"cd GAME.dir", "copy/b tmp.tmp \"media\\level one.bmp\">nul", "cd .."}));
  EXPECT_EQ(rig.disk.files,
            (std::map<std::string, std::string>{
                {"GAME.dir\\media\\level one.bmp", std::string("\r\n\x1A\0", 4)}}));
  EXPECT_EQ(rig.disk.cwd, "");
}

TEST(PlaceEntry, NamesUpTo103Characters) {
  PlaceRig rig;
  EXPECT_TRUE(rig.place(std::string(103, 'n'), "x"));
  EXPECT_EQ(rig.interpreter.lines[1].size(), 124u);
  try {
    rig.place(std::string(104, 'n'), "x");
    ADD_FAILURE() << "a copy line of 125 characters ran";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number, ErrorNumber::IllegalFunctionCall);
  }
}

TEST(PlaceEntry, TheTempFileNeverTakesAStoredName) {
  PlaceRig rig;
  EXPECT_TRUE(rig.place("TMP.TMP", "own bytes"));
  // TMP.TMP equals the usual temp name but for letter case, so the temp file becomes tmp1.tmp.
  EXPECT_EQ(rig.interpreter.lines[1], "copy/b tmp1.tmp \"TMP.TMP\">nul");
  rig.disk.files["GAME.dir\\tmp.tmp"] = "stored earlier";  // a file of the temp file's name
  // Now tmp.tmp is taken by a stored file and tmp1.tmp by the entry itself, so neither can serve
  // as the temp file.
  EXPECT_TRUE(rig.place("tmp1.tmp", "second"));
  EXPECT_TRUE(rig.place("after.txt", "third"));
  EXPECT_EQ(rig.disk.files, (std::map<std::string, std::string>{
                                {"GAME.dir\\TMP.TMP", "own bytes"},
                                {"GAME.dir\\after.txt", "third"},
                                {"GAME.dir\\tmp.tmp", "stored earlier"},
                                {"GAME.dir\\tmp1.tmp", "second"}}));
}

TEST(PlaceEntry, DeletesNothingWhenTheOutputDirectoryCannotBeEntered) {
  PlaceRig rig;
  rig.interpreter.failing = {"cd GAME.dir"};
  // With the "cd" failed, a relative tmp.tmp would mean this file, so any clean-up by that name
  // would delete it.
  rig.disk.files["tmp.tmp"] = "a file of the user's in the start directory";
  openTempFile(rig.out, "a.txt");
  try {
    placeEntry(rig.out, "a.txt");
    ADD_FAILURE() << "placed without entering the output directory";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number, ErrorNumber::FileNotFound);
  }
  EXPECT_EQ(rig.disk.files.count("tmp.tmp"), 1u);
}

TEST(OpenTempFile, FailuresOfTheHostEndTheRun) {
  PlaceRig rig;
  rig.disk.full = {"GAME.dir\\tmp.tmp"};
  // Creating the file succeeds even on the full disk, as only writes fail there, so this stays
  // outside the try.
  openTempFile(rig.out, "a.txt");
  try {
    // Small appends gather: the write that fails may be the one that closes the file.
    appendTempFile(rig.out, std::span<const char>("x", 1));
    placeEntry(rig.out, "a.txt");
    ADD_FAILURE() << "a full disk went unnoticed";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number, ErrorNumber::DiskFull);
  }
}

}  // namespace
}  // namespace morvik
