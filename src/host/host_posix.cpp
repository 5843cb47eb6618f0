#include <csignal>
#include <climits>
#include <cstring>

#include "host/host.h"
#include "host/working_tree_posix.h"

namespace morvik {
namespace {

// A run cut off by the user or the system takes its unfinished file with it, then ends by
// the same signal, so its parent sees how it ended.
extern "C" void removeUnfinishedAndDie(int signal) { posix::WorkingTree::instance().endBy(signal); }

void cleanUpOn(int signal) {
  struct sigaction action {};
  // A signal the run was started to ignore (nohup) stays ignored.
  if (sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) return;
  action = {};
  action.sa_handler = removeUnfinishedAndDie;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace

Host realHost() {
  // A write beyond the file-size limit then fails with EFBIG ("Disk full") instead of
  // killing the process.
  std::signal(SIGXFSZ, SIG_IGN);
  posix::WorkingTree::instance().reset();  // made before any handler can need it
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) cleanUpOn(signal);
  return Host{hostConsole(), hostFileSystem(), hostDirectorySteps()};
}

Invocation hostInvocation(int argc, char** argv) {
  Invocation invocation;
  invocation.arguments.emplace();
  for (int i = 1; i < argc; ++i) {
    if (i > 1) invocation.tail += ' ';
    invocation.tail += argv[i];
    invocation.arguments->emplace_back(argv[i]);
  }
  return invocation;
}

const std::string_view kHostLineEnd = "\n";

const char kHostSeparator = '/';

const bool kHostIgnoresCase = false;

const bool kHostTrimsNames = false;

std::string hostErrorText(unsigned code) { return std::strerror(static_cast<int>(code)); }

NameLimits hostNameLimits() {
  // PATH_MAX bounds one call's path, not a tree: each directory is opened from its parent.
  NameLimits limits;
  limits.part = NAME_MAX;
  return limits;
}

std::string takeUtf8Names(std::string_view name) { return std::string(name); }

std::vector<std::string> takeUtf8Names(const std::vector<std::string>& names) { return names; }

}  // namespace morvik
