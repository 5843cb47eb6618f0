/*
 * Turns a name into an open directory descriptor and a leaf for the calls that work relative to a
 * directory. locate and enter put the innermost entered path before the name, and openDirectory
 * walks the result through a cache keyed by whole path. The unfinished slots borrow descriptors
 * from that cache, so trim spares those in use. A signal's endBy removes the recorded files, but
 * waits while a Step is alive.
 */
#include "host/working_tree_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cerrno>
#include <cstring>

namespace morvik::posix {
namespace {

// A directory opened only to work below it: search permission suffices.
#if defined(O_PATH)
constexpr int kSearchOnly = O_PATH;
#elif defined(O_SEARCH)
constexpr int kSearchOnly = O_SEARCH;
#else
constexpr int kSearchOnly = O_RDONLY;
#endif

// A component below the output directory names one entry inside its directory.
bool isPlainComponent(std::string_view component) {
  return !component.empty() && component != "." && component != ".." &&
         component.find('/') == std::string_view::npos;
}

}  // namespace

WorkingTree& WorkingTree::instance() {
  static WorkingTree tree;
  return tree;
}

std::string WorkingTree::join(std::string_view name) const {
  if (entered_.empty()) return std::string(name);
  std::string path = entered_.back();
  path += '\\';
  path += name;
  return path;
}

bool WorkingTree::pinned(int fd) const {
  for (const Unfinished& slot : unfinished_) {
    if (slot.used && slot.dir == fd) return true;
  }
  return false;
}

void WorkingTree::trim(int keep) {
  // Runs before a walk and not during one, so the parents that openDirectory is using stay open,
  // even if the cache passes the limit meanwhile.
  if (cache_.size() < kCached) return;
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->second == keep || pinned(it->second)) {
      ++it;
    } else {
      ::close(it->second);
      it = cache_.erase(it);
    }
  }
}

// Recursive: for out\a\b it opens out, then a relative to it, then b, and caches each. A failure
// above is returned unchanged.
WorkingTree::Opened WorkingTree::openDirectory(const std::string& path) {
  if (auto found = cache_.find(path); found != cache_.end()) {
    return {found->second, Standing::Created};
  }
  std::size_t cut = path.rfind('\\');
  int parent = AT_FDCWD;
  std::string component = path;
  if (cut != std::string::npos) {
    Opened above = openDirectory(path.substr(0, cut));
    if (above.fd < 0) return above;
    parent = above.fd;
    component = path.substr(cut + 1);
    if (!isPlainComponent(component)) return {-1, Standing::NoDirectory};
  }
  // Only the first component may be a link; each later one is opened with O_NOFOLLOW.
  const bool below = cut != std::string::npos;
  int fd = ::openat(parent, component.c_str(),
                    O_DIRECTORY | O_CLOEXEC | kSearchOnly | (below ? O_NOFOLLOW : 0));
  if (fd < 0) {
    struct stat info {};
    bool link = below && ::fstatat(parent, component.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(info.st_mode);
    return {-1, link ? Standing::LinkInTheWay : Standing::NoDirectory};
  }
  cache_.emplace(path, fd);
  return {fd, Standing::Created};
}

// With out entered, a\f.txt becomes out\a\f.txt: dir is the descriptor of out\a and leaf is f.txt.
Place WorkingTree::locate(std::string_view name, int keep) {
  trim(keep);
  std::string path = join(name);
  std::size_t cut = path.rfind('\\');
  Place place;
  if (cut == std::string::npos) {
    place.dir = AT_FDCWD;
    place.leaf = std::move(path);
    place.atTop = true;
    return place;
  }
  place.leaf = path.substr(cut + 1);
  if (!isPlainComponent(place.leaf)) {
    place.standing = Standing::NoDirectory;
    return place;
  }
  Opened dir = openDirectory(path.substr(0, cut));
  place.dir = dir.fd;
  place.standing = dir.standing;
  return place;
}

void WorkingTree::reset() {
  // Must come before the closing, since unlinkat needs each slot's directory descriptor.
  removeUnfinished();
  for (const auto& [path, fd] : cache_) ::close(fd);
  cache_.clear();
  entered_.clear();
}

bool WorkingTree::enter(std::string_view name) {
  trim(-1);
  std::string path = join(name);
  // At the top, a name such as ../out is accepted; below it, the name must be plain.
  if (path.find('\\') != std::string::npos && !isPlainComponent(name)) return false;
  if (openDirectory(path).fd < 0) return false;
  entered_.push_back(std::move(path));
  return true;
}

bool WorkingTree::leave() {
  if (entered_.empty()) return false;
  entered_.pop_back();
  return true;
}

void WorkingTree::addUnfinished(int dir, std::string_view leaf) {
  for (Unfinished& slot : unfinished_) {
    if (slot.used) continue;
    slot.dir = dir;
    std::memcpy(slot.leaf, leaf.data(), leaf.size());
    slot.leaf[leaf.size()] = '\0';
    // Keeps the compiler from setting used before the slot is filled, so a handler interrupting
    // this thread finds a complete entry.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.used = 1;
    return;
  }
  // A run keeps at most a temp file and a copy of it unfinished at once.
  std::abort();
}

void WorkingTree::dropUnfinished(int dir, std::string_view leaf) {
  for (Unfinished& slot : unfinished_) {
    if (slot.used && slot.dir == dir && leaf == slot.leaf) {
      slot.used = 0;
      return;
    }
  }
}

void WorkingTree::endBy(int signal) noexcept {
  if (holding_) {
    pending_ = signal;
    return;
  }
  removeUnfinished();
  // With the default action restored, raise does not call the handler again.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

WorkingTree::Step::~Step() {
  // Counted down before pending_ is read, so a signal arriving in between is acted on at once.
  // With nested steps, an inner one's endBy only stores the signal again, and the outermost ends
  // the process.
  tree_.holding_ = tree_.holding_ - 1;
  if (int signal = tree_.pending_; signal != 0) tree_.endBy(signal);
}

void WorkingTree::removeUnfinished() noexcept {
  for (Unfinished& slot : unfinished_) {
    if (!slot.used) continue;
    ::unlinkat(slot.dir, slot.leaf, 0);
    slot.used = 0;
  }
}

}  // namespace morvik::posix
