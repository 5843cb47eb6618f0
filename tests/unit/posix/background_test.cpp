// The POSIX host's background: files without a name made ahead for the directory open they
// were asked for, and descriptors let go of by the time it is gone.
#include "host/posix/background.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "host/posix/io.h"
#include "sandbox.h"

namespace morvik::posix {
namespace {

namespace fs = std::filesystem;

// The shares of a run that may open 1024 files.
const OpenFileShares kShares = sharesOf(1024, 3);

// What `take` gives within a second: a file made ahead, or -1.
template <class Take>
int within(Take take) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  int file = take();
  while (file < 0 && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    file = take();
  }
  return file;
}

TEST(Background, MakesAFileAheadOnlyForTheDirectoryOpenItWasAskedFor) {
  if (!MORVIK_UNNAMED_FILES) GTEST_SKIP() << "no files without a name in this build";
  sandbox::Sandbox box;
  fs::create_directories(box.work() / "a");
  fs::create_directories(box.work() / "b");
  const int a = ::open((box.work() / "a").c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
  const int b = ::open((box.work() / "b").c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  {
    Background background(kShares);
    // Seen once, a directory may hold one entry alone: nothing is made ahead for it yet.
    EXPECT_EQ(background.takeUnnamed(1, a), -1);
    EXPECT_EQ(background.takeUnnamed(2, b), -1);
    EXPECT_EQ(background.takeUnnamed(1, a), -1);  // asks for one, for the next entry
    const int file = within([&] { return background.takeUnnamed(1, a); });
    ASSERT_GE(file, 0);
    // It has no name, and takes one in the directory it was made for.
    struct stat info {};
    ASSERT_EQ(::fstat(file, &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_nlink, 0u);
    ASSERT_EQ(::write(file, "x", 1), 1);
    bool throughProc = false;
    EXPECT_TRUE(linkUnnamed(systemCalls(), file, a, "named", throughProc));
    ::close(file);
    EXPECT_EQ(sandbox::readFile(box.work() / "a/named"), "x");
    // Taking it asked for the next. Another open of the same directory, the descriptor's
    // number and all, is another directory for all it knows: what is made for the first is
    // not handed to it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(background.takeUnnamed(3, a), -1);
    const int next = within([&] { return background.takeUnnamed(1, a); });
    EXPECT_GE(next, 0);
    ::close(next);
    EXPECT_TRUE(fs::is_empty(box.work() / "b"));
  }
  ::close(a);
  ::close(b);
}

TEST(Background, LetsGoOfEveryDescriptorByTheTimeItIsGone) {
  sandbox::Sandbox box;
  std::vector<int> handed;
  {
    Background background(kShares);
    for (int i = 0; i < 100; ++i) {
      const int fd = ::open(box.work().c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      handed.push_back(fd);
      background.release(fd);
    }
  }
  for (int fd : handed) {
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << fd;
    EXPECT_EQ(errno, EBADF);
  }
}

}  // namespace
}  // namespace morvik::posix
