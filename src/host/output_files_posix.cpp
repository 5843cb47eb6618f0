#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "host/host_error_posix.h"
#include "names/temp_name.h"
#include "host/output_files_posix.h"
#include "host/posix_io.h"
#include "host/posix_read_file.h"

namespace morvik {
namespace {

using posix::Background;
using posix::Place;
using posix::PosixReadFile;
using posix::UnfinishedFiles;
using posix::WorkingTree;

// Whether a file could not be made or named for the directory it goes to: gone meanwhile, or
// a name that its file system will not take (too long, say).
bool isNotPlaceable(int error) {
  return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG || error == EILSEQ ||
         error == EINVAL;
}

/// The bytes of a file open for writing at `fd_`, which it owns: a WriteFile or an UnnamedFile.
template <class File>
class PosixFile : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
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
    int64_t done = posix::copyRange(file->fd(), offset, fd_, count);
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
  int fd_;
};

using PosixWriteFile = PosixFile<WriteFile>;

class PosixUnnamedFile final : public PosixFile<UnnamedFile> {
 public:
  PosixUnnamedFile(int fd, WorkingTree& tree, UnfinishedFiles& unfinished, bool& throughProc)
      : PosixFile(fd), tree_(tree), unfinished_(unfinished), throughProc_(throughProc) {}
  ~PosixUnnamedFile() override { unfinished_.settle(fd_); }

  Standing link(const std::string& name, bool unfinished) override {
    Place place = tree_.locate(name, Site::TempMove);
    if (place.standing != Standing::Found) return place.standing;
    UnfinishedFiles::Step step(unfinished_);
    if (!posix::linkUnnamed(fd_, place.dir, place.leaf, throughProc_)) {
      if (errno == EEXIST) return Standing::Exists;
      if (isOutOfRoom(errno)) throw hostFailure(Site::TempMove, ErrorNumber::DiskFull);
      if (isNotPlaceable(errno)) return Standing::NoDirectory;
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
  WorkingTree& tree_;
  UnfinishedFiles& unfinished_;
  bool& throughProc_;
};

/// The output files, from the current directory that the host's working tree keeps; throws as
/// OutputFiles says.
class PosixOutputFiles final : public OutputFiles {
 public:
  PosixOutputFiles(WorkingTree& tree, UnfinishedFiles& unfinished, Background& background)
      : tree_(tree), unfinished_(unfinished), background_(background) {}

  NewFile createNew(const std::string& name) override {
    Place place = tree_.locate(name, Site::TempOpen);
    if (place.standing != Standing::Found) return {nullptr, place.standing};
    // O_EXCL opens nothing that stands there, a link or a pipe included.
    UnfinishedFiles::Step step(unfinished_);
    int fd = ::openat(place.dir, place.leaf.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) {
        struct stat info {};
        bool directory = ::fstatat(place.dir, place.leaf.c_str(), &info,
                                   place.atTop ? 0 : AT_SYMLINK_NOFOLLOW) == 0 &&
                         S_ISDIR(info.st_mode);
        return {nullptr, directory ? Standing::Directory : Standing::Exists};
      }
      if (isNotPlaceable(errno)) return {nullptr, Standing::NoDirectory};
      throw hostFailure(Site::TempOpen, ErrorNumber::PathFileAccessError);
    }
    unfinished_.add(place.dir, place.leaf, fd);
    return {std::make_unique<PosixWriteFile>(fd), Standing::Created};
  }

  UnnamedNew createUnnamed([[maybe_unused]] const std::string& name) override {
#if MORVIK_UNNAMED_FILES
    if (unnamed_ == Unnamed::Untried) {
      // Linked through /proc where the kernel will not link by the descriptor: without /proc,
      // such a file might find no name at all.
      unnamed_ = ::access("/proc/self/fd", X_OK) == 0 ? Unnamed::Made : Unnamed::None;
    }
    if (unnamed_ == Unnamed::None) return {nullptr, Standing::Found};
    Place place = tree_.locate(name, Site::TempOpen);
    if (place.standing != Standing::Found) return {nullptr, place.standing};
    int fd = place.opened != 0 ? background_.takeUnnamed(place.opened, place.dir) : -1;
    if (fd < 0) fd = posix::makeUnnamed(place.dir);
    if (fd < 0) {
      // A file system without such files, or a kernel that takes the flag for O_DIRECTORY.
      if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
        unnamed_ = Unnamed::None;
        return {nullptr, Standing::Found};
      }
      if (errno == ENOENT || errno == ENOTDIR) return {nullptr, Standing::NoDirectory};
      throw hostFailure(Site::TempOpen, ErrorNumber::PathFileAccessError);
    }
    return {std::make_unique<PosixUnnamedFile>(fd, tree_, unfinished_, throughProc_),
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

  bool moveNew(const std::string& from, const std::string& to, bool replace) override {
    Place source = tree_.locate(from, Site::TempMove);
    Place target = tree_.locate(to, Site::TempMove);
    if (source.standing != Standing::Found || target.standing != Standing::Found) {
      return false;
    }
    if (replace) return posix::replaceByRename(unfinished_, background_, source, target);
    UnfinishedFiles::Step step(unfinished_);
    if (!posix::renameNoReplace(source.dir, source.leaf, target.dir, target.leaf)) {
      if (errno == EEXIST) return false;
      throw hostFailure(Site::TempMove, ErrorNumber::PathFileAccessError);
    }
    unfinished_.drop(source.dir, source.leaf);
    return true;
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
      struct stat info {};
      if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISDIR(info.st_mode)) {
        found.directories->emplace_back(child);
      } else if (S_ISREG(info.st_mode) && isTempNameBeside(child)) {
        found.leftovers.emplace_back(child);
      }
    }
    ::closedir(dir);
    return found;
  }

 private:
  WorkingTree& tree_;
  UnfinishedFiles& unfinished_;
  Background& background_;
  // Whether files without a name are made: untried until the first is asked for; none once
  // the host or a file system of the run has refused one.
  enum class Unnamed { Untried, Made, None } unnamed_ = Unnamed::Untried;
  bool throughProc_ = false;  // see posix::linkUnnamed
};

}  // namespace

std::unique_ptr<OutputFiles> posix::makeOutputFiles(WorkingTree& tree,
                                                    UnfinishedFiles& unfinished,
                                                    Background& background) {
  return std::make_unique<PosixOutputFiles>(tree, unfinished, background);
}

}  // namespace morvik
