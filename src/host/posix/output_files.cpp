#include "host/posix/output_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "host/posix/host_error.h"
#include "host/posix/io.h"
#include "host/posix/read_file.h"
#include "host/posix/system_calls.h"
#include "names/temp_name.h"

namespace morvik {
namespace {

using posix::Background;
using posix::Place;
using posix::PosixReadFile;
using posix::SystemCalls;
using posix::UnfinishedFiles;
using posix::WorkingTree;

// Whether a file could not be made or named for the directory it goes to, gone meanwhile.
bool isNotPlaceable(int error) { return error == ENOENT || error == ENOTDIR; }

// Why the file system would make no file of a name in `dir`, if the name is why: one longer
// than it takes (which the limits it tells need not show), or one it refuses (see refusesName).
std::optional<Standing> refusal(const SystemCalls& calls, int dir, int error) {
  if (error == ENAMETOOLONG) return Standing::TooLong;
  if (posix::refusesName(calls, dir, error)) return Standing::Refused;
  return std::nullopt;
}

// How files without a name are had on this host, shared by the output files and each such
// file: untried until the first is asked for; none once the host or a file system of the run
// has refused to make or to link one.
struct UnnamedWays {
  enum class Made { Untried, Made, None } made = Made::Untried;
  bool throughProc = false;  // see posix::linkUnnamed
};

/// The bytes of a file open for writing at `fd_`, which it owns: a WriteFile or an UnnamedFile.
template <class File>
class PosixFile : public File {
 public:
  PosixFile(const SystemCalls& calls, int fd) : calls_(calls), fd_(fd) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  void append(std::span<const char> bytes) override {
    if (!posix::writeAll(fd_, bytes)) {
      throw hostFailure(Site::TempWrite, ErrorNumber::DeviceIoError);
    }
  }

  int64_t appendFrom(ReadFile& source, int64_t offset, int64_t count) override {
    auto* file = dynamic_cast<PosixReadFile*>(&source);
    if (file == nullptr) return WriteFile::appendFrom(source, offset, count);
    int64_t done = posix::copyRange(calls_, file->fd(), offset, fd_, count);
    if (done < 0) throw hostFailure(Site::TempWrite, ErrorNumber::DeviceIoError);
    return done;
  }

  void appendZeros(int64_t count) override {
    // Growing the file reads back as zero bytes and leaves a hole where the disk allows one.
    if (count <= 0) return;
    off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0 || ::ftruncate(fd_, end + static_cast<off_t>(count)) != 0 ||
        ::lseek(fd_, 0, SEEK_END) < 0) {
      throw hostFailure(Site::TempWrite, ErrorNumber::DeviceIoError);
    }
  }

  void close() override {
    int fd = std::exchange(fd_, -1);
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) {
      throw hostFailure(Site::TempClose, ErrorNumber::DeviceIoError);
    }
  }

 protected:
  const SystemCalls& calls_;
  int fd_;
};

using PosixWriteFile = PosixFile<WriteFile>;

class PosixUnnamedFile final : public PosixFile<UnnamedFile> {
 public:
  PosixUnnamedFile(const SystemCalls& calls, int fd, WorkingTree& tree, UnfinishedFiles& unfinished,
                   UnnamedWays& ways)
      : PosixFile(calls, fd), tree_(tree), unfinished_(unfinished), ways_(ways) {}
  ~PosixUnnamedFile() override { unfinished_.settle(fd_); }

  Standing link(const std::string& name, LinkedAs as) override {
    const bool unfinished = as == LinkedAs::Temp;
    Place place = tree_.locate(name, Site::TempMove);
    if (place.standing != Standing::Found) return place.standing;
    UnfinishedFiles::Step step(unfinished_);
    if (!posix::linkUnnamed(calls_, fd_, place.dir, place.leaf, ways_.throughProc)) {
      const int error = errno;
      if (error == EEXIST) return Standing::Exists;
      if (isOutOfRoom(error)) throw hostFailure(Site::TempMove, ErrorNumber::DiskFull);
      // A file system that made the file but will not link it: its bytes go to a named file,
      // and the files after it are named from the start.
      if (isUnsupported(error)) {
        ways_.made = UnnamedWays::Made::None;
        return copyToName(place, unfinished);
      }
      if (auto refused = refusal(calls_, place.dir, error)) return *refused;
      if (isNotPlaceable(error)) return Standing::NoDirectory;
      throw hostFailure(Site::TempMove, ErrorNumber::PathFileAccessError);
    }
    // Under a temp name it is known by its descriptor, which stays open until it moves on.
    if (unfinished) unfinished_.addOpen(place.dir, place.leaf, fd_);
    return Standing::Created;
  }

  void close() override {
    unfinished_.settle(fd_);
    PosixFile::close();
  }

 private:
  // Gives the bytes written so far a name as `link` does, by a copy: under a temp name beside
  // the final one, which then takes the final name only while nothing stands there; straight
  // under `place` where that is a temp name already (`unfinished`).
  Standing copyToName(const Place& place, bool unfinished) {
    Place made = place;
    int out = -1;
    for (uint32_t n = 0; out < 0 && n < kTempNames; ++n) {
      if (!unfinished) made.leaf = tempName(n);
      out = calls_.openat(place.dir, made.leaf.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (out < 0 && (errno != EEXIST || unfinished)) break;
    }
    if (out < 0) {
      const int error = errno;
      if (error == EEXIST) return Standing::Exists;
      if (auto refused = refusal(calls_, place.dir, error)) return *refused;
      if (isNotPlaceable(error)) return Standing::NoDirectory;
      throw hostFailure(Site::TempOpen, ErrorNumber::PathFileAccessError);
    }
    unfinished_.add(place.dir, made.leaf, out);
    const bool copied = posix::copyRange(calls_, fd_, 0, out, kWhole) >= 0;
    const int error = errno;
    if (::close(out) != 0 && copied && errno != EINTR) {
      dropNamed(made);
      throw hostFailure(Site::TempClose, ErrorNumber::DeviceIoError);
    }
    if (!copied) {
      dropNamed(made);
      errno = error;
      throw hostFailure(Site::TempWrite, ErrorNumber::DeviceIoError);
    }
    if (unfinished) return Standing::Created;
    if (posix::renameNoReplace(calls_, place.dir, made.leaf, place.dir, place.leaf)) {
      unfinished_.drop(place.dir, made.leaf);
      return Standing::Created;
    }
    const int failed = errno;
    dropNamed(made);
    if (failed == EEXIST) return Standing::Exists;
    if (isOutOfRoom(failed))
      throw Failure(ErrorNumber::DiskFull, Site::TempMove, static_cast<uint16_t>(failed));
    if (auto refused = refusal(calls_, place.dir, failed)) return *refused;
    errno = failed;
    throw hostFailure(Site::TempMove, ErrorNumber::PathFileAccessError);
  }

  // Removes the named copy that `copyToName` made and forgets it.
  void dropNamed(const Place& made) {
    ::unlinkat(made.dir, made.leaf.c_str(), 0);
    unfinished_.drop(made.dir, made.leaf);
  }

  static constexpr int64_t kWhole = std::numeric_limits<int64_t>::max();

  WorkingTree& tree_;
  UnfinishedFiles& unfinished_;
  UnnamedWays& ways_;
};

/// The output files, from the current directory that the host's working tree keeps; throws as
/// OutputFiles says.
class PosixOutputFiles final : public OutputFiles {
 public:
  PosixOutputFiles(const SystemCalls& calls, WorkingTree& tree, UnfinishedFiles& unfinished,
                   Background& background)
      : calls_(calls), tree_(tree), unfinished_(unfinished), background_(background) {}

  NewFile createNew(const std::string& name) override {
    Place place = tree_.locate(name, Site::TempOpen);
    if (place.standing != Standing::Found) return {nullptr, place.standing};
    // O_EXCL opens nothing that stands there, a link or a pipe included.
    UnfinishedFiles::Step step(unfinished_);
    int fd = calls_.openat(place.dir, place.leaf.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      const int error = errno;
      if (error == EEXIST) {
        struct stat info {};
        bool directory = ::fstatat(place.dir, place.leaf.c_str(), &info,
                                   place.atTop ? 0 : AT_SYMLINK_NOFOLLOW) == 0 &&
                         S_ISDIR(info.st_mode);
        return {nullptr, directory ? Standing::Directory : Standing::Exists};
      }
      if (auto refused = refusal(calls_, place.dir, error)) return {nullptr, *refused};
      if (isNotPlaceable(error)) return {nullptr, Standing::NoDirectory};
      throw hostFailure(Site::TempOpen, ErrorNumber::PathFileAccessError);
    }
    unfinished_.add(place.dir, place.leaf, fd);
    return {std::make_unique<PosixWriteFile>(calls_, fd), Standing::Created};
  }

  UnnamedNew createUnnamed([[maybe_unused]] const std::string& name) override {
#if MORVIK_UNNAMED_FILES
    if (unnamed_.made == UnnamedWays::Made::Untried) {
      // Linked through /proc where the kernel will not link by the descriptor: without /proc,
      // such a file might find no name at all.
      unnamed_.made =
          ::access("/proc/self/fd", X_OK) == 0 ? UnnamedWays::Made::Made : UnnamedWays::Made::None;
    }
    if (unnamed_.made == UnnamedWays::Made::None) return {nullptr, Standing::Found};
    Place place = tree_.locate(name, Site::TempOpen);
    if (place.standing != Standing::Found) return {nullptr, place.standing};
    int fd = place.opened != 0 && place.ways.makesAhead
                 ? background_.takeUnnamed(place.opened, place.dir)
                 : -1;
    if (fd < 0) fd = posix::makeUnnamed(calls_, place.dir);
    if (fd < 0) {
      if (posix::makesNoUnnamed(errno)) {
        unnamed_.made = UnnamedWays::Made::None;
        return {nullptr, Standing::Found};
      }
      if (errno == ENOENT || errno == ENOTDIR) return {nullptr, Standing::NoDirectory};
      throw hostFailure(Site::TempOpen, ErrorNumber::PathFileAccessError);
    }
    return {std::make_unique<PosixUnnamedFile>(calls_, fd, tree_, unfinished_, unnamed_),
            Standing::Created};
#else
    return {nullptr, Standing::Found};
#endif
  }

  Standing standingOf(const std::string& name) override {
    Place place = tree_.locate(name, Site::TempOpen);
    if (place.standing != Standing::Found) return place.standing;
    struct stat info {};
    if (::fstatat(place.dir, place.leaf.c_str(), &info, place.atTop ? 0 : AT_SYMLINK_NOFOLLOW) ==
        0) {
      return S_ISDIR(info.st_mode) ? Standing::Directory : Standing::Exists;
    }
    return errno == ENOENT ? Standing::Free : Standing::NoDirectory;
  }

  ExistingFile openExisting(const std::string& name) override {
    Place place = tree_.locate(name, Site::TempOpen);
    if (place.standing != Standing::Found) return {place.standing};
    // A link is refused, a pipe opens at once, and a terminal does not become the run's.
    const int fd = ::openat(place.dir, place.leaf.c_str(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) return {Standing::Free};
      if (isOutOfDescriptors(errno)) throw hostFailure(Site::TempOpen, ErrorNumber::TooManyFiles);
      // A file that may not be read, or what will not be opened: a link, a socket.
      struct stat info {};
      if (::fstatat(place.dir, place.leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return {errno == ENOENT ? Standing::Free : Standing::NoDirectory};
      }
      if (S_ISDIR(info.st_mode)) return {Standing::Directory};
      return {Standing::Exists, nullptr, S_ISREG(info.st_mode)};
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      const bool directory = S_ISDIR(info.st_mode);
      ::close(fd);
      return {directory ? Standing::Directory : Standing::Exists};
    }
    return {Standing::Exists, std::make_unique<PosixReadFile>(fd, info, Site::TempOpen), true};
  }

  Standing moveNew(const std::string& from, const std::string& to, Replace replace) override {
    Place source = tree_.locate(from, Site::TempMove);
    Place target = tree_.locate(to, Site::TempMove);
    if (source.standing != Standing::Found || target.standing != Standing::Found) {
      return Standing::Exists;
    }
    if (replace == Replace::Yes) {
      if (posix::replaceByRename(calls_, unfinished_, background_, source, target)) {
        return Standing::Created;
      }
      return refusal(calls_, target.dir, errno).value_or(Standing::Exists);
    }
    UnfinishedFiles::Step step(unfinished_);
    if (!posix::renameNoReplace(calls_, source.dir, source.leaf, target.dir, target.leaf)) {
      const int error = errno;
      if (error == EEXIST) return Standing::Exists;
      if (isOutOfRoom(error)) throw hostFailure(Site::TempMove, ErrorNumber::DiskFull);
      if (auto refused = refusal(calls_, target.dir, error)) return *refused;
      throw hostFailure(Site::TempMove, ErrorNumber::PathFileAccessError);
    }
    unfinished_.drop(source.dir, source.leaf);
    return Standing::Created;
  }

  void removeFile(const std::string& name) override {
    Place place = tree_.locate(name, Site::TempDelete);
    UnfinishedFiles::Step step(unfinished_);
    if (place.standing != Standing::Found || ::unlinkat(place.dir, place.leaf.c_str(), 0) != 0) {
      throw hostFailure(Site::TempDelete, ErrorNumber::FileNotFound);
    }
    unfinished_.drop(place.dir, place.leaf);
  }

  Listing listDirectory(const std::string& name) override {
    Standing standing = Standing::Found;
    int held = tree_.directory(name, standing, Site::TempOpen);
    if (held < 0) return {};
    int fd = ::openat(held, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && isOutOfDescriptors(errno)) {
      throw hostFailure(Site::TempOpen, ErrorNumber::TooManyFiles);
    }
    if (fd < 0) return {};
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
      ::close(fd);
      return {};
    }
    Listing found;
    found.directories.emplace();
    while (dirent* entry = ::readdir(dir)) {
      std::string_view child = entry->d_name;
      if (child == "." || child == "..") continue;
      const bool leftover = isTempNameBeside(child);
#ifdef DT_DIR
      // The listing's own word on what each is spares a look at every file: only a directory,
      // a leftover's name or a kind the file system does not tell is looked at.
      if (entry->d_type == DT_DIR && !leftover) {
        found.directories->emplace_back(child);
        continue;
      }
      if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_DIR && !leftover) continue;
#endif
      struct stat info {};
      if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISDIR(info.st_mode)) {
        found.directories->emplace_back(child);
      } else if (S_ISREG(info.st_mode) && leftover) {
        found.leftovers.emplace_back(child);
      }
    }
    ::closedir(dir);
    return found;
  }

  std::optional<FileId> identityOf(const std::string& name) override {
    Place place = tree_.locate(name, Site::TempOpen);
    if (place.standing != Standing::Found) return std::nullopt;
    struct stat info {};
    if (::fstatat(place.dir, place.leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode)) {
      return std::nullopt;
    }
    return FileId{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  }

 private:
  const SystemCalls& calls_;
  WorkingTree& tree_;
  UnfinishedFiles& unfinished_;
  Background& background_;
  UnnamedWays unnamed_;
};

}  // namespace

std::unique_ptr<OutputFiles> posix::makeOutputFiles(const SystemCalls& calls, WorkingTree& tree,
                                                    UnfinishedFiles& unfinished,
                                                    Background& background) {
  return std::make_unique<PosixOutputFiles>(calls, tree, unfinished, background);
}

}  // namespace morvik
