// The tree that holds names and sizes alone places every entry where the POSIX host's files go:
// the same run on both, on games whose names fight over their places, reports the same words
// and leaves the same paths and sizes.
#include "host/browser/placed_tree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/driver.h"
#include "fakes.h"
#include "fixture.h"
#include "host/host.h"
#include "sandbox.h"

namespace morvik {
namespace {

namespace fs = std::filesystem;
using fixture::entry;
using fixture::Executable;

/// Paths below a tree, "/" ending a directory's, mapped to the size of each file (-1 for a
/// directory).
using Sizes = std::map<std::string, int64_t>;

struct Ran {
  std::string out;
  std::string err;
  Sizes tree;
};

/// The run of `words` in `dir`: on this machine's host, or with its output in a placed tree;
/// its tree is what stands below `outputDir` in `dir`.
Ran runIn(const fs::path& dir, const std::vector<std::string>& words, const std::string& outputDir,
          bool placed) {
  const sandbox::WorkingIn here(dir);
  const std::unique_ptr<RealHost> real = realHost();
  const Host& host = real->host();
  fakes::StringConsole console;
  Ran ran;
  if (placed) {
    browser::PlacedTree tree(host.files);
    runMorvik(fakes::invocationOf(words), Host{console, tree.files(), tree.outputFiles(),
                                               tree.steps(), host.traits, host.spelling});
    // Plain mode makes its output directory by its command lines: the tree then holds it.
    const std::string below = outputDir + '/';
    for (browser::Placed item : tree.placed()) {
      if (item.path == outputDir) continue;
      if (item.path.starts_with(below)) item.path.erase(0, below.size());
      ran.tree[item.directory ? item.path + '/' : item.path] = item.directory ? -1 : item.size;
    }
  } else {
    runMorvik(fakes::invocationOf(words),
              Host{console, host.files, host.outputFiles, host.steps, host.traits, host.spelling});
    for (const auto& [path, bytes] : sandbox::treeOf(dir / outputDir)) {
      ran.tree[path] = path.ends_with('/') ? -1 : static_cast<int64_t>(bytes.size());
    }
  }
  ran.out = console.text;
  ran.err = console.errors;
  return ran;
}

Executable gameOf(std::vector<fixture::Record> entries) {
  Executable game;
  game.entries = std::move(entries);
  return game;
}

TEST(PlacedTree, PlacesEveryEntryWhereTheHostsFilesGo) {
  const std::string longName = std::string(300, 'n') + ".txt";
  const struct {
    const char* what;
    Executable game;
  } cases[] = {
      {"the sample", fixture::sampleGame()},
      {"names that differ in letter case",
       gameOf({entry("Data\\a.txt", "a"), entry("DATA\\b.txt", "bb"),
               entry("data\\Sub\\c.txt", "ccc"), entry("DATA\\SUB\\d.txt", "dddd")})},
      {"a name written twice, and one that climbs",
       gameOf({entry("readme.txt", "first"), entry("readme.txt", "second!"),
               entry("x\\..\\y.txt", "y")})},
      {"a file where a directory goes, and the other way round",
       gameOf({entry("a", "file"), entry("a\\b.txt", "below"), entry("c\\d.txt", "below"),
               entry("c", "file")})},
      {"names a file system may refuse",
       gameOf({entry("dot.", "1"), entry("blank ", "2"), entry(longName, "3"), entry("", "4"),
               entry("\\", "5"), entry(".\\e.txt", "6"), entry("f\\\\g.txt", "7")})},
      {"an entry cut short",
       [] {
         Executable game = gameOf({entry("short.bin", std::string(100, 's'))});
         game.entries[0].dataLength = 1000;
         return game;
       }()},
  };
  const struct {
    std::vector<std::string> words;
    std::string outputDir;
  } runs[] = {
      {{"--json", "--output-dir", "OUT", "GAME.EXE"}, "OUT"},
      {{"--output-dir", "OUT", "GAME.EXE"}, "OUT"},
      {{"GAME.EXE"}, "GAME.dir"},  // plain mode: md, cd and copy lines
  };
  for (const auto& [what, game] : cases) {
    for (const auto& [words, outputDir] : runs) {
      sandbox::Sandbox box;
      box.write("GAME.EXE", game.bytes());
      const Ran placed = runIn(box.work(), words, outputDir, true);
      const Ran real = runIn(box.work(), words, outputDir, false);
      EXPECT_EQ(placed.out, real.out) << what;
      EXPECT_EQ(placed.err, real.err) << what;
      EXPECT_EQ(placed.tree, real.tree) << what;
      EXPECT_FALSE(real.tree.empty()) << what;
    }
  }
}

TEST(PlacedTree, LeavesNothingUnfinishedAndKeepsAnOutputDirectoryThatStood) {
  sandbox::Sandbox box;
  const std::unique_ptr<RealHost> real = realHost();
  browser::PlacedTree tree(real->host().files);
  EXPECT_TRUE(tree.files().enterOutputDirectory("OUT"));
  ASSERT_TRUE(tree.steps().makeDirectory(".\\d"));
  NewFile made = tree.outputFiles().createNew(".\\d\\x.tmp");
  ASSERT_EQ(made.standing, Standing::Created);
  made.file->append(std::string_view("12345"));
  EXPECT_EQ(tree.outputFiles().standingOf(".\\d\\x.tmp"), Standing::Exists);
  EXPECT_EQ(tree.outputFiles().createNew(".\\d").standing, Standing::Directory);
  EXPECT_EQ(tree.outputFiles().createNew(".\\none\\x").standing, Standing::NoDirectory);
  // An unfinished file is no part of the tree, and goes when the run does.
  ASSERT_EQ(tree.placed().size(), 1U);
  tree.files().leaveOutputDirectory();
  EXPECT_FALSE(tree.files().enterOutputDirectory("OUT"));
  EXPECT_EQ(tree.outputFiles().standingOf(".\\d\\x.tmp"), Standing::Free);
  NewFile again = tree.outputFiles().createNew(".\\d\\y.tmp");
  again.file->append(std::string_view("123"));
  EXPECT_EQ(tree.outputFiles().moveNew(".\\d\\y.tmp", ".\\d\\y", Replace::No), Standing::Created);
  const std::vector<browser::Placed> placed = tree.placed();
  ASSERT_EQ(placed.size(), 2U);
  EXPECT_EQ(placed[0].path, "d");
  EXPECT_TRUE(placed[0].directory);
  EXPECT_EQ(placed[1].path, "d/y");
  EXPECT_EQ(placed[1].size, 3);
}

}  // namespace
}  // namespace morvik
