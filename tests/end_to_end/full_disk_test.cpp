// A file system that runs out of room while a run makes its directories: the built program,
// run on a file system of its own that has a few inodes.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "sandbox.h"

#ifdef __linux__
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace morvik {
namespace {

using fixture::entry;
using fixture::Executable;
using namespace sandbox;

TEST(FullDisk, ADirectoryThatFindsNoRoomEndsTheRunWithDiskFull) {
#ifndef __linux__
  GTEST_SKIP() << "a file system of a few inodes needs a Linux mount namespace";
#else
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* mountAt;  // in the work directory: a file system of `inodes` inodes, its root one
    int inodes;
    bool plain;
    std::string expected;  // the report, its lines ended in CR LF
    std::string err = "";
  };
  const std::string noRoom = std::strerror(ENOSPC);
  Executable exe;
  exe.entries = {entry("a.txt", "first"), entry("sub\\b.txt", "below")};
  const Case cases[] = {
      {"an entry's directory, plain mode",
       {"GAME.EXE"},
       "GAME.dir",
       2,
       true,
       report(
           {"        5 a.txt", "", "Disk full in line 0 of module MORVIK   at address 0302:001C"})},
      {"an entry's directory, option mode",
       {"--", "GAME.EXE"},
       "GAME.dir",
       2,
       false,
       "        5 a.txt\r\n",
       "morvik: GAME.dir/sub: " + noRoom + "\n"},
      {"the directory --output-dir names",
       {"--output-dir", "full/out", "GAME.EXE"},
       "full",
       1,
       false,
       "",
       "morvik: full/out: " + noRoom + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.write("GAME.EXE", exe.bytes());
    const fs::path mountAt = box.work() / c.mountAt;
    fs::create_directory(mountAt);
    RunOptions full;
    full.beforeStart = [&] {
      // A user namespace lets a user without privileges mount a tmpfs of their own.
      const std::string uid = std::to_string(::getuid()), gid = std::to_string(::getgid());
      auto put = [](const char* file, const std::string& text) {
        std::ofstream out(file);
        out << text;
        out.close();
        return !out.fail();
      };
      const std::string options = "size=1m,nr_inodes=" + std::to_string(c.inodes);
      return ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && put("/proc/self/setgroups", "deny") &&
             put("/proc/self/uid_map", "0 " + uid + " 1") &&
             put("/proc/self/gid_map", "0 " + gid + " 1") &&
             ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
             ::mount("morvik-full", mountAt.c_str(), "tmpfs", 0, options.c_str()) == 0;
    };

    const Outcome outcome = box.run(c.args, full);
    if (!outcome.unstarted.empty()) {
      GTEST_SKIP() << "no file system of its own for the run: " << outcome.unstarted;
    }
    EXPECT_EQ(outcome.out, c.plain ? c.expected : hostLines(c.expected));
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.status, 2);
  }
#endif
}

}  // namespace
}  // namespace morvik
