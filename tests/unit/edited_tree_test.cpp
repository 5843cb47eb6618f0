#include "input/edited_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "host/failure.h"
#include "names/case_fold.h"

namespace morvik {
namespace {

/// A tree of names alone: "dir/" a directory, "name@" a link, "name" a file whose size is its
/// value. Every listing is counted; a listing of a directory in `refused` ("" for the top)
/// fails.
class NameTree final : public SourceTree {
 public:
  explicit NameTree(std::map<std::string, int64_t> items) : items_(std::move(items)) {}

  bool list(std::span<const std::string_view> path, const Each& each) override {
    std::string prefix;
    for (std::string_view part : path) prefix += std::string(part) + "/";
    if (!prefix.empty() && !items_.contains(prefix)) return false;
    if (refused.contains(prefix)) throw Failure(ErrorNumber::PermissionDenied, Site::TreeRead);
    ++listings;
    std::vector<std::pair<std::string, TreeItem>> found;
    for (const auto& [name, size] : items_) {
      if (!name.starts_with(prefix) || name == prefix) continue;
      std::string rest = name.substr(prefix.size());
      const std::size_t slash = rest.find('/');
      if (slash != std::string::npos && slash + 1 != rest.size()) continue;  // deeper down
      ItemKind kind = ItemKind::File;
      if (rest.ends_with('/')) kind = ItemKind::Directory;
      if (rest.ends_with('@')) kind = ItemKind::Other;
      if (kind != ItemKind::File) rest.pop_back();
      found.push_back({rest, {{}, kind, size}});
    }
    std::reverse(found.begin(), found.end());  // in no particular order
    for (auto& [name, item] : found) {
      item.name = name;
      each(item);
    }
    return true;
  }

  std::unique_ptr<ReadFile> open(std::span<const std::string_view>, std::string_view) override {
    return nullptr;
  }

  /// Where `blind` is set, as FAT's file systems: a name reaches the file whose name is the
  /// same but for letter case and dots at the end of each part.
  std::optional<FileId> identify(std::span<const std::string_view> path,
                                 std::string_view leaf) override {
    if (!blind) return std::nullopt;
    const auto plain = [](std::string_view part) {
      std::string made = foldCase(part);
      while (!made.empty() && made.back() == '.') made.pop_back();
      return made;
    };
    std::string asked;
    for (std::string_view part : path) asked += plain(part) + "/";
    asked += plain(leaf);
    for (const auto& [name, size] : items_) {
      std::string listed;
      std::size_t from = 0;
      for (std::size_t slash = name.find('/'); slash != std::string::npos;
           from = slash + 1, slash = name.find('/', from)) {
        listed += plain(std::string_view(name).substr(from, slash - from)) + "/";
      }
      listed += plain(std::string_view(name).substr(from));
      if (listed == asked) return FileId{1, std::hash<std::string>{}(name)};
    }
    return std::nullopt;
  }

  int listings = 0;
  bool blind = false;
  std::set<std::string> refused;

 private:
  std::map<std::string, int64_t> items_;
};

struct Found {
  Lookup lookup = Lookup::NoFile;
  std::string path = {};
  std::optional<int64_t> taken = {};
  bool operator==(const Found&) const = default;
};

Found find(EditedTree& tree, std::string_view name, int64_t index = 0) {
  const EditedTree::Found found = tree.find(EntryName(name, nullptr), index);
  return {found.lookup, found.lookup == Lookup::Found ? tree.pathOf(found.item) : "", found.taken};
}

void PrintTo(const Found& found, std::ostream* out) {
  *out << static_cast<int>(found.lookup) << " '" << found.path << "'";
  if (found.taken) *out << " taken from " << *found.taken;
}

const std::map<std::string, int64_t> kTree = {{"MEDIA/", 0},        {"MEDIA/title.bmp", 70},
                                              {"MEDIA/Sounds/", 0}, {"MEDIA/Sounds/click.wav", 52},
                                              {"readme.txt", 39},   {"Readme.txt", 1},
                                              {"link@", 0},         {"dir/", 0},
                                              {"dir/a", 3},         {"Dir/", 0},
                                              {"Dir/b", 4},         {"unseen/", 0},
                                              {"unseen/deep/", 0},  {"unseen/deep/new.dat", 5},
                                              {"linked@", 0}};

TEST(EditedTree, FindsEachEntryWhereExtractionPlacedIt) {
  struct Case {
    std::string_view name;
    Found caseKept;   // a host that keeps names apart by letter case
    Found caseBlind;  // one that takes them for one, and drops dots and blanks at their end
  };
  const Case cases[] = {
      {"media\\title.bmp",
       {Lookup::Found, "MEDIA\\title.bmp"},
       {Lookup::Found, "MEDIA\\title.bmp"}},
      {"Media\\SOUNDS\\click.wav",
       {Lookup::Found, "MEDIA\\Sounds\\click.wav"},
       {Lookup::Found, "MEDIA\\Sounds\\click.wav"}},
      {"media\\TITLE.BMP", {Lookup::NoFile}, {Lookup::Found, "MEDIA\\title.bmp"}},
      {"readme.txt", {Lookup::Found, "readme.txt"}, {Lookup::Found, "Readme.txt"}},
      {"media\\gone.bmp", {Lookup::NoFile}, {Lookup::NoFile}},
      {"nowhere\\a", {Lookup::NoFile}, {Lookup::NoFile}},
      {"readme.txt\\a", {Lookup::NoFile}, {Lookup::NoFile}},  // a file on the way
      {"link", {Lookup::NotRegular}, {Lookup::NotRegular}},
      {"linked\\x", {Lookup::NotRegular}, {Lookup::NotRegular}},  // never through a link
      {"media", {Lookup::NoFile}, {Lookup::NotRegular}},          // a directory, to one host
      // Directories whose names fold alike are one: a file is found in any of them.
      {"DIR\\b", {Lookup::Found, "Dir\\b"}, {Lookup::Found, "Dir\\b"}},
      {"dir\\a", {Lookup::Found, "dir\\a"}, {Lookup::Found, "dir\\a"}},
      {"Dir\\b", {Lookup::Found, "Dir\\b"}, {Lookup::Found, "Dir\\b"}},
      // Windows makes "MEDIA." as "MEDIA", and "title.bmp " as "title.bmp".
      {"MEDIA.\\title.bmp ", {Lookup::NoFile}, {Lookup::Found, "MEDIA\\title.bmp"}},
      {"..\\readme.txt", {Lookup::NotPlaced}, {Lookup::NotPlaced}},
      {"a:b", {Lookup::NotPlaced}, {Lookup::NotPlaced}},
      {"", {Lookup::NotPlaced}, {Lookup::NotPlaced}},
  };
  for (bool caseBlind : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (caseBlind ? ", names ignoring case" : ""));
      NameTree names(kTree);
      EditedTree tree(names, {caseBlind, caseBlind});
      EXPECT_EQ(find(tree, c.name), caseBlind ? c.caseBlind : c.caseKept);
    }
  }
}

TEST(EditedTree, TheLastEntryOfANameTakesItsFileAndTheRestIsNew) {
  NameTree names(kTree);
  EditedTree tree(names, {});
  EXPECT_EQ(find(tree, "media\\title.bmp", 0), (Found{Lookup::Found, "MEDIA\\title.bmp"}));
  EXPECT_EQ(find(tree, "MEDIA\\title.bmp", 3), (Found{Lookup::Found, "MEDIA\\title.bmp", 0}));
  EXPECT_EQ(find(tree, "readme.txt", 4), (Found{Lookup::Found, "readme.txt"}));
  const int listedByEntries = names.listings;
  EXPECT_EQ(listedByEntries, 2);  // the top and MEDIA, each once

  std::vector<std::string> rest;
  for (EditedTree::Item item : tree.unclaimed()) {
    rest.push_back(tree.pathOf(item) + " " + std::to_string(tree.sizeOf(item)));
  }
  std::sort(rest.begin(), rest.end());
  EXPECT_EQ(rest, (std::vector<std::string>{"Dir\\b 4", "MEDIA\\Sounds\\click.wav 52",
                                            "Readme.txt 1", "dir\\a 3", "link 0", "linked 0",
                                            "unseen\\deep\\new.dat 5"}));
}

TEST(EditedTree, ANameTheFileSystemTookForAnotherFindsItsFileByItsIdentity) {
  // exFAT kept readme.txt for README.TXT, and made dotdir. as dotdir: the later entry takes
  // the file, which is then no new one. A file system that tells names apart has none there.
  for (const bool blind : {true, false}) {
    SCOPED_TRACE(blind ? "case-blind" : "telling case");
    NameTree names({{"readme.txt", 5}, {"dotdir/", 0}, {"dotdir/x.txt", 1}, {"other.txt", 2}});
    names.blind = blind;
    EditedTree tree(names, {});
    EXPECT_EQ(find(tree, "readme.txt", 0), (Found{Lookup::Found, "readme.txt"}));
    const EditedTree::Found upper = tree.find(EntryName("README.TXT", nullptr), 1);
    const EditedTree::Found dotted = tree.find(EntryName("dotdir.\\x.txt", nullptr), 2);
    EXPECT_EQ(find(tree, "gone.txt", 3), (Found{Lookup::NoFile}));
    std::vector<std::string> rest;
    for (EditedTree::Item item : tree.unclaimed()) rest.push_back(tree.pathOf(item));
    std::sort(rest.begin(), rest.end());
    if (blind) {
      EXPECT_EQ(upper.lookup, Lookup::Found);
      EXPECT_EQ(tree.pathOf(upper.item), "readme.txt");
      EXPECT_EQ(upper.taken, 0);
      EXPECT_TRUE(upper.sameFile);
      EXPECT_EQ(dotted.lookup, Lookup::Found);
      EXPECT_EQ(tree.pathOf(dotted.item), "dotdir\\x.txt");
      EXPECT_FALSE(dotted.taken);
      EXPECT_EQ(rest, std::vector<std::string>{"other.txt"});
    } else {
      EXPECT_EQ(upper.lookup, Lookup::NoFile);
      EXPECT_EQ(dotted.lookup, Lookup::NoFile);
      EXPECT_EQ(rest, (std::vector<std::string>{"dotdir\\x.txt", "other.txt"}));
    }
  }
}

TEST(EditedTree, PathsCompareInTheByteOrderOfTheWholePathWithoutBeingBuilt) {
  // Blanks and dots sort before the "\" between parts, other bytes after it, whatever the
  // depth at which two paths part; a name that holds "\" is compared in full.
  NameTree names({{"a/", 0},
                  {"a/x", 1},
                  {"a/deep/", 0},
                  {"a/deep/x", 1},
                  {"a b/", 0},
                  {"a b/x", 1},
                  {"a.txt", 1},
                  {"a]", 1},
                  {"ab", 1},
                  {"a\\c", 1},
                  {"a\\b/", 0},
                  {"a\\b/x", 1},
                  {"b/", 0},
                  {"b/a/", 0},
                  {"b/a/deep/", 0},
                  {"b/a/deep/y", 1},
                  {"b/a b", 1},
                  {"\xE9", 1}});
  EditedTree tree(names, {});
  std::vector<EditedTree::Item> items = tree.unclaimed();
  std::vector<std::string> byPath;
  for (EditedTree::Item item : items) byPath.push_back(tree.pathOf(item));
  std::sort(byPath.begin(), byPath.end());
  std::sort(items.begin(), items.end(),
            [&tree](EditedTree::Item a, EditedTree::Item b) { return tree.pathBefore(a, b); });
  std::vector<std::string> byParts;
  for (EditedTree::Item item : items) byParts.push_back(tree.pathOf(item));
  EXPECT_EQ(byParts, byPath);
}

TEST(EditedTree, ADirectoryThatCannotBeListedIsNamedByItsPath) {
  // The top's own failure is left for who opened the tree to name.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a/b/", "T/a/b"}, {"a/", "T/a"}, {"", ""}};
  for (const auto& [refused, path] : cases) {
    SCOPED_TRACE(refused);
    NameTree tree({{"a/", 0}, {"a/b/", 0}, {"a/b/x", 1}, {"y", 2}});
    tree.refused = {refused};
    EditedTree edited(tree, {}, "T", '/');
    try {
      edited.unclaimed();
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.path, path);
    }
  }
}

}  // namespace
}  // namespace morvik
