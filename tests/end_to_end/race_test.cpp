// Runs that something else on the machine interferes with: the output directory swapped for a
// link in the middle of a run, or for another's directory as soon as the run has made it, the
// input rewritten while it is read, a second run on the same tree while the first is held and
// then ended by a signal, and a file of a repack's tree that grows while it is copied.
//
// The first three run in this process, on a real host, with its file services wrapped so that
// the interference happens at a chosen call; the rest start the built program.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>

#include "app/driver.h"
#include "fakes.h"
#include "fixture.h"
#include "host/host.h"
#include "host/replacement_file.h"
#include "host/source_tree.h"
#include "names/temp_name.h"
#include "sandbox.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "host/posix/host_files.h"
#endif

namespace morvik {
namespace {

using fixture::entry;
using fixture::Executable;
using namespace sandbox;

const std::string kFailureAt = " in line 0 of module MORVIK   at address ";

// ---------------------------------------------------------------------------------------------
// In this process.

/// A ReadFile that changes the file on disk once, just before the first read that starts
/// within `from` to `to`, then reads on.
class ChangingFile final : public ReadFile {
 public:
  ChangingFile(std::unique_ptr<ReadFile> real, int64_t from, int64_t to,
               std::function<void()> change)
      : real_(std::move(real)), from_(from), to_(to), change_(std::move(change)) {}
  int64_t size() const override { return real_->size(); }
  ReadResult readAt(int64_t offset, std::span<char> dest) override {
    if (change_ && offset >= from_ && offset < to_) std::exchange(change_, nullptr)();
    return real_->readAt(offset, dest);
  }
  bool changed() override { return real_->changed(); }

 private:
  std::unique_ptr<ReadFile> real_;
  int64_t from_, to_;
  std::function<void()> change_;
};

/// A host's file services, with a hook before each createNew, one before each move that may
/// replace what stands at its target, and one around the input. Files without a name are
/// passed on only where `unnamed` asks for them, each a file made as createNew's are; else the
/// run makes named temp files, as on a host without them.
class HookedFiles final : public HostFiles, public OutputFiles {
 public:
  /// These hooks around the services of `real`, which must outlive them.
  void around(const Host& real) {
    host_ = &real.files;
    output_ = &real.outputFiles;
  }

  std::function<void(int)> beforeCreate;  // given the number of this createNew, from 1
  std::function<void(const std::string& to)> beforeReplace;
  bool unnamed = false;
  std::function<std::unique_ptr<ReadFile>(std::unique_ptr<ReadFile>)> wrapInput;
  int creates = 0;

  std::unique_ptr<ReadFile> openRead(const std::string& name) override {
    std::unique_ptr<ReadFile> file = host_->openRead(name);
    return wrapInput ? wrapInput(std::move(file)) : std::move(file);
  }
  std::string findShortName(const std::string& pattern) override {
    return host_->findShortName(pattern);
  }
  bool enterOutputDirectory(const std::string& path) override {
    return host_->enterOutputDirectory(path);
  }
  void leaveOutputDirectory() override { host_->leaveOutputDirectory(); }
  std::unique_ptr<WriteFile> openStandardOutput() override { return host_->openStandardOutput(); }
  std::unique_ptr<SourceTree> openTree(const std::string& path) override {
    return host_->openTree(path);
  }
  std::unique_ptr<ReplacementFile> createReplacement(const std::string& path) override {
    return host_->createReplacement(path);
  }
  std::optional<StandingFile> checkReplacement(const std::string& path) override {
    return host_->checkReplacement(path);
  }
  void removeUnfinished() override { host_->removeUnfinished(); }

  NewFile createNew(const std::string& name) override {
    if (beforeCreate) beforeCreate(++creates);
    return output_->createNew(name);
  }
  UnnamedNew createUnnamed(const std::string& name) override {
    if (!unnamed) return OutputFiles::createUnnamed(name);
    if (beforeCreate) beforeCreate(++creates);
    return output_->createUnnamed(name);
  }
  Standing standingOf(const std::string& name) override { return output_->standingOf(name); }
  ExistingFile openExisting(const std::string& name) override {
    return output_->openExisting(name);
  }
  Standing moveNew(const std::string& from, const std::string& to, Replace replace) override {
    if (replace == Replace::Yes && beforeReplace) beforeReplace(to);
    return output_->moveNew(from, to, replace);
  }
  void removeFile(const std::string& name) override { output_->removeFile(name); }
  Listing listDirectory(const std::string& name) override { return output_->listDirectory(name); }

 private:
  HostFiles* host_ = nullptr;
  OutputFiles* output_ = nullptr;
};

struct Ran {
  ExitStatus status;
  std::string out;
  std::string err;
};

/// One run in `dir` on a real host but for a console that keeps the report, its file services
/// wrapped in `hooks` where given; the process's current directory is `dir` meanwhile, and is
/// put back afterwards. The host is gone by the end, and holds nothing in `dir`.
Ran runIn(const fs::path& dir, const std::vector<std::string>& words,
          HookedFiles* hooks = nullptr) {
  const sandbox::WorkingIn here(dir);
  const std::unique_ptr<RealHost> real = realHost();
  const Host& host = real->host();
  fakes::StringConsole console;
  const Invocation invocation = fakes::invocationOf(words);
  if (hooks != nullptr) hooks->around(host);
  HostFiles& files = hooks != nullptr ? *hooks : host.files;
  OutputFiles& outputFiles = hooks != nullptr ? *hooks : host.outputFiles;
  const ExitStatus status = runMorvik(
      invocation, Host{console, files, outputFiles, host.steps, host.traits, host.spelling});
  return {status, console.text, console.errors};
}

TEST(RacedOutput, AnOutputDirectorySwappedForALinkMidRunRedirectsNothing) {
  if (!kLinksAndPipes) GTEST_SKIP() << "no POSIX links on this host";
  Executable exe;
  Tree expected;  // below the output directory
  for (int d = 0; d < 20; ++d) {
    const std::string dir = "d" + std::to_string(d);
    expected[dir + "/"] = "";
    for (int f = 0; f < 10; ++f) {
      const std::string file = "f" + std::to_string(f) + ".txt";
      const std::string bytes = dir + "/" + file + " bytes";
      exe.entries.push_back(entry(dir + "\\" + file, bytes));
      expected[dir + "/" + file] = bytes;
    }
  }
  // Partway through the fourth folder, with folders still to make.
  constexpr int kSwapAt = 35;

  struct Case {
    const char* what;
    std::vector<std::string> words;
    std::string output;  // the output directory, in the work directory
  };
  const Case cases[] = {
      {"plain mode", {"GAME.EXE"}, "GAME.dir"},
      {"option mode", {"--", "GAME.EXE"}, "GAME.dir"},
      {"option mode with --output-dir", {"--output-dir", "chosen", "GAME.EXE"}, "chosen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.write("GAME.EXE", exe.bytes());
    const fs::path outside = box.work().parent_path() / "outside";
    const fs::path output = box.work() / c.output, moved = box.work() / "moved";
    fs::create_directory(outside);
    HookedFiles files;
    files.beforeCreate = [&](int create) {
      if (create != kSwapAt) return;
      fs::rename(output, moved);
      fs::create_directory_symlink(outside, output);
    };

    const Ran ran = runIn(box.work(), c.words, &files);
    EXPECT_EQ(ran.status, kCompleted) << ran.out;
    EXPECT_GT(files.creates, kSwapAt);
    EXPECT_EQ(treeOf(outside), Tree{});
    EXPECT_EQ(treeOf(moved), expected);
    EXPECT_TRUE(fs::is_symlink(output));
  }
}

#ifndef _WIN32
// What happens once the host has made an option-mode output directory, before it opens it.
std::function<void()> whenMade;
void callWhenMade() {
  if (whenMade) std::exchange(whenMade, nullptr)();
}
#endif

TEST(RacedOutput, AnOutputDirectoryMadeByTheRunIsEnteredOnlyAsTheOneMade) {
#ifdef _WIN32
  GTEST_SKIP() << "no POSIX links on this host";
#else
  Executable exe;
  exe.entries = {entry("a.txt", "a"), entry("sub\\b.txt", "b")};
  const Tree extracted = {{"a.txt", "a"}, {"sub/", ""}, {"sub/b.txt", "b"}};
  struct Case {
    const char* what;
    std::vector<std::string> words;
    std::string output;  // the output directory, in the work directory
    // Done to it, with the directory `outside` beside the work directory: before the run,
    // or as soon as the run has made it.
    std::function<void(const fs::path&output, const fs::path&outside)> before, made;
    std::string err;      // empty for a run that extracts into `outside`
    bool asRoot = false;  // gives a directory away to another user
  };
  const auto toOutside = [](const fs::path& output, const fs::path& outside) {
    fs::remove(output);
    fs::create_directory_symlink(outside, output);
  };
  const auto toAnothers = [](const fs::path& output, const fs::path&) {
    fs::remove(output);
    fs::create_directory(output);
    ASSERT_EQ(::chown(output.c_str(), 65534, 65534), 0);
  };
  const Case cases[] = {
      {"a link the user made to a directory elsewhere",
       {"--output-dir", "chosen", "GAME.EXE"},
       "chosen",
       toOutside,
       nullptr,
       ""},
      {"swapped for a link, --output-dir",
       {"--output-dir", "chosen", "GAME.EXE"},
       "chosen",
       nullptr,
       toOutside,
       "morvik: chosen: " + std::string(std::strerror(ENOTDIR)) + "\n"},
      {"swapped for a link, its own name",
       {"--", "GAME.EXE"},
       "GAME.dir",
       nullptr,
       toOutside,
       "morvik: GAME.dir: " + std::string(std::strerror(ENOTDIR)) + "\n"},
      {"swapped for another user's directory",
       {"--output-dir", "chosen", "GAME.EXE"},
       "chosen",
       nullptr,
       toAnothers,
       "morvik: chosen: " + std::string(std::strerror(EEXIST)) + "\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.asRoot && ::geteuid() != 0) continue;  // no directory can be given away
    Sandbox box;
    box.write("GAME.EXE", exe.bytes());
    const fs::path outside = box.work().parent_path() / "outside";
    const fs::path output = box.work() / c.output;
    fs::create_directory(outside);
    if (c.before) c.before(output, outside);
    if (c.made) whenMade = [&] { c.made(output, outside); };
    posix::outputDirectoryMade = callWhenMade;
    const Ran ran = runIn(box.work(), c.words);
    posix::outputDirectoryMade = nullptr;
    EXPECT_EQ(whenMade, nullptr);  // it was made, not found
    whenMade = nullptr;
    EXPECT_EQ(ran.err, c.err);
    EXPECT_EQ(ran.status, c.err.empty() ? kCompleted : kTrouble);
    EXPECT_EQ(treeOf(outside), c.err.empty() ? extracted : Tree{});
    if (c.asRoot) {
      EXPECT_EQ(treeOf(output), Tree{});
    }
  }
#endif
}

TEST(ChangingInput, AnInputThatChangesWhileAnEntryIsReadEndsTheRunThere) {
  const std::string big = patterned(std::size_t{4} << 20);
  Executable exe;
  exe.entries = {entry("first.txt", "first"), entry("big.bin", big), entry("last.txt", "last")};
  const std::string bytes = exe.bytes();
  // Where big.bin's data starts: behind its name and length, at the end of the records before.
  const int64_t bigData = static_cast<int64_t>(bytes.find("big.bin")) + 8 + 4;

  using Change = void (*)(const fs::path&);
  const Change truncateToHalf = [](const fs::path& input) {
    fs::resize_file(input, fs::file_size(input) / 2);
  };
  // As cp does over an existing file: emptied, then the same bytes written again, so that only
  // the time of the last change tells.
  const Change rewriteInPlace = [](const fs::path& input) {
    const std::string same = readFile(input);
    std::ofstream(input, std::ios::binary | std::ios::trunc) << same;
  };
  // The same, and then the time of the last write put back as it was (as touch -d can):
  // only the time of the last change of any kind tells.
  const Change rewriteAndPutTheTimeBack = [](const fs::path& input) {
    const fs::file_time_type written = fs::last_write_time(input);
    const std::string same = readFile(input);
    std::ofstream(input, std::ios::binary | std::ios::trunc) << same;
    fs::last_write_time(input, written);
  };
  struct Case {
    const char* what;
    Change change;
    bool inRead;  // at a read inside big.bin's data, through a wrapper; else when its file is
                  // made, so that the host's own copy meets the change
    bool plain;
  };
  const Case cases[] = {
      {"cut to half in a read, plain mode", truncateToHalf, true, true},
      {"cut to half in a read, option mode", truncateToHalf, true, false},
      {"rewritten in a read, plain mode", rewriteInPlace, true, true},
      {"rewritten in a read, option mode", rewriteInPlace, true, false},
      {"cut to half as the file is made, plain mode", truncateToHalf, false, true},
      {"cut to half as the file is made, option mode", truncateToHalf, false, false},
      {"rewritten as the file is made, plain mode", rewriteInPlace, false, true},
      {"rewritten as the file is made, option mode", rewriteInPlace, false, false},
      {"rewritten, its time put back, in a read", rewriteAndPutTheTimeBack, true, false},
      {"rewritten, its time put back, as the file is made", rewriteAndPutTheTimeBack, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    const fs::path input = box.work() / "GAME.EXE";
    box.write("GAME.EXE", bytes);
    // Written long ago, so that a rewrite now cannot fall within the same tick of the clock.
    fs::last_write_time(input, fs::last_write_time(input) - std::chrono::hours(24));
    int changes = 0;
    auto change = [&] {
      ++changes;
      c.change(input);
    };
    HookedFiles files;
    if (c.inRead) {
      // Past big.bin's first read of 64 KiB, so that it was read in more than one call.
      files.wrapInput = [&](std::unique_ptr<ReadFile> real) -> std::unique_ptr<ReadFile> {
        return std::make_unique<ChangingFile>(std::move(real), bigData + 65536,
                                              bigData + static_cast<int64_t>(big.size()), change);
      };
    } else {
      files.beforeCreate = [&](int create) {
        if (create == 2) change();  // big.bin's
      };
    }

    const Ran ran = runIn(
        box.work(),
        c.plain ? std::vector<std::string>{"GAME.EXE"} : std::vector<std::string>{"--", "GAME.EXE"},
        &files);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ran.status, kTrouble);
    // Option mode tells the failure on standard error alone, and has no banner.
    const std::string expected = c.plain
                                     ? report({"        5 first.txt", "  4194304 big.bin", "",
                                               "Device I/O error" + kFailureAt + "0104:0000"})
                                     : hostLines("        5 first.txt\r\n  4194304 big.bin\r\n");
    EXPECT_EQ(ran.out, expected);
    EXPECT_EQ(ran.err, c.plain ? "" : "morvik: GAME.EXE: the input changed while it was read\n");
    // Neither big.bin nor its temp file, nor anything after it.
    EXPECT_EQ(treeOf(box.work() / "GAME.dir"), (Tree{{"first.txt", "first"}}));
  }
}

/// Whether the real host makes files without a name here (see OutputFiles::createUnnamed).
bool hostMakesUnnamedFiles() {
  Sandbox box;
  const sandbox::WorkingIn here(box.work());
  fs::create_directory("out");
  const std::unique_ptr<RealHost> real = realHost();
  return real->host().outputFiles.createUnnamed("out\\x").file != nullptr;
}

TEST(RacedOutput, FilesWithoutANameAreLinkedOnlyInTheOutputDirectoryTheRunHolds) {
  if (!kLinksAndPipes) GTEST_SKIP() << "no POSIX links on this host";
  if (!hostMakesUnnamedFiles()) GTEST_SKIP() << "no files without a name on this host";
  Executable exe;
  Tree expected;
  for (int d = 0; d < 20; ++d) {
    const std::string dir = "d" + std::to_string(d);
    expected[dir + "/"] = "";
    for (int f = 0; f < 10; ++f) {
      const std::string file = dir + "/f" + std::to_string(f) + ".txt";
      exe.entries.push_back(entry(dir + "\\f" + std::to_string(f) + ".txt", file));
      expected[file] = file;
    }
  }
  for (const bool chosen : {false, true}) {
    SCOPED_TRACE(chosen ? "--output-dir" : "its own name");
    Sandbox box;
    box.write("GAME.EXE", exe.bytes());
    const fs::path outside = box.work().parent_path() / "outside";
    const fs::path output = box.work() / (chosen ? "chosen" : "GAME.dir");
    const fs::path moved = box.work() / "moved";
    fs::create_directory(outside);
    HookedFiles files;
    files.unnamed = true;
    files.beforeCreate = [&](int create) {
      if (create != 35) return;  // partway through the fourth folder
      fs::rename(output, moved);
      fs::create_directory_symlink(outside, output);
    };
    const Ran ran = runIn(box.work(),
                          chosen ? std::vector<std::string>{"--output-dir", "chosen", "GAME.EXE"}
                                 : std::vector<std::string>{"--", "GAME.EXE"},
                          &files);
    EXPECT_EQ(ran.status, kCompleted) << ran.out;
    EXPECT_EQ(files.creates, 200);  // each a file without a name
    EXPECT_EQ(treeOf(outside), Tree{});
    EXPECT_EQ(treeOf(moved), expected);
  }
}

TEST(RacedOutput, ADirectoryPutAtAFilesNameAfterTheRunLookedKeepsItsName) {
  // a.txt stands as a file when the run looks, and is a directory by the time the new file
  // takes the name: it keeps the name and what it holds, as a directory found there would.
  Executable exe;
  exe.entries = {entry("a.txt", "new a"), entry("b.txt", "new b")};
  struct Case {
    const char* what;
    std::vector<std::string> words;
    bool unnamed;  // the new file made without a name, else beside its name
  };
  const Case cases[] = {
      // Plain mode looks as the entry's temp file is made, and replaces through it after.
      {"plain mode", {"GAME.EXE"}, false},
      {"option mode, a temp file beside the name", {"--overwrite", "GAME.EXE"}, false},
      {"option mode, a file without a name", {"--overwrite", "GAME.EXE"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.unnamed && !hostMakesUnnamedFiles()) continue;
    Sandbox box;
    box.write("GAME.EXE", exe.bytes());
    const fs::path output = box.work() / "GAME.dir";
    fs::create_directory(output);
    box.write("GAME.dir/a.txt", "old a");
    int hooked = 0;  // the directory is put there at the first
    const auto plant = [&] {
      if (hooked++ != 0) return;
      fs::remove(output / "a.txt");
      fs::create_directory(output / "a.txt");
      std::ofstream(output / "a.txt" / "inside") << "kept";
    };
    HookedFiles files;
    files.unnamed = c.unnamed;
    const bool plain = !c.words.front().starts_with("--");
    if (plain) {
      files.beforeCreate = [&](int) { plant(); };
    } else {
      files.beforeReplace = [&](const std::string&) { plant(); };
    }
    const Ran ran = runIn(box.work(), c.words, &files);
    EXPECT_EQ(hooked, plain ? 2 : 1);  // plain mode's b.txt has a temp file too
    EXPECT_EQ(ran.status, kIncomplete);
    const std::string lines =
        "        5 a.txt\r\n          (not written: the file could not be made)\r\n"
        "        5 b.txt\r\n";
    EXPECT_NE(ran.out.find(plain ? lines : hostLines(lines)), std::string::npos) << ran.out;
    EXPECT_EQ(ran.err, "");
    // Nothing under a temp name either.
    EXPECT_EQ(treeOf(output), (Tree{{"a.txt/", ""}, {"a.txt/inside", "kept"}, {"b.txt", "new b"}}));
  }
}

TEST(ChangingInput, AnInputThatChangesBeforeAFileWithoutANameIsLinkedEndsTheRunThere) {
  if (!hostMakesUnnamedFiles()) GTEST_SKIP() << "no files without a name on this host";
  // Longer than the read-ahead window, so that its bytes are read after its file is made.
  const std::string mid = patterned(std::size_t{200} << 10);
  Executable exe;
  exe.entries = {entry("first.txt", "first"), entry("mid.bin", mid), entry("last.txt", "last")};
  const std::string bytes = exe.bytes();
  using Change = void (*)(const fs::path&);
  const Change truncateToHalf = [](const fs::path& input) {
    fs::resize_file(input, fs::file_size(input) / 2);
  };
  const Change rewriteAndPutTheTimeBack = [](const fs::path& input) {
    const fs::file_time_type written = fs::last_write_time(input);
    const std::string same = readFile(input);
    std::ofstream(input, std::ios::binary | std::ios::trunc) << same;
    fs::last_write_time(input, written);
  };
  for (const Change change : {truncateToHalf, rewriteAndPutTheTimeBack}) {
    Sandbox box;
    const fs::path input = box.work() / "GAME.EXE";
    box.write("GAME.EXE", bytes);
    fs::last_write_time(input, fs::last_write_time(input) - std::chrono::hours(24));
    HookedFiles files;
    files.unnamed = true;
    files.beforeCreate = [&](int create) {
      if (create == 2) change(input);  // mid.bin's
    };
    const Ran ran = runIn(box.work(), {"--", "GAME.EXE"}, &files);
    EXPECT_EQ(ran.status, kTrouble);
    EXPECT_EQ(ran.out, hostLines("        5 first.txt\r\n   204800 mid.bin\r\n"));
    EXPECT_EQ(ran.err, "morvik: GAME.EXE: the input changed while it was read\n");
    EXPECT_EQ(treeOf(box.work() / "GAME.dir"), (Tree{{"first.txt", "first"}}));
  }
}

// ---------------------------------------------------------------------------------------------
// The built program.

#ifndef _WIN32

ino_t inodeOf(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

#endif

TEST(TwoRuns, ARunHeldMidEntryAndEndedBySignalLeavesOnlyWhatOthersMade) {
#ifdef _WIN32
  GTEST_SKIP() << "no signals on this host";
#else
  const std::string big = patterned(std::size_t{64} << 20);
  Executable exe;
  exe.entries = {entry("big.bin", big), entry("after.txt", "after")};

  struct Case {
    const char* what;
    // What happens while the first run is held, in its output directory.
    std::function<void(const Sandbox& box, const fs::path& output)> meanwhile;
    // What the output directory holds once the first run has ended, big.bin's bytes abridged.
    Tree after;
  };
  ino_t written = 0;  // big.bin as the second run left it
  const Case cases[] = {
      {"a second run extracts the same file meanwhile",
       [&](const Sandbox& box, const fs::path& output) {
         const Outcome second = box.run({"GAME.EXE"});
         EXPECT_EQ(second.status, 0) << second.out;
         written = inodeOf(output / "big.bin");
       },
       {{"big.bin", "<big.bin's bytes>"}, {"after.txt", "after"}}},
      {"another file takes the temp file's name meanwhile",
       [](const Sandbox&, const fs::path& output) {
         const fs::path temp = tempBeside(output / "big.bin").value();
         fs::rename(temp, output / "aside.bin");
         std::ofstream(temp) << "someone else's";
       },
       {{"aside.bin", "<part of big.bin's bytes>"}, {"<the temp name>", "someone else's"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.write("GAME.EXE", exe.bytes());
    const fs::path output = box.work() / "GAME.dir";
    Background first = box.start({"GAME.EXE"});
    ASSERT_EQ(first.unstarted, "");
    if (holdWhen(first, writing(output / "big.bin", big.size())) == Hold::Missed) {
      const Ending ending = finish(first);
      ASSERT_EQ(ending.status, 0) << "the run ended before its temp file was made";
      GTEST_SKIP() << "the run copied 64 MiB before it could be held";
    }
    // Unfinished, the file is not there under its own name.
    EXPECT_FALSE(fs::exists(output / "big.bin"));
    ASSERT_TRUE(tempBeside(output / "big.bin"));

    written = 0;
    c.meanwhile(box, output);
    ::kill(static_cast<pid_t>(first.pid), SIGTERM);
    ::kill(static_cast<pid_t>(first.pid), SIGCONT);
    const Ending ending = finish(first);
    EXPECT_EQ(ending.signal, SIGTERM);

    Tree shown;
    for (auto [path, bytes] : treeOf(output)) {
      // The run may be held at any point of the copy, before its first byte too.
      if (bytes == big)
        bytes = "<big.bin's bytes>";
      else if (std::string_view(big).starts_with(bytes))
        bytes = "<part of big.bin's bytes>";
      shown[isTempNameBeside(path) ? "<the temp name>" : path] = bytes;
    }
    EXPECT_EQ(shown, c.after);
    if (written != 0) {
      EXPECT_EQ(inodeOf(output / "big.bin"), written);  // the second run's file, not replaced
    }
  }
#endif
}

TEST(TwoRuns, ARunKilledMidwayLeavesOnlyWholeFilesUnderTheirNames) {
#ifdef _WIN32
  GTEST_SKIP() << "no signals on this host";
#else
  // Option mode: files without a name where the host makes them, else temp files beside
  // their names. SIGKILL leaves no time to clean up: whatever stands then is whole, or a temp
  // file.
  Executable exe;
  Tree whole;
  for (int i = 0; i < 3000; ++i) {
    const std::string name = "d" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".bin";
    const std::string bytes = patterned(static_cast<std::size_t>(100 + i % 9000));
    exe.entries.push_back(
        entry("d" + std::to_string(i % 7) + "\\f" + std::to_string(i) + ".bin", bytes));
    whole[name] = bytes;
  }
  Sandbox box;
  box.write("GAME.EXE", exe.bytes());
  const fs::path output = box.work() / "GAME.dir";
  Background run = box.start({"--", "GAME.EXE"});
  ASSERT_EQ(run.unstarted, "");
  auto midway = [&] {
    std::error_code none;
    return fs::exists(output / "d6", none) && !fs::is_empty(output / "d6", none);
  };
  if (holdWhen(run, midway) == Hold::Missed) {
    EXPECT_EQ(finish(run).status, 0);
    GTEST_SKIP() << "the run ended before it could be held";
  }
  ::kill(static_cast<pid_t>(run.pid), SIGKILL);
  EXPECT_EQ(finish(run).signal, SIGKILL);
  const bool unnamed = hostMakesUnnamedFiles();
  int placed = 0;
  for (const auto& [path, bytes] : treeOf(output)) {
    if (path.ends_with("/")) continue;
    // A temp file, never a final name.
    if (!unnamed && isTempNameBeside(fs::path(path).filename().string())) continue;
    ASSERT_TRUE(whole.contains(path)) << path;
    EXPECT_EQ(bytes, whole.at(path)) << path;
    ++placed;
  }
  EXPECT_GT(placed, 0);
#endif
}

TEST(RacedRepack, ARepackEndedBySignalOrByATreeFileThatChangesLeavesNothingBehind) {
#ifdef _WIN32
  GTEST_SKIP() << "no signals on this host";
#else
  const std::string big = patterned(std::size_t{64} << 20);
  Executable exe;
  exe.entries = {entry("big.bin", "old"), entry("after.txt", "after")};
  struct Case {
    const char* what;
    bool signal;  // else big.bin's file grows while it is copied
  };
  const Case cases[] = {{"ended by a signal", true}, {"a file of the tree that grows", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.write("game.exe", exe.bytes());
    ASSERT_EQ(box.run({"--quiet", "--output-dir", "T", "game.exe"}).status, 0);
    box.write("T/big.bin", big);
    // The new file's temp file, while it is not yet whole.
    fs::path temp;
    auto copying = [&] {
      std::error_code none;
      for (const fs::directory_entry& found : fs::directory_iterator(box.work(), none)) {
        const std::string name = found.path().filename().string();
        if (name == "game.exe" || name == "T") continue;
        temp = found.path();
        return fs::file_size(temp, none) < big.size();
      }
      return false;
    };
    Background run = box.start({"--repack", "T", "--output", "new.exe", "game.exe"});
    ASSERT_EQ(run.unstarted, "");
    if (holdWhen(run, copying) == Hold::Missed) {
      const Ending ending = finish(run);
      ASSERT_EQ(ending.status, 0) << "the run ended before its temp file was made";
      GTEST_SKIP() << "the run copied 64 MiB before it could be held";
    }
    EXPECT_NE(temp.filename(), "new.exe");
    if (c.signal) {
      ::kill(static_cast<pid_t>(run.pid), SIGTERM);
    } else {
      std::ofstream(box.work() / "T/big.bin", std::ios::binary | std::ios::app) << "more";
    }
    ::kill(static_cast<pid_t>(run.pid), SIGCONT);
    const Ending ending = finish(run);
    if (c.signal) {
      EXPECT_EQ(ending.signal, SIGTERM);
    } else {
      EXPECT_EQ(ending.status, 2);
    }
    std::vector<std::string> left;
    for (const fs::directory_entry& found : fs::directory_iterator(box.work())) {
      left.push_back(found.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"T", "game.exe"}));
  }
#endif
}

}  // namespace
}  // namespace morvik
