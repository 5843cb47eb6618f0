#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/source_tree.h"
#include "names/entry_name.h"

namespace morvik {

/// A file of an edited tree: where it stands below the top, spelt as it is there.
struct TreeFile {
  std::vector<std::string> directory;  // the directories from the top down
  std::string leaf;
  int64_t size = 0;
  /// False for a name that the host's spelling cannot give: a file or a directory that is
  /// never opened, and so never added.
  bool spelt = true;

  /// Its path below the top, "\" between parts.
  std::string path() const;
};

/// What stands in an edited tree where extraction would have placed an entry.
enum class Lookup {
  Found,       // a regular file
  NoFile,      // nothing, or a directory of its path is missing or is not one
  NotRegular,  // something that is not a regular file: a link, a pipe, a directory; or a
               // link where one of its directories should be
  NotPlaced,   // extraction does not place the name, so nothing in the tree is its file
};

/// An earlier extraction, edited, read back: each entry's file is found where extraction would
/// have placed it, and what is left over is new. Directories are matched ignoring letter case
/// (see foldCase), as extraction merges them, file names as the host compares them. Each
/// directory is listed once, when an entry first reaches it, and nothing is reached through a
/// link.
class EditedTree {
 public:
  /// How the host treats the names it is given to make.
  struct HostNames {
    bool caseBlind = false;  // names that differ only in letter case are one
    bool trimmed = false;    // dots and blanks at a name's end are dropped
  };

  /// While a directory is listed, `listing` holds its path below the top, for what a failure
  /// names.
  EditedTree(SourceTree& tree, HostNames host, std::vector<std::string>* listing = nullptr);
  ~EditedTree();
  EditedTree(const EditedTree&) = delete;
  EditedTree& operator=(const EditedTree&) = delete;

  /// Finds the file of entry `index` and, when there is one, claims it for that entry: the
  /// entry that claimed it before, if any, is returned in `taken`, since extraction leaves the
  /// file with what the last entry of a name wrote.
  Lookup find(const EntryName& name, int64_t index, TreeFile& file, std::optional<int64_t>& taken);

  /// Every regular file of the tree that no entry claimed, in no particular order: all of the
  /// tree is listed for them. So is every name that the host cannot spell (see TreeItem), as a
  /// file that is not spelt.
  std::vector<TreeFile> unclaimed();

 private:
  struct Directory;
  Directory* child(Directory& parent, std::string_view part);
  void list(Directory& directory);
  /// A name of an entry's path as the host made it.
  std::string_view made(std::string_view part) const;
  std::string leafKey(std::string_view leaf) const;
  void gather(Directory& directory, std::vector<TreeFile>& files);

  SourceTree& tree_;
  HostNames host_;
  std::vector<std::string>* listing_;
  std::unique_ptr<Directory> top_;
};

}  // namespace morvik
