// Runs that something else on the machine interferes with: the output directory swapped for a
// link in the middle of a run, the input rewritten while it is read, a second run on the same
// tree while the first is held and then ended by a signal, a reader of the JSON Lines on a
// pipe, a file system that runs out of room, and a directory path far deeper than recursion on
// a small stack would take.
//
// The first two run in this process, on the real host, with its file services wrapped so that
// the interference happens at a chosen call; the rest start the built program.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/driver.h"
#include "fakes.h"
#include "fixture.h"
#include "host/file_system.h"
#include "host/host.h"
#include "host/replacement_file.h"
#include "host/source_tree.h"
#include "sandbox.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "host/working_tree_posix.h"
#endif
#ifdef __linux__
#include <sys/mount.h>
#endif

namespace morvik {
namespace {

using fixture::entry;
using fixture::Executable;
using namespace sandbox;

const std::string kFailureAt = " in line 0 of module MORVIK   at address ";

/// `text` with its CR LF line ends as option mode ends lines on this host.
std::string hostLines(const std::string& text) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text.compare(at, 2, "\r\n") == 0) {
      out += kHostLineEnd;
      ++at;
    } else {
      out += text[at];
    }
  }
  return out;
}

/// `size` bytes that differ from one offset to the next, so a byte out of place shows.
std::string patterned(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 4093) % 251);
  return bytes;
}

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

/// The host's file services, with a hook before each createNew and one around the input.
class HookedFiles final : public FileSystem {
 public:
  std::function<void(int)> beforeCreate;  // given the number of this createNew, from 1
  std::function<std::unique_ptr<ReadFile>(std::unique_ptr<ReadFile>)> wrapInput;
  int creates = 0;

  std::unique_ptr<ReadFile> openRead(const std::string& name) override {
    std::unique_ptr<ReadFile> file = real_.openRead(name);
    return wrapInput ? wrapInput(std::move(file)) : std::move(file);
  }
  NewFile createNew(const std::string& name) override {
    if (beforeCreate) beforeCreate(++creates);
    return real_.createNew(name);
  }
  Standing standingOf(const std::string& name) override { return real_.standingOf(name); }
  bool moveNew(const std::string& from, const std::string& to, bool replace) override {
    return real_.moveNew(from, to, replace);
  }
  void removeFile(const std::string& name) override { real_.removeFile(name); }
  std::optional<std::vector<std::string>> listDirectories(const std::string& name) override {
    return real_.listDirectories(name);
  }
  void removeUnfinished() override { real_.removeUnfinished(); }
  std::string findShortName(const std::string& pattern) override {
    return real_.findShortName(pattern);
  }
  void enterOutputDirectory(const std::string& path) override {
    real_.enterOutputDirectory(path);
  }
  void leaveOutputDirectory() override { real_.leaveOutputDirectory(); }
  std::unique_ptr<WriteFile> openStandardOutput() override { return real_.openStandardOutput(); }
  std::unique_ptr<SourceTree> openTree(const std::string& path) override {
    return real_.openTree(path);
  }
  std::unique_ptr<ReplacementFile> createReplacement(const std::string& path) override {
    return real_.createReplacement(path);
  }

 private:
  FileSystem& real_ = hostFileSystem();
};

struct Ran {
  ExitStatus status;
  std::string out;
  std::string err;
};

/// One run in `dir` on the real host but for `files` and a console that keeps the report;
/// the process's current directory is `dir` meanwhile, and is put back afterwards.
Ran runIn(const fs::path& dir, const std::vector<std::string>& words, FileSystem& files) {
  struct Back {
    fs::path saved = fs::current_path();
    ~Back() { fs::current_path(saved); }
  } back;
  fs::current_path(dir);
  const Host real = realHost();
  fakes::StringConsole console;
  Invocation invocation;
  for (const std::string& word : words) {
    if (!invocation.tail.empty()) invocation.tail += ' ';
    invocation.tail += word;
  }
  invocation.arguments = words;
  const ExitStatus status = runMorvik(invocation, Host{console, files, real.steps});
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

    const Ran ran = runIn(box.work(), c.words, files);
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
    std::function<void(const fs::path& output, const fs::path& outside)> before, made;
    std::string err;        // empty for a run that extracts into `outside`
    bool asRoot = false;    // gives a directory away to another user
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
      {"a link the user made to a directory elsewhere", {"--output-dir", "chosen", "GAME.EXE"},
       "chosen", toOutside, nullptr, ""},
      {"swapped for a link, --output-dir", {"--output-dir", "chosen", "GAME.EXE"}, "chosen",
       nullptr, toOutside, "morvik: chosen: " + std::string(std::strerror(ENOTDIR)) + "\n"},
      {"swapped for a link, its own name", {"--", "GAME.EXE"}, "GAME.dir", nullptr, toOutside,
       "morvik: GAME.dir: " + std::string(std::strerror(ENOTDIR)) + "\n"},
      {"swapped for another user's directory", {"--output-dir", "chosen", "GAME.EXE"}, "chosen",
       nullptr, toAnothers, "morvik: chosen: " + std::string(std::strerror(EEXIST)) + "\n", true},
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
    const Ran ran = runIn(box.work(), c.words, hostFileSystem());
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
      {"rewritten, its time put back, as the file is made", rewriteAndPutTheTimeBack, false,
       true},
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

    const Ran ran = runIn(box.work(),
                          c.plain ? std::vector<std::string>{"GAME.EXE"}
                                  : std::vector<std::string>{"--", "GAME.EXE"},
                          files);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ran.status, kTrouble);
    // Option mode tells the failure on standard error alone, and has no banner.
    const std::string expected =
        c.plain ? report({"        5 first.txt", "  4194304 big.bin", "",
                          "Device I/O error" + kFailureAt + "0104:0000"})
                : hostLines("        5 first.txt\r\n  4194304 big.bin\r\n");
    EXPECT_EQ(ran.out, expected);
    EXPECT_EQ(ran.err, c.plain ? "" : "morvik: GAME.EXE: the input changed while it was read\n");
    // Neither big.bin nor its temp file, nor anything after it.
    EXPECT_EQ(treeOf(box.work() / "GAME.dir"), (Tree{{"first.txt", "first"}}));
  }
}

// ---------------------------------------------------------------------------------------------
// The built program.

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

// How long the test waits, at most, for a run to reach a point; only a run that hangs needs
// it.
constexpr auto kPatience = std::chrono::seconds(120);

enum class Hold { Held, Missed };

// Stops `run` as soon as `reached` holds. Missed when the run ended first, or was past that
// point when the stop took hold; it then goes on.
Hold holdWhen(const Background& run, const std::function<bool()>& reached) {
  const auto pid = static_cast<pid_t>(run.pid);
  const auto giveUp = std::chrono::steady_clock::now() + kPatience;
  while (!reached()) {
    siginfo_t ended{};
    if (::waitid(P_PID, pid, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid != 0) {
      return Hold::Missed;
    }
    if (std::chrono::steady_clock::now() > giveUp) return Hold::Missed;
    sched_yield();
  }
  ::kill(pid, SIGSTOP);
  siginfo_t stopped{};
  ::waitid(P_PID, pid, &stopped, WSTOPPED | WEXITED | WNOWAIT);
  if (stopped.si_code != CLD_STOPPED) return Hold::Missed;
  if (reached()) return Hold::Held;
  ::kill(pid, SIGCONT);
  return Hold::Missed;
}

// Whether the run is writing `file` of `size` bytes: its temp file `temp` is there, or the
// file itself with fewer bytes.
std::function<bool()> writing(const fs::path& temp, const fs::path& file, std::uintmax_t size) {
  return [=] {
    std::error_code none;
    return fs::exists(temp, none) || (fs::exists(file, none) && fs::file_size(file, none) < size);
  };
}

// What a background run still writes to its pipe, up to its end.
std::string readToEnd(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

// What a stopped run has written to its pipe so far.
std::string readWritten(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::fcntl(fd, F_SETFL, flags);
  return text;
}

ino_t inodeOf(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

#endif

TEST(DeepPath, DeepAndManyDirectoriesOnASmallStackAndFewOpenFiles) {
#ifdef _WIN32
  GTEST_SKIP() << "no stack or open-file limit for a run on this host";
#else
  // 64 open files, of which a quarter may hold directories: far fewer than either tree has.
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
        exe.entries.push_back(entry("d" + std::to_string(d) + "\\f" + std::to_string(round), "x"));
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
         fs::rename(output / "tmp.tmp", output / "aside.bin");
         std::ofstream(output / "tmp.tmp") << "someone else's";
       },
       {{"aside.bin", "<part of big.bin's bytes>"}, {"tmp.tmp", "someone else's"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.write("GAME.EXE", exe.bytes());
    const fs::path output = box.work() / "GAME.dir";
    Background first = box.start({"GAME.EXE"});
    ASSERT_EQ(first.unstarted, "");
    if (holdWhen(first, writing(output / "tmp.tmp", output / "big.bin", big.size())) ==
        Hold::Missed) {
      const Ending ending = finish(first);
      ASSERT_EQ(ending.status, 0) << "the run ended before its temp file was made";
      GTEST_SKIP() << "the run copied 64 MiB before it could be held";
    }
    // Unfinished, the file is not there under its own name.
    EXPECT_FALSE(fs::exists(output / "big.bin"));
    ASSERT_TRUE(fs::exists(output / "tmp.tmp"));

    written = 0;
    c.meanwhile(box, output);
    ::kill(static_cast<pid_t>(first.pid), SIGTERM);
    ::kill(static_cast<pid_t>(first.pid), SIGCONT);
    const Ending ending = finish(first);
    EXPECT_EQ(ending.signal, SIGTERM);

    Tree shown = treeOf(output);
    for (auto& [path, bytes] : shown) {
      // The run may be held at any point of the copy, before its first byte too.
      if (bytes == big) bytes = "<big.bin's bytes>";
      else if (std::string_view(big).starts_with(bytes)) bytes = "<part of big.bin's bytes>";
    }
    EXPECT_EQ(shown, c.after);
    if (written != 0) {
      EXPECT_EQ(inodeOf(output / "big.bin"), written);  // the second run's file, not replaced
    }
  }
#endif
}

TEST(EndedBySignal, EverySignalThatEndsARunErasesItsStatusLine) {
#ifdef _WIN32
  GTEST_SKIP() << "no signals on this host";
#else
  const std::string big = patterned(std::size_t{64} << 20);
  Executable exe;
  exe.entries = {entry("first.bin", big), entry("second.bin", big), entry("last.txt", "last")};
  const std::string bytes = exe.bytes();
  constexpr std::string_view kErase = "\r\x1b[K";
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    Sandbox box;
    box.write("GAME.EXE", bytes);
    const fs::path output = box.work() / "GAME.dir";
    // Standard output a pipe, standard error a terminal: the status line is shown.
    Background run = box.start({"--", "GAME.EXE"}, true);
    ASSERT_EQ(run.unstarted, "");
    ::fcntl(run.terminal, F_SETFL, ::fcntl(run.terminal, F_GETFL) | O_NONBLOCK);
    std::string shown;
    auto showing = [&] {
      char buffer[4096];
      for (ssize_t got; (got = ::read(run.terminal, buffer, sizeof buffer)) > 0;) {
        shown.append(buffer, static_cast<std::size_t>(got));
      }
      return shown.find("morvik: ") != std::string::npos;
    };
    // Held in the first entry past the first second of the run, so that the entry's end draws
    // the status line; then held again once it is shown, in the second entry.
    auto inFirst = [&] {
      std::error_code none;
      return fs::exists(output, none) && !fs::is_empty(output, none) &&
             !fs::exists(output / "first.bin", none);
    };
    if (holdWhen(run, inFirst) == Hold::Missed) {
      EXPECT_EQ(finish(run).status, 0);
      GTEST_SKIP() << "the run copied 64 MiB before it could be held";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ::kill(static_cast<pid_t>(run.pid), SIGCONT);
    if (holdWhen(run, showing) == Hold::Missed) {
      EXPECT_EQ(finish(run).status, 0);
      GTEST_SKIP() << "the run ended before its status line could be held";
    }
    ASSERT_FALSE(shown.ends_with(kErase)) << shown;
    ::kill(static_cast<pid_t>(run.pid), signal);
    ::kill(static_cast<pid_t>(run.pid), SIGCONT);
    // Once the run has ended its side of the terminal, reading it ends.
    ::fcntl(run.terminal, F_SETFL, ::fcntl(run.terminal, F_GETFL) & ~O_NONBLOCK);
    char buffer[4096];
    for (ssize_t got; (got = ::read(run.terminal, buffer, sizeof buffer)) > 0;) {
      shown.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(finish(run).signal, signal);
    EXPECT_TRUE(shown.ends_with(kErase)) << testing::PrintToString(shown);
    EXPECT_FALSE(fs::exists(output / "second.bin"));
  }
#endif
}

TEST(JsonOnAPipe, EachLineReachesTheReaderWholeAsSoonAsItIsMade) {
#ifdef _WIN32
  GTEST_SKIP() << "no signals on this host";
#else
  const std::string big = patterned(std::size_t{64} << 20);
  Executable exe;
  exe.entries = {entry("first.txt", "first"), entry("media\\big.bin", big),
                 entry("last.txt", "last")};
  Sandbox box;
  box.write("GAME.EXE", exe.bytes());
  Background run = box.start({"--json", "GAME.EXE"});
  ASSERT_EQ(run.unstarted, "");
  // Held while big.bin is being written: first.txt is done, nothing after it is.
  const fs::path media = box.work() / "GAME.dir" / "media";
  if (holdWhen(run, writing(media / "tmp.tmp", media / "big.bin", big.size())) == Hold::Missed) {
    const Ending ending = finish(run);
    ASSERT_EQ(ending.status, 0) << "the run ended before big.bin's temp file was made";
    GTEST_SKIP() << "the run copied 64 MiB before it could be held";
  }
  const std::string held = readWritten(run.output);
  ASSERT_FALSE(held.empty()) << "first.txt's line is not on the pipe while the run goes on";
  EXPECT_EQ(held.find('\n'), held.size() - 1) << held;
  const nlohmann::json first = nlohmann::json::parse(held, nullptr, false);
  ASSERT_FALSE(first.is_discarded()) << held;
  EXPECT_EQ(first.value("type", ""), "entry");
  EXPECT_EQ(first.value("name", ""), "first.txt");
  EXPECT_EQ(first.value("written", false), true);

  ::kill(static_cast<pid_t>(run.pid), SIGCONT);
  const std::string rest = readToEnd(run.output);
  EXPECT_EQ(finish(run).status, 0);
  std::vector<std::string> types;
  for (std::size_t at = 0, end; (end = rest.find('\n', at)) != std::string::npos; at = end + 1) {
    nlohmann::json line = nlohmann::json::parse(rest.substr(at, end - at), nullptr, false);
    types.push_back(line.is_discarded() ? "?" : line.value("type", "") + " " +
                                                    line.value("name", nlohmann::json()).dump());
  }
  EXPECT_EQ(types, (std::vector<std::string>{"entry \"media\\\\big.bin\"", "entry \"last.txt\"",
                                             "summary null"}));
  EXPECT_TRUE(rest.ends_with("\n"));
#endif
}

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
      {"an entry's directory, plain mode", {"GAME.EXE"}, "GAME.dir", 2, true,
       report({"        5 a.txt", "", "Disk full" + kFailureAt + "0302:001C"})},
      {"an entry's directory, option mode", {"--", "GAME.EXE"}, "GAME.dir", 2, false,
       "        5 a.txt\r\n", "morvik: GAME.dir/sub: " + noRoom + "\n"},
      {"the directory --output-dir names", {"--output-dir", "full/out", "GAME.EXE"}, "full", 1,
       false, "", "morvik: full/out: " + noRoom + "\n"},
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
