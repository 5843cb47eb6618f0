// A directory path far deeper than recursion on a small stack would take, and more directories
// than the run may hold open: the built program, run with small limits.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fixture.h"
#include "sandbox.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace morvik {
namespace {

using fixture::entry;
using fixture::Executable;
using namespace sandbox;

#ifndef _WIN32

// The file `leaf` below `depth` directories named "a" in `top`, each opened from the one
// above: the whole path is longer than the host takes in one name. None when a part is
// missing or not a plain directory.
std::optional<std::string> readDeep(const fs::path& top, int depth, const char* leaf) {
  int dir = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 0; dir >= 0 && level < depth; ++level) {
    int below = ::openat(dir, "a", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(dir);
    dir = below;
  }
  if (dir < 0) return std::nullopt;
  int file = ::openat(dir, leaf, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  ::close(dir);
  if (file < 0) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  for (ssize_t got; (got = ::read(file, buffer, sizeof buffer)) > 0;) bytes.append(buffer, got);
  ::close(file);
  return bytes;
}

// Removes such a chain level by level, each moved up into its parent's place, so that no
// path grows long; the sandbox's own clean-up goes by whole paths.
void removeDeep(const fs::path& top) {
  const fs::path a = top / "a", next = top / "a.next";
  std::error_code ignored;
  while (fs::is_directory(a / "a", ignored)) {
    fs::rename(a / "a", next);
    fs::remove(a);
    fs::rename(next, a);
  }
  fs::remove_all(a, ignored);
}

#endif

TEST(DeepPath, DeepAndManyDirectoriesOnASmallStackAndFewOpenFiles) {
#ifdef _WIN32
  GTEST_SKIP() << "no stack or open-file limit for a run on this host";
#else
  // 64 open files, of which a quarter of what the run's own leave may hold directories: far
  // fewer than either tree has.
  RunOptions small;
  small.stackLimit = 256 * 1024;
  small.openFileLimit = 64;
  constexpr int kDepth = 4000;
  std::string name;
  for (int level = 0; level < kDepth; ++level) name += "a\\";
  {
    SCOPED_TRACE("one entry 4000 directories deep");
    Executable exe;
    exe.entries = {entry(name + "f.txt", "at the bottom")};
    Sandbox box;
    box.write("GAME.EXE", exe.bytes());
    const Outcome outcome = box.run({"--output-dir", "out", "GAME.EXE"}, small);
    EXPECT_EQ(outcome.unstarted, "");
    EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(readDeep(box.work() / "out", kDepth, "f.txt"), "at the bottom");
    removeDeep(box.work() / "out");
  }
  {
    SCOPED_TRACE("3000 directories side by side, then each again");
    Executable exe;
    for (int round = 0; round < 2; ++round) {
      for (int d = 0; d < 3000; ++d) {
        exe.entries.push_back(
            entry(fixture::numbered("d", d) + fixture::numbered("\\f", round), "x"));
      }
    }
    Sandbox box;
    box.write("GAME.EXE", exe.bytes());
    const Outcome outcome = box.run({"GAME.EXE"}, small);
    EXPECT_EQ(outcome.status, 0) << outcome.out.substr(outcome.out.size() - 200);
    std::size_t files = 0;
    for (const auto& item : fs::recursive_directory_iterator(box.work() / "GAME.dir")) {
      files += item.is_regular_file();
    }
    EXPECT_EQ(files, 6000u);
  }
#endif
}

}  // namespace
}  // namespace morvik
