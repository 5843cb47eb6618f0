#include "host/posix/directory_steps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <string>

#include "host/posix/host_error.h"
#include "host/posix/io.h"
#include "names/temp_name.h"

namespace morvik {
namespace {

using posix::Background;
using posix::Place;
using posix::SystemCalls;
using posix::UnfinishedFiles;
using posix::WorkingTree;

// Moves a file to another file system: a copy made next to the target, exclusively, then
// renamed over it, so the target holds its old bytes or all the new ones at every instant.
// Running out of room ends the run, as it does wherever the run writes.
bool copyAcross(const SystemCalls& calls, UnfinishedFiles& unfinished, Background& background,
                const Place& from, const Place& to) {
  int in = ::openat(from.dir, from.leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0 && isOutOfDescriptors(errno)) {
    throw hostFailure(Site::Interpreter, ErrorNumber::TooManyFiles);
  }
  if (in < 0) return false;
  Place scratch = to;
  int out = -1;
  {
    UnfinishedFiles::Step step(unfinished);
    for (uint32_t n = 0; out < 0 && n < kTempNames; ++n) {
      scratch.leaf = tempName(n);
      out = calls.openat(to.dir, scratch.leaf.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (out < 0 && errno != EEXIST) break;
    }
    if (out >= 0) unfinished.add(to.dir, scratch.leaf, out);
  }
  if (out < 0) {
    int error = errno;
    ::close(in);
    if (isOutOfRoom(error))
      throw Failure(ErrorNumber::DiskFull, Site::Interpreter, static_cast<uint16_t>(error));
    if (isOutOfDescriptors(error)) {
      throw Failure(ErrorNumber::TooManyFiles, Site::Interpreter, static_cast<uint16_t>(error));
    }
    return false;
  }
  int error = 0;
  if (posix::copyRange(calls, in, 0, out, std::numeric_limits<int64_t>::max()) < 0) error = errno;
  ::close(in);
  if (::close(out) != 0 && error == 0) error = errno;
  bool ok = error == 0 && posix::replaceByRename(calls, unfinished, background, scratch, to);
  if (!ok) {
    UnfinishedFiles::Step step(unfinished);
    ::unlinkat(to.dir, scratch.leaf.c_str(), 0);
    unfinished.drop(to.dir, scratch.leaf);
    if (isOutOfRoom(error)) {
      throw Failure(ErrorNumber::DiskFull, Site::Interpreter, static_cast<uint16_t>(error));
    }
    return false;
  }
  UnfinishedFiles::Step step(unfinished);
  ::unlinkat(from.dir, from.leaf.c_str(), 0);
  unfinished.drop(from.dir, from.leaf);
  return true;
}

/// The steps, from the current directory that the host's working tree keeps. Owns nothing;
/// throws as DirectorySteps says.
class PosixSteps final : public DirectorySteps {
 public:
  PosixSteps(const SystemCalls& calls, WorkingTree& tree, UnfinishedFiles& unfinished,
             Background& background)
      : calls_(calls), tree_(tree), unfinished_(unfinished), background_(background) {}

  bool makeDirectory(const std::string& name) override {
    Place place = tree_.locate(name, Site::Interpreter);
    if (place.standing != Standing::Found) return false;
    // The output directory, once held, is not looked up by its name again.
    if (place.atTop && tree_.holdsTop(place.leaf)) return true;
    // The output directory itself may be a link to a directory; nothing below it may.
    struct stat info {};
    int flags = place.atTop ? 0 : AT_SYMLINK_NOFOLLOW;
    if (::fstatat(place.dir, place.leaf.c_str(), &info, flags) == 0) {
      if (!S_ISDIR(info.st_mode)) return false;
      if (place.atTop) tree_.holdTop(place.leaf, false, Site::Interpreter);
      return true;
    }
    if (calls_.mkdirat(place.dir, place.leaf.c_str(), 0777) != 0) {
      const int error = errno;
      if (isOutOfRoom(error)) throw hostFailure(Site::Interpreter, ErrorNumber::DiskFull);
      // A name the file system will not take is the trouble of the entries below it alone; a
      // directory that may not be written in is every entry's, and so the run's.
      if (posix::refusesName(calls_, place.dir, error)) return false;
      if (errno == EACCES || errno == EROFS || errno == EPERM) {
        throw hostFailure(Site::Interpreter, ErrorNumber::PermissionDenied);
      }
      return false;
    }
    if (place.atTop) tree_.holdTop(place.leaf, true, Site::Interpreter);
    return true;
  }

  bool enter(const std::string& name) override { return tree_.enter(name, Site::Interpreter); }

  bool leave() override { return tree_.leave(); }

  bool copy(const std::string& source, const std::string& target) override {
    // The source is the temp file, which holds its unfinished directory open.
    Place from = tree_.locate(source, Site::Interpreter);
    Place to = tree_.locate(target, Site::Interpreter);
    if (from.standing != Standing::Found || to.standing != Standing::Found) return false;
    if (posix::replaceByRename(calls_, unfinished_, background_, from, to)) return true;
    return errno == EXDEV && copyAcross(calls_, unfinished_, background_, from, to);
  }

 private:
  const SystemCalls& calls_;
  WorkingTree& tree_;
  UnfinishedFiles& unfinished_;
  Background& background_;
};

}  // namespace

std::unique_ptr<DirectorySteps> posix::makeDirectorySteps(const SystemCalls& calls,
                                                          WorkingTree& tree,
                                                          UnfinishedFiles& unfinished,
                                                          Background& background) {
  return std::make_unique<PosixSteps>(calls, tree, unfinished, background);
}

}  // namespace morvik
