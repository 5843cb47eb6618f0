// The host's source trees, on the real file system of either host.
#include "host/source_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

#include "expect_failure.h"
#include "host/host.h"
#include "sandbox.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace morvik {
namespace {

namespace fs = std::filesystem;
using sandbox::Sandbox;

using Path = std::vector<std::string_view>;
using Listing = std::map<std::string, std::pair<ItemKind, int64_t>>;

// A listing by name: the kind of each item, and the size of each file; none when the tree
// lists nothing there.
std::optional<Listing> listOf(SourceTree& tree, const Path& path) {
  Listing found;
  const bool listed = tree.list(path, [&found](const TreeItem& item) {
    found[std::string(item.name)] = {item.kind, item.size};
  });
  if (!listed) return std::nullopt;
  return found;
}

std::string readAll(ReadFile& file) {
  std::string bytes(static_cast<std::size_t>(file.size()), '\0');
  const ReadResult read = file.readAt(0, bytes);
  EXPECT_FALSE(read.failure);
  bytes.resize(read.bytes);
  return bytes;
}

class SourceTreeTest : public ::testing::Test {
 protected:
  void put(const fs::path& relative, const std::string& bytes) const {
    fs::create_directories((top() / relative).parent_path());
    std::ofstream(top() / relative, std::ios::binary) << bytes;
  }
  fs::path top() const { return box_.work() / "tree"; }
  std::unique_ptr<SourceTree> open() const { return files().openTree(top().string()); }
  HostFiles& files() const { return real_->host().files; }

  Sandbox box_;
  const std::unique_ptr<RealHost> real_ = realHost();  // gone before the sandbox
};

TEST_F(SourceTreeTest, ListsKindsAndSizesAndReachesNothingThroughALink) {
  put("file.bin", "12345");
  put("dir/inner.txt", "in");
  put("dir/.hidden", "");
  if constexpr (sandbox::kLinksAndPipes) {
    fs::create_symlink("file.bin", top() / "file link");
    fs::create_directory_symlink("dir", top() / "dir link");
    ASSERT_TRUE(sandbox::makePipe(top() / "pipe"));
  }
  std::unique_ptr<SourceTree> tree = open();

  std::map<std::string, std::pair<ItemKind, int64_t>> expected = {
      {"file.bin", {ItemKind::File, 5}}, {"dir", {ItemKind::Directory, 0}}};
  if constexpr (sandbox::kLinksAndPipes) {
    expected["file link"] = {ItemKind::Other, 0};
    expected["dir link"] = {ItemKind::Other, 0};
    expected["pipe"] = {ItemKind::Other, 0};
  }
  std::optional<Listing> items = listOf(*tree, {});
  ASSERT_TRUE(items);
  EXPECT_EQ((*items), expected);
  items = listOf(*tree, Path{"dir"});
  ASSERT_TRUE(items);
  EXPECT_EQ((*items),
            (Listing{{"inner.txt", {ItemKind::File, 2}}, {".hidden", {ItemKind::File, 0}}}));

  // What is not a directory reached without a link lists nothing, and what is not a regular
  // file opens nothing; a pipe does not stall the open.
  for (const char* name : {"dir link", "file.bin", "missing", "pipe", ".", ".."}) {
    EXPECT_FALSE(listOf(*tree, Path{name})) << name;
  }
  EXPECT_FALSE(listOf(*tree, Path{"dir link", "inner.txt"}));
  for (const char* name : {"file link", "dir link", "pipe", "dir", "missing", "", ".."}) {
    EXPECT_EQ(tree->open({}, name), nullptr) << name;
  }
  EXPECT_EQ(tree->open(Path{"dir link"}, "inner.txt"), nullptr);
  std::unique_ptr<ReadFile> file = tree->open({}, "file.bin");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(readAll(*file), "12345");
}

TEST_F(SourceTreeTest, OpensFilesAtAnyDepthInAnyOrder) {
  put("a/b/deep.bin", std::string("de\0ep", 5));
  put("a/mid.txt", "mid");
  put("a/c/other.txt", "other");
  put("top.txt", "top");
#ifndef _WIN32
  ::chmod((top() / "a/b/deep.bin").c_str(), 0751);
#endif
  std::unique_ptr<SourceTree> tree = open();

  // Down, back up, sideways and down again: each from the directories named, wherever the
  // last call left off.
  const std::vector<std::pair<Path, std::pair<std::string, std::string>>> steps = {
      {{"a", "b"}, {"deep.bin", std::string("de\0ep", 5)}},
      {{"a"}, {"mid.txt", "mid"}},
      {{"a", "c"}, {"other.txt", "other"}},
      {{}, {"top.txt", "top"}},
      {{"a", "b"}, {"deep.bin", std::string("de\0ep", 5)}},
  };
  for (const auto& [path, leafAndBytes] : steps) {
    std::unique_ptr<ReadFile> file = tree->open(path, leafAndBytes.first);
    ASSERT_NE(file, nullptr) << leafAndBytes.first;
    EXPECT_EQ(file->size(), static_cast<int64_t>(leafAndBytes.second.size()));
    EXPECT_EQ(readAll(*file), leafAndBytes.second);
    EXPECT_FALSE(file->changed());
  }
  EXPECT_EQ(tree->open(Path{"a", "c"}, "deep.bin"), nullptr);  // each name in its own directory
  std::optional<Listing> items = listOf(*tree, Path{"a", "b"});
  ASSERT_TRUE(items);
  EXPECT_EQ((*items).size(), 1u);

#ifndef _WIN32
  EXPECT_EQ(tree->open(Path{"a", "b"}, "deep.bin")->permissions(), 0751u);
#endif
}

TEST_F(SourceTreeTest, TheTopIsFollowedWhenItIsALinkAndMustBeADirectory) {
  put("file.bin", "x");
  if constexpr (sandbox::kLinksAndPipes) {
    fs::create_directory_symlink(top(), box_.work() / "linked");
    std::unique_ptr<SourceTree> tree = files().openTree((box_.work() / "linked").string());
    std::optional<Listing> items = listOf(*tree, {});
    ASSERT_TRUE(items);
    EXPECT_EQ((*items).count("file.bin"), 1u);
  }
  for (const fs::path& path : {top() / "file.bin", box_.work() / "missing"}) {
    EXPECT_EQ(failureSite([&] { files().openTree(path.string()); }), Site::TreeRead) << path;
  }
}

#ifndef _WIN32
TEST_F(SourceTreeTest, AFileThatCannotBeOpenedIsAFailureOfTheTree) {
  put("locked.bin", "x");
  ::chmod((top() / "locked.bin").c_str(), 0);
  std::unique_ptr<SourceTree> tree = open();
  // Root opens any file: the open is tried as nobody, who may search the directories.
  const bool root = ::geteuid() == 0;
  if (root) {
    for (const fs::path& dir : {box_.work().parent_path(), box_.work(), top()}) {
      fs::permissions(dir, fs::perms::others_exec, fs::perm_options::add);
    }
    if (::seteuid(65534) != 0) GTEST_SKIP() << "cannot act as nobody";
  }
  const std::optional<Site> site = failureSite([&] { tree->open({}, "locked.bin"); });
  if (root) {
    const int back = ::seteuid(0);
    ASSERT_EQ(back, 0);
  }
  EXPECT_EQ(site, Site::TreeRead);
}
#endif

}  // namespace
}  // namespace morvik
