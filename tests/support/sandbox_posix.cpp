// Starts the program through fork and exec, on files or on a terminal of its own.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include "sandbox.h"

namespace morvik::sandbox {

namespace {

constexpr uid_t kNobody = 65534;

// In a child process: tells the parent through `why` what could not be done, and ends.
[[noreturn]] void giveUp(int why, const char* step) {
  std::string text = std::string(step) + ": " + std::strerror(errno);
  ssize_t ignored = ::write(why, text.data(), text.size());
  (void)ignored;
  _exit(127);
}

// In a child process: becomes the program, running in `dir`. `why` closes on a successful exec.
[[noreturn]] void execMorvik(const fs::path& dir, std::vector<std::string>& args, int why) {
  if (chdir(dir.c_str()) != 0) giveUp(why, "entering the work directory");
  std::vector<char*> argv{const_cast<char*>(MORVIK_BINARY)};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  execv(MORVIK_BINARY, argv.data());
  giveUp(why, "starting " MORVIK_BINARY);
}

// A pipe whose write end the child keeps until its exec; the parent reads why it failed.
struct StartReport {
  int fds[2] = {-1, -1};
  bool open() { return ::pipe2(fds, O_CLOEXEC) == 0; }
  // In the parent, after the fork: empty once the exec has succeeded.
  std::string read() {
    ::close(fds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
      if (got < 0) {
        if (errno == EINTR) continue;
        break;
      }
      text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fds[0]);
    return text;
  }
};

// How the child ended.
Ending endingOf(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  Ending ending;
  if (WIFEXITED(status)) ending.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
  return ending;
}

// The exit status, or -1 when a signal ended the child.
int waitFor(pid_t child) { return endingOf(child).status; }

// In a child process: the limits and the hook that `options` asks for.
void applyLimits(const RunOptions& options, int why) {
  if (options.fileSizeLimit >= 0) {
    rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                 static_cast<rlim_t>(options.fileSizeLimit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) giveUp(why, "limiting file sizes");
  }
  if (options.stackLimit >= 0) {
    rlimit limit{};
    getrlimit(RLIMIT_STACK, &limit);
    limit.rlim_cur = static_cast<rlim_t>(options.stackLimit);
    if (setrlimit(RLIMIT_STACK, &limit) != 0) giveUp(why, "limiting the stack");
  }
  if (options.openFileLimit >= 0 || options.softOpenFileLimit >= 0) {
    // The program starts with the three standard files alone, whatever the test process holds.
    bool marked = false;
#ifdef CLOSE_RANGE_CLOEXEC
    marked = close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0;
#endif
    for (long fd = 3, last = sysconf(_SC_OPEN_MAX); !marked && fd < last; ++fd) {
      fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    }
  }
  if (options.openFileLimit >= 0) {
    rlimit limit{static_cast<rlim_t>(options.openFileLimit),
                 static_cast<rlim_t>(options.openFileLimit)};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) giveUp(why, "limiting the open files");
  }
  if (options.softOpenFileLimit >= 0) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(options.softOpenFileLimit);
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) giveUp(why, "limiting the open files");
  }
}

}  // namespace

Outcome Sandbox::run(std::vector<std::string> args, const RunOptions& options) const {
  const fs::path out = root_ / "stdout", err = root_ / "stderr";
  const std::string outPath =
      options.standardOutput.empty() ? out.string() : options.standardOutput;
  StartReport start;
  if (!start.open()) return notStarted(std::string("pipe: ") + std::strerror(errno));
  pid_t child = fork();
  if (child == 0) {
    ::close(start.fds[0]);
    int in = open("/dev/null", O_RDONLY);
    int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || o < 0 || e < 0) giveUp(start.fds[1], "opening the standard files");
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    // The program starts with the three standard files open and no more, as from a shell.
    for (int fd : {in, o, e}) {
      if (fd > 2) ::close(fd);
    }
    applyLimits(options, start.fds[1]);
    // Groups first: once the user is nobody, no group can be changed.
    if (options.unprivileged && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      giveUp(start.fds[1], "becoming user nobody");
    }
    if (options.timeLimit > 0) alarm(options.timeLimit);  // outlives the exec
    if (options.beforeStart && !options.beforeStart()) giveUp(start.fds[1], "preparing the run");
    execMorvik(work(), args, start.fds[1]);
  }
  Outcome outcome;
  outcome.unstarted = start.read();
  outcome.status = waitFor(child);
  outcome.out = readFile(out);
  outcome.err = readFile(err);
  fs::remove(out);
  fs::remove(err);
  return outcome;
}

Outcome Sandbox::runOnTerminal(std::vector<std::string> args) const {
  int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
    Outcome none = notStarted(std::string("no terminal can be opened: ") + std::strerror(errno));
    if (terminal >= 0) close(terminal);
    return none;
  }
  const std::string side = ptsname(terminal);
  StartReport start;
  if (!start.open()) {
    close(terminal);
    return notStarted(std::string("pipe: ") + std::strerror(errno));
  }
  pid_t child = fork();
  if (child == 0) {
    ::close(start.fds[0]);
    setsid();
    int tty = open(side.c_str(), O_RDWR);
    if (tty < 0) giveUp(start.fds[1], "no terminal can be opened");
    termios raw{};
    tcgetattr(tty, &raw);
    cfmakeraw(&raw);  // the bytes arrive as the program wrote them
    tcsetattr(tty, TCSANOW, &raw);
    int null = open("/dev/null", O_WRONLY);
    dup2(tty, 0);
    dup2(tty, 1);
    dup2(null, 2);
    execMorvik(work(), args, start.fds[1]);
  }
  Outcome outcome;
  outcome.unstarted = start.read();
  for (int presses = 0; outcome.unstarted.empty() && presses < 300; ++presses) {
    pollfd ready{terminal, POLLIN, 0};
    if (poll(&ready, 1, 100) > 0) {
      char buffer[4096];
      ssize_t got = ::read(terminal, buffer, sizeof buffer);
      if (got <= 0) break;  // the program has ended and closed its side
      outcome.out.append(buffer, static_cast<std::size_t>(got));
    } else if (::write(terminal, "k", 1) != 1) {
      break;
    }
  }
  outcome.status = waitFor(child);
  close(terminal);
  return outcome;
}

Background Sandbox::start(std::vector<std::string> args, bool errorOnTerminal) const {
  Background run;
  std::string side;  // the terminal's side for the program
  if (errorOnTerminal) {
    run.terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (run.terminal < 0 || grantpt(run.terminal) != 0 || unlockpt(run.terminal) != 0) {
      run.unstarted = std::string("no terminal can be opened: ") + std::strerror(errno);
      return run;
    }
    side = ptsname(run.terminal);
  }
  int out[2] = {-1, -1};
  if (::pipe2(out, O_CLOEXEC) != 0) {
    run.unstarted = std::string("pipe: ") + std::strerror(errno);
    return run;
  }
  run.output = out[0];
  StartReport start;
  if (!start.open()) {
    run.unstarted = std::string("pipe: ") + std::strerror(errno);
    ::close(out[1]);
    return run;
  }
  pid_t child = fork();
  if (child == 0) {
    ::close(start.fds[0]);
    int in = open("/dev/null", O_RDONLY);
    int err = -1;
    if (errorOnTerminal) {
      setsid();
      err = open(side.c_str(), O_RDWR);
      termios raw{};
      tcgetattr(err, &raw);
      cfmakeraw(&raw);  // the bytes arrive as the program wrote them
      tcsetattr(err, TCSANOW, &raw);
    } else {
      err = open("/dev/null", O_WRONLY);
    }
    if (in < 0 || err < 0) giveUp(start.fds[1], "opening the standard files");
    dup2(in, 0);
    dup2(out[1], 1);
    dup2(err, 2);
    execMorvik(work(), args, start.fds[1]);
  }
  ::close(out[1]);
  if (child < 0) {
    run.unstarted = std::string("fork: ") + std::strerror(errno);
    start.read();
    return run;
  }
  run.pid = child;
  run.unstarted = start.read();
  return run;
}

Background::~Background() {
  if (pid > 0) {
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    finish(*this);
  }
  if (output >= 0) ::close(output);
  if (terminal >= 0) ::close(terminal);
}

Ending finish(Background& run) {
  Ending ending;
  if (run.pid > 0) ending = endingOf(static_cast<pid_t>(run.pid));
  run.pid = -1;
  if (run.output >= 0) ::close(run.output);
  run.output = -1;
  if (run.terminal >= 0) ::close(run.terminal);
  run.terminal = -1;
  return ending;
}

// How long a test waits, at most, for a run to reach a point; only a run that hangs needs it.
constexpr auto kPatience = std::chrono::seconds(120);

Hold holdWhen(const Background& run, const std::function<bool()>& reached) {
  const auto pid = static_cast<pid_t>(run.pid);
  const auto giveUp = std::chrono::steady_clock::now() + kPatience;
  while (!reached()) {
    siginfo_t ended{};
    if (::waitid(P_PID, pid, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid != 0) {
      return Hold::Missed;
    }
    if (std::chrono::steady_clock::now() > giveUp) return Hold::Missed;
    sched_yield();
  }
  ::kill(pid, SIGSTOP);
  siginfo_t stopped{};
  ::waitid(P_PID, pid, &stopped, WSTOPPED | WEXITED | WNOWAIT);
  if (stopped.si_code != CLD_STOPPED) return Hold::Missed;
  if (reached()) return Hold::Held;
  ::kill(pid, SIGCONT);
  return Hold::Missed;
}

std::function<bool()> writing(const fs::path& file, std::uintmax_t size) {
  return [=] {
    std::error_code none;
    return tempBeside(file) || (fs::exists(file, none) && fs::file_size(file, none) < size);
  };
}

std::string readToEnd(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

std::string readWritten(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::fcntl(fd, F_SETFL, flags);
  return text;
}

std::string Sandbox::shortName(const std::string& name) const { return name; }

bool makePipe(const fs::path& path) { return mkfifo(path.c_str(), 0644) == 0; }

}  // namespace morvik::sandbox
