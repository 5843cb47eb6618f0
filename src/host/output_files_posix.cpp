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
#include "host/output_files_posix.h"
#include "host/posix_io.h"
#include "host/posix_read_file.h"

namespace morvik {
namespace {

using posix::Place;
using posix::PosixReadFile;
using posix::UnfinishedFiles;
using posix::WorkingTree;

class PosixWriteFile final : public WriteFile {
 public:
  explicit PosixWriteFile(int fd) : fd_(fd) {}
  ~PosixWriteFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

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

 private:
  int fd_;
};

/// The output files, from the current directory that the host's working tree keeps; throws as
/// OutputFiles says.
class PosixOutputFiles final : public OutputFiles {
 public:
  PosixOutputFiles(WorkingTree& tree, UnfinishedFiles& unfinished)
      : tree_(tree), unfinished_(unfinished) {}

  NewFile createNew(const std::string& name) override {
    Place place = tree_.locate(name);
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
      // A name the file system will not take (too long, say) makes no file either.
      if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG || errno == EILSEQ ||
          errno == EINVAL) {
        return {nullptr, Standing::NoDirectory};
      }
      throw hostFailure(Site::TempOpen, ErrorNumber::PathFileAccessError);
    }
    unfinished_.add(place.dir, place.leaf, fd);
    return {std::make_unique<PosixWriteFile>(fd), Standing::Created};
  }

  Standing standingOf(const std::string& name) override {
    Place place = tree_.locate(name);
    if (place.standing != Standing::Found) return place.standing;
    struct stat info {};
    if (::fstatat(place.dir, place.leaf.c_str(), &info, place.atTop ? 0 : AT_SYMLINK_NOFOLLOW) ==
        0) {
      return S_ISDIR(info.st_mode) ? Standing::Directory : Standing::Exists;
    }
    return errno == ENOENT ? Standing::Free : Standing::NoDirectory;
  }

  bool moveNew(const std::string& from, const std::string& to, bool replace) override {
    Place source = tree_.locate(from);
    Place target = tree_.locate(to);
    if (source.standing != Standing::Found || target.standing != Standing::Found) {
      return false;
    }
    if (replace) return posix::replaceByRename(unfinished_, source, target);
    UnfinishedFiles::Step step(unfinished_);
    if (!posix::renameNoReplace(source.dir, source.leaf, target.dir, target.leaf)) {
      if (errno == EEXIST) return false;
      throw hostFailure(Site::TempMove, ErrorNumber::PathFileAccessError);
    }
    unfinished_.drop(source.dir, source.leaf);
    return true;
  }

  void removeFile(const std::string& name) override {
    Place place = tree_.locate(name);
    UnfinishedFiles::Step step(unfinished_);
    if (place.standing != Standing::Found || ::unlinkat(place.dir, place.leaf.c_str(), 0) != 0) {
      throw hostFailure(Site::TempDelete, ErrorNumber::FileNotFound);
    }
    unfinished_.drop(place.dir, place.leaf);
  }

  std::optional<std::vector<std::string>> listDirectories(const std::string& name) override {
    Standing standing = Standing::Found;
    int held = tree_.directory(name, standing);
    if (held < 0) return std::nullopt;
    int fd = ::openat(held, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
      ::close(fd);
      return std::nullopt;
    }
    std::vector<std::string> found;
    while (dirent* entry = ::readdir(dir)) {
      std::string_view child = entry->d_name;
      if (child == "." || child == "..") continue;
      struct stat info {};
      if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISDIR(info.st_mode)) {
        found.emplace_back(child);
      }
    }
    ::closedir(dir);
    return found;
  }

 private:
  WorkingTree& tree_;
  UnfinishedFiles& unfinished_;
};

}  // namespace

std::unique_ptr<OutputFiles> posix::makeOutputFiles(WorkingTree& tree,
                                                    UnfinishedFiles& unfinished) {
  return std::make_unique<PosixOutputFiles>(tree, unfinished);
}

}  // namespace morvik
