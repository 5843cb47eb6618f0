/*
 * Checks how names stored in the input are matched to files of an edited tree, and which files are
 * left over as new. A fake tree serves listings from a map of names, and `EditedTree` looks each
 * entry up through it under both kinds of host rules. The tree remembers which entry took which
 * file, so the order of look-ups matters within one `EditedTree`, and each table case gets its
 * own.
 */
#include "input/edited_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "names/case_fold.h"

namespace morvik {
namespace {

/// A tree of names alone: "dir/" a directory, "name@" a link, "name" a file whose size is its
/// value. Every listing is counted.
class NameTree final : public SourceTree {
 public:
  explicit NameTree(std::map<std::string, int64_t> items) : items_(std::move(items)) {}

  // Directories are found by their exact key with a slash at the end, so a path through a file, a
  // link or a missing directory, or one in another letter case, gives no listing. Any folding of
  // names has to come from `EditedTree`.
  std::optional<std::vector<TreeItem>> list(std::span<const std::string> path) override {
    std::string prefix;
    for (const std::string& part : path) prefix += part + "/";
    if (!prefix.empty() && !items_.contains(prefix)) return std::nullopt;
    ++listings;
    std::vector<TreeItem> found;
    for (const auto& [name, size] : items_) {
      // The map holds whole paths, so the directory's own key starts with the prefix too and has
      // to be passed over.
      if (!name.starts_with(prefix) || name == prefix) continue;
      std::string rest = name.substr(prefix.size());
      const std::size_t slash = rest.find('/');
      // A slash at the very end marks a directory of this level, as in `Sounds/`; one before the
      // end, as in `Sounds/click.wav`, means the item belongs to a lower listing.
      if (slash != std::string::npos && slash + 1 != rest.size()) continue;  // deeper down
      ItemKind kind = ItemKind::File;
      if (rest.ends_with('/')) kind = ItemKind::Directory;
      if (rest.ends_with('@')) kind = ItemKind::Other;
      // The mark only tells the kind and is no part of the name, so it comes off before the item
      // is listed.
      if (kind != ItemKind::File) rest.pop_back();
      found.push_back({rest, kind, size});
    }
    std::reverse(found.begin(), found.end());  // in no particular order
    return found;
  }

  // Matching goes by names and sizes alone, so no test here needs a file's bytes.
  std::unique_ptr<ReadFile> open(std::span<const std::string>, const std::string&) override {
    return nullptr;
  }

  int listings = 0;

 private:
  std::map<std::string, int64_t> items_;
};

// The defaults let the table write `{Lookup::NoFile}` for a miss, with an empty path and no
// earlier taker.
struct Found {
  Lookup lookup = Lookup::NoFile;
  std::string path = {};
  std::optional<int64_t> taken = {};
  bool operator==(const Found&) const = default;
};

// The path is read only after a hit, so misses compare equal whatever `file` holds. `taken`
// carries the index of an earlier entry that had the same file.
Found find(EditedTree& tree, std::string_view name, int64_t index = 0) {
  const EntryName entry(name, nullptr);
  TreeFile file;
  std::optional<int64_t> taken;
  const Lookup lookup = tree.find(entry, index, file, taken);
  return {lookup, lookup == Lookup::Found ? file.path() : "", taken};
}

// GoogleTest finds this by its name and argument type, and prints a failed comparison with it in
// place of raw bytes.
void PrintTo(const Found& found, std::ostream* out) {
  *out << static_cast<int>(found.lookup) << " '" << found.path << "'";
  if (found.taken) *out << " taken from " << *found.taken;
}

// Two pairs differ only in letter case, `readme.txt` with `Readme.txt` and `dir/` with `Dir/`, to
// show which one a look-up settles on.
const std::map<std::string, int64_t> kTree = {
    {"MEDIA/", 0},          {"MEDIA/title.bmp", 70}, {"MEDIA/Sounds/", 0},
    {"MEDIA/Sounds/click.wav", 52}, {"readme.txt", 39}, {"Readme.txt", 1},
    {"link@", 0},           {"dir/", 0},             {"dir/a", 3},
    {"Dir/", 0},            {"Dir/b", 4},            {"unseen/", 0},
    {"unseen/deep/", 0},    {"unseen/deep/new.dat", 5}, {"linked@", 0}};

TEST(EditedTree, FindsEachEntryWhereExtractionPlacedIt) {
  struct Case {
    std::string_view name;
    Found caseKept;   // a host that keeps names apart by letter case
    Found caseBlind;  // one that takes them for one, and drops dots and blanks at their end
  };
  // Directories match ignoring case in both columns, but the file's own name does so only in the
  // second. There `readme.txt` finds `Readme.txt`, because R (0x52) sorts before r (0x72), even
  // though the fake lists them the other way round.
  const Case cases[] = {
      {"media\\title.bmp", {Lookup::Found, "MEDIA\\title.bmp"}, {Lookup::Found, "MEDIA\\title.bmp"}},
      {"Media\\SOUNDS\\click.wav", {Lookup::Found, "MEDIA\\Sounds\\click.wav"},
       {Lookup::Found, "MEDIA\\Sounds\\click.wav"}},
      {"media\\TITLE.BMP", {Lookup::NoFile}, {Lookup::Found, "MEDIA\\title.bmp"}},
      {"readme.txt", {Lookup::Found, "readme.txt"}, {Lookup::Found, "Readme.txt"}},
      {"media\\gone.bmp", {Lookup::NoFile}, {Lookup::NoFile}},
      {"nowhere\\a", {Lookup::NoFile}, {Lookup::NoFile}},
      {"readme.txt\\a", {Lookup::NoFile}, {Lookup::NoFile}},  // a file on the way
      {"link", {Lookup::NotRegular}, {Lookup::NotRegular}},
      {"linked\\x", {Lookup::NotRegular}, {Lookup::NotRegular}},  // never through a link
      {"media", {Lookup::NoFile}, {Lookup::NotRegular}},  // a directory, to one host
      // Of two directories whose names fold alike, the first in byte order is matched.
      {"DIR\\b", {Lookup::Found, "Dir\\b"}, {Lookup::Found, "Dir\\b"}},
      {"dir\\a", {Lookup::NoFile}, {Lookup::NoFile}},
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
      // A new tree for each case keeps a file taken by one case from showing up as `taken` in the
      // next.
      EditedTree tree(names, {caseBlind, caseBlind});
      EXPECT_EQ(find(tree, c.name), caseBlind ? c.caseBlind : c.caseKept);
    }
  }
}

TEST(EditedTree, TheLastEntryOfANameTakesItsFileAndTheRestIsNew) {
  NameTree names(kTree);
  EditedTree tree(names, {});
  EXPECT_EQ(find(tree, "media\\title.bmp", 0), (Found{Lookup::Found, "MEDIA\\title.bmp"}));
  // Entry 3 spells the directory in another case but reaches the file entry 0 had, so it takes the
  // file over and index 0 is reported.
  EXPECT_EQ(find(tree, "MEDIA\\title.bmp", 3), (Found{Lookup::Found, "MEDIA\\title.bmp", 0}));
  EXPECT_EQ(find(tree, "readme.txt", 4), (Found{Lookup::Found, "readme.txt"}));
  // Read before `unclaimed()`, which has to list the remaining directories and would raise the
  // count.
  const int listedByEntries = names.listings;
  EXPECT_EQ(listedByEntries, 2);  // the top and MEDIA, each once

  std::vector<std::string> rest;
  // The two claimed files and both links are absent. `Readme.txt` stays, since the default rules
  // keep it apart from the claimed `readme.txt`.
  for (const TreeFile& file : tree.unclaimed()) rest.push_back(file.path() + " " + std::to_string(file.size));
  std::sort(rest.begin(), rest.end());
  EXPECT_EQ(rest, (std::vector<std::string>{"Dir\\b 4", "MEDIA\\Sounds\\click.wav 52",
                                            "Readme.txt 1", "dir\\a 3",
                                            "unseen\\deep\\new.dat 5"}));
}

}  // namespace
}  // namespace morvik
