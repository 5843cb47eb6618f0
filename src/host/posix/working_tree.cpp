#include "host/posix/working_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "host/posix/host_error.h"
#include "host/posix/io.h"
#include "names/parts.h"

namespace morvik::posix {
namespace {

// A component below the output directory names one entry inside its directory.
bool isPlainComponent(std::string_view component) {
  return !component.empty() && component != "." && component != ".." &&
         component.find('/') == std::string_view::npos;
}

// A directory that cannot be opened for want of descriptors says nothing about the
// directory: the run ends.
void endIfOutOfDescriptors(Site site) {
  if (isOutOfDescriptors(errno)) throw hostFailure(site, ErrorNumber::TooManyFiles);
}

}  // namespace

std::size_t WorkingTree::KeyHash::operator()(const Key& key) const {
  return text(key.name) ^ (std::hash<const void*>{}(key.parent) * kGoldenGamma);
}

WorkingTree::WorkingTree(const UnfinishedFiles& unfinished, std::size_t bound)
    : bound_(bound), unfinished_(unfinished) {}

WorkingTree::~WorkingTree() { clear(); }

WorkingTree::Node* WorkingTree::child(Node* parent, std::string_view name) {
  auto [at, added] = nodes_.try_emplace(Key{parent, std::string(name)});
  Node& node = at->second;
  if (added) {
    node.parent = parent;
    node.name = &at->first.name;  // the map's nodes stay where they are
    ++parent->children;
  }
  return &node;
}

WorkingTree::Node* WorkingTree::walk(std::string_view name, bool whole) {
  Node* at = current();
  if (!whole) {
    std::size_t cut = name.rfind('\\');
    if (cut == std::string_view::npos) return at;
    name = name.substr(0, cut);
  }
  if (lastFound_ != nullptr && lastFrom_ == at && lastWalked_ == name) return lastFound_;
  Node* const from = at;
  for (const Part& component : partsOf(name)) {
    // At the top any name the user chose serves ("." for --output-dir); below it, only one
    // that names an entry of its directory.
    if (at == &start_ ? component.text.empty() : !isPlainComponent(component.text)) {
      return nullptr;
    }
    at = child(at, component.text);
  }
  lastWalked_ = name;
  lastFrom_ = from;
  lastFound_ = at;
  return at;
}

void WorkingTree::touch(Node* node) {
  if (node->held || node == newest_) return;
  unlist(node);
  node->newer = nullptr;
  node->older = newest_;
  if (newest_ != nullptr) newest_->newer = node;
  newest_ = node;
  if (oldest_ == nullptr) oldest_ = node;
  ++open_;
}

void WorkingTree::unlist(Node* node) {
  if (node->newer == nullptr && node->older == nullptr && newest_ != node) return;
  (node->newer != nullptr ? node->newer->older : newest_) = node->older;
  (node->older != nullptr ? node->older->newer : oldest_) = node->newer;
  node->newer = node->older = nullptr;
  --open_;
}

void WorkingTree::take(Node* node, int fd) {
  node->fd = fd;
  node->opened = ++opens_;
}

void WorkingTree::remember(Node* node, int fd) {
  struct stat info {};
  if (::fstat(fd, &info) == 0) {
    node->device = info.st_dev;
    node->inode = info.st_ino;
    node->ways = kinds_.of(info.st_dev, fd);
  }
  take(node, fd);
  touch(node);
  // The least recently used go first; a directory that holds an unfinished file stays.
  for (Node* old = oldest_; open_ > bound_ && old != nullptr;) {
    Node* newer = old->newer;
    if (old != node && !pinned(old->fd)) close(old);
    old = newer;
  }
}

void WorkingTree::close(Node* node) {
  unlist(node);
  ::close(node->fd);
  node->fd = -1;
  prune(node);
}

void WorkingTree::prune(Node* node) {
  while (node != &start_ && node->fd < 0 && node->children == 0 && node->uses == 0 && !node->held) {
    Node* parent = node->parent;
    --parent->children;
    lastFound_ = nullptr;  // it may be the one dropped, or below it
    nodes_.erase(Key{parent, *node->name});
    node = parent;
  }
}

int WorkingTree::openFrom(Node* node, int parentFd, Standing& standing, Site site) {
  const bool top = node->parent == &start_;
  if (top && node->settled) {
    standing = Standing::NoDirectory;
    return -1;
  }
  int fd = ::openat(parentFd, node->name->c_str(),
                    O_DIRECTORY | O_CLOEXEC | kSearchOnly | (top ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    endIfOutOfDescriptors(site);
    struct stat info {};
    bool link = !top && ::fstatat(parentFd, node->name->c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(info.st_mode);
    standing = link ? Standing::LinkInTheWay : Standing::NoDirectory;
    return -1;
  }
  if (top) {
    // The output directory, found by its name once: held from now on.
    node->held = node->settled = true;
    take(node, fd);
    return fd;
  }
  remember(node, fd);
  return fd;
}

int WorkingTree::open(Node* node, Standing& standing, Site site) {
  if (node == &start_) return AT_FDCWD;
  if (node->fd >= 0) {
    touch(node);
    return node->fd;
  }
  // Down from the nearest open ancestor.
  std::vector<Node*> chain;
  Node* at = node;
  for (; at != &start_ && at->fd < 0; at = at->parent) chain.push_back(at);
  int fd = at == &start_ ? AT_FDCWD : at->fd;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    fd = openFrom(*it, fd, standing, site);
    if (fd < 0) return -1;
  }
  return fd;
}

bool WorkingTree::reopenAbove(Node* below) {
  Node* parent = below->parent;
  if (parent == &start_ || parent->fd >= 0 || parent->inode == 0 || below->fd < 0) return false;
  int fd = ::openat(below->fd, "..", O_DIRECTORY | O_CLOEXEC | kSearchOnly);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_dev != parent->device || info.st_ino != parent->inode) {
    // Moved elsewhere meanwhile: the parent is opened by its names again when it is needed.
    ::close(fd);
    return false;
  }
  remember(parent, fd);
  return true;
}

Place WorkingTree::locate(std::string_view name, Site site) {
  Place place;
  std::size_t cut = name.rfind('\\');
  place.leaf = name.substr(cut == std::string_view::npos ? 0 : cut + 1);
  if (cut == std::string_view::npos && current() == &start_) {
    place.dir = AT_FDCWD;
    place.atTop = true;
    return place;
  }
  Node* dir = isPlainComponent(place.leaf) ? walk(name, false) : nullptr;
  if (dir == nullptr) {
    place.standing = Standing::NoDirectory;
    return place;
  }
  place.dir = open(dir, place.standing, site);
  if (place.dir < 0) {
    prune(dir);
  } else {
    place.opened = dir->opened;
    place.ways = dir->ways;
  }
  return place;
}

int WorkingTree::directory(std::string_view name, Standing& standing, Site site) {
  Node* dir = walk(name, true);
  if (dir == nullptr) {
    standing = Standing::NoDirectory;
    return -1;
  }
  int fd = open(dir, standing, site);
  if (fd < 0) prune(dir);
  return fd;
}

bool WorkingTree::holdsTop(std::string_view leaf) const {
  auto found = nodes_.find(Key{&start_, std::string(leaf)});
  return found != nodes_.end() && found->second.fd >= 0;
}

void WorkingTree::holdTop(std::string_view leaf, bool made, Site site) {
  Node* node = child(&start_, leaf);
  if (node->fd >= 0) return;
  node->settled = true;
  // A directory this run has just made cannot have become a link but through someone else.
  int fd = ::openat(AT_FDCWD, node->name->c_str(),
                    O_DIRECTORY | O_CLOEXEC | kSearchOnly | (made ? O_NOFOLLOW : 0));
  if (fd < 0) return endIfOutOfDescriptors(site);
  node->held = true;
  take(node, fd);
}

void WorkingTree::clear() {
  for (auto& [key, node] : nodes_) {
    if (node.fd >= 0) ::close(node.fd);
  }
  nodes_.clear();
  lastFound_ = nullptr;
  entered_.clear();
  newest_ = oldest_ = nullptr;
  open_ = 0;
  start_.children = 0;
}

void WorkingTree::reset() { clear(); }

bool WorkingTree::enter(std::string_view name, Site site) {
  // Below the top a "cd" goes down one level.
  if (current() != &start_ && name.find('\\') != std::string_view::npos) return false;
  Node* node = walk(name, true);
  if (node == nullptr) return false;
  Standing standing = Standing::Found;
  if (open(node, standing, site) < 0) {
    prune(node);
    return false;
  }
  ++node->uses;
  entered_.push_back(node);
  return true;
}

bool WorkingTree::leave() {
  if (entered_.empty()) return false;
  Node* left = entered_.back();
  entered_.pop_back();
  // Still in use while its parent is opened: the parent may take the place of its descriptor
  // among those held, which must not drop the node from under this call.
  reopenAbove(left);
  --left->uses;
  prune(left);
  return true;
}

bool WorkingTree::pinned(int fd) const { return unfinished_.holdsDirectory(fd); }

}  // namespace morvik::posix
