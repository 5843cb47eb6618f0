#include "host/posix/source_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

#include "host/posix/host_error.h"
#include "host/posix/read_file.h"

namespace morvik::posix {
namespace {

// A name that stands for one entry of its directory: not empty, not "." or "..", no "/".
bool isEntryName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

ItemKind kindOf(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return ItemKind::File;
  if (S_ISDIR(info.st_mode)) return ItemKind::Directory;
  return ItemKind::Other;
}

// Each directory below the top is opened from its parent, never through a link. A walk goes
// through the tree one directory at a time, listing a directory and then opening its files,
// so the last directory reached is kept: the calls for its files and for the directories
// right below it start from there. At most three descriptors are open at once, whatever the
// depth: the top, the one kept, and the one a walk is opening from.
class PosixSourceTree final : public SourceTree {
 public:
  explicit PosixSourceTree(int top) : top_(top) {}
  ~PosixSourceTree() override {
    if (last_ >= 0) ::close(last_);
    ::close(top_);
  }
  PosixSourceTree(const PosixSourceTree&) = delete;
  PosixSourceTree& operator=(const PosixSourceTree&) = delete;

  bool list(std::span<const std::string_view> path, const Each& each) override {
    const int at = reach(path);
    if (at < 0) {
      // Nothing there, or no directory, or a link: none. A directory that may not be read is
      // a failure, or its files would be missed without a word.
      if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == 0) return false;
      throw unreadable();
    }
    // A descriptor of its own, so that reading the directory leaves the kept one as it was.
    const int fd = ::openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw unreadable();
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
      const Failure failure = unreadable();
      ::close(fd);
      throw failure;
    }
    // Closed whatever `each` throws.
    const std::unique_ptr<DIR, int (*)(DIR*)> held(dir, ::closedir);
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(dir);
      if (entry == nullptr) break;
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      struct stat info {};
      if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) continue;  // gone since the directory was read
        each({name, ItemKind::Other, 0});
        continue;
      }
      const ItemKind kind = kindOf(info);
      each({name, kind, kind == ItemKind::File ? static_cast<int64_t>(info.st_size) : 0});
    }
    if (errno != 0) {
      throw Failure(ErrorNumber::DeviceIoError, Site::TreeRead, static_cast<uint16_t>(errno));
    }
    return true;
  }

  std::unique_ptr<ReadFile> open(std::span<const std::string_view> path,
                                 std::string_view leafName) override {
    if (!isEntryName(leafName)) return nullptr;
    const int at = reach(path);
    if (at < 0) {
      // A directory that cannot be opened for want of descriptors hides no file: the run ends.
      if (isOutOfDescriptors(errno)) throw unreadable();
      return nullptr;
    }
    const std::string leaf(leafName);
    // Looked at first, so that no device is opened, and then once more once it is open, for
    // what has taken its place in between.
    struct stat info {};
    if (::fstatat(at, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
      return nullptr;
    }
    // O_NONBLOCK keeps a named pipe put there in between from stalling the open.
    const int fd = ::openat(at, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      const int error = errno;
      if (::fstatat(at, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
        return nullptr;
      }
      throw Failure(errorNumberFor(error, ErrorNumber::PathFileAccessError), Site::TreeRead,
                    static_cast<uint16_t>(error));
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<PosixReadFile>(fd, info, Site::TreeRead);
  }

 private:
  static Failure unreadable() {
    return hostFailure(Site::TreeRead, ErrorNumber::PathFileAccessError);
  }

  std::optional<FileId> identify(std::span<const std::string_view> path,
                                 std::string_view leafName) override {
    if (!isEntryName(leafName)) return std::nullopt;
    const int at = reach(path);
    if (at < 0) return std::nullopt;
    const std::string leaf(leafName);
    struct stat info {};
    if (::fstatat(at, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
      return std::nullopt;
    }
    return FileId{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  }

  // The directory `path` below the top, opened without following a link: a descriptor that
  // the tree owns, or -1 with errno set (0 for a name that cannot be a directory's).
  int reach(std::span<const std::string_view> path) {
    if (path.empty()) return top_;
    // The path as one text, each part ended by "/", which no part holds: the kept directory's
    // path is a prefix of it exactly when the kept directory is on its way.
    std::size_t length = 0;
    for (std::string_view part : path) length += part.size() + 1;
    std::string joined;
    joined.reserve(length);
    for (std::string_view part : path) {
      if (part.empty() || part == "." || part == "..") {
        errno = 0;
        return -1;
      }
      joined.append(part).push_back('/');
    }
    if (static_cast<std::size_t>(std::count(joined.begin(), joined.end(), '/')) != path.size()) {
      errno = 0;  // a part that holds "/"
      return -1;
    }
    std::size_t from = 0;
    int at = top_;
    if (last_ >= 0 && joined.starts_with(lastPath_)) {
      if (joined.size() == lastPath_.size()) return last_;
      from = lastDepth_;
      at = last_;
    }
    int fd = at;
    for (std::size_t i = from; i < path.size(); ++i) {
      const std::string part(path[i]);
      errno = 0;
      const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      const int error = errno;
      if (fd != at) ::close(fd);
      if (next < 0) {
        errno = error;
        return -1;
      }
      fd = next;
    }
    if (last_ >= 0) ::close(last_);
    last_ = fd;
    lastPath_ = std::move(joined);
    lastDepth_ = path.size();
    return last_;
  }

  int top_;
  int last_ = -1;         // the directory reached last below the top, or -1
  std::string lastPath_;  // its path, each part ended by "/"
  std::size_t lastDepth_ = 0;
};

}  // namespace

std::unique_ptr<SourceTree> openSourceTree(int base, const std::string& path) {
  if (path.empty()) throw Failure(ErrorNumber::BadFileNameOrNumber, Site::TreeRead);
  const int top = ::openat(base, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (top < 0) throw hostFailure(Site::TreeRead, ErrorNumber::PathNotFound);
  return std::make_unique<PosixSourceTree>(top);
}

}  // namespace morvik::posix
