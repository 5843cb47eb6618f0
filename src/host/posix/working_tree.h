#pragma once

// The current directory that the directory steps and the file services of one host share. It
// is kept as a chain of directories below the start directory, each known by its parent and
// its own name, so the process itself never changes directory:
// - the output directory (a component at the top) is opened once, when the run makes or finds
//   it, and held until the run ends: no later step looks its name up again, so renaming it
//   and putting a link in its place in the middle of a run redirects nothing;
// - no link is followed below it, so nothing is ever written outside the output directory;
// - a directory's descriptor is opened from its parent's, and kept while the run may need it,
//   up to the tree's share of open files; one that was closed is opened again from its nearest open
//   ancestor, and going up from a directory uses its "..", checked by device and inode against
//   the parent it stands for. Each step costs a constant number of calls, whatever the depth;
// - the descriptors need search permission only, so a start directory that cannot be listed
//   serves as well as any.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/failure.h"
#include "host/posix/file_system_ways.h"
#include "host/posix/unfinished_files.h"
#include "host/standing.h"
#include "names/keyed_hash.h"

namespace morvik::posix {

/// Where a name's last component lives.
struct Place {
  int dir = -1;  // the directory that holds `leaf`, opened; AT_FDCWD for the start directory
  std::string leaf;
  bool atTop = false;  // `leaf` sits in the start directory: it is the output directory itself
  Standing standing = Standing::Found;  // Found when `dir` was found; else why not
  // Which open of a directory `dir` is, told apart from every other of the tree's opens in
  // the run, even one that got the same descriptor; 0 for the start directory.
  uint64_t opened = 0;
  FileSystemWays ways;  // of the file system that `dir` is on
};

/// The directories of a host's current directory and of the output tree below it, each held
/// open while a step may need it, at most `bound` of them at once but for the output
/// directory and those that hold a file recorded in `unfinished`, which stay open. Owns their
/// descriptors and closes them when it goes. What cannot be opened is told by the answers;
/// only a process with no descriptor left (EMFILE, ENFILE) is the run's end, never a
/// directory's: each call that opens throws Failure ("Too many files", with the host's error
/// code) at the `site` of the step it serves then.
class WorkingTree {
 public:
  WorkingTree(const UnfinishedFiles& unfinished, std::size_t bound);
  ~WorkingTree();
  WorkingTree(const WorkingTree&) = delete;
  WorkingTree& operator=(const WorkingTree&) = delete;

  /// Finds the directory that holds the last component of `name` ("\" between components),
  /// relative to the current directory. Its descriptor stays open at least until the next
  /// call of the tree.
  Place locate(std::string_view name, Site site);
  /// The directory `name` itself, relative to the current directory, opened; -1 when it is
  /// not there or not a directory, with `standing` set to why.
  int directory(std::string_view name, Standing& standing, Site site);
  /// Starts afresh from the process's current directory: for a new run. Every directory held
  /// is let go of.
  void reset();
  /// Makes `name`, relative to the current directory, the current directory.
  bool enter(std::string_view name, Site site);
  /// Returns to the directory that the innermost open `enter` left; false when there is none.
  bool leave();
  /// The directory `leaf` of the start directory has just been made (`made`) or found: it is
  /// opened now and held for the rest of the run. What the run made may not be a link.
  void holdTop(std::string_view leaf, bool made, Site site);
  /// Whether the directory `leaf` of the start directory is held.
  bool holdsTop(std::string_view leaf) const;

 private:
  /// A directory below the start directory, by its parent and its name there.
  struct Node {
    Node* parent = nullptr;             // null for the start directory
    const std::string* name = nullptr;  // its key's
    uint64_t opened = 0;                // which open `fd` is (see Place::opened)
    dev_t device = 0;                   // identity, once opened
    ino_t inode = 0;
    FileSystemWays ways;    // of its file system, once opened
    int fd = -1;            // open descriptor, or -1
    int children = 0;       // nodes below it
    int uses = 0;           // on the chain of entered directories
    bool held = false;      // the output directory: never closed while the run lasts
    bool settled = false;   // a top directory whose one open has been tried
    Node* newer = nullptr;  // the list of closable open nodes, most recently used first
    Node* older = nullptr;
  };
  struct Key {
    const Node* parent;
    std::string name;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    KeyedTextHash text;
    std::size_t operator()(const Key& key) const;
  };

  Node* current() { return entered_.empty() ? &start_ : entered_.back(); }
  /// The node of `name` below `parent`, made when it is new.
  Node* child(Node* parent, std::string_view name);
  /// The node of the directory that `name` names below `from`, its last component included
  /// when `whole`; null when a component cannot name a directory below the output directory.
  Node* walk(std::string_view name, bool whole);
  /// The node's descriptor, opened when it is closed; -1, with `standing` set, when it cannot
  /// be opened as a directory.
  int open(Node* node, Standing& standing, Site site);
  /// Opens `node` from its parent's descriptor `parentFd`.
  int openFrom(Node* node, int parentFd, Standing& standing, Site site);
  /// Opens the parent of `below` through the ".." of `below`'s open descriptor, taking it only
  /// when it is the directory the parent was; false otherwise.
  bool reopenAbove(Node* below);
  void remember(Node* node, int fd);
  /// Gives `node` the open descriptor `fd`.
  void take(Node* node, int fd);
  void touch(Node* node);
  void unlist(Node* node);
  void close(Node* node);
  /// Drops `node` and then its ancestors while nothing keeps them.
  void prune(Node* node);
  bool pinned(int fd) const;
  void clear();

  Node start_;                  // the start directory: AT_FDCWD
  std::vector<Node*> entered_;  // the directories each `enter` made current, innermost last
  std::unordered_map<Key, Node, KeyHash> nodes_;
  Node* newest_ = nullptr;  // closable open nodes, most recently used first
  Node* oldest_ = nullptr;
  std::size_t open_ = 0;  // closable open nodes
  // The directory the last walk ended at, and the text and directory it began from: an entry
  // looks its directory up several times over (what stands at its name, its temp file, the
  // move into place).
  std::string lastWalked_;
  Node* lastFrom_ = nullptr;
  Node* lastFound_ = nullptr;
  const std::size_t bound_;            // how many may be open at once
  uint64_t opens_ = 0;                 // directories opened so far
  const UnfinishedFiles& unfinished_;  // whose directories stay open
  FileSystemKinds kinds_;              // the ways of each device that a directory is on
};

}  // namespace morvik::posix
