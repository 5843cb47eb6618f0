// The host of the WebAssembly build, under Node and in a browser's worker. Emscripten gives a
// POSIX file system (Node's own files, or a dropped File mounted read-only beside files in
// memory), so the POSIX services serve as they are; what differs is what "unchanged" means.
// A File in a browser has a size and a last-modified time and nothing else, which is all that
// Emscripten's stat can give (its three times are whole seconds, and the status change time
// is no more than a copy where the file system keeps none), so a file read here counts as
// changed when its size or the time its bytes were last written differ from when it was
// opened.
//
// The page asks some runs where each file of an extraction goes, not for its bytes: for those,
// the output tree holds names and sizes alone (PlacedTree), and what it holds is handed to the
// page as the run ends.

#include "host/host.h"

#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "host/browser/placed_tree.h"
#include "host/posix/background.h"
#include "host/posix/console.h"
#include "host/posix/directory_steps.h"
#include "host/posix/host_files.h"
#include "host/posix/open_files.h"
#include "host/posix/output_files.h"
#include "host/posix/read_file.h"
#include "host/posix/system_calls.h"
#include "host/posix/unfinished_files.h"
#include "host/posix/working_tree.h"
#include "host/replacement_file.h"
#include "host/source_tree.h"

// Whether the page asked for the tree of names and sizes alone (its module's placeOnly).
EM_JS(int, pageWantsPlacesOnly, (), { return Module['placeOnly'] ? 1 : 0; });

// Hands the page one file or directory of that tree, in its module's list `placed`.
EM_JS(void, tellPlaced, (const char* path, int directory, double size), {
  const item = new Object();
  item.path = UTF8ToString(path);
  if (directory) {
    item.directory = true;
  } else {
    item.size = size;
  }
  Module['placed'].push(item);
});

namespace morvik {
namespace {

/// A file opened by the POSIX services, whose change is told by its size and its time of
/// last write alone.
class SteadyReadFile final : public ReadFile {
 public:
  explicit SteadyReadFile(std::unique_ptr<ReadFile> file) : file_(std::move(file)) {
    opened_ = look();
  }

  int64_t size() const override { return file_->size(); }
  ReadResult readAt(int64_t offset, std::span<char> dest) override {
    return file_->readAt(offset, dest);
  }
  bool changed() override {
    const std::optional<Look> now = look();
    return !now || !opened_ || now->size != opened_->size || now->seconds != opened_->seconds ||
           now->nanoseconds != opened_->nanoseconds;
  }
  std::optional<uint32_t> permissions() const override { return file_->permissions(); }
  std::optional<FileId> id() const override { return file_->id(); }

 private:
  struct Look {
    int64_t size;
    int64_t seconds;
    int64_t nanoseconds;
  };
  std::optional<Look> look() const {
    auto* posixFile = dynamic_cast<posix::PosixReadFile*>(file_.get());
    struct stat info {};
    if (posixFile == nullptr || ::fstat(posixFile->fd(), &info) != 0) return std::nullopt;
    return Look{static_cast<int64_t>(info.st_size), static_cast<int64_t>(info.st_mtim.tv_sec),
                static_cast<int64_t>(info.st_mtim.tv_nsec)};
  }

  std::unique_ptr<ReadFile> file_;
  std::optional<Look> opened_;
};

std::unique_ptr<ReadFile> steady(std::unique_ptr<ReadFile> file) {
  if (!file) return file;
  return std::make_unique<SteadyReadFile>(std::move(file));
}

class SteadySourceTree final : public SourceTree {
 public:
  explicit SteadySourceTree(std::unique_ptr<SourceTree> tree) : tree_(std::move(tree)) {}
  bool list(std::span<const std::string_view> path, const Each& each) override {
    return tree_->list(path, each);
  }
  std::unique_ptr<ReadFile> open(std::span<const std::string_view> path,
                                 std::string_view leaf) override {
    return steady(tree_->open(path, leaf));
  }
  bool refuses(std::string_view name) const override { return tree_->refuses(name); }

 private:
  std::unique_ptr<SourceTree> tree_;
};

std::string absolute(const std::string& name) {
  if (name.empty() || name.front() == '/') return name;
  char here[PATH_MAX];
  if (::getcwd(here, sizeof here) == nullptr) return name;
  std::string path = here;
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

/// The POSIX file services, with the input and the files of a tree read as SteadyReadFiles.
class SteadyHostFiles final : public HostFiles {
 public:
  explicit SteadyHostFiles(std::unique_ptr<HostFiles> files) : files_(std::move(files)) {}
  std::unique_ptr<ReadFile> openRead(const std::string& name) override {
    // Emscripten's fstat looks a file up again by the path it was opened by, so a relative
    // one would lose the input once the run enters its output directory.
    return steady(files_->openRead(absolute(name)));
  }
  std::string findShortName(const std::string& pattern) override {
    return files_->findShortName(pattern);
  }
  bool enterOutputDirectory(const std::string& path) override {
    return files_->enterOutputDirectory(path);
  }
  void leaveOutputDirectory() override { files_->leaveOutputDirectory(); }
  std::unique_ptr<WriteFile> openStandardOutput() override { return files_->openStandardOutput(); }
  std::unique_ptr<SourceTree> openTree(const std::string& path) override {
    return std::make_unique<SteadySourceTree>(files_->openTree(path));
  }
  std::unique_ptr<ReplacementFile> createReplacement(const std::string& path) override {
    return files_->createReplacement(path);
  }
  std::optional<StandingFile> checkReplacement(const std::string& path) override {
    return files_->checkReplacement(path);
  }
  void removeUnfinished() override { files_->removeUnfinished(); }
  std::optional<NameLimits> nameLimitsAt(const std::string& path) override {
    return files_->nameLimitsAt(path);
  }

 private:
  std::unique_ptr<HostFiles> files_;
};

/// The POSIX services, built in the order they need each other. No signal reaches a run
/// here: a page ends one by ending its worker, and Node's Ctrl+C ends the process whole.
class BrowserHost final : public RealHost {
 public:
  BrowserHost() = default;
  ~BrowserHost() override {
    unfinished_.removeAll();
    if (!placed_) return;
    for (const browser::Placed& item : placed_->placed()) {
      tellPlaced(item.path.c_str(), item.directory ? 1 : 0, static_cast<double>(item.size));
    }
  }
  BrowserHost(const BrowserHost&) = delete;
  BrowserHost& operator=(const BrowserHost&) = delete;

  const Host& host() const override { return host_; }

 private:
  const posix::SystemCalls calls_ = posix::systemCalls();
  const posix::OpenFileShares shares_ = posix::takeOpenFiles();
  posix::UnfinishedFiles unfinished_;
  posix::WorkingTree tree_{unfinished_, shares_.directories};
  posix::Background background_{shares_, calls_};
  std::unique_ptr<ConsoleDevice> console_ = posix::makeConsole(unfinished_);
  SteadyHostFiles files_{posix::makeHostFiles(calls_, tree_, unfinished_)};
  std::unique_ptr<OutputFiles> outputFiles_ =
      posix::makeOutputFiles(calls_, tree_, unfinished_, background_);
  std::unique_ptr<DirectorySteps> steps_ =
      posix::makeDirectorySteps(calls_, tree_, unfinished_, background_);
  const std::unique_ptr<browser::PlacedTree> placed_ =
      pageWantsPlacesOnly() != 0 ? std::make_unique<browser::PlacedTree>(files_) : nullptr;
  Host host_{*console_, placed_ ? placed_->files() : files_,
             placed_ ? placed_->outputFiles() : *outputFiles_, placed_ ? placed_->steps() : *steps_,
             kPosixTraits};
};

}  // namespace

std::unique_ptr<RealHost> realHost() { return std::make_unique<BrowserHost>(); }

}  // namespace morvik
