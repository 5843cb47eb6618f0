#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <vector>

#include "host/builtin_interpreter.h"
#include "host/posix_io.h"

namespace morvik {
namespace {

class PosixInterpreter final : public BuiltinInterpreter {
 public:
  ~PosixInterpreter() override {
    for (int fd : left_) ::close(fd);
  }

 private:
  bool makeDirectory(const std::string& name) override {
    struct stat info {};
    if (::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
    return ::mkdir(name.c_str(), 0777) == 0;
  }

  bool enter(const std::string& name) override {
    int here = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (here < 0) return false;
    if (::chdir(name.c_str()) != 0) {
      ::close(here);
      return false;
    }
    left_.push_back(here);
    return true;
  }

  bool leave() override {
    if (left_.empty()) return false;
    int back = left_.back();
    left_.pop_back();
    bool ok = ::fchdir(back) == 0;
    ::close(back);
    return ok;
  }

  bool copy(const std::string& source, const std::string& target) override {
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
};

}  // namespace

CommandInterpreter& hostInterpreter() {
  static PosixInterpreter interpreter;
  return interpreter;
}

}  // namespace morvik
