// The host's replacement files, on the real file system of either host.
#include "host/replacement_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "expect_failure.h"
#include "host/host.h"
#include "host/source_tree.h"
#include "sandbox.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace morvik {
namespace {

namespace fs = std::filesystem;
using sandbox::Sandbox;
using sandbox::Tree;

class ReplacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir());
    std::ofstream(target(), std::ios::binary) << "old bytes";
  }
  fs::path dir() const { return box_.work() / "out"; }
  fs::path target() const { return dir() / "game.exe"; }
  std::unique_ptr<ReplacementFile> replace() const {
    return files().createReplacement(target().string());
  }
  Tree untouched() const { return {{"game.exe", "old bytes"}}; }
  HostFiles& files() const { return real_->host().files; }

  Sandbox box_;
  const std::unique_ptr<RealHost> real_ = realHost();  // gone before the sandbox
};

TEST_F(ReplacementTest, CommitPutsTheWholeFileInPlaceWithItsBits) {
  std::ofstream(box_.work() / "data.bin", std::ios::binary) << "copied";
  std::unique_ptr<ReadFile> data = files().openTree(box_.work().string())->open({}, "data.bin");
  ASSERT_NE(data, nullptr);

  const std::string bytes("new\0\0opied", 10);
  std::string old = "old bytes";
#ifndef _WIN32
  // The umask 027 for this test, the one the run had put back after it.
  struct Umask {
    mode_t before = ::umask(027);
    ~Umask() { ::umask(before); }
  } umask;
#endif
  struct Bits {
    std::optional<uint32_t> given;
    uint32_t taken;  // POSIX
  };
  // As a copy takes them: less the umask, and set-user-ID, set-group-ID and sticky stay
  // behind; a new file's bits without any given.
  for (const Bits bits : {Bits{0750u, 0750u}, Bits{0604u, 0600u}, Bits{04755u, 0750u},
                          Bits{07777u, 0750u}, Bits{std::nullopt, 0640u}}) {
    std::unique_ptr<ReplacementFile> file = replace();
    file->append(std::string_view("new"));
    file->appendZeros(2);
    EXPECT_EQ(file->appendFrom(*data, 1, 100), 5);  // fewer at the source's end
    // Meanwhile the final path keeps its old bytes, and the temp file stands beside it, its
    // owner's alone.
    Tree before = sandbox::treeOf(dir());
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before.extract("game.exe").mapped(), old);
    const std::string temp = before.begin()->first;
    EXPECT_TRUE(temp.starts_with(".game.exe.morvik-")) << temp;
#ifndef _WIN32
    struct stat info {};
    ASSERT_EQ(::stat((dir() / temp).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
#endif

    file->commit(bits.given);
    EXPECT_EQ(sandbox::treeOf(dir()), (Tree{{"game.exe", bytes}}));
    old = bytes;
#ifndef _WIN32
    ASSERT_EQ(::stat(target().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, bits.taken);
#endif
  }
}

// The target held open for reading, as another program may hold it: on Windows one that lets
// the file be deleted and renamed.
class HeldReader {
 public:
  HeldReader([[maybe_unused]] HostFiles& files, const fs::path& path) {
#ifdef _WIN32
    handle_ = CreateFileW(path.wstring().c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
#else
    file_ = files.openRead(path.string());
#endif
  }
  ~HeldReader() {
#ifdef _WIN32
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
#endif
  }
  std::string read() {
    std::string bytes(64, '\0');
#ifdef _WIN32
    DWORD got = 0;
    const auto want = static_cast<DWORD>(bytes.size());
    if (!::ReadFile(handle_, bytes.data(), want, &got, nullptr)) got = 0;
    bytes.resize(got);
#else
    bytes.resize(file_->readAt(0, bytes).bytes);
#endif
    return bytes;
  }

 private:
#ifdef _WIN32
  HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
  std::unique_ptr<ReadFile> file_;
#endif
};

TEST_F(ReplacementTest, CommitReplacesAFileThatIsHeldOpenForReadingOrLeavesIt) {
  {
    HeldReader reader(files(), target());
    std::unique_ptr<ReplacementFile> file = replace();
    file->append(std::string_view("new"));
#ifdef _WIN32
    // Windows replaces a file held open only where it renames the POSIX way (NTFS, Windows 10
    // and later); elsewhere, Wine included, the file stays as it was, whole.
    try {
      file->commit(std::nullopt);
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.site, Site::TempMove);
      file.reset();
      EXPECT_EQ(sandbox::readFile(target()), "old bytes");
      EXPECT_EQ(reader.read(), "old bytes");
      GTEST_SKIP() << "this file system does not replace a file held open";
    }
#else
    file->commit(std::nullopt);
#endif
    EXPECT_EQ(sandbox::readFile(target()), "new");
    EXPECT_EQ(reader.read(), "old bytes");  // the reader keeps the file it opened
  }
  EXPECT_EQ(sandbox::treeOf(dir()), (Tree{{"game.exe", "new"}}));
}

TEST_F(ReplacementTest, WhatIsNotCommittedLeavesNoTrace) {
  {
    std::unique_ptr<ReplacementFile> file = replace();
    file->append(std::string_view("abandoned"));
  }
  EXPECT_EQ(sandbox::treeOf(dir()), untouched());

  // A run that fails removes the unfinished temp file; a commit then finds it gone.
  std::unique_ptr<ReplacementFile> file = replace();
  file->append(std::string_view("abandoned"));
  files().removeUnfinished();
#ifndef _WIN32
  EXPECT_EQ(sandbox::treeOf(dir()), untouched());  // on Windows once the file is closed
#endif
  EXPECT_EQ(failureSite([&] { file->commit(std::nullopt); }), Site::TempMove);
  file.reset();
  EXPECT_EQ(sandbox::treeOf(dir()), untouched());
}

TEST_F(ReplacementTest, FailuresLeaveTheFinalPathAsItWas) {
  EXPECT_EQ(failureSite([&] {
              files().createReplacement((box_.work() / "missing" / "game.exe").string());
            }),
            Site::TempOpen);

#ifndef _WIN32
  // The directory has gone, temp file and all.
  std::unique_ptr<ReplacementFile> file = replace();
  fs::remove_all(dir());
  EXPECT_EQ(failureSite([&] { file->commit(std::nullopt); }), Site::TempMove);
  EXPECT_FALSE(fs::exists(dir()));
#endif
}

TEST_F(ReplacementTest, WhatIsNoRegularFileIsNeverReplaced) {
  // Each planted at the final path `name` in dir(); a path that starts with "/" is the host's
  // own, planted by nobody.
  struct Case {
    const char* what;
    std::string name;
    std::function<bool(const fs::path&)> plant;
  };
  std::vector<Case> cases = {
      {"a directory", "setup", [](const fs::path& at) { return fs::create_directory(at); }},
  };
  if (sandbox::kLinksAndPipes) {
    cases.push_back({"a named pipe", "pipe", sandbox::makePipe});
    cases.push_back({"the null device", "/dev/null", nullptr});
  } else {
    cases.push_back({"the null device", "NUL", nullptr});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path at = c.plant ? dir() / c.name : fs::path(c.name);
    if (c.plant) {
      ASSERT_TRUE(c.plant(at));
    }
    const Tree before = sandbox::treeOf(dir());
    std::error_code none;
    const fs::file_type type = fs::symlink_status(at, none).type();

    // Refused before anything is made.
    std::optional<Failure> refused = failureOf([&] { files().createReplacement(at.string()); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->site, Site::TempOpen);
    EXPECT_EQ(refused->cause, Cause::NotRegularFile);
    EXPECT_EQ(sandbox::treeOf(dir()), before);
    EXPECT_EQ(fs::symlink_status(at, none).type(), type);
    if (!c.plant) continue;

    // Or found there at the commit, having come since the replacement began.
    fs::remove(at);
    std::unique_ptr<ReplacementFile> file = files().createReplacement(at.string());
    file->append(std::string_view("new"));
    ASSERT_TRUE(c.plant(at));
    refused = failureOf([&] { file->commit(std::nullopt); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->site, Site::TempMove);
    EXPECT_EQ(refused->cause, Cause::NotRegularFile);
    file.reset();
    EXPECT_EQ(sandbox::treeOf(dir()), before);
    EXPECT_EQ(fs::symlink_status(at, none).type(), type);
  }
}

#ifndef _WIN32
TEST_F(ReplacementTest, ALinkAtTheFinalPathIsReplacedNotFollowed) {
  fs::create_symlink("game.exe", dir() / "link.exe");
  std::unique_ptr<ReplacementFile> file = files().createReplacement((dir() / "link.exe").string());
  file->append(std::string_view("new"));
  file->commit(std::nullopt);
  EXPECT_EQ(sandbox::treeOf(dir()), (Tree{{"game.exe", "old bytes"}, {"link.exe", "new"}}));
}
#endif

}  // namespace
}  // namespace morvik
