#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/source_tree.h"
#include "names/entry_name.h"
#include "names/name_table.h"
#include "names/text_store.h"

namespace morvik {

/// What stands in an edited tree where extraction would have placed an entry.
enum class Lookup {
  Found,       // a regular file
  NoFile,      // nothing, or a directory of its path is missing or is not one
  NotRegular,  // something that is not a regular file: a link, a pipe, a directory; or a
               // link where one of its directories should be
  NotPlaced,   // extraction does not place the name, so nothing in the tree is its file
};

/// An earlier extraction, edited, read back: each entry's file is found where extraction would
/// have placed it, and what is left over is new. Directories whose names fold alike (see
/// foldCase) are one directory, as extraction merges them, wherever they stand in the tree;
/// file names are compared as the host compares them. Each directory is listed once, when an
/// entry first reaches it, nothing is reached through a link, and nothing walks the tree by
/// calling itself.
///
/// Where a file system takes two names for one (one that ignores letter case, or drops a
/// trailing dot), a file extraction wrote under one name is listed under the other: an entry
/// that finds no file under its name asks the tree whether the name reaches one, and if it
/// does, finds it among the listed files by its identity. The identities are looked up once,
/// for the whole tree, the first time that happens.
///
/// What it keeps is what the tree holds, once: each name below its directory, with no path
/// kept per directory or per file.
class EditedTree {
 public:
  /// How the host treats the names it is given to make.
  struct HostNames {
    bool caseBlind = false;  // names that differ only in letter case are one
    bool trimmed = false;    // dots and blanks at a name's end are dropped
  };

  /// One name that a listing of the tree gave.
  using Item = uint32_t;

  /// Where an entry's file was looked for, and what stood there.
  struct Found {
    Lookup lookup = Lookup::NoFile;
    Item item = 0;                      // what stood there, for Found
    std::optional<int64_t> taken = {};  // the entry that had claimed the file before, if any
    /// It was found, or claimed before, by its identity under a name that extraction gave it
    /// but the tree's listing does not show: the file system took two names for one.
    bool sameFile = false;
  };

  /// When a directory below the top cannot be listed, the failure names it by its path: `top`,
  /// the tree's own path, then its parts, `separator` between them. The top's own failures are
  /// left for who opened the tree to name.
  EditedTree(SourceTree& tree, HostNames host, std::string top = {}, char separator = '\\');
  EditedTree(const EditedTree&) = delete;
  EditedTree& operator=(const EditedTree&) = delete;

  /// Finds the file of entry `index` and, when there is one, claims it for that entry: the
  /// entry that claimed it before is returned, since extraction leaves the file with what the
  /// last entry of a name wrote. What stands there but is not a regular file is claimed too,
  /// so that it is not told of again as a file left over.
  Found find(const EntryName& name, int64_t index);

  /// Every item of the tree that no entry claimed and that is not a directory, in no
  /// particular order: all of the tree is listed for them.
  std::vector<Item> unclaimed();

  ItemKind kindOf(Item item) const { return items_[item].kind; }
  int64_t sizeOf(Item item) const { return items_[item].size; }
  /// False for a name that the host's spelling cannot give (see TreeItem).
  bool speltOf(Item item) const { return items_[item].spelt; }
  /// Its own name, as its directory's listing gave it.
  std::string_view nameOf(Item item) const;
  /// Its path below the top as it stands there, `separator` between parts.
  std::string pathOf(Item item, char separator = '\\') const;
  /// Whether a part of its path holds "\", which a stored name would take for a separator.
  bool holdsBackslash(Item item) const;
  /// Whether `a`'s path, as pathOf gives it, comes before `b`'s in byte order; neither path is
  /// built, unless a part holds "\\".
  bool pathBefore(Item a, Item b) const;
  /// Opens it, as SourceTree::open does.
  std::unique_ptr<ReadFile> open(Item item);

  /// A directory as extraction makes it: the directories on disk below one folder whose names
  /// fold alike, as one. The top is kTopFolder; the rest are numbered from 1 as they are met.
  using Folder = uint32_t;
  static constexpr Folder kTopFolder = 0;
  /// The folder that holds it.
  Folder folderOf(Item item) const { return onDisk_[items_[item].directory].folder; }
  /// The folder that holds `folder`; the top for the top.
  Folder parentOf(Folder folder) const {
    return onDisk_[onDisk_[folders_[folder].firstOnDisk].parent].folder;
  }
  /// One more than the highest folder number met so far.
  std::size_t folderCount() const { return folders_.size(); }

 private:
  static constexpr uint32_t kTop = kTopFolder;  // the top, as a folder and as a directory on disk
  static constexpr int32_t kUnclaimed = -1;

  // A directory as extraction makes it: every directory on disk below the same folder whose
  // name folds alike. Its listing is complete once its parent folder's is.
  struct FolderRecord {
    uint32_t firstOnDisk;  // its first directory on disk; those after it follow `nextOnDisk`
    bool listed = false;
  };
  // A directory as it stands on disk.
  struct OnDisk {
    uint32_t parent;      // the directory on disk that holds it
    uint32_t depth;       // how many directories its path has below the top, itself included
    Item item;            // its name in its parent's listing
    uint32_t folder;      // the folder it is one of
    uint32_t nextOnDisk;  // the next directory on disk of its folder; kNone after the last
  };
  struct ItemRecord {
    uint32_t directory;  // the directory on disk that holds it
    uint32_t nameAt;     // its name in `names_`, which never moves
    uint16_t nameLength;
    ItemKind kind;
    bool spelt;
    bool claimedAsSameFile;  // the entry that claimed it found it by its identity
    int32_t claimedBy;       // the entry that claimed it, or kUnclaimed
    int64_t size;
  };

  /// The names of a directory's path on disk, from the top down; good until the next call.
  std::span<const std::string_view> partsOf(uint32_t directory);
  void list(uint32_t folder);
  void listOnDisk(uint32_t directory, uint32_t folder);
  /// A name of an entry's path as the host made it.
  std::string_view made(std::string_view part) const;
  std::string leafKey(std::string_view leaf) const;
  /// The listed file that the entry's name reaches under another name, claimed for entry
  /// `index`, if there is one; else NoFile. `folder` is the one its directory part names, if
  /// the listing has it.
  Found findSameFile(const EntryName& name, int64_t index, uint32_t folder);

  NameTable identities_;    // (0, FileId::key) -> item: every regular file, once asked for
  NameTable foldedLeaves_;  // (folder, folded name) -> item: the same files
  bool identified_ = false;

  SourceTree& tree_;
  HostNames host_;
  std::string top_;
  char separator_;
  std::deque<FolderRecord> folders_;
  std::deque<OnDisk> onDisk_;
  std::deque<ItemRecord> items_;
  TextStore names_;
  // The path of the directory that partsOf gave last, from the top down, so that the next
  // one is found from there: a walk goes from a directory to the ones below it and beside it.
  std::vector<uint32_t> chain_;
  std::vector<std::string_view> chainParts_;
  NameTable folderNames_;  // (parent folder, folded name) -> folder
  NameTable leaves_;       // (folder, leafKey) -> item
};

}  // namespace morvik
