#include "host/posix/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>
#include <utility>

#include "host/posix/host_error.h"
#include "host/posix/io.h"
#include "host/posix/read_file.h"
#include "names/temp_name.h"

namespace morvik::posix {
namespace {

// How many names are tried for the temp file before the run gives up: each is taken by
// someone else only by chance, or by someone who plants them.
constexpr int kTempTries = 100;

// Whether something stands at `leaf` of `dir` that a file renamed there would destroy rather
// than replace, or that cannot be replaced so: anything but a regular file or a link (which is
// replaced itself, never followed). Nothing there is no obstacle.
bool obstacleAt(int dir, const std::string& leaf) {
  struct stat info {};
  if (::fstatat(dir, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode);
}

// The process's umask, which the bits of every file it makes are masked by.
mode_t processUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// The directory of `path` and the name of its last component.
std::pair<std::string, std::string> splitPath(const std::string& path) {
  const std::size_t cut = path.rfind('/');
  if (cut == std::string::npos) return {".", path};
  return {cut == 0 ? "/" : path.substr(0, cut), path.substr(cut + 1)};
}

class PosixReplacementFile final : public ReplacementFile {
 public:
  // Takes the open directory `dir`, and `fd`, its file `temp`, recorded in `unfinished`.
  PosixReplacementFile(const SystemCalls& calls, UnfinishedFiles& unfinished, int dir,
                       std::string leaf, std::string temp, int fd)
      : calls_(calls),
        unfinished_(unfinished),
        dir_(dir),
        leaf_(std::move(leaf)),
        temp_(std::move(temp)),
        fd_(fd) {
    struct stat info {};
    if (::fstat(fd_, &info) == 0) {
      device_ = info.st_dev;
      inode_ = info.st_ino;
    }
  }
  ~PosixReplacementFile() override { discard(); }
  PosixReplacementFile(const PosixReplacementFile&) = delete;
  PosixReplacementFile& operator=(const PosixReplacementFile&) = delete;

  void append(std::span<const char> bytes) override {
    if (!writeAll(fd_, bytes)) throw hostFailure(Site::TempWrite, ErrorNumber::DeviceIoError);
    wrote(static_cast<int64_t>(bytes.size()));
  }

  bool copiesUnread(const ReadFile& source, int64_t from, int64_t to) override {
    return dynamic_cast<const PosixReadFile*>(&source) != nullptr && copiesInKernel(from, to);
  }

  int64_t appendFrom(ReadFile& source, int64_t offset, int64_t count) override {
    auto* file = dynamic_cast<PosixReadFile*>(&source);
    if (file == nullptr) return WriteFile::appendFrom(source, offset, count);
    const off_t start = ::lseek(fd_, 0, SEEK_CUR);
    const int64_t done = copyRange(calls_, file->fd(), offset, fd_, count);
    if (done >= 0) {
      wrote(done);
      return done;
    }
    // The kernel's copy does not tell a failed read from a failed write: the rest goes through
    // the buffer, which does, so that a source file's read fails where that file says.
    const off_t now = ::lseek(fd_, 0, SEEK_CUR);
    if (start < 0 || now < start) throw hostFailure(Site::TempWrite, ErrorNumber::DeviceIoError);
    const int64_t copied = static_cast<int64_t>(now - start);
    wrote(copied);
    return copied + WriteFile::appendFrom(source, offset + copied, count - copied);
  }

  void appendZeros(int64_t count) override {
    // Growing the file reads back as zero bytes and leaves a hole where the disk allows one.
    if (count <= 0) return;
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0 || ::ftruncate(fd_, end + static_cast<off_t>(count)) != 0 ||
        ::lseek(fd_, 0, SEEK_END) < 0) {
      throw hostFailure(Site::TempWrite, ErrorNumber::DeviceIoError);
    }
  }

  void commit(std::optional<uint32_t> permissions) override {
    if (fd_ < 0) throw Failure(ErrorNumber::IllegalFunctionCall, Site::TempMove);
    // The bits first, so that the flush takes them to the disk with the bytes. Up to now the
    // file was its owner's alone. As cp gives a copy its bits: the input's, less the umask
    // (a file system that shows every file as 0777 makes no world-writable game), and
    // without set-user-ID, set-group-ID and sticky; a new file's bits, 0666 less the umask.
    const mode_t mode =
        static_cast<mode_t>(permissions ? *permissions & 0777 : 0666) & ~processUmask();
    // A file system that keeps no bits (FAT) or flushes by itself may not have the call.
    if (calls_.fchmod(fd_, mode) != 0 && !isUnsupported(errno)) {
      fail(Site::TempMove, ErrorNumber::PermissionDenied);
    }
    if (calls_.fsync(fd_) != 0 && !isUnsupported(errno)) {
      fail(Site::TempClose, ErrorNumber::DeviceIoError);
    }
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) fail(Site::TempClose, ErrorNumber::DeviceIoError);
    {
      UnfinishedFiles::Step step(unfinished_);
      // What stands there may have changed since the replacement began.
      if (obstacleAt(dir_, leaf_)) {
        discard();
        throw Failure(ErrorNumber::PathFileAccessError, Site::TempMove, Cause::NotRegularFile);
      }
      if (calls_.renameat(dir_, temp_.c_str(), dir_, leaf_.c_str()) != 0) {
        fail(Site::TempMove,
             isOutOfRoom(errno) ? ErrorNumber::DiskFull : ErrorNumber::PathFileAccessError);
      }
      unfinished_.drop(dir_, temp_);
    }
    // The new name on the disk too. The file has taken its place by now, whatever this
    // answers, and some file systems cannot flush a directory at all.
    calls_.fsync(dir_);
    ::close(std::exchange(dir_, -1));
  }

 private:
  // The disk starts on the bytes while more are written, so that the flush at the commit
  // waits for little more than the last of them: flushing 1 GiB only once it was all written
  // took about as long again as writing it.
  void wrote(int64_t bytes) {
    written_ += bytes;
#if MORVIK_LINUX_CALLS
    constexpr int64_t kWriteBehind = int64_t{8} << 20;
    if (written_ - started_ < kWriteBehind) return;
    ::sync_file_range(fd_, started_, written_ - started_, SYNC_FILE_RANGE_WRITE);
    started_ = written_;
#endif
  }

  // Removes the temp file, if it is still the one made here, and forgets it.
  void discard() noexcept {
    if (dir_ < 0) return;
    UnfinishedFiles::Step step(unfinished_);
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    struct stat info {};
    if (::fstatat(dir_, temp_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && info.st_dev == device_ &&
        info.st_ino == inode_) {
      ::unlinkat(dir_, temp_.c_str(), 0);
    }
    unfinished_.drop(dir_, temp_);
    ::close(std::exchange(dir_, -1));
  }

  // Gives up the replacement and throws the failure of the step that failed.
  [[noreturn]] void fail(Site site, ErrorNumber otherwise) {
    const int error = errno;
    discard();
    errno = error;
    throw hostFailure(site, otherwise);
  }

  const SystemCalls& calls_;
  UnfinishedFiles& unfinished_;  // where the temp file is recorded until the replacement ends
  int dir_;                      // the directory of the final path, held until the replacement ends
  std::string leaf_;
  std::string temp_;
  int fd_;               // the temp file, until commit closes it
  int64_t written_ = 0;  // bytes appended so far
#if MORVIK_LINUX_CALLS
  int64_t started_ = 0;  // of them, those the disk has been told to write
#endif
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// The directory that holds `path`, opened, and the name of `path` in it, once it is known that
// a file may take that name: what stands there is nothing, a regular file or a link.
std::pair<int, std::string> openTarget(int base, const std::string& path) {
  auto [dirName, leaf] = splitPath(path);
  if (leaf.empty() || leaf == "." || leaf == "..") {
    throw Failure(ErrorNumber::BadFileName, Site::TempOpen, EISDIR);
  }
  const int dir = ::openat(base, dirName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) throw hostFailure(Site::TempOpen, ErrorNumber::PathNotFound);
  if (obstacleAt(dir, leaf)) {
    ::close(dir);
    throw Failure(ErrorNumber::PathFileAccessError, Site::TempOpen, Cause::NotRegularFile);
  }
  return {dir, std::move(leaf)};
}

}  // namespace

std::optional<StandingFile> checkReplacementPath(int base, const std::string& path) {
  const auto [dir, leaf] = openTarget(base, path);
  // Whether the temp file could be made there, as the effective user makes it.
  if (::faccessat(dir, ".", W_OK | X_OK, AT_EACCESS) != 0) {
    const int error = errno;
    ::close(dir);
    errno = error;
    throw hostFailure(Site::TempOpen, ErrorNumber::PathFileAccessError);
  }
  struct stat info {};
  const bool file =
      ::fstatat(dir, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
  ::close(dir);
  if (!file) return std::nullopt;
  return StandingFile{{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)},
                      static_cast<int64_t>(info.st_size)};
}

std::unique_ptr<ReplacementFile> createReplacementFile(const SystemCalls& calls,
                                                       UnfinishedFiles& unfinished, int base,
                                                       const std::string& path) {
  auto [dir, leaf] = openTarget(base, path);
  for (int tries = 0; tries < kTempTries; ++tries) {
    std::string temp = tempNameBeside(leaf);
    // Made and recorded in one step, so that no signal falls between; its owner's alone
    // until it is complete.
    UnfinishedFiles::Step step(unfinished);
    const int fd =
        calls.openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    unfinished.add(dir, temp, fd);
    return std::make_unique<PosixReplacementFile>(calls, unfinished, dir, std::move(leaf),
                                                  std::move(temp), fd);
  }
  const int error = errno;
  ::close(dir);
  errno = error;
  throw hostFailure(Site::TempOpen, ErrorNumber::PathFileAccessError);
}

}  // namespace morvik::posix
