// File systems that answer the write path in their own way, as FAT, exFAT and NTFS through FUSE
// and the kernel's FAT do: a call they lack is gone round, and a name they refuse is that
// entry's trouble alone, while a directory that may not be written ends the run. The real host
// on a scratch directory, its calls answered as such a file system answers them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/tally.h"
#include "fakes.h"
#include "fixture.h"
#include "host/host.h"
#include "host/posix/io.h"
#include "host/posix/system_calls.h"
#include "sandbox.h"

namespace morvik {
namespace {

namespace fs = std::filesystem;
using fixture::entry;
using fixture::Executable;
using posix::SystemCalls;
using sandbox::Tree;
using sandbox::treeOf;

struct Ran {
  int status;
  std::string out;
  std::string err;
};

/// One run in `dir` on the real host making its calls through `calls`, its report kept.
Ran runIn(const fs::path& dir, const SystemCalls& calls, const std::vector<std::string>& words) {
  const sandbox::WorkingIn here(dir);
  const std::unique_ptr<RealHost> real = posix::realHostWith(calls);
  const Host& host = real->host();
  fakes::StringConsole console;
  const Invocation invocation = fakes::invocationOf(words);
  const ExitStatus status = runMorvik(invocation, Host{console, host.files, host.outputFiles,
                                                       host.steps, host.traits, host.spelling});
  return {status, console.text, console.errors};
}

int fails(int error) {
  errno = error;
  return -1;
}

bool beyondAscii(const char* name) {
  for (const char* at = name; *at != '\0'; ++at) {
    if (static_cast<unsigned char>(*at) >= 0x80) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// A call the file system does not have.

/// The real calls but for one, which answers `error` wherever it is asked what the file system
/// lacks, and counts how often it was.
struct Lacking {
  const char* call;
  SystemCalls (*make)(int error, std::shared_ptr<int> asked);
  bool linuxOnly;  // a call that only the build with the Linux calls makes
};

const Lacking kLacking[] = {
    {"O_TMPFILE",
     [](int error, std::shared_ptr<int> asked) {
       SystemCalls calls = posix::systemCalls();
       calls.openat = [real = calls.openat, error, asked](int dir, const char* path, int flags,
                                                          mode_t mode) {
         if ((flags & O_TMPFILE) != O_TMPFILE) return real(dir, path, flags, mode);
         ++*asked;
         return fails(error);
       };
       return calls;
     },
     true},
    {"linkat of a descriptor",
     [](int error, std::shared_ptr<int> asked) {
       SystemCalls calls = posix::systemCalls();
       calls.linkat = [real = calls.linkat, error, asked](int fromDir, const char* from, int toDir,
                                                          const char* to, int flags) {
         if ((flags & AT_EMPTY_PATH) == 0) return real(fromDir, from, toDir, to, flags);
         ++*asked;
         return fails(error);
       };
       return calls;
     },
     true},
    {"renameat2",
     [](int error, std::shared_ptr<int> asked) {
       SystemCalls calls = posix::systemCalls();
       calls.renameat2 = [error, asked](int, const char*, int, const char*, unsigned) {
         ++*asked;
         return fails(error);
       };
       return calls;
     },
     true},
    {"copy_file_range",
     [](int error, std::shared_ptr<int> asked) {
       SystemCalls calls = posix::systemCalls();
       calls.copyFileRange = [error, asked](int, off_t*, int, off_t*, size_t, unsigned) {
         ++*asked;
         return static_cast<ssize_t>(fails(error));
       };
       return calls;
     },
     true},
    {"fchmod",
     [](int error, std::shared_ptr<int> asked) {
       SystemCalls calls = posix::systemCalls();
       calls.fchmod = [error, asked](int, mode_t) {
         ++*asked;
         return fails(error);
       };
       return calls;
     },
     false},
    {"fsync",
     [](int error, std::shared_ptr<int> asked) {
       SystemCalls calls = posix::systemCalls();
       calls.fsync = [error, asked](int) {
         ++*asked;
         return fails(error);
       };
       return calls;
     },
     false},
};

TEST(LackingCalls, ExtractionAndRepackGoRoundEachCallAFileSystemLacks) {
  Executable exe;
  const std::string big = sandbox::patterned(3 << 20);  // beyond the files without a name
  exe.entries = {entry("a.txt", "first"), entry("sub\\b.txt", "below"), entry("big.bin", big)};
  const Tree extracted = {
      {"a.txt", "first"}, {"big.bin", big}, {"sub/", ""}, {"sub/b.txt", "below"}};
  Tree edited = extracted;
  edited["sub/b.txt"] = "edited";
  for (const Lacking& lacking : kLacking) {
    for (int error : {ENOSYS, EOPNOTSUPP, EINVAL, EXDEV}) {
      SCOPED_TRACE(std::string(lacking.call) + " answers " + std::strerror(error));
      sandbox::Sandbox box;
      box.write("GAME.EXE", exe.bytes());
      auto asked = std::make_shared<int>(0);
      const SystemCalls calls = lacking.make(error, asked);

      Ran ran = runIn(box.work(), calls, {"--", "GAME.EXE"});
      EXPECT_EQ(ran.status, 0) << ran.err << ran.out;
      EXPECT_EQ(treeOf(box.work() / "GAME.dir"), extracted);

      std::ofstream(box.work() / "GAME.dir/sub/b.txt") << "edited";
      ran = runIn(box.work(), calls, {"--repack", "GAME.dir", "--output", "NEW.EXE", "GAME.EXE"});
      EXPECT_EQ(ran.status, 0) << ran.err << ran.out;
      ran = runIn(box.work(), calls, {"--output-dir", "NEW.dir", "NEW.EXE"});
      EXPECT_EQ(ran.status, 0) << ran.err << ran.out;
      EXPECT_EQ(treeOf(box.work() / "NEW.dir"), edited);

      // Extracted again over the edited tree: each file replaced where it differs.
      ran = runIn(box.work(), calls, {"--overwrite", "GAME.EXE"});
      EXPECT_EQ(ran.status, 0) << ran.err << ran.out;
      EXPECT_EQ(treeOf(box.work() / "GAME.dir"), extracted);
      if (MORVIK_LINUX_CALLS || !lacking.linuxOnly) {
        EXPECT_GT(*asked, 0) << "the call was never made";
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// A name the file system refuses, and a directory that may not be written.

enum At { Create = 1, Link = 2, Rename = 4, MakeDirectory = 8, Names = Create | Link | Rename };

/// The real calls, but that the file system refuses `refused` names with `error` at the calls
/// that `at` names, and tells whether a directory may be written by `writable`; as FAT, it
/// makes no files without a name, and no hard links but where it refuses at Link.
SystemCalls refusing(bool (*refused)(const char*), int error, int at, int writable) {
  SystemCalls calls = posix::systemCalls();
  calls.openat = [real = calls.openat, refused, error, at](int dir, const char* path, int flags,
                                                           mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE) return fails(EOPNOTSUPP);
    if ((at & Create) && (flags & O_CREAT) && refused(path)) return fails(error);
    return real(dir, path, flags, mode);
  };
  calls.linkat = [real = calls.linkat, refused, error, at](int fromDir, const char* from, int toDir,
                                                           const char* to, int flags) {
    if ((at & Link) == 0) return fails(EPERM);
    if (refused(to)) return fails(error);
    return real(fromDir, from, toDir, to, flags);
  };
  calls.renameat = [real = calls.renameat, refused, error, at](int fromDir, const char* from,
                                                               int toDir, const char* to) {
    if ((at & Rename) && refused(to)) return fails(error);
    return real(fromDir, from, toDir, to);
  };
  calls.renameat2 = [real = calls.renameat2, refused, error, at](
                        int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    // The kernel's FAT and FUSE answer EINVAL for a rename that never replaces.
    if (at & Rename) return fails(refused(to) ? error : EINVAL);
    return real(fromDir, from, toDir, to, flags);
  };
  calls.mkdirat = [real = calls.mkdirat, refused, error, at](int dir, const char* path,
                                                             mode_t mode) {
    if ((at & MakeDirectory) && refused(path)) return fails(error);
    return real(dir, path, mode);
  };
  calls.faccessat = [real = calls.faccessat, writable](int dir, const char* path, int mode,
                                                       int flags) {
    if (writable != 0) return fails(writable);
    return real(dir, path, mode, flags);
  };
  return calls;
}

bool isSub(const char* name) { return std::strcmp(name, "sub") == 0; }

// Longer than the entry names of the game below and the short temp name, shorter than the
// temp name beside an accented one.
bool longerThan20(const char* name) { return std::strlen(name) > 20; }

TEST(RefusingFileSystem, ARefusedNameIsItsEntrysTroubleAndAnUnwritableDirectoryTheRuns) {
  Executable exe;
  exe.entries = {entry("a.txt", "first"), entry("caf\xe9.txt", "accented"),
                 entry("sub\\b.txt", "below"), entry("z.txt", "last")};
  const std::string refusedLine =
      "        8 caf\xc3\xa9.txt\n          (not written: the file system refuses this name)\n";
  const std::string tooLongLine =
      "        8 caf\xc3\xa9.txt\n          (not written: the name is too long for this system)\n";
  const std::string notMadeLine =
      "        5 sub\\b.txt\n          (not written: the file could not be made)\n";
  const Tree allButAccented = {
      {"a.txt", "first"}, {"sub/", ""}, {"sub/b.txt", "below"}, {"z.txt", "last"}};
  const Tree all = {{"a.txt", "first"},
                    {"caf\xc3\xa9.txt", "accented"},
                    {"sub/", ""},
                    {"sub/b.txt", "below"},
                    {"z.txt", "last"}};
  const Tree allButSub = {{"a.txt", "first"}, {"caf\xc3\xa9.txt", "accented"}, {"z.txt", "last"}};
  struct Case {
    const char* what;
    bool (*refused)(const char*);
    int error;
    int at;
    int writable;  // what the look at whether the directory may be written answers
    std::vector<std::string> args;
    int status;
    std::string inReport;  // a part of the report
    std::string err;
    Tree tree;  // GAME.dir's; unchecked where empty
  };
  const std::vector<std::string> option = {"--", "GAME.EXE"};
  const Case cases[] = {
      {"FUSE's FAT, EPERM for a name beyond ASCII", beyondAscii, EPERM, Names, 0, option, 1,
       refusedLine, "", allButAccented},
      {"EPERM where the directory may not be written",
       beyondAscii,
       EPERM,
       Names,
       EACCES,
       option,
       2,
       "",
       "morvik: GAME.dir/caf\xc3\xa9.txt: " + std::string(std::strerror(EACCES)) + "\n",
       {}},
      {"the kernel's FAT, EINVAL at the final rename", beyondAscii, EINVAL, Rename, 0, option, 1,
       refusedLine, "", allButAccented},
      {"NTFS through FUSE, EINVAL for a Windows name", beyondAscii, EINVAL, Names, 0, option, 1,
       refusedLine, "", allButAccented},
      {"EILSEQ for a name beyond ASCII", beyondAscii, EILSEQ, Names, 0, option, 1, refusedLine, "",
       allButAccented},
      {"a name longer than the file system takes, though within the limits it tells", beyondAscii,
       ENAMETOOLONG, Names, 0, option, 1, tooLongLine, "", allButAccented},
      {"a temp name longer than the file system takes, the final name not", longerThan20,
       ENAMETOOLONG, Create, 0, option, 0, "", "", all},
      {"a directory's name refused with EPERM", isSub, EPERM, MakeDirectory, 0, option, 1,
       notMadeLine, "", allButSub},
      {"a directory's name refused with EINVAL", isSub, EINVAL, MakeDirectory, 0, option, 1,
       notMadeLine, "", allButSub},
      {"a directory that may not be written, EACCES",
       isSub,
       EACCES,
       MakeDirectory,
       0,
       option,
       2,
       "",
       "morvik: GAME.dir/sub: " + std::string(std::strerror(EACCES)) + "\n",
       {}},
      {"a read-only file system, EROFS",
       isSub,
       EROFS,
       MakeDirectory,
       0,
       option,
       2,
       "",
       "morvik: GAME.dir/sub: " + std::string(std::strerror(EROFS)) + "\n",
       {}},
      {"EPERM where the directory may not be written, at a directory",
       isSub,
       EPERM,
       MakeDirectory,
       EROFS,
       option,
       2,
       "",
       "morvik: GAME.dir/sub: " + std::string(std::strerror(EROFS)) + "\n",
       {}},
      {"plain mode, a directory that may not be written",
       isSub,
       EACCES,
       MakeDirectory,
       0,
       {"GAME.EXE"},
       2,
       "Permission denied in line 0 of module MORVIK   at address 0302:000D",
       "",
       {}},
      {"JSON, a directory that may not be written",
       isSub,
       EROFS,
       MakeDirectory,
       0,
       {"--json", "GAME.EXE"},
       2,
       "\"path\":\"GAME.dir/sub\",\"cause\":\"" + std::string(std::strerror(EROFS)) + "\"",
       "morvik: GAME.dir/sub: " + std::string(std::strerror(EROFS)) + "\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sandbox::Sandbox box;
    box.write("GAME.EXE", exe.bytes());
    const Ran ran = runIn(box.work(), refusing(c.refused, c.error, c.at, c.writable), c.args);
    EXPECT_EQ(ran.status, c.status) << ran.out << ran.err;
    EXPECT_NE(ran.out.find(c.inReport), std::string::npos) << ran.out;
    EXPECT_EQ(ran.err, c.err);
    if (!c.tree.empty()) {
      EXPECT_EQ(treeOf(box.work() / "GAME.dir"), c.tree);
    }
  }
}

TEST(RefusingFileSystem, AnOutputDirectoryThatMayNotBeWrittenEndsTheRunWithItsCause) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write in any directory";
  Executable exe;
  exe.entries = {entry("sub\\b.txt", "below")};
  sandbox::Sandbox box;
  box.write("GAME.EXE", exe.bytes());
  fs::create_directory(box.work() / "GAME.dir");
  fs::permissions(box.work() / "GAME.dir", fs::perms(0555));
  const Ran ran = runIn(box.work(), posix::systemCalls(), {"--", "GAME.EXE"});
  fs::permissions(box.work() / "GAME.dir", fs::perms(0755));
  EXPECT_EQ(ran.status, 2);
  EXPECT_EQ(ran.err, "morvik: GAME.dir/sub: " + std::string(std::strerror(EACCES)) + "\n");
  EXPECT_EQ(treeOf(box.work() / "GAME.dir"), Tree{});
}

}  // namespace
}  // namespace morvik
