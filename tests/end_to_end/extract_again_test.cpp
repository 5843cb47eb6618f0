// The built program in option mode over a tree that an earlier extraction wrote and a modder
// edited since: what holds an entry's bytes is left as it is, anything else at an entry's name
// is kept and told, and --overwrite replaces it.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "fixture.h"
#include "sandbox.h"

namespace morvik {
namespace {

using fixture::entry;
using fixture::Executable;
using namespace sandbox;
using Json = nlohmann::json;

#ifdef _WIN32
constexpr std::string_view kEol = "\r\n";
const std::string kSep = "\\";
#else
constexpr std::string_view kEol = "\n";
const std::string kSep = "/";
#endif

Executable game() {
  Executable exe;
  exe.entries = {entry("media\\tile03.bmp", "TILE-03"), entry("readme.txt", "read me"),
                 entry("saves\\empty.dat", "")};
  return exe;
}

const char* const kFiles[] = {"media/tile03.bmp", "readme.txt", "saves/empty.dat"};

/// GAME.EXE extracted into `mod`, each file of it dated long before the run, so that a file
/// written anew shows; that time, as the file system keeps it.
fs::file_time_type extracted(const Sandbox& box) {
  box.write("GAME.EXE", game().bytes());
  const Outcome first = box.run({"--output-dir", "mod", "GAME.EXE"});
  EXPECT_EQ(first.status, 0) << first.err;
  // A fresh tree has nothing to compare.
  EXPECT_EQ(first.out.find("unchanged"), std::string::npos) << first.out;
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(1000);
  for (const char* file : kFiles) fs::last_write_time(box.work() / "mod" / file, longAgo);
  return fs::last_write_time(box.work() / "mod" / kFiles[0]);
}

std::string keptLine(std::string_view why) {
  return "morvik: mod" + kSep + "readme.txt: kept: " + std::string(why) +
         " (--overwrite replaces it)" + std::string(kEol);
}

TEST(ExtractAgain, LeavesWhatHoldsTheEntryAndKeepsWhatDoesNot) {
  struct Case {
    const char* what;
    bool needsLinks;
    std::function<void(const fs::path& mod)> edit;
    std::string kept;  // why readme.txt was kept; empty when it holds the entry
  };
  const Case cases[] = {
      {"nothing edited", false, [](const fs::path&) {}, ""},
      {"an edit of the same length", false,
       [](const fs::path& mod) { std::ofstream(mod / "readme.txt") << "READ ME"; },
       "it differs from the entry"},
      {"an edit of another length", false,
       [](const fs::path& mod) { std::ofstream(mod / "readme.txt") << "my own readme"; },
       "it differs from the entry"},
      // The link leads to the entry's very bytes: it is not followed to find them.
      {"a link at the name", true,
       [](const fs::path& mod) {
         std::ofstream(mod.parent_path() / "same.txt") << "read me";
         fs::remove(mod / "readme.txt");
         fs::create_symlink("../same.txt", mod / "readme.txt");
       },
       "it is not a regular file"},
      {"a pipe at the name", true,
       [](const fs::path& mod) {
         fs::remove(mod / "readme.txt");
         ASSERT_TRUE(makePipe(mod / "readme.txt"));
       },
       "it is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsLinks && !kLinksAndPipes) continue;
    Sandbox box;
    const fs::file_time_type longAgo = extracted(box);
    const fs::path mod = box.work() / "mod";
    c.edit(mod);
    const fs::file_status before = fs::symlink_status(mod / "readme.txt");
    const std::string edited = fs::is_regular_file(before) ? readFile(mod / "readme.txt") : "";

    RunOptions guarded;
    // A run that opened the pipe and waited would never end.
    if (kLinksAndPipes) guarded.timeLimit = 60;
    const Outcome again = box.run({"--output-dir", "mod", "GAME.EXE"}, guarded);
    const bool kept = !c.kept.empty();
    EXPECT_EQ(again.status, kept ? 1 : 0);
    EXPECT_EQ(again.err, kept ? keptLine(c.kept) : "");
    const std::string counted = kept ? "        2 unchanged" : "        3 unchanged";
    EXPECT_NE(again.out.find(counted + std::string(kEol)), std::string::npos) << again.out;
    // Nothing was written: the other files are as they were, and so is what stands at the
    // name, a link still a link.
    for (const char* file : {"media/tile03.bmp", "saves/empty.dat"}) {
      EXPECT_EQ(fs::last_write_time(mod / file), longAgo) << file;
    }
    EXPECT_EQ(fs::symlink_status(mod / "readme.txt").type(), before.type());
    if (fs::is_regular_file(before)) {
      EXPECT_EQ(readFile(mod / "readme.txt"), edited);
      EXPECT_EQ(fs::last_write_time(mod / "readme.txt") == longAgo, !kept);
    }
    EXPECT_EQ(treeOf(mod).size(), 5u);  // no temp file left
  }
}

TEST(ExtractAgain, JsonTellsTheFileKeptAsAProblemAndCountsTheRest) {
  Sandbox box;
  extracted(box);
  std::ofstream(box.work() / "mod" / "readme.txt") << "READ ME";
  const Outcome again = box.run({"--json", "--output-dir", "mod", "GAME.EXE"});
  std::vector<Json> objects;
  for (std::size_t at = 0, end; (end = again.out.find('\n', at)) != std::string::npos;
       at = end + 1) {
    objects.push_back(Json::parse(again.out.substr(at, end - at)));
  }
  ASSERT_EQ(objects.size(), 5u) << again.out;
  EXPECT_EQ(objects[0]["reason"], "unchanged");
  EXPECT_EQ(objects[0]["written"], false);
  EXPECT_EQ(objects[1], Json({{"type", "problem"},
                              {"name", "readme.txt"},
                              {"stored_hex", "726561646d652e747874"},
                              {"problem", "kept"},
                              {"reason", "differs"},
                              {"path", "readme.txt"}}));
  EXPECT_EQ(objects[2]["written"], false);
  EXPECT_EQ(objects[2]["reason"], "differs");
  EXPECT_EQ(objects[2]["path"], "readme.txt");
  EXPECT_EQ(objects[3]["reason"], "unchanged");
  EXPECT_EQ(objects[4]["unchanged"], 2);
  EXPECT_EQ(objects[4]["exit_status"], 1);
  EXPECT_EQ(again.err, keptLine("it differs from the entry"));
  EXPECT_EQ(again.status, 1);
}

TEST(ExtractAgain, OverwriteReplacesSkipExistingKeepsAndPlainModeReplaces) {
  struct Case {
    const char* what;
    std::vector<std::string> words;
    std::string outputDir;
    std::string readme;  // afterwards
    std::string out;     // a line the report holds; empty for none at all
    std::string err;
    int status;
  };
  const Case cases[] = {
      {"--overwrite",
       {"--overwrite", "--output-dir", "mod", "GAME.EXE"},
       "mod",
       "read me",
       "        7 readme.txt",
       "",
       0},
      {"--skip-existing",
       {"--skip-existing", "--output-dir", "mod", "GAME.EXE"},
       "mod",
       "READ ME",
       "          (not written: exists)",
       "",
       0},
      {"--quiet",
       {"--quiet", "--output-dir", "mod", "GAME.EXE"},
       "mod",
       "READ ME",
       "",
       keptLine("it differs from the entry"),
       1},
      // As the DOS tool did.
      {"plain mode", {"GAME.EXE"}, "GAME.dir", "read me", "        7 readme.txt", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.write("GAME.EXE", game().bytes());
    ASSERT_EQ(box.run(c.words).status, 0);
    const fs::path readme = box.work() / c.outputDir / "readme.txt";
    std::ofstream(readme) << "READ ME";
    const Outcome again = box.run(c.words);
    EXPECT_EQ(readFile(readme), c.readme);
    if (c.out.empty()) {
      EXPECT_EQ(again.out, "");
    } else {
      EXPECT_NE(again.out.find(c.out), std::string::npos) << again.out;
    }
    EXPECT_EQ(again.err, c.err);
    EXPECT_EQ(again.status, c.status);
  }
}

TEST(ExtractAgain, AFileAnEarlierEntryOfTheRunWroteIsReplaced) {
  // Into a directory that stood before the run, where each name is looked at first.
  Executable exe;
  exe.entries = {entry("a.txt", "one"), entry("a.txt", "two")};
  Sandbox box;
  box.write("GAME.EXE", exe.bytes());
  fs::create_directory(box.work() / "mod");
  const Outcome outcome = box.run({"--output-dir", "mod", "GAME.EXE"});
  EXPECT_NE(outcome.out.find("(replaces an earlier entry of the same name)"), std::string::npos)
      << outcome.out;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(readFile(box.work() / "mod" / "a.txt"), "two");
}

}  // namespace
}  // namespace morvik
