#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <string>

#include "host/directory_steps.h"
#include "host/host_error_posix.h"
#include "host/posix_io.h"
#include "host/working_tree_posix.h"
#include "names/temp_name.h"

namespace morvik {
namespace {

using posix::Place;
using posix::WorkingTree;


// Moves a file to another file system: a copy made next to the target, exclusively, then
// renamed over it, so the target holds its old bytes or all the new ones at every instant.
// Running out of room ends the run, as it does wherever the run writes.
bool copyAcross(WorkingTree& tree, const Place& from, const Place& to) {
  int in = ::openat(from.dir, from.leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return false;
  Place scratch = to;
  int out = -1;
  {
    WorkingTree::Step step(tree);
    for (uint32_t n = 0; out < 0 && n < kTempNames; ++n) {
      scratch.leaf = tempName(n);
      out = ::openat(to.dir, scratch.leaf.c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (out < 0 && errno != EEXIST) break;
    }
    if (out >= 0) tree.addUnfinished(to.dir, scratch.leaf, out);
  }
  if (out < 0) {
    int error = errno;
    ::close(in);
    if (isOutOfRoom(error)) throw Failure(ErrorNumber::DiskFull, Site::Interpreter, static_cast<uint16_t>(error));
    return false;
  }
  int error = 0;
  if (posix::copyRange(in, 0, out, std::numeric_limits<int64_t>::max()) < 0) error = errno;
  ::close(in);
  if (::close(out) != 0 && error == 0) error = errno;
  bool ok = error == 0 && posix::replaceByRename(tree, scratch, to);
  if (!ok) {
    WorkingTree::Step step(tree);
    ::unlinkat(to.dir, scratch.leaf.c_str(), 0);
    tree.dropUnfinished(to.dir, scratch.leaf);
    if (isOutOfRoom(error)) {
      throw Failure(ErrorNumber::DiskFull, Site::Interpreter, static_cast<uint16_t>(error));
    }
    return false;
  }
  WorkingTree::Step step(tree);
  ::unlinkat(from.dir, from.leaf.c_str(), 0);
  tree.dropUnfinished(from.dir, from.leaf);
  return true;
}

class PosixSteps final : public DirectorySteps {
 public:
  bool makeDirectory(const std::string& name) override {
    WorkingTree& tree = WorkingTree::instance();
    Place place = tree.locate(name);
    if (place.standing != Standing::Found) return false;
    // The output directory, once held, is not looked up by its name again.
    if (place.atTop && tree.holdsTop(place.leaf)) return true;
    // The output directory itself may be a link to a directory; nothing below it may.
    struct stat info {};
    int flags = place.atTop ? 0 : AT_SYMLINK_NOFOLLOW;
    if (::fstatat(place.dir, place.leaf.c_str(), &info, flags) == 0) {
      if (!S_ISDIR(info.st_mode)) return false;
      if (place.atTop) tree.holdTop(place.leaf, false);
      return true;
    }
    if (::mkdirat(place.dir, place.leaf.c_str(), 0777) != 0) {
      if (isOutOfRoom(errno)) throw hostFailure(Site::Interpreter, ErrorNumber::DiskFull);
      return false;
    }
    if (place.atTop) tree.holdTop(place.leaf, true);
    return true;
  }

  bool enter(const std::string& name) override { return WorkingTree::instance().enter(name); }

  bool leave() override { return WorkingTree::instance().leave(); }

  bool copy(const std::string& source, const std::string& target) override {
    // The source is the temp file, which holds its unfinished directory open.
    WorkingTree& tree = WorkingTree::instance();
    Place from = tree.locate(source);
    Place to = tree.locate(target);
    if (from.standing != Standing::Found || to.standing != Standing::Found) return false;
    if (posix::replaceByRename(tree, from, to)) return true;
    return errno == EXDEV && copyAcross(tree, from, to);
  }
};

}  // namespace

DirectorySteps& hostDirectorySteps() {
  static PosixSteps steps;
  return steps;
}

}  // namespace morvik
