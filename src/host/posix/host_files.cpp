#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "host/console_device.h"
#include "host/host_traits.h"
#include "host/posix/host_error.h"
#include "host/posix/host_files.h"
#include "host/posix/io.h"
#include "host/posix/read_file.h"
#include "host/posix/replacement_file.h"
#include "host/posix/source_tree.h"
#include "names/name_match.h"

namespace morvik {
namespace {

using posix::PosixReadFile;
using posix::UnfinishedFiles;
using posix::WorkingTree;

using posix::kSearchOnly;

/// Standard output, a pipe, terminal or file of the caller's, which is never closed here.
class StandardOutput final : public WriteFile {
 public:
  void append(std::span<const char> bytes) override {
    if (!posix::writeAll(STDOUT_FILENO, bytes)) lost();
  }

  int64_t appendFrom(ReadFile& source, int64_t offset, int64_t count) override {
    auto* file = dynamic_cast<PosixReadFile*>(&source);
    if (file == nullptr) return WriteFile::appendFrom(source, offset, count);
    bool readFailed = false;
    int64_t done = posix::sendRange(file->fd(), offset, STDOUT_FILENO, count, readFailed);
    if (done >= 0) return done;
    if (readFailed) throw hostFailure(file->readSite(), ErrorNumber::DeviceIoError);
    lost();
  }

  void close() override {}

 private:
  [[noreturn]] static void lost() { throw ReportLost(std::strerror(errno)); }
};

/// The host files. Owns the descriptor of the start directory while a run is in an output
/// directory of the user's choice; throws as HostFiles says.
class PosixHostFiles final : public HostFiles {
 public:
  PosixHostFiles(const posix::SystemCalls& calls, WorkingTree& tree, UnfinishedFiles& unfinished)
      : calls_(calls), tree_(tree), unfinished_(unfinished) {}
  ~PosixHostFiles() override {
    if (start_ >= 0) ::close(start_);
  }
  PosixHostFiles(const PosixHostFiles&) = delete;
  PosixHostFiles& operator=(const PosixHostFiles&) = delete;

  std::unique_ptr<ReadFile> openRead(const std::string& name) override {
    if (name.empty()) throw Failure(ErrorNumber::BadFileNameOrNumber, Site::InputOpen);
    // O_NONBLOCK keeps a named pipe from stalling the open; only regular files are read.
    int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw hostFailure(Site::InputOpen, ErrorNumber::FileNotFound);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      throw hostFailure(Site::InputOpen, ErrorNumber::PathFileAccessError);
    }
    if (!S_ISREG(info.st_mode)) {
      ::close(fd);
      throw Failure(ErrorNumber::PathFileAccessError, Site::InputOpen,
                    S_ISDIR(info.st_mode) ? Cause::IsDirectory : Cause::NotRegularFile);
    }
    return std::make_unique<PosixReadFile>(fd, info, Site::InputRead);
  }

  std::string findShortName(const std::string& pattern) override {
    // Each component of a path is found as a name in the current directory is; ".", ".."
    // and empty components stay as typed.
    std::string found;
    std::string_view rest = pattern;
    if (rest.starts_with('/')) {
      found = "/";
      rest.remove_prefix(1);
    }
    for (;;) {
      std::size_t slash = rest.find('/');
      std::string_view part = rest.substr(0, slash);
      if (part.empty() || part == "." || part == "..") {
        found += part;
      } else {
        std::optional<std::string> entry = findIn(found.empty() ? "." : found, part);
        if (!entry) return {};
        found += *entry;
      }
      if (slash == std::string_view::npos) return found;
      found += '/';
      rest.remove_prefix(slash + 1);
    }
  }

  std::optional<NameLimits> nameLimitsAt(const std::string& path) override {
#ifdef __linux__
    // The kernel's vfat, exfat, ntfs and ntfs3 take 255 UTF-16 units, and answer NAME_MAX in
    // bytes of the longest such name (1530), not of this one. A FUSE file system answers as
    // its server tells, which may keep to bytes: it is not taken for one of them.
    struct statfs info {};
    if (::statfs(path.c_str(), &info) == 0) {
      switch (static_cast<unsigned long>(info.f_type)) {
        case 0x4d44:      // MSDOS_SUPER_MAGIC
        case 0x2011BAB0:  // EXFAT_SUPER_MAGIC
        case 0x5346544e:  // NTFS_SB_MAGIC
        case 0x7366746e:  // NTFS3_SUPER_MAGIC
          return NameLimits{255, kPosixTraits.limits.path, true};
        default: break;
      }
    }
#endif
    const long longest = ::pathconf(path.c_str(), _PC_NAME_MAX);
    if (longest <= 0) return std::nullopt;
    return NameLimits{static_cast<std::size_t>(longest), kPosixTraits.limits.path, false};
  }

  bool enterOutputDirectory(const std::string& path) override {
    try {
      return enterOrMake(path);
    } catch (Failure& failure) {
      failure.concerns(path);
      throw;
    }
  }

  /// What enterOutputDirectory does, but for naming the directory in a failure.
  bool enterOrMake(const std::string& path) {
    if (start_ < 0) {
      // A start directory that may be searched but not read is held all the same.
#if MORVIK_O_PATH
      start_ = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
      start_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
      if (start_ < 0) throw hostFailure(Site::OutputDirectory, ErrorNumber::PathNotFound);
    }
    const int made = makeOutputDirectory(path);
    if (made >= 0) {
      const int entered = ::fchdir(made);
      const int error = errno;
      ::close(made);
      errno = error;
      if (entered != 0) throw hostFailure(Site::OutputDirectory, ErrorNumber::PathNotFound);
    } else if (::chdir(path.c_str()) != 0) {
      // What stood there is the user's, a link to a directory included.
      throw hostFailure(Site::OutputDirectory, ErrorNumber::PathNotFound);
    }
    startAfresh();
    return made >= 0;
  }

  void leaveOutputDirectory() override {
    if (start_ < 0) return startAfresh();
    const int status = ::fchdir(start_);
    ::close(start_);
    start_ = -1;
    if (status != 0) throw hostFailure(Site::OutputDirectory, ErrorNumber::PathNotFound);
    startAfresh();
  }

  std::unique_ptr<WriteFile> openStandardOutput() override {
    return std::make_unique<StandardOutput>();
  }

  std::unique_ptr<SourceTree> openTree(const std::string& path) override {
    return posix::openSourceTree(startDirectory(), path);
  }

  std::unique_ptr<ReplacementFile> createReplacement(const std::string& path) override {
    return posix::createReplacementFile(calls_, unfinished_, startDirectory(), path);
  }

  std::optional<StandingFile> checkReplacement(const std::string& path) override {
    return posix::checkReplacementPath(startDirectory(), path);
  }

  void removeUnfinished() override { unfinished_.removeAll(); }

 private:
  const posix::SystemCalls& calls_;
  WorkingTree& tree_;
  UnfinishedFiles& unfinished_;
  int start_ = -1;  // the directory current before the output directory was entered

  // For a new run, from the process's current directory: nothing unfinished, nothing held.
  void startAfresh() {
    unfinished_.removeAll();
    tree_.reset();
  }

  // Where the host's own paths start from.
  int startDirectory() const { return start_ >= 0 ? start_ : AT_FDCWD; }

  // Makes the directory `path` where nothing stands, and opens it: its descriptor, or -1 when
  // something stood there already. The directory is made and opened from its parent's
  // descriptor, and opened only as a directory that is no link, and that belongs to the
  // effective user or to the parent's owner (a file system may give every file one owner):
  // another's directory or a link put in its place meanwhile is refused. Throws Failure at
  // Site::OutputDirectory.
  static int makeOutputDirectory(const std::string& path) {
    std::string parentName = path;
    while (parentName.size() > 1 && parentName.back() == '/') parentName.pop_back();
    const std::size_t cut = parentName.rfind('/');
    std::string leaf = parentName.substr(cut == std::string::npos ? 0 : cut + 1);
    if (leaf.empty() || leaf == "." || leaf == "..") return -1;
    parentName = cut == std::string::npos ? "." : cut == 0 ? "/" : parentName.substr(0, cut);
    const int parent = ::open(parentName.c_str(), O_DIRECTORY | O_CLOEXEC | kSearchOnly);
    if (parent < 0) throw hostFailure(Site::OutputDirectory, ErrorNumber::PathNotFound);
    if (::mkdirat(parent, leaf.c_str(), 0777) != 0) {
      const int error = errno;
      ::close(parent);
      if (error == EEXIST) return -1;
      errno = error;
      throw hostFailure(Site::OutputDirectory, ErrorNumber::PathNotFound);
    }
    if (posix::outputDirectoryMade) posix::outputDirectoryMade();
    const int fd =
        ::openat(parent, leaf.c_str(), O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | kSearchOnly);
    const int error = errno;
    struct stat made {};
    struct stat above {};
    const bool ours = fd >= 0 && ::fstat(fd, &made) == 0 && ::fstat(parent, &above) == 0 &&
                      (made.st_uid == ::geteuid() || made.st_uid == above.st_uid);
    ::close(parent);
    if (!ours) {
      if (fd >= 0) ::close(fd);
      errno = fd < 0 ? error : EEXIST;  // a link, or a directory not made here
      throw hostFailure(Site::OutputDirectory, ErrorNumber::PathNotFound);
    }
    return fd;
  }

  // The entry of `directory` that a search for `pattern` finds.
  static std::optional<std::string> findIn(const std::string& directory, std::string_view pattern) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return std::nullopt;
    while (dirent* entry = ::readdir(dir)) {
      std::string_view name = entry->d_name;
      // A name holding "\\" or ":" would act as a path or a drive in the program's names.
      if (name != "." && name != ".." && name.find_first_of("\\:") == std::string_view::npos) {
        names.emplace_back(name);
      }
    }
    ::closedir(dir);
    return findEntry(pattern, std::move(names));
  }
};

}  // namespace

std::unique_ptr<HostFiles> posix::makeHostFiles(const SystemCalls& calls, WorkingTree& tree,
                                                UnfinishedFiles& unfinished) {
  return std::make_unique<PosixHostFiles>(calls, tree, unfinished);
}

}  // namespace morvik
