#include "host/host.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <utility>

#include "host/posix/console.h"
#include "host/posix/directory_steps.h"
#include "host/posix/host_files.h"
#include "host/posix/open_files.h"
#include "host/posix/output_files.h"
#include "host/posix/system_calls.h"
#include "host/posix/unfinished_files.h"
#include "host/posix/working_tree.h"

namespace morvik {
namespace {

static_assert(kPosixTraits.limits.part == NAME_MAX);

using posix::UnfinishedFiles;

// The unfinished files of the host built last, while it lives, for the signal handlers: the
// one pointer they read, which they may read at any moment.
std::atomic<UnfinishedFiles*> cleanedUpOnSignal{nullptr};
static_assert(std::atomic<UnfinishedFiles*>::is_always_lock_free);

// A run cut off by the user or the system takes its unfinished file with it, then ends by
// the same signal, so its parent sees how it ended.
extern "C" void removeUnfinishedAndDie(int signal) {
  if (UnfinishedFiles* unfinished = cleanedUpOnSignal.load()) return unfinished->endBy(signal);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void cleanUpOn(int signal) {
  struct sigaction action {};
  // A signal the run was started to ignore (nohup) stays ignored.
  if (sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) return;
  action = {};
  action.sa_handler = removeUnfinishedAndDie;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

/// The services of a POSIX host and what they share, built in the order they need each other.
class PosixHost final : public RealHost {
 public:
  explicit PosixHost(posix::SystemCalls calls) : calls_(std::move(calls)) {
    // A write beyond the file-size limit then fails with EFBIG ("Disk full") instead of
    // killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    cleanedUpOnSignal.store(&unfinished_);  // before any handler can need it
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) cleanUpOn(signal);
  }
  ~PosixHost() override {
    // A signal meanwhile finds nothing left to remove.
    unfinished_.removeAll();
    UnfinishedFiles* registered = &unfinished_;
    cleanedUpOnSignal.compare_exchange_strong(registered, nullptr);
  }
  PosixHost(const PosixHost&) = delete;
  PosixHost& operator=(const PosixHost&) = delete;

  const Host& host() const override { return host_; }

 private:
  // Taken first, with the limit on open files raised as far as the host allows: what the
  // tree and the background may keep open.
  // The calls of the write path, which every service that writes makes through.
  const posix::SystemCalls calls_;
  const posix::OpenFileShares shares_ = posix::takeOpenFiles();
  UnfinishedFiles unfinished_;
  posix::WorkingTree tree_{unfinished_, shares_.directories};
  // Gone after the services that hand it work, once what it holds is let go of.
  posix::Background background_{shares_, calls_};
  std::unique_ptr<ConsoleDevice> console_ = posix::makeConsole(unfinished_);
  std::unique_ptr<HostFiles> files_ = posix::makeHostFiles(calls_, tree_, unfinished_);
  std::unique_ptr<OutputFiles> outputFiles_ =
      posix::makeOutputFiles(calls_, tree_, unfinished_, background_);
  std::unique_ptr<DirectorySteps> steps_ =
      posix::makeDirectorySteps(calls_, tree_, unfinished_, background_);
  Host host_{*console_, *files_, *outputFiles_, *steps_, kPosixTraits};
};

}  // namespace

std::unique_ptr<RealHost> realHost() { return posix::realHostWith(posix::systemCalls()); }

std::unique_ptr<RealHost> posix::realHostWith(SystemCalls calls) {
  return std::make_unique<PosixHost>(std::move(calls));
}

// PATH_MAX bounds one call's path, not a tree: each directory is opened from its parent.
}  // namespace morvik
