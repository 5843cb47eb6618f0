// Few open files: the built program, run under a limit it cannot raise, either places every
// entry or ends with "Too many open files", never blaming an entry for the descriptors it
// lacks.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"
#include "sandbox.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace morvik {
namespace {

using fixture::entry;
using fixture::Executable;
using namespace sandbox;

#ifndef _WIN32

// A few hundred entries in a hundred directories three deep, visited in turn so that the run
// goes back to directories it has let go of, and one entry long enough to be written beside
// its name under a temp name. `edition` tells one game's bytes from another's.
Executable spreadGame(char edition) {
  Executable exe;
  for (int i = 0; i < 300; ++i) {
    const std::string name = fixture::numbered("a", i % 3) + fixture::numbered("\\b", i % 5) +
                             fixture::numbered("\\c", i % 7) + fixture::numbered("\\f", i) + ".txt";
    exe.entries.push_back(entry(name, std::string(1, edition) + fixture::numbered(" entry ", i)));
  }
  exe.entries.push_back(entry("a0\\b0\\long.bin", edition + patterned((1 << 20) + 1)));
  return exe;
}

// The entries' files as their output directory would hold them, by path from it.
Tree filesOf(const Executable& exe) {
  Tree files;
  for (const fixture::Record& record : exe.entries) {
    std::string path = record.name.substr(0, record.name.size() - 1);
    for (char& c : path) c = c == '\\' ? '/' : c;
    files[path] = record.data;
  }
  return files;
}

// The files below `root` (no directories), by path from it; none where it is not there.
Tree filesBelow(const fs::path& root) {
  Tree files;
  if (!fs::exists(root)) return files;
  for (auto& [path, bytes] : treeOf(root)) {
    if (!path.ends_with('/')) files[path] = bytes;
  }
  return files;
}

// A sanitized build checks an object's type through a pipe the first time it meets the type
// at an address: with no descriptor left, that check fails and ends the run, before the run's
// own ending can be seen.
bool endedBySanitizer(const Outcome& outcome) {
  return outcome.status != 0 && outcome.err.find("<memory cannot be printed>") != std::string::npos;
}

#endif

TEST(OpenFileLimit, EveryEntryPlacedOrTheRunEndsWithTooManyOpenFiles) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows sets no limit on the files a process may open";
#else
  const std::string tooMany = std::strerror(EMFILE);
  const Executable game = spreadGame('n');
  const Executable before = spreadGame('o');
  const Tree wanted = filesOf(game);
  const Tree old = filesOf(before);

  enum class Mode { Option, Json, Plain };
  struct Way {
    const char* what;
    Mode mode;
    std::vector<std::string> args;
  };
  const Way ways[] = {
      {"option mode", Mode::Option, {"--", "GAME.EXE"}},
      {"option mode, JSON", Mode::Json, {"--json", "GAME.EXE"}},
      {"plain mode", Mode::Plain, {"GAME.EXE"}},
  };
  for (int limit : {6, 7, 8, 9, 12, 16, 20, 24, 64}) {
    for (const Way& way : ways) {
      // Into a new tree, over the files of another edition, each of which is replaced, and
      // over its own files, each of which is read and left as it is.
      enum class Over { Nothing, OtherEdition, ItsOwnFiles };
      for (const Over over : {Over::Nothing, Over::OtherEdition, Over::ItsOwnFiles}) {
        const char* const overs[] = {", a new tree", ", over a tree", ", over its own tree"};
        SCOPED_TRACE(std::string(way.what) + overs[static_cast<int>(over)] + ", open files " +
                     std::to_string(limit));
        Sandbox box;
        if (over != Over::Nothing) {
          box.write("GAME.EXE", (over == Over::OtherEdition ? before : game).bytes());
          ASSERT_EQ(box.run({"--quiet", "GAME.EXE"}).status, 0);
        }
        box.write("GAME.EXE", game.bytes());
        RunOptions few;
        few.openFileLimit = limit;
        std::vector<std::string> args = way.args;
        if (over == Over::OtherEdition && way.mode != Mode::Plain) {
          args.insert(args.begin(), "--overwrite");
        }
        const Outcome outcome = box.run(args, few);
        ASSERT_EQ(outcome.unstarted, "");
        const Tree files = filesBelow(box.work() / "GAME.dir");
        EXPECT_EQ(outcome.out.find("could not be made"), std::string::npos) << outcome.out;
        if (outcome.status == 0) {
          EXPECT_EQ(outcome.err, "");
          EXPECT_EQ(files, wanted);
          continue;
        }
        // Enough for the run's own files and a directory: it has no reason to end.
        EXPECT_LT(limit, 16) << outcome.out << outcome.err;
        if (endedBySanitizer(outcome)) continue;
        EXPECT_EQ(outcome.status, 2) << outcome.out << outcome.err;
        switch (way.mode) {
          case Mode::Option:
            EXPECT_TRUE(outcome.err.starts_with("morvik: GAME.dir")) << outcome.err;
            EXPECT_TRUE(outcome.err.ends_with(": " + tooMany + "\n")) << outcome.err;
            break;
          case Mode::Json:
            EXPECT_NE(outcome.out.find("{\"type\":\"failure\",\"error\":67,\"message\":\"Too many "
                                       "files\""),
                      std::string::npos)
                << outcome.out;
            EXPECT_NE(outcome.out.find("\"cause\":\"" + tooMany + "\""), std::string::npos);
            break;
          case Mode::Plain:
            EXPECT_NE(outcome.out.find("\r\nToo many files in line 0 of module MORVIK   at "
                                       "address "),
                      std::string::npos)
                << outcome.out;
            break;
        }
        // What was placed is whole, and nothing else stands there: no temp file is left.
        for (const auto& [path, bytes] : files) {
          SCOPED_TRACE(path);
          const bool placed = wanted.contains(path) && wanted.at(path) == bytes;
          const bool kept =
              over == Over::OtherEdition && old.contains(path) && old.at(path) == bytes;
          EXPECT_TRUE(placed || kept);
        }
      }
    }
  }
#endif
}

TEST(OpenFileLimit, RepackReadsEveryFileOrEndsWithTooManyOpenFiles) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows sets no limit on the files a process may open";
#else
  const std::string tooMany = std::strerror(EMFILE);
  const Executable game = spreadGame('n');
  Executable edited = game;
  edited.entries[299].data = "edited";
  for (int limit : {6, 8, 9, 10, 12, 16, 64}) {
    SCOPED_TRACE("open files " + std::to_string(limit));
    Sandbox box;
    box.write("GAME.EXE", game.bytes());
    ASSERT_EQ(box.run({"--quiet", "--output-dir", "T", "GAME.EXE"}).status, 0);
    box.write("T/a2/b4/c5/f299.txt", "edited");
    RunOptions few;
    few.openFileLimit = limit;
    const Outcome outcome = box.run({"--repack", "T", "--output", "NEW.EXE", "GAME.EXE"}, few);
    ASSERT_EQ(outcome.unstarted, "");
    EXPECT_EQ(outcome.out.find("no file in the tree"), std::string::npos) << outcome.out;
    if (outcome.status == 0) {
      EXPECT_EQ(outcome.err, "");
      EXPECT_EQ(readFile(box.work() / "NEW.EXE"), edited.bytes());
      continue;
    }
    EXPECT_LT(limit, 16) << outcome.out << outcome.err;
    if (endedBySanitizer(outcome)) continue;
    EXPECT_EQ(outcome.status, 2);
    EXPECT_TRUE(outcome.err.starts_with("morvik: ")) << outcome.err;
    EXPECT_TRUE(outcome.err.ends_with(": " + tooMany + "\n")) << outcome.err;
    EXPECT_FALSE(fs::exists(box.work() / "NEW.EXE"));
  }
#endif
}

TEST(OpenFileLimit, ALowSoftLimitIsRaisedToTheHardOne) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows sets no limit on the files a process may open";
#else
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_max < 64) GTEST_SKIP() << "the hard limit is below 64 open files";
  const Executable game = spreadGame('n');
  Sandbox box;
  box.write("GAME.EXE", game.bytes());
  RunOptions low;
  low.softOpenFileLimit = 5;
  const Outcome outcome = box.run({"--", "GAME.EXE"}, low);
  ASSERT_EQ(outcome.unstarted, "");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(filesBelow(box.work() / "GAME.dir"), filesOf(game));
#endif
}

}  // namespace
}  // namespace morvik
