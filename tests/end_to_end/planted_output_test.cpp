// The built program in extract mode over an output directory where something was planted
// beforehand: links, a hard link, a named pipe, a directory. Whatever but a directory stands at
// a final name is replaced, never written through; a link where a directory should be stops
// that entry; nothing in the sentinel directory beside the work directory changes.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "fixture.h"
#include "sandbox.h"

namespace morvik {
namespace {

using fixture::entry;
using fixture::Executable;
using namespace sandbox;

// The sandbox's root holds work/ (where the program runs) and sentinel/ beside it.
struct Plant {
  const char* what;
  // Runs before the program, when `output` does not exist yet, so each case makes that directory
  // itself or puts a link in its place.
  std::function<void(const fs::path& output, const fs::path& root)> plant;
  // 0 when both entries were written, 1 when sub\b.txt was refused; a.txt is written in either
  // case.
  int status;
  std::string note;  // the line below sub\b.txt, if any
  // A key's last character tells the kind: / a directory, @ a link, whose value is its target
  // text, | a named pipe. A key without one is a regular file with its bytes, so a plain a.txt
  // here also shows that a link or pipe is gone.
  Tree after;        // the sandbox's tree afterwards, but for sentinel/ and work/GAME.EXE
};

// Link targets, relative to work/GAME.dir.
const std::string kToSentinel = "../../sentinel";
const std::string kToTarget = kToSentinel + "/target.txt";

Tree written(const std::string& dir = "work/GAME.dir") {
  return {{"work/", ""},
          {dir + "/", ""},
          {dir + "/a.txt", "new a"},
          {dir + "/sub/", ""},
          {dir + "/sub/b.txt", "new b"}};
}

// An entry in `more` takes the place of one already in `tree` under the same path.
Tree with(Tree tree, std::initializer_list<Tree::value_type> more) {
  for (const auto& [path, bytes] : more) tree[path] = bytes;
  return tree;
}

// Evaluated when the suite is instantiated, even on a host where the tests skip, so anything that
// touches the disk has to stay inside the lambdas.
std::vector<Plant> plants() {
  return {
      {"a link at a final name to a file outside",
       [](const fs::path& output, const fs::path&) {
         fs::create_directory(output);
         fs::create_symlink(kToTarget, output / "a.txt");
       },
       0, "", written()},
      {"a dangling link at a final name",
       [](const fs::path& output, const fs::path&) {
         fs::create_directories(output / "sub");
         // The link sits one level deeper, in sub, hence the extra "../". Nothing stands at its
         // target: writing through it would make made.txt in the sentinel directory.
         fs::create_symlink("../" + kToSentinel + "/made.txt", output / "sub" / "b.txt");
       },
       0, "", written()},
      {"a hard link at a final name to a file outside",
       [](const fs::path& output, const fs::path& root) {
         fs::create_directories(output / "sub");
         // Both names share one file, so opening b.txt and truncating it would turn target.txt's
         // "outside bytes" into "new b".
         fs::create_hard_link(root / "sentinel" / "target.txt", output / "sub" / "b.txt");
       },
       0, "", written()},
      {"a named pipe at a final name",
       [](const fs::path& output, const fs::path&) {
         fs::create_directory(output);
         ASSERT_TRUE(makePipe(output / "a.txt"));
       },
       0, "", written()},
      {"a link at a final name to a directory outside",
       [](const fs::path& output, const fs::path&) {
         fs::create_directory(output);
         // Unlike a real directory at a final name, this is replaced: the link itself is what
         // stands there, whatever it leads to.
         fs::create_directory_symlink(kToSentinel, output / "a.txt");
       },
       0, "", written()},
      {"a named pipe at a directory part",
       [](const fs::path& output, const fs::path&) {
         fs::create_directory(output);
         ASSERT_TRUE(makePipe(output / "sub"));
       },
       1,
       "          (not written: the file could not be made)",
       {{"work/", ""},
        {"work/GAME.dir/", ""},
        {"work/GAME.dir/a.txt", "new a"},
        {"work/GAME.dir/sub|", ""}}},
      {"a directory at a final name",
       [](const fs::path& output, const fs::path&) {
         fs::create_directories(output / "sub" / "b.txt");
         std::ofstream(output / "sub" / "b.txt" / "inside") << "kept";
       },
       1,
       "          (not written: the file could not be made)",
       {{"work/", ""},
        {"work/GAME.dir/", ""},
        {"work/GAME.dir/a.txt", "new a"},
        {"work/GAME.dir/sub/", ""},
        {"work/GAME.dir/sub/b.txt/", ""},
        {"work/GAME.dir/sub/b.txt/inside", "kept"}}},
      {"a link at a directory part to a directory outside",
       [](const fs::path& output, const fs::path&) {
         fs::create_directory(output);
         fs::create_directory_symlink(kToSentinel, output / "sub");
       },
       1,
       "          (not written: a link is in the way)",
       {{"work/", ""},
        {"work/GAME.dir/", ""},
        {"work/GAME.dir/a.txt", "new a"},
        {"work/GAME.dir/sub@", kToSentinel}}},
      {"the output directory a link to a directory elsewhere",
       [](const fs::path& output, const fs::path& root) {
         fs::create_directory(root / "elsewhere");
         // The output directory itself may be a link, where sub may not. The target is resolved
         // from work/, so a single "../" reaches the root.
         fs::create_directory_symlink("../elsewhere", output);
       },
       0, "", with(written("elsewhere"), {{"work/GAME.dir@", "../elsewhere"}})},
  };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in Plant's namespace.
void PrintTo(const Plant& p, std::ostream* os) { *os << p.what; }

class PlantedOutput : public ::testing::TestWithParam<Plant> {};

TEST_P(PlantedOutput, IsReplacedOrRefusedAndNothingOutsideChanges) {
  if (!kLinksAndPipes) GTEST_SKIP() << "no POSIX links and pipes on this host";
  const Plant& p = GetParam();
  Executable exe;
  exe.entries = {entry("a.txt", "new a"), entry("sub\\b.txt", "new b")};
  Sandbox box;
  const fs::path root = box.work().parent_path(), sentinel = root / "sentinel";
  const fs::path output = box.work() / "GAME.dir";
  box.write("GAME.EXE", exe.bytes());
  fs::create_directory(sentinel);
  std::ofstream(sentinel / "target.txt") << "outside bytes";
  // Comes after target.txt is written, since a hard link needs an existing file, and before the
  // snapshot.
  p.plant(output, root);
  const Tree sentinelBefore = treeOf(sentinel);

  RunOptions guarded;
  guarded.timeLimit = 60;  // a run that opened the pipe would wait for a reader forever
  Outcome outcome = box.run({"game.exe"}, guarded);
  // The totals count a refused entry too: 5 + 5 bytes and 2 files in every case. The note follows
  // the last entry's line because only sub\b.txt is ever refused.
  EXPECT_EQ(outcome.out, report({"        5 a.txt", "        5 sub\\b.txt"}) +
                             (p.note.empty() ? "" : p.note + "\r\n") +
                             summary("00000200", "       10", "        2") + "\r\n");
  EXPECT_EQ(outcome.status, p.status);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(treeOf(sentinel), sentinelBefore);
  Tree after = box.tree(sentinel);
  after.erase("work/GAME.EXE");
  // The whole tree is compared, so a leftover temp file fails the test as well.
  EXPECT_EQ(after, p.after);
}

// Test names must be unique, so each `what` has to stay distinct once testName has converted it.
INSTANTIATE_TEST_SUITE_P(Extract, PlantedOutput, ::testing::ValuesIn(plants()),
                         [](const auto& info) { return testName(info.param.what); });

}  // namespace
}  // namespace morvik
