#include "host/posix/background.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#include "host/posix/io.h"

namespace morvik::posix {
namespace {

constexpr std::size_t kBatch = 32;
constexpr auto kAwake = std::chrono::microseconds(200);

// Tells the processor that this is a wait, so that it spends less on it.
inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace

Background::Background(const OpenFileShares& shares, const SystemCalls& calls)
    : calls_(calls), most_(shares.waiting), ahead_(MORVIK_UNNAMED_FILES ? shares.ahead : 0) {}

Background::~Background() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = Thread::Ending;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  for (int fd : waiting_) ::close(fd);  // where the thread never ran
  for (const Ahead& ahead : ahead_) {
    if (ahead.file >= 0) ::close(ahead.file);
    if (ahead.dir >= 0) ::close(ahead.dir);
  }
}

bool Background::started() {
  if (thread_.joinable() || state_ == Thread::Unstartable) return state_ != Thread::Unstartable;
  // Started with every signal blocked, which it keeps: a signal is handled by the run.
  sigset_t all, kept;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &kept);
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    state_ = Thread::Unstartable;
  }
  pthread_sigmask(SIG_SETMASK, &kept, nullptr);
  return state_ != Thread::Unstartable;
}

void Background::wake(std::unique_lock<std::mutex>& lock) {
  state_ = Thread::Awake;
  lock.unlock();
  wake_.notify_one();
  lock.lock();
}

void Background::letGo(int fd, std::unique_lock<std::mutex>& lock) {
  if (waiting_.size() >= most_ || !started()) {
    ::close(fd);
    return;
  }
  waiting_.push_back(fd);
  if (waiting_.size() >= std::min(kBatch, most_ / 2)) work_.store(true, std::memory_order_release);
  // Woken for a batch, not for each: a wake costs the run a call.
  if (state_ == Thread::Asleep && waiting_.size() >= std::min(kBatch, most_ / 2)) wake(lock);
}

void Background::release(int fd) {
  std::unique_lock<std::mutex> lock(mutex_);
  letGo(fd, lock);
}

int Background::takeUnnamed(uint64_t opened, int dir) {
  if (ahead_.empty()) return -1;
  std::unique_lock<std::mutex> lock(mutex_);
  auto found = std::find_if(ahead_.begin(), ahead_.end(),
                            [&](const Ahead& ahead) { return ahead.opened == opened; });
  if (found == ahead_.end()) {
    // Seen for the first time: it takes the place of the least recently used, and nothing is
    // made ahead yet, as a directory of one entry would never use it.
    Ahead* oldest = nullptr;
    for (Ahead& ahead : ahead_) {
      if (ahead.making != Making::Busy && (oldest == nullptr || ahead.used < oldest->used))
        oldest = &ahead;
    }
    if (oldest == nullptr) return -1;
    if (oldest->file >= 0) letGo(oldest->file, lock);
    if (oldest->dir >= 0) letGo(oldest->dir, lock);
    *oldest = Ahead{opened, -1, -1, Making::Idle, ++takes_};
    return -1;
  }
  found->used = ++takes_;
  const int file = std::exchange(found->file, -1);
  if (found->making == Making::Idle && started()) {
    if (found->dir < 0) found->dir = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
    if (found->dir < 0) {
      found->making = Making::Refused;
    } else {
      found->making = Making::Asked;
      work_.store(true, std::memory_order_release);
      if (state_ == Thread::Asleep) wake(lock);
    }
  }
  return file;
}

void Background::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (state_ != Thread::Ending) {
    // A file made ahead first: the run may need it soon; what waits to be let go of can wait.
    auto asked = std::find_if(ahead_.begin(), ahead_.end(), [](const Ahead& ahead) {
      return ahead.making == Making::Asked && ahead.file < 0;
    });
    if (asked != ahead_.end()) {
      asked->making = Making::Busy;
      const int dir = asked->dir;
      lock.unlock();
      const int file = makeUnnamed(calls_, dir);
      lock.lock();
      asked->file = file;
      asked->making = file < 0 ? Making::Refused : Making::Idle;
      continue;
    }
    if (!waiting_.empty()) {
      std::vector<int> closing;
      closing.swap(waiting_);
      lock.unlock();
      for (int fd : closing) ::close(fd);
      lock.lock();
      continue;
    }
    // Awake a while before sleeping, without a call: the run's next entry mostly comes within
    // it and finds the thread needs no waking, which would cost a call on either side. With a
    // wake for each entry, 20,000 small files took 1.12 times as long as with this.
    lock.unlock();
    const auto until = std::chrono::steady_clock::now() + kAwake;
    while (!work_.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until) {
      pause();
    }
    lock.lock();
    if (work_.exchange(false)) continue;
    if (state_ == Thread::Ending) break;  // told while it was awake
    state_ = Thread::Asleep;
    wake_.wait(lock, [this] { return state_ != Thread::Asleep; });
  }
  // What still waits is let go of now.
  std::vector<int> closing;
  closing.swap(waiting_);
  lock.unlock();
  for (int fd : closing) ::close(fd);
}

}  // namespace morvik::posix
