// Starts the program through fork and exec, on files or on a terminal of its own.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sandbox.h"

namespace morvik::sandbox {

namespace {

// In a child process: becomes the program, running in `dir`.
[[noreturn]] void execMorvik(const fs::path& dir, std::vector<std::string>& args) {
  if (chdir(dir.c_str()) != 0) _exit(127);
  std::vector<char*> argv{const_cast<char*>(MORVIK_BINARY)};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  execv(MORVIK_BINARY, argv.data());
  _exit(127);
}

}  // namespace

Outcome Sandbox::run(std::vector<std::string> args, long fileSizeLimit) const {
  const fs::path out = root_ / "stdout", err = root_ / "stderr";
  pid_t child = fork();
  if (child == 0) {
    if (fileSizeLimit >= 0) {
      rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    int in = open("/dev/null", O_RDONLY);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    execMorvik(work(), args);
  }
  int status = 0;
  waitpid(child, &status, 0);
  Outcome outcome{readFile(out), readFile(err), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  fs::remove(out);
  fs::remove(err);
  return outcome;
}

Outcome Sandbox::runOnTerminal(std::vector<std::string> args) const {
  int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) return {};
  const std::string side = ptsname(terminal);
  pid_t child = fork();
  if (child == 0) {
    setsid();
    int tty = open(side.c_str(), O_RDWR);
    termios raw{};
    tcgetattr(tty, &raw);
    cfmakeraw(&raw);  // the bytes arrive as the program wrote them
    tcsetattr(tty, TCSANOW, &raw);
    int null = open("/dev/null", O_WRONLY);
    dup2(tty, 0);
    dup2(tty, 1);
    dup2(null, 2);
    execMorvik(work(), args);
  }
  Outcome outcome;
  for (int presses = 0; presses < 300; ++presses) {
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
  int status = 0;
  waitpid(child, &status, 0);
  close(terminal);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

// A file has no second, short name here, so the name stands for itself.
std::string Sandbox::shortName(const std::string& name) const { return name; }

}  // namespace morvik::sandbox
