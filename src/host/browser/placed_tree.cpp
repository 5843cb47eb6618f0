/*
 * Keeps an output tree in memory whose files have sizes but no contents, and answers file, move
 * and directory requests from it. The services share one Tree: it resolves a name from the current
 * directory, and they then act on the node found. A new file appears in its directory at once,
 * flagged unfinished until a move clears the flag or a cleanup drops it. The output directory must
 * be entered before the files meant to lie below it are made, since entering changes where names
 * start. Requests that do not concern the tree go to the wrapped host.
 */
#include "host/browser/placed_tree.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string_view>
#include <utility>

#include "host/replacement_file.h"
#include "host/source_tree.h"
#include "names/temp_name.h"

namespace morvik::browser {
namespace {

// A directory uses `children` and a file uses `size`. The transparent comparison lets lookups take
// a string_view without building a string, and the map's order gives the order of listings.
struct Node {
  bool directory = false;
  bool unfinished = false;  // a file made and not yet moved to its final name
  int64_t size = 0;
  // A file's node is shared with the file open on it, which may outlive its name.
  std::map<std::string, std::shared_ptr<Node>, std::less<>> children;
};

std::shared_ptr<Node> directoryNode() {
  auto node = std::make_shared<Node>();
  node->directory = true;
  return node;
}

// "/" is refused because `placed` joins components with it, so such a name would read as two. "\"
// needs no test, since callers have already split there.
bool isPlainComponent(std::string_view component) {
  return !component.empty() && component != "." && component != ".." &&
         component.find('/') == std::string_view::npos;
}

/// Counts what is written; keeps nothing.
class SizeOnlyFile final : public WriteFile {
 public:
  explicit SizeOnlyFile(std::shared_ptr<Node> node) : node_(std::move(node)) {}
  void append(std::span<const char> bytes) override {
    node_->size += static_cast<int64_t>(bytes.size());
  }
  // The bytes are not wanted, so they are not read: a source delivers all it holds.
  int64_t appendFrom(ReadFile& source, int64_t offset, int64_t count) override {
    // A source of 100 bytes asked for 50 from offset 80 delivers 20, and from offset 120 none.
    // `count` must not be negative, because clamp needs its lower bound not above its upper one.
    const int64_t delivered = std::clamp<int64_t>(source.size() - offset, 0, count);
    node_->size += delivered;
    return delivered;
  }
  void appendZeros(int64_t count) override { node_->size += count; }
  void close() override {}

 private:
  std::shared_ptr<Node> node_;
};

/// A file of the tree read back: its size, in zeros.
class ZeroFile final : public ReadFile {
 public:
  // Takes the size as it is at opening, so later writes, a move or a removal do not affect this
  // reader.
  explicit ZeroFile(int64_t size) : size_(size) {}
  int64_t size() const override { return size_; }
  ReadResult readAt(int64_t offset, std::span<char> dest) override {
    // With size 10, offset 8 and room for 4, two zeros are given; at or past the end the count is
    // 0.
    const auto count =
        static_cast<std::size_t>(std::clamp<int64_t>(size_ - offset, 0, std::ssize(dest)));
    std::fill_n(dest.begin(), count, '\0');
    return {count};
  }
  bool changed() override { return false; }

 private:
  int64_t size_;
};

}  // namespace

/// The nodes, and where the run is among them.
class PlacedTree::Tree {
 public:
  /// Where a name's last component goes: the directory that holds it, when `standing` is
  /// Found.
  struct Place {
    Node* dir = nullptr;
    // A view into the name given to `locate`, so a Place is good only while that string lives.
    std::string_view leaf;
    Standing standing = Standing::Found;
    /// What stands there: `dir` itself for "." at the top; null when nothing does.
    Node* standingThere() const {
      // Call this only when `standing` is Found, as `dir` may be null otherwise.
      if (leaf == ".") return dir;
      auto at = dir->children.find(leaf);
      return at == dir->children.end() ? nullptr : at->second.get();
    }
  };

  // Splits at the last "\": "a\b\c" looks up directory "a\b" and keeps "c" as the leaf. Found
  // speaks for the directory alone; the leaf may still be free.
  Place locate(std::string_view name) {
    Place place;
    const std::size_t cut = name.rfind('\\');
    place.leaf = name.substr(cut == std::string_view::npos ? 0 : cut + 1);
    // "." is accepted only as the whole name and only while no directory has been entered.
    const bool atTop = cut == std::string_view::npos && entered_.empty();
    place.dir = cut == std::string_view::npos ? current() : directoryAt(name.substr(0, cut));
    if (place.dir == nullptr || !(isPlainComponent(place.leaf) || (atTop && place.leaf == "."))) {
      place.standing = Standing::NoDirectory;
    }
    return place;
  }

  /// The directory that `name` names, or null.
  Node* directoryAt(std::string_view name) {
    Node* at = current();
    // True for the first component alone, and only when nothing is entered: there ".\a" finds "a",
    // while "a\.\b" gives null.
    bool top = entered_.empty();
    std::size_t from = 0;
    // The bound includes the size so that an empty name or a trailing "\" yields an empty
    // component, which is refused. For "a\", the second round starts at 2, equal to the size.
    while (from <= name.size()) {
      std::size_t end = name.find('\\', from);
      if (end == std::string_view::npos) end = name.size();
      const std::string_view component = name.substr(from, end - from);
      from = end + 1;
      if (top && component == ".") {
        top = false;
        continue;
      }
      top = false;
      if (!isPlainComponent(component)) return nullptr;
      auto child = at->children.find(component);
      if (child == at->children.end() || !child->second->directory) return nullptr;
      at = child->second.get();
    }
    return at;
  }

  Node* current() { return entered_.empty() ? base_ : entered_.back(); }

  // The whole path becomes one entry, so a single `leave` undoes entering "a\b" and returns to
  // where the run stood before, not to "a".
  bool enter(std::string_view name) {
    Node* dir = directoryAt(name);
    if (dir == nullptr) return false;
    entered_.push_back(dir);
    return true;
  }

  bool leave() {
    if (entered_.empty()) return false;
    entered_.pop_back();
    return true;
  }

  /// Enters the output directory `path` of the start directory, made when missing; whether
  /// it was made.
  bool enterOutput(const std::string& path) {
    // A new path first gets a null node, which must be filled before anything walks the tree,
    // since lookups dereference the children they find.
    auto [at, made] = start_->children.try_emplace(path, nullptr);
    if (made) {
      at->second = directoryNode();
    } else if (!at->second->directory) {
      throw Failure(ErrorNumber::PathNotFound, Site::OutputDirectory);
    }
    output_ = at->second;
    base_ = output_.get();
    entered_.clear();
    return made;
  }

  // `output_` is kept, so `placed` still reports the output directory after the run has left it.
  void leaveOutput() {
    removeUnfinished();
    base_ = start_.get();
    entered_.clear();
  }

  // Starts at the start directory rather than the current base, so unfinished files outside the
  // output directory go too.
  void removeUnfinished() { removeUnfinished(*start_); }

  static void removeUnfinished(Node& dir) {
    // Only the name goes: a writer still open shares the node and can go on counting. Directories
    // are never flagged, so they stay even when emptied.
    std::erase_if(dir.children, [](const auto& child) { return child.second->unfinished; });
    for (auto& [name, child] : dir.children) {
      if (child->directory) removeUnfinished(*child);
    }
  }

  std::vector<Placed> placed() const {
    std::vector<Placed> found;
    // A std::function, because the lambda has to call itself by name. The prefix grows on the way
    // down: file "x" in directory "a" is reported as "a/x".
    const std::function<void(const Node&, const std::string&)> walk =
        [&](const Node& dir, const std::string& prefix) {
          for (const auto& [name, child] : dir.children) {
            if (child->unfinished) continue;
            std::string path = prefix;
            path += name;
            found.push_back({path, child->directory, child->size});
            if (child->directory) walk(*child, path + '/');
          }
        };
    walk(output_ ? *output_ : *start_, "");
    return found;
  }

 private:
  // The directories each `enter` made current, innermost last; directories are never removed.
  std::vector<Node*> entered_;
  // Must stay declared before `base_`, whose initializer reads it.
  std::shared_ptr<Node> start_ = directoryNode();
  std::shared_ptr<Node> output_;  // the output directory entered last
  Node* base_ = start_.get();     // what names start from: the start or the output directory
};

class PlacedTree::Files final : public HostFiles {
 public:
  Files(HostFiles& host, Tree& tree) : host_(host), tree_(tree) {}
  std::unique_ptr<ReadFile> openRead(const std::string& name) override {
    return host_.openRead(name);
  }
  std::string findShortName(const std::string& pattern) override {
    return host_.findShortName(pattern);
  }
  bool enterOutputDirectory(const std::string& path) override { return tree_.enterOutput(path); }
  void leaveOutputDirectory() override { tree_.leaveOutput(); }
  std::unique_ptr<WriteFile> openStandardOutput() override { return host_.openStandardOutput(); }
  std::unique_ptr<SourceTree> openTree(const std::string& path) override {
    return host_.openTree(path);
  }
  std::unique_ptr<ReplacementFile> createReplacement(const std::string& path) override {
    return host_.createReplacement(path);
  }
  std::optional<StandingFile> checkReplacement(const std::string& path) override {
    return host_.checkReplacement(path);
  }
  // Both sides are cleaned, because replacements are made by the host while new output files live
  // in the tree.
  void removeUnfinished() override {
    host_.removeUnfinished();
    tree_.removeUnfinished();
  }

 private:
  HostFiles& host_;
  Tree& tree_;
};

class PlacedTree::Output final : public OutputFiles {
 public:
  explicit Output(Tree& tree) : tree_(tree) {}

  NewFile createNew(const std::string& name) override {
    const Tree::Place place = tree_.locate(name);
    if (place.standing != Standing::Found) return {nullptr, place.standing};
    // An unfinished file counts as standing too, so a second request for the same name gets
    // Exists.
    if (const Node* there = place.standingThere()) {
      return {nullptr, there->directory ? Standing::Directory : Standing::Exists};
    }
    auto node = std::make_shared<Node>();
    node->unfinished = true;
    // The tree and the writer share the node, so the size seen in the tree grows with each append,
    // without waiting for `close`.
    place.dir->children.emplace(place.leaf, node);
    return {std::make_unique<SizeOnlyFile>(std::move(node)), Standing::Created};
  }

  Standing standingOf(const std::string& name) override {
    const Tree::Place place = tree_.locate(name);
    if (place.standing != Standing::Found) return place.standing;
    const Node* there = place.standingThere();
    if (there == nullptr) return Standing::Free;
    return there->directory ? Standing::Directory : Standing::Exists;
  }

  ExistingFile openExisting(const std::string& name) override {
    const Tree::Place place = tree_.locate(name);
    if (place.standing != Standing::Found) return {place.standing};
    const Node* there = place.standingThere();
    if (there == nullptr) return {Standing::Free};
    if (there->directory) return {Standing::Directory};
    return {Standing::Exists, std::make_unique<ZeroFile>(there->size), true};
  }

  // Any result but Created, and a thrown Failure, leaves both names as they were: all checks come
  // before the first change.
  Standing moveNew(const std::string& from, const std::string& to, Replace replace) override {
    const Tree::Place source = tree_.locate(from);
    const Tree::Place target = tree_.locate(to);
    if (source.standing != Standing::Found || target.standing != Standing::Found) {
      return Standing::Exists;
    }
    auto moving = source.dir->children.find(source.leaf);
    if (moving == source.dir->children.end() || moving->second->directory) {
      throw Failure(ErrorNumber::PathFileAccessError, Site::TempMove);
    }
    if (const Node* there = target.standingThere()) {
      if (there == moving->second.get()) return Standing::Created;
      if (there->directory || replace == Replace::No) return Standing::Exists;
    }
    // The node is taken out before the erase, which ends the iterator. The same node goes under
    // the new name, so a writer still open keeps counting there. A 40-byte file moved over one of
    // 100 bytes leaves 40.
    std::shared_ptr<Node> node = std::move(moving->second);
    source.dir->children.erase(moving);
    node->unfinished = false;
    target.dir->children.insert_or_assign(std::string(target.leaf), std::move(node));
    return Standing::Created;
  }

  // A name that leads nowhere, is free or belongs to a directory falls through to the throw.
  void removeFile(const std::string& name) override {
    const Tree::Place place = tree_.locate(name);
    if (place.standing == Standing::Found) {
      auto there = place.dir->children.find(place.leaf);
      if (there != place.dir->children.end() && !there->second->directory) {
        place.dir->children.erase(there);
        return;
      }
    }
    throw Failure(ErrorNumber::FileNotFound, Site::TempDelete);
  }

  Listing listDirectory(const std::string& name) override {
    const Node* dir = tree_.directoryAt(name);
    if (dir == nullptr) return {};
    Listing found;
    // Sets an empty list, so that an empty directory differs from a name that is no directory, for
    // which the list stays unset.
    found.directories.emplace();
    for (const auto& [child, node] : dir->children) {
      if (node->directory) {
        found.directories->push_back(child);
      } else if (isTempNameBeside(child)) {
        // Chosen by the form of the name, not by the unfinished flag.
        found.leftovers.push_back(child);
      }
    }
    return found;
  }

 private:
  Tree& tree_;
};

class PlacedTree::Steps final : public DirectorySteps {
 public:
  Steps(Tree& tree, Output& output) : tree_(tree), output_(output) {}

  // Makes the last component only: "a\b" fails unless "a" exists. A standing directory counts as
  // success, a file as failure.
  bool makeDirectory(const std::string& name) override {
    const Tree::Place place = tree_.locate(name);
    if (place.standing != Standing::Found) return false;
    if (const Node* there = place.standingThere()) return there->directory;
    place.dir->children.emplace(place.leaf, directoryNode());
    return true;
  }
  bool enter(const std::string& name) override { return tree_.enter(name); }
  bool leave() override { return tree_.leave(); }
  // Gives false when the target is a directory, but a missing source throws from `moveNew`.
  bool copy(const std::string& source, const std::string& target) override {
    return output_.moveNew(source, target, Replace::Yes) == Standing::Created;
  }

 private:
  Tree& tree_;
  Output& output_;
};

// The parts hold plain references to the host, the tree and each other, so the host must outlive
// this object, and the tree and output must be built before what refers to them.
PlacedTree::PlacedTree(HostFiles& host)
    : tree_(std::make_unique<Tree>()),
      files_(std::make_unique<Files>(host, *tree_)),
      output_(std::make_unique<Output>(*tree_)),
      steps_(std::make_unique<Steps>(*tree_, *output_)) {}

// Defined here, where the nested classes are complete, as unique_ptr needs in order to delete
// them.
PlacedTree::~PlacedTree() = default;

HostFiles& PlacedTree::files() { return *files_; }
OutputFiles& PlacedTree::outputFiles() { return *output_; }
DirectorySteps& PlacedTree::steps() { return *steps_; }
std::vector<Placed> PlacedTree::placed() const { return tree_->placed(); }

}  // namespace morvik::browser
