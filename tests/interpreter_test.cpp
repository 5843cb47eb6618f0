// The host's own interpreter, on the real file system of either host.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "host/command_interpreter.h"
#include "host/failure.h"
#include "sandbox.h"

namespace morvik {
namespace {

namespace fs = std::filesystem;

// Runs the real interpreter inside a fresh directory, and goes back where it was.
class BuiltinInterpreter : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    fs::current_path(root_);
  }
  void TearDown() override { fs::current_path(saved_); }
  bool run(const std::string& line) { return hostInterpreter().runCommand(line); }
  fs::path here() const { return fs::current_path(); }

  sandbox::Sandbox box_;
  fs::path root_ = box_.work(), saved_;
};

TEST_F(BuiltinInterpreter, MakesAndEntersDirectoriesAndNeverClimbsAboveItsStart) {
  std::ofstream("file") << "in the way";
  EXPECT_TRUE(run("if not exist \"My Game.dir\\nul\" md \"My Game.dir\""));
  EXPECT_TRUE(fs::is_directory("My Game.dir"));
  EXPECT_TRUE(run("if not exist \"My Game.dir\\nul\" md \"My Game.dir\""));  // exists: no change
  EXPECT_FALSE(run("if not exist \"file\\nul\" md \"file\""));

  EXPECT_TRUE(run("cd My Game.dir"));  // the enter-output line: the rest of the line is the name
  EXPECT_EQ(here(), root_ / "My Game.dir");
  EXPECT_TRUE(run("cd .."));
  EXPECT_EQ(here(), root_);

  EXPECT_FALSE(run("cd \"file\""));
  EXPECT_FALSE(run("cd \"missing\""));
  EXPECT_FALSE(run("cd .."));  // no "cd" to go back from
  EXPECT_EQ(here(), root_);
}

TEST_F(BuiltinInterpreter, CopiesExactlyOrMakesNoFile) {
  fs::create_directory("media");
  std::ofstream("tmp.tmp", std::ios::binary) << fixture::everyByte();
  EXPECT_TRUE(run("copy/b tmp.tmp \"media\\every byte.raw\">nul"));
  EXPECT_EQ(sandbox::readFile("media/every byte.raw"), fixture::everyByte());
  // The target may share the source's bytes: a source written anew leaves it as it was, and a
  // copy over an existing target replaces its bytes rather than appending to them.
  fs::remove("tmp.tmp");
  std::ofstream("tmp.tmp", std::ios::binary) << "shorter";
  EXPECT_EQ(sandbox::readFile("media/every byte.raw"), fixture::everyByte());
  EXPECT_TRUE(run("copy/b tmp.tmp \"media\\every byte.raw\">nul"));
  EXPECT_EQ(sandbox::readFile("media/every byte.raw"), "shorter");
  EXPECT_TRUE(run("copy/b tmp.tmp \"media\\every byte.raw\">nul"));  // onto itself
  EXPECT_EQ(sandbox::readFile("media/every byte.raw"), "shorter");

  EXPECT_FALSE(run("copy/b tmp.tmp \"missing\\x.raw\">nul"));
  EXPECT_FALSE(run("copy/b tmp.tmp \"media\">nul"));  // a directory is in the way
  EXPECT_FALSE(fs::exists("missing"));
}

TEST_F(BuiltinInterpreter, RefusesEveryOtherLine) {
  for (const char* line : {"del *.*", "echo hi", "md \"x\"", "cd", "copy tmp.tmp \"x\">nul"}) {
    try {
      run(line);
      ADD_FAILURE() << line;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.number, ErrorNumber::IllegalFunctionCall) << line;
    }
  }
}

}  // namespace
}  // namespace morvik
