#include "sandbox.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "app/texts.h"
#include "archive/report_format.h"

namespace morvik::sandbox {

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  // A file that cannot be opened gives an empty string, just as an empty file does.
  bytes << in.rdbuf();
  return bytes.str();
}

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

Sandbox::Sandbox() {
  std::string pattern = (fs::temp_directory_path() / "morvik-e2e-XXXXXX").string();
  root_ = mkdtemp(pattern.data());
  fs::create_directory(work());
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void Sandbox::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(work() / name, std::ios::binary) << bytes;
}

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

Tree Sandbox::tree() const {
  Tree found;
  for (const auto& item : fs::recursive_directory_iterator(root_)) {
    std::string path = fs::relative(item.path(), root_).string();
    if (item.is_directory()) {
      found[path + "/"] = "";
    } else {
      found[path] = readFile(item.path());
    }
  }
  return found;
}

std::string report(std::initializer_list<std::string> lines) {
  std::string text = std::string(kTitleLine) + "\r\n" + std::string(kRuleLine) + "\r\n";
  // A summary() passed as the last element gets here the line end it lacks.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The values go in as given, so any padding must already be in them.
std::string summary(std::string_view start, std::string_view bytes, std::string_view files) {
  return std::string(kRuleLine) + "\r\n " + std::string(start) + "h - data starting address\r\n" +
         std::string(bytes) + " bytes\r\n" + std::string(files) + " files";
}

}  // namespace morvik::sandbox
