// The host's directory steps, on the real file system of either host.
#include "host/directory_steps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "fixture.h"
#include "host/host.h"
#include "sandbox.h"

namespace morvik {
namespace {

namespace fs = std::filesystem;

// Takes the steps of a real host inside a fresh directory, and goes back where it was.
class StepsOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    fs::current_path(root_);  // the steps start from here
  }
  void TearDown() override { fs::current_path(saved_); }
  static void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  sandbox::Sandbox box_;
  fs::path root_ = box_.work(), saved_;
  // Gone before the sandbox, so that nothing in it is held.
  const std::unique_ptr<RealHost> real_ = realHost();
  DirectorySteps& steps = real_->host().steps;
};

TEST_F(StepsOnDisk, MakesAndEntersDirectoriesAndNeverClimbsAboveItsStart) {
  put("file", "in the way");
  EXPECT_TRUE(steps.makeDirectory("My Game.dir"));
  EXPECT_TRUE(fs::is_directory("My Game.dir"));
  EXPECT_TRUE(steps.makeDirectory("My Game.dir"));  // exists: no change
  EXPECT_FALSE(steps.makeDirectory("file"));

  // Inside, names are relative.
  EXPECT_TRUE(steps.enter("My Game.dir"));
  EXPECT_TRUE(steps.makeDirectory("inner"));
  EXPECT_TRUE(steps.leave());
  EXPECT_TRUE(fs::is_directory("My Game.dir/inner"));

  EXPECT_FALSE(steps.enter("file"));
  EXPECT_FALSE(steps.enter("missing"));
  EXPECT_FALSE(steps.leave());  // no enter to go back from
  EXPECT_TRUE(steps.makeDirectory("top"));
  EXPECT_TRUE(fs::is_directory("top"));  // still in the start directory
}

TEST_F(StepsOnDisk, CopyMovesTheTempFileOverTheTarget) {
  fs::create_directory("media");
  put("tmp.tmp", fixture::everyByte());
  EXPECT_TRUE(steps.copy("tmp.tmp", "media\\every byte.raw"));
  EXPECT_EQ(sandbox::readFile("media/every byte.raw"), fixture::everyByte());
  EXPECT_FALSE(fs::exists("tmp.tmp"));  // used up

  // Over an existing target: its bytes are replaced, not appended to.
  put("tmp.tmp", "shorter");
  EXPECT_TRUE(steps.copy("tmp.tmp", "media\\every byte.raw"));
  EXPECT_EQ(sandbox::readFile("media/every byte.raw"), "shorter");

  // A failed copy leaves the source and makes nothing.
  put("tmp.tmp", "kept");
  EXPECT_FALSE(steps.copy("tmp.tmp", "missing\\x.raw"));
  EXPECT_FALSE(steps.copy("tmp.tmp", "media"));  // a directory is in the way
  EXPECT_EQ(sandbox::readFile("tmp.tmp"), "kept");
  EXPECT_FALSE(fs::exists("missing"));
}

}  // namespace
}  // namespace morvik
