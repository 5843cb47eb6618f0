#include "input/edited_tree.h"

#include <algorithm>
#include <new>
#include <utility>

#include "host/failure.h"
#include "names/case_fold.h"
#include "names/parts.h"
#include "names/placeable.h"

namespace morvik {

EditedTree::EditedTree(SourceTree& tree, HostNames host, std::string top, char separator)
    : tree_(tree), host_(host), top_(std::move(top)), separator_(separator) {
  folders_.push_back({kTop});
  onDisk_.push_back({kTop, 0, 0, kTop, NameTable::kNone});
}

std::string_view EditedTree::nameOf(Item item) const {
  const ItemRecord& record = items_[item];
  return names_.at(record.nameAt, record.nameLength);
}

std::span<const std::string_view> EditedTree::partsOf(uint32_t directory) {
  // Up from the directory to where its path meets the last one.
  std::vector<uint32_t> up;
  uint32_t at = directory;
  for (; at != kTop; at = onDisk_[at].parent) {
    const uint32_t depth = onDisk_[at].depth;
    if (depth <= chain_.size() && chain_[depth - 1] == at) break;
    up.push_back(at);
  }
  const std::size_t kept = at == kTop ? 0 : onDisk_[at].depth;
  chain_.resize(kept);
  chainParts_.resize(kept);
  for (auto below = up.rbegin(); below != up.rend(); ++below) {
    chain_.push_back(*below);
    chainParts_.push_back(nameOf(onDisk_[*below].item));
  }
  return chainParts_;
}

std::string EditedTree::pathOf(Item item, char separator) const {
  // Filled from its end, walking up from the file.
  std::size_t length = nameOf(item).size();
  for (uint32_t at = items_[item].directory; at != kTop; at = onDisk_[at].parent) {
    length += nameOf(onDisk_[at].item).size() + 1;
  }
  std::string path(length, separator);
  std::size_t end = length;
  const auto put = [&](std::string_view name) {
    end -= name.size();
    path.replace(end, name.size(), name);
    if (end > 0) --end;  // the separator before it
  };
  put(nameOf(item));
  for (uint32_t at = items_[item].directory; at != kTop; at = onDisk_[at].parent) {
    put(nameOf(onDisk_[at].item));
  }
  return path;
}

bool EditedTree::holdsBackslash(Item item) const {
  for (uint32_t at = items_[item].directory; at != kTop; at = onDisk_[at].parent) {
    if (nameOf(onDisk_[at].item).find('\\') != std::string_view::npos) return true;
  }
  return nameOf(item).find('\\') != std::string_view::npos;
}

bool EditedTree::pathBefore(Item a, Item b) const {
  if (a == b) return false;
  struct Step {
    std::string_view name;
    uint32_t parent;
    uint32_t depth;
  };
  const std::optional<bool> before = beforeInTree(
      nameOf(a), items_[a].directory, nameOf(b), items_[b].directory, [this](uint32_t at) {
        const OnDisk& directory = onDisk_[at];
        return Step{nameOf(directory.item), directory.parent, directory.depth};
      });
  return before ? *before : pathOf(a) < pathOf(b);
}

std::unique_ptr<ReadFile> EditedTree::open(Item item) {
  return tree_.open(partsOf(items_[item].directory), nameOf(item));
}

std::string_view EditedTree::made(std::string_view part) const {
  if (host_.trimmed) {
    while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.remove_suffix(1);
  }
  return part;
}

std::string EditedTree::leafKey(std::string_view leaf) const {
  return host_.caseBlind ? foldCase(leaf) : std::string(leaf);
}

void EditedTree::list(uint32_t folder) {
  if (folders_[folder].listed) return;
  folders_[folder].listed = true;
  for (uint32_t at = folders_[folder].firstOnDisk; at != NameTable::kNone;
       at = onDisk_[at].nextOnDisk) {
    listOnDisk(at, folder);
  }
}

void EditedTree::listOnDisk(uint32_t directory, uint32_t folder) {
  const std::span<const std::string_view> parts = partsOf(directory);
  const std::size_t first = items_.size();
  try {
    tree_.list(parts, [&](const TreeItem& item) {
      if (item.name.size() > UINT16_MAX || items_.size() >= NameTable::kNone) {
        throw std::bad_alloc();
      }
      items_.push_back({directory, names_.keep(item.name), static_cast<uint16_t>(item.name.size()),
                        item.kind, item.spelt, false, kUnclaimed, item.size});
    });
  } catch (Failure& failure) {
    if (!parts.empty()) {
      std::string path = top_;
      for (std::string_view part : parts) (path += separator_) += part;
      failure.concerns(path);
    }
    throw;
  }

  // In byte order, so that of two names that fold alike the first is the one matched.
  const auto begin = items_.begin() + static_cast<std::ptrdiff_t>(first);
  std::sort(begin, items_.end(), [this](const ItemRecord& a, const ItemRecord& b) {
    return names_.at(a.nameAt, a.nameLength) < names_.at(b.nameAt, b.nameLength);
  });
  for (std::size_t i = first; i < items_.size(); ++i) {
    const auto item = static_cast<Item>(i);
    const std::string_view name = nameOf(item);
    leaves_.insert(folder, leafKey(name), item);
    if (items_[i].kind != ItemKind::Directory) continue;
    // A directory joins the folder below this one that its name folds to, as one more
    // directory on disk of it: the last, so that the folder's first stays the first met.
    const auto onDisk = static_cast<uint32_t>(onDisk_.size());
    const auto [below, added] =
        folderNames_.insert(folder, foldCase(name), static_cast<uint32_t>(folders_.size()));
    onDisk_.push_back({directory, onDisk_[directory].depth + 1, item, below, NameTable::kNone});
    if (added) {
      folders_.push_back({onDisk});
      continue;
    }
    uint32_t last = folders_[below].firstOnDisk;
    while (onDisk_[last].nextOnDisk != NameTable::kNone) last = onDisk_[last].nextOnDisk;
    onDisk_[last].nextOnDisk = onDisk;
  }
}

EditedTree::Found EditedTree::find(const EntryName& name, int64_t index) {
  if (!isPlaceableEntryName(name.text())) return {Lookup::NotPlaced};
  uint32_t folder = kTop;
  const std::vector<NamePiece>& parts = name.parts();
  for (auto part = parts.begin(); part + 1 != parts.end(); ++part) {
    list(folder);
    const uint32_t below = folderNames_.find(folder, foldCase(made(part->text)));
    if (below == NameTable::kNone) {
      // A link where the directory should be is told apart from nothing at all.
      const Item item = leaves_.find(folder, leafKey(made(part->text)));
      if (item == NameTable::kNone) return findSameFile(name, index, NameTable::kNone);
      if (items_[item].kind != ItemKind::Other) return {Lookup::NoFile};
      items_[item].claimedBy = static_cast<int32_t>(index);
      return {Lookup::NotRegular, item};
    }
    folder = below;
  }
  list(folder);
  const Item item = leaves_.find(folder, leafKey(made(name.leaf().text)));
  if (item == NameTable::kNone) return findSameFile(name, index, folder);
  ItemRecord& record = items_[item];
  const int32_t before = std::exchange(record.claimedBy, static_cast<int32_t>(index));
  const bool sameFile = std::exchange(record.claimedAsSameFile, false);
  if (record.kind != ItemKind::File) return {Lookup::NotRegular, item};
  Found found{Lookup::Found, item};
  if (before != kUnclaimed) {
    found.taken = before;
    found.sameFile = sameFile;
  }
  return found;
}

EditedTree::Found EditedTree::findSameFile(const EntryName& name, int64_t index, uint32_t folder) {
  // Asked of the name as extraction made it; on a file system that tells each name its own
  // file, nothing stands there.
  std::vector<std::string_view> path;
  const std::vector<NamePiece>& parts = name.parts();
  for (auto part = parts.begin(); part + 1 != parts.end(); ++part) path.push_back(made(part->text));
  const std::optional<FileId> id = tree_.identify(path, made(name.leaf().text));
  if (!id) return {Lookup::NoFile};
  if (!identified_) {
    identified_ = true;
    for (uint32_t folder = 0; folder < folders_.size(); ++folder) list(folder);
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (items_[i].kind != ItemKind::File) continue;
      const auto item = static_cast<Item>(i);
      if (const std::optional<FileId> its =
              tree_.identify(partsOf(items_[i].directory), nameOf(item))) {
        identities_.insert(0, its->key(), item);
      }
      foldedLeaves_.insert(folderOf(item), foldCase(nameOf(item)), item);
    }
  }
  Item item = identities_.find(0, id->key());
  // A file system that numbers a file anew for each name it is asked by (FUSE's exFAT does)
  // tells nothing by the identity: the file is the one of the name, letter case aside.
  if (item == NameTable::kNone && folder != NameTable::kNone) {
    item = foldedLeaves_.find(folder, foldCase(made(name.leaf().text)));
  }
  if (item == NameTable::kNone) return {Lookup::NoFile};
  ItemRecord& record = items_[item];
  const int32_t before = std::exchange(record.claimedBy, static_cast<int32_t>(index));
  record.claimedAsSameFile = true;
  Found found{Lookup::Found, item};
  if (before != kUnclaimed) {
    found.taken = before;
    found.sameFile = true;
  }
  return found;
}

std::vector<EditedTree::Item> EditedTree::unclaimed() {
  // Folders are numbered as they are met, so that listing each in turn lists the folders
  // below it before the loop gets there.
  for (uint32_t folder = 0; folder < folders_.size(); ++folder) list(folder);
  std::vector<Item> left;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const ItemRecord& record = items_[i];
    if (record.kind != ItemKind::Directory && record.claimedBy == kUnclaimed) {
      left.push_back(static_cast<Item>(i));
    }
  }
  return left;
}

}  // namespace morvik
