#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <vector>

#include "host/command_interpreter.h"
#include "host/command_line.h"
#include "host/file_system.h"
#include "host/host_error_posix.h"
#include "host/posix_io.h"

namespace morvik {
namespace {

/// Carries out the program's line forms itself. A child process could not change the program's
/// own current directory, and a shell would let stored names change what a line does.
///
/// "cd .." goes back to the directory that the matching "cd" left, so a line that did not take
/// effect can never make a later one climb above the directory the program started in.
class BuiltinInterpreter final : public CommandInterpreter {
 public:
  ~BuiltinInterpreter() override {
    for (int fd : left_) {
      if (fd != start_) ::close(fd);
    }
    if (start_ >= 0) ::close(start_);
  }

  bool runCommand(const std::string& line) override {
    std::optional<CommandLine> command = parseCommandLine(line);
    if (!command) throw Failure(ErrorNumber::IllegalFunctionCall, Site::Interpreter);
    std::string name = hostPath(command->name);
    switch (command->kind) {
      case CommandLine::Kind::MakeDirectory: return makeDirectory(name);
      case CommandLine::Kind::ChangeDirectory: return enter(name);
      case CommandLine::Kind::Parent: return leave();
      case CommandLine::Kind::Copy: return copy(hostPath(command->source), name);
    }
    return false;
  }

 private:
  static bool makeDirectory(const std::string& name) {
    struct stat info {};
    if (::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
    return ::mkdir(name.c_str(), 0777) == 0;
  }

  bool enter(const std::string& name) {
    int here = left_.empty() ? startDirectory() : ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (here < 0) return false;
    if (::chdir(name.c_str()) != 0) {
      if (here != start_) ::close(here);
      return false;
    }
    left_.push_back(here);
    return true;
  }

  bool leave() {
    if (left_.empty()) return false;
    int back = left_.back();
    left_.pop_back();
    bool ok = ::fchdir(back) == 0;
    if (back != start_) ::close(back);
    return ok;
  }

  // The directory that the outermost "cd" leaves is nearly always the same one: keep it open
  // for as long as it is still the current directory there.
  int startDirectory() {
    struct stat here {};
    if (::stat(".", &here) != 0) return -1;
    if (start_ >= 0 && here.st_dev == startId_.st_dev && here.st_ino == startId_.st_ino) {
      return start_;
    }
    if (start_ >= 0) ::close(start_);
    start_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (start_ < 0 || ::fstat(start_, &startId_) != 0) return -1;
    return start_;
  }

  static bool copy(const std::string& source, const std::string& target) {
    // The program copies only its temp file, which it has closed for good and deletes right
    // after: a new target can take the same bytes as a second name, without copying them.
    if (::link(source.c_str(), target.c_str()) == 0) return true;
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (out < 0) {
      ::close(in);
      return false;
    }
    struct stat from {}, to {};
    if (::fstat(in, &from) == 0 && ::fstat(out, &to) == 0 && from.st_dev == to.st_dev &&
        from.st_ino == to.st_ino) {
      // Already one file under two names: emptying the target would empty the source.
      ::close(in);
      return ::close(out) == 0;
    }
    bool ok = ::ftruncate(out, 0) == 0 &&
              posix::copyRange(in, 0, out, std::numeric_limits<int64_t>::max()) >= 0;
    ::close(in);
    if (::close(out) != 0) ok = false;
    // A half-written copy is no copy: leave no file that looks extracted.
    if (!ok) ::unlink(target.c_str());
    return ok;
  }

  std::vector<int> left_;  // the directories each successful "cd" left, innermost last
  int start_ = -1;         // the directory the outermost "cd" left, kept open
  struct stat startId_ {};
};

}  // namespace

CommandInterpreter& hostInterpreter() {
  static BuiltinInterpreter interpreter;
  return interpreter;
}

}  // namespace morvik
