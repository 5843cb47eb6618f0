// The host's files without a name, on the real file system: nothing of one is seen before it
// is linked at its name, a link never replaces what stands there, and one under a temp name is
// removed by an early end only while it is still the file the run made.
#include "host/output_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "host/host.h"
#include "sandbox.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/posix/io.h"
#endif

namespace morvik {
namespace {

namespace fs = std::filesystem;
using sandbox::Tree;
using sandbox::treeOf;

// Runs each test inside a fresh sandbox with an empty GAME.dir/media. The current directory
// belongs to the whole process, so it is changed in SetUp and put back in TearDown, which runs
// before the members are destroyed; the sandbox is therefore no longer the current directory when
// it goes.
class UnnamedOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    fs::current_path(box_.work());  // the names start from here
    fs::create_directories("GAME.dir/media");
  }
  void TearDown() override { fs::current_path(saved_); }

  /// A file without a name in GAME.dir\media, holding `bytes`; skips the test where the host
  /// makes none.
  std::unique_ptr<UnnamedFile> made(const std::string& bytes) {
    // x.bin is only the name the file is asked for: the call gives the file no name, and a test
    // has to link it before anything shows up in the directory.
    UnnamedNew made = files.createUnnamed("GAME.dir\\media\\x.bin");
    // A null result leaves the skipping to the caller, since GTEST_SKIP returns only from the
    // function it stands in.
    if (made.standing == Standing::Found) return nullptr;
    EXPECT_EQ(made.standing, Standing::Created);
    // A failed EXPECT does not stop the function, so the pointer is still tested before it is
    // used.
    if (made.file) made.file->append(bytes);
    return std::move(made.file);
  }

  sandbox::Sandbox box_;
  fs::path saved_;
  // Gone before the sandbox, so that nothing in it is held.
  const std::unique_ptr<RealHost> real_ = realHost();
  // Refers into the host that real_ owns, so it has to be declared after real_.
  OutputFiles& files = real_->host().outputFiles;
};

TEST_F(UnnamedOnDisk, IsSeenOnlyOnceLinkedAndIsGoneWhenClosedWithoutAName) {
  std::unique_ptr<UnnamedFile> file = made("all of it");
  if (!file) GTEST_SKIP() << "no files without a name on this host";
  // The bytes are already appended here, yet the tree holds only the empty directory.
  EXPECT_EQ(treeOf("GAME.dir"), (Tree{{"media/", ""}}));
  EXPECT_EQ(file->link("GAME.dir\\media\\x.bin", LinkedAs::Final), Standing::Created);
  file->close();
  EXPECT_EQ(treeOf("GAME.dir"), (Tree{{"media/", ""}, {"media/x.bin", "all of it"}}));

  // Closed without a link, the second file must leave the tree exactly as the first one left it.
  std::unique_ptr<UnnamedFile> unlinked = made("never placed");
  unlinked->close();
  unlinked.reset();
  EXPECT_EQ(treeOf("GAME.dir"), (Tree{{"media/", ""}, {"media/x.bin", "all of it"}}));
}

TEST_F(UnnamedOnDisk, ALinkNeverReplacesWhatStandsThere) {
  const fs::path outside = box_.work().parent_path() / "outside.txt";
  std::ofstream(outside) << "outside";
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> plant;
    bool posixOnly;  // a link or a pipe
  };
  // The dangling link is a case of its own because a look that follows links would find nothing
  // there and take the name for free.
  const Case cases[] = {
      {"a file", [](const fs::path& at) { std::ofstream(at) << "old"; }, false},
      {"a directory", [](const fs::path& at) { fs::create_directory(at); }, false},
      {"a link", [&](const fs::path& at) { fs::create_symlink(outside, at); }, true},
      {"a dangling link", [](const fs::path& at) { fs::create_symlink("nowhere", at); }, true},
      {"a named pipe", [](const fs::path& at) { sandbox::makePipe(at); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.posixOnly && !sandbox::kLinksAndPipes) continue;
    const fs::path at = "GAME.dir/media/taken";
    c.plant(at);
    // Taken after planting and before the new file is made, so that the comparison below shows
    // both that the planted thing survived and that the refused file left nothing behind.
    const Tree before = treeOf("GAME.dir");
    std::unique_ptr<UnnamedFile> file = made("new");
    if (!file) GTEST_SKIP() << "no files without a name on this host";
    EXPECT_EQ(file->link("GAME.dir\\media\\taken", LinkedAs::Final), Standing::Exists);
    file->close();
    EXPECT_EQ(treeOf("GAME.dir"), before);
    // Had the link been followed, the damage would be in its target, which lies outside the tree
    // compared above.
    EXPECT_EQ(sandbox::readFile(outside), "outside");
    // Frees the name for the next case. For a symbolic link this removes the link itself and not
    // what it points to, so outside.txt stays for the later rounds.
    fs::remove_all(at);
  }
}

TEST_F(UnnamedOnDisk, AreMadeOnlyWhereNoLinkIsInTheWay) {
  if (!sandbox::kLinksAndPipes) GTEST_SKIP() << "no POSIX links on this host";
  // Makes a file only to learn whether the host can; it is destroyed at once and never linked.
  if (!made("")) GTEST_SKIP() << "no files without a name on this host";
  // The link leads to a directory that is itself inside GAME.dir, so the refusal is for the link
  // as such and not for where it ends.
  fs::create_directory_symlink(box_.work() / "GAME.dir/media", "GAME.dir/link");
  EXPECT_EQ(files.createUnnamed("GAME.dir\\link\\x.bin").standing, Standing::LinkInTheWay);
  EXPECT_EQ(files.createUnnamed("GAME.dir\\missing\\x.bin").standing, Standing::NoDirectory);
}

// Covers the four combinations of the file being open or closed and its temp name being still its
// own or taken by another file.
TEST_F(UnnamedOnDisk, UnderATempNameAnEarlyEndRemovesOnlyTheFileItMade) {
  for (const bool closed : {false, true}) {
    for (const bool takenMeanwhile : {false, true}) {
      SCOPED_TRACE(std::string(closed ? "closed" : "open") +
                   (takenMeanwhile ? ", its name taken by another's file" : ""));
      std::unique_ptr<UnnamedFile> file = made("temp");
      if (!file) GTEST_SKIP() << "no files without a name on this host";
      EXPECT_EQ(file->link("GAME.dir\\media\\tmp.tmp", LinkedAs::Temp), Standing::Created);
      if (takenMeanwhile) {
        // Moves the run's file aside and puts a different one at its temp name. A removal that
        // went by the name alone would delete "another's"; the tree expected below keeps both
        // files.
        fs::rename("GAME.dir/media/tmp.tmp", "GAME.dir/media/aside");
        std::ofstream("GAME.dir/media/tmp.tmp") << "another's";
      }
      // Once closed, the file can no longer be recognised through an open handle, and the removal
      // must still tell it from another's.
      if (closed) file->close();
      // The removal is asked of `files` although the link was made through `outputFiles`, so both
      // sides of the host must know of the same unfinished files.
      real_->host().files.removeUnfinished();  // as a run's end through a failure does
      const Tree left =
          takenMeanwhile
              ? Tree{{"media/", ""}, {"media/aside", "temp"}, {"media/tmp.tmp", "another's"}}
              : Tree{{"media/", ""}};
      EXPECT_EQ(treeOf("GAME.dir"), left);
      // Removing a file that is not there is no error, so these two lines clean up after every
      // combination.
      fs::remove("GAME.dir/media/aside");
      fs::remove("GAME.dir/media/tmp.tmp");
    }
  }
}

#ifndef _WIN32
// Calls the POSIX helpers directly, below the host, so that each of the two ways of linking is
// exercised whichever one the host would choose.
TEST_F(UnnamedOnDisk, IsLinkedByItsDescriptorOrThroughProcAlike) {
  if (!MORVIK_UNNAMED_FILES) GTEST_SKIP() << "no files without a name in this build";
  const int dir = ::open("GAME.dir/media", O_DIRECTORY | O_RDONLY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  for (bool throughProc : {false, true}) {
    // The name differs in each round, so the second link does not meet the first one's file; it
    // also serves as the content.
    const std::string name = throughProc ? "through proc" : "by descriptor";
    SCOPED_TRACE(name);
    const int file = posix::makeUnnamed(posix::systemCalls(), dir);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, name.data(), name.size()), static_cast<ssize_t>(name.size()));
    // Keeps the way that was requested, because linkUnnamed is handed throughProc itself and the
    // check after the call compares the two.
    const bool asked = throughProc;
    EXPECT_TRUE(posix::linkUnnamed(posix::systemCalls(), file, dir, name, throughProc));
    EXPECT_EQ(throughProc, asked);  // the way asked for served
    EXPECT_FALSE(posix::linkUnnamed(posix::systemCalls(), file, dir, name,
                                    throughProc));  // never over a name
    // Read before close, which could change errno.
    EXPECT_EQ(errno, EEXIST);
    ::close(file);
    EXPECT_EQ(sandbox::readFile("GAME.dir/media/" + name), name);
  }
  ::close(dir);
}
#endif

}  // namespace
}  // namespace morvik
