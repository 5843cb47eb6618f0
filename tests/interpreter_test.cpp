// The host's own interpreter, on the real file system of either host.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "expect_failure.h"
#include "fixture.h"
#include "host/command_interpreter.h"
#include "host/host.h"
#include "sandbox.h"

namespace morvik {
namespace {

namespace fs = std::filesystem;

// Runs the real interpreter inside a fresh directory, and goes back where it was.
class InterpreterOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    fs::current_path(root_);
    realHost();  // the interpreter starts from here
  }
  void TearDown() override { fs::current_path(saved_); }
  bool run(const std::string& line) { return hostInterpreter().runCommand(line); }
  static void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  sandbox::Sandbox box_;
  fs::path root_ = box_.work(), saved_;
};

TEST_F(InterpreterOnDisk, MakesAndEntersDirectoriesAndNeverClimbsAboveItsStart) {
  put("file", "in the way");
  EXPECT_TRUE(run("if not exist \"My Game.dir\\nul\" md \"My Game.dir\""));
  EXPECT_TRUE(fs::is_directory("My Game.dir"));
  EXPECT_TRUE(run("if not exist \"My Game.dir\\nul\" md \"My Game.dir\""));  // exists: no change
  EXPECT_FALSE(run("if not exist \"file\\nul\" md \"file\""));

  // The enter-output line takes the rest of the line as the name; inside, names are relative.
  EXPECT_TRUE(run("cd My Game.dir"));
  EXPECT_TRUE(run("if not exist \"inner\\nul\" md \"inner\""));
  EXPECT_TRUE(run("cd .."));
  EXPECT_TRUE(fs::is_directory("My Game.dir/inner"));

  EXPECT_FALSE(run("cd \"file\""));
  EXPECT_FALSE(run("cd \"missing\""));
  EXPECT_FALSE(run("cd .."));  // no "cd" to go back from
  EXPECT_TRUE(run("if not exist \"top\\nul\" md \"top\""));
  EXPECT_TRUE(fs::is_directory("top"));  // still in the start directory
}

TEST_F(InterpreterOnDisk, CopyMovesTheTempFileOverTheTarget) {
  fs::create_directory("media");
  put("tmp.tmp", fixture::everyByte());
  EXPECT_TRUE(run("copy/b tmp.tmp \"media\\every byte.raw\">nul"));
  EXPECT_EQ(sandbox::readFile("media/every byte.raw"), fixture::everyByte());
  EXPECT_FALSE(fs::exists("tmp.tmp"));  // used up

  // Over an existing target: its bytes are replaced, not appended to.
  put("tmp.tmp", "shorter");
  EXPECT_TRUE(run("copy/b tmp.tmp \"media\\every byte.raw\">nul"));
  EXPECT_EQ(sandbox::readFile("media/every byte.raw"), "shorter");

  // A failed copy leaves the source and makes nothing.
  put("tmp.tmp", "kept");
  EXPECT_FALSE(run("copy/b tmp.tmp \"missing\\x.raw\">nul"));
  EXPECT_FALSE(run("copy/b tmp.tmp \"media\">nul"));  // a directory is in the way
  EXPECT_EQ(sandbox::readFile("tmp.tmp"), "kept");
  EXPECT_FALSE(fs::exists("missing"));
}

TEST_F(InterpreterOnDisk, RefusesEveryOtherLine) {
  for (const char* line : {"del *.*", "echo hi", "md \"x\"", "cd", "copy tmp.tmp \"x\">nul"}) {
    expectFailure(ErrorNumber::IllegalFunctionCall, [&] { run(line); }, line);
  }
}

}  // namespace
}  // namespace morvik
