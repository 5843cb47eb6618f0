#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <string>

#include "host/builtin_interpreter.h"
#include "host/posix_io.h"
#include "host/working_tree_posix.h"

namespace morvik {
namespace {

using posix::Place;
using posix::WorkingTree;

// Moves a file to another file system: a copy made next to the target, exclusively, then
// renamed over it, so the target holds its old bytes or all the new ones at every instant.
bool copyAcross(WorkingTree& tree, const Place& from, const Place& to) {
  int in = ::openat(from.dir, from.leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return false;
  std::string scratch;
  int out = -1;
  {
    WorkingTree::Step step(tree);
    for (int n = 0; out < 0 && n < 100000; ++n) {
      scratch = n == 0 ? "tmp.tmp" : "tmp" + std::to_string(n) + ".tmp";
      out = ::openat(to.dir, scratch.c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (out < 0 && errno != EEXIST) break;
    }
    if (out >= 0) tree.addUnfinished(to.dir, scratch);
  }
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = posix::copyRange(in, 0, out, std::numeric_limits<int64_t>::max()) >= 0;
  ::close(in);
  if (::close(out) != 0) ok = false;
  WorkingTree::Step step(tree);
  ok = ok && ::renameat(to.dir, scratch.c_str(), to.dir, to.leaf.c_str()) == 0;
  if (!ok) ::unlinkat(to.dir, scratch.c_str(), 0);
  tree.dropUnfinished(to.dir, scratch);
  if (ok) {
    ::unlinkat(from.dir, from.leaf.c_str(), 0);
    tree.dropUnfinished(from.dir, from.leaf);
  }
  return ok;
}

// Where something stands at the target, the two names swap, and the temp name, which then
// holds what stood at the target, is removed: the same end as a rename over it,
// without ext4 writing the new data out at once as it does for a file renamed over another
// (tar, which unlinks and creates, pays that neither). False when the host cannot swap or
// nothing stands at the target.
bool exchange([[maybe_unused]] WorkingTree& tree, [[maybe_unused]] const Place& from,
              [[maybe_unused]] const Place& to) {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
  if (::renameat2(from.dir, from.leaf.c_str(), to.dir, to.leaf.c_str(), RENAME_EXCHANGE) != 0) {
    return false;
  }
  // The temp name is still unfinished, so an early end removes it too.
  if (::unlinkat(from.dir, from.leaf.c_str(), 0) != 0) {
    // A directory stood at the target: it goes back, and the copy fails.
    ::renameat2(from.dir, from.leaf.c_str(), to.dir, to.leaf.c_str(), RENAME_EXCHANGE);
    return false;
  }
  tree.dropUnfinished(from.dir, from.leaf);
  return true;
#else
  return false;
#endif
}

class PosixInterpreter final : public BuiltinInterpreter {
 private:
  bool makeDirectory(const std::string& name) override {
    WorkingTree& tree = WorkingTree::instance();
    Place place = tree.locate(name);
    if (place.standing != Standing::Created) return false;
    // The output directory itself may be a link to a directory; nothing below it may.
    struct stat info {};
    int flags = place.atTop ? 0 : AT_SYMLINK_NOFOLLOW;
    if (::fstatat(place.dir, place.leaf.c_str(), &info, flags) == 0) return S_ISDIR(info.st_mode);
    return ::mkdirat(place.dir, place.leaf.c_str(), 0777) == 0;
  }

  bool enter(const std::string& name) override { return WorkingTree::instance().enter(name); }

  bool leave() override { return WorkingTree::instance().leave(); }

  bool copy(const std::string& source, const std::string& target) override {
    // The source is the temp file, which holds its unfinished directory open; the target's
    // look-up keeps it.
    WorkingTree& tree = WorkingTree::instance();
    Place from = tree.locate(source);
    Place to = tree.locate(target, from.dir);
    if (from.standing != Standing::Created || to.standing != Standing::Created) return false;
    int error = 0;
    {
      WorkingTree::Step step(tree);
      if (exchange(tree, from, to)) return true;
      // A rename replaces whatever stands at the target, a link or a pipe included, without
      // opening it; a file's other names keep their bytes.
      if (::renameat(from.dir, from.leaf.c_str(), to.dir, to.leaf.c_str()) == 0) {
        tree.dropUnfinished(from.dir, from.leaf);
        return true;
      }
      error = errno;
    }
    return error == EXDEV && copyAcross(tree, from, to);
  }
};

}  // namespace

CommandInterpreter& hostInterpreter() {
  static PosixInterpreter interpreter;
  return interpreter;
}

}  // namespace morvik
