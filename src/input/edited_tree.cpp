#include "input/edited_tree.h"

#include <algorithm>
#include <utility>

#include "names/case_fold.h"
#include "names/placeable.h"

namespace morvik {

std::string TreeFile::path() const {
  std::string path;
  for (const std::string& part : directory) {
    path += part;
    path += '\\';
  }
  return path + leaf;
}

struct EditedTree::Directory {
  std::vector<std::string> path;  // from the top down, as spelt in the tree
  bool listed = false;
  std::vector<TreeItem> items;  // sorted by name, so that of two names that fold alike the
                                // first in byte order is the one matched
  std::unordered_map<std::string, std::unique_ptr<Directory>> directories;  // by folded name
  struct Leaf {
    const TreeItem* item;
    std::optional<int64_t> claimedBy;
  };
  std::unordered_map<std::string, Leaf> leaves;  // by leafKey
};

EditedTree::EditedTree(SourceTree& tree, HostNames host, std::vector<std::string>* listing)
    : tree_(tree), host_(host), listing_(listing), top_(std::make_unique<Directory>()) {}

EditedTree::~EditedTree() = default;

std::string_view EditedTree::made(std::string_view part) const {
  if (host_.trimmed) {
    while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.remove_suffix(1);
  }
  return part;
}

std::string EditedTree::leafKey(std::string_view leaf) const {
  return host_.caseBlind ? foldCase(leaf) : std::string(leaf);
}

void EditedTree::list(Directory& directory) {
  if (directory.listed) return;
  directory.listed = true;
  if (listing_ != nullptr) *listing_ = directory.path;
  std::optional<std::vector<TreeItem>> items = tree_.list(directory.path);
  if (listing_ != nullptr) listing_->clear();
  if (!items) return;
  directory.items = std::move(*items);
  std::sort(directory.items.begin(), directory.items.end(),
            [](const TreeItem& a, const TreeItem& b) { return a.name < b.name; });
  for (const TreeItem& item : directory.items) {
    if (item.kind == ItemKind::Directory) {
      auto [at, added] = directory.directories.try_emplace(foldCase(item.name));
      if (added) {
        at->second = std::make_unique<Directory>();
        at->second->path = directory.path;
        at->second->path.push_back(item.name);
      }
    }
    directory.leaves.try_emplace(leafKey(item.name), Directory::Leaf{&item, std::nullopt});
  }
}

EditedTree::Directory* EditedTree::child(Directory& parent, std::string_view part) {
  list(parent);
  auto found = parent.directories.find(foldCase(part));
  return found == parent.directories.end() ? nullptr : found->second.get();
}

Lookup EditedTree::find(const EntryName& name, int64_t index, TreeFile& file,
                        std::optional<int64_t>& taken) {
  taken.reset();
  if (!isPlaceableEntryName(name.text())) return Lookup::NotPlaced;
  Directory* at = top_.get();
  const std::vector<NamePiece>& parts = name.parts();
  for (auto part = parts.begin(); part + 1 != parts.end(); ++part) {
    Directory* below = child(*at, made(part->text));
    if (below == nullptr) {
      // A link where the directory should be is told apart from nothing at all.
      auto item = at->leaves.find(leafKey(made(part->text)));
      const bool other = item != at->leaves.end() && item->second.item->kind == ItemKind::Other;
      return other ? Lookup::NotRegular : Lookup::NoFile;
    }
    at = below;
  }
  list(*at);
  auto leaf = at->leaves.find(leafKey(made(name.leaf().text)));
  if (leaf == at->leaves.end()) return Lookup::NoFile;
  if (leaf->second.item->kind != ItemKind::File) return Lookup::NotRegular;
  taken = std::exchange(leaf->second.claimedBy, index);
  file.directory = at->path;
  file.leaf = leaf->second.item->name;
  file.size = leaf->second.item->size;
  return Lookup::Found;
}

void EditedTree::gather(Directory& directory, std::vector<TreeFile>& files) {
  list(directory);
  for (const TreeItem& item : directory.items) {
    if (item.kind == ItemKind::Directory) {
      Directory* below = directory.directories.at(foldCase(item.name)).get();
      // Of two directories whose names fold alike only the one matched is reached by name;
      // the other is read under its own spelling.
      if (below->path.back() == item.name) {
        gather(*below, files);
      } else {
        Directory other;
        other.path = directory.path;
        other.path.push_back(item.name);
        gather(other, files);
      }
      continue;
    }
    if (!item.spelt) {
      files.push_back({directory.path, item.name, 0, false});
      continue;
    }
    if (item.kind != ItemKind::File) continue;
    const Directory::Leaf& leaf = directory.leaves.at(leafKey(item.name));
    // Of two files whose names the host takes for one, the one matched stands for both.
    if (leaf.claimedBy || leaf.item != &item) continue;
    files.push_back({directory.path, item.name, item.size});
  }
}

std::vector<TreeFile> EditedTree::unclaimed() {
  std::vector<TreeFile> files;
  gather(*top_, files);
  return files;
}

}  // namespace morvik
