#include "host/posix/console.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "host/posix/io.h"

namespace morvik {
namespace {

[[noreturn]] void lost() { throw ReportLost(std::strerror(errno)); }

/// Owns nothing; throws ReportLost as ConsoleDevice says.
class PosixConsole final : public ConsoleDevice {
 public:
  explicit PosixConsole(posix::UnfinishedFiles& unfinished) : unfinished_(unfinished) {}

  void write(std::string_view bytes) override {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::ferror(stdout)) {
      lost();
    }
  }

  void flush() override {
    if (std::fflush(stdout) != 0) lost();
  }

  void writeWhole(std::string_view bytes) override {
    flush();
    posix::UnfinishedFiles::Step step(unfinished_);
    if (!posix::writeAll(STDOUT_FILENO, std::span<const char>(bytes.data(), bytes.size()))) lost();
  }

  void complain(std::string_view line) override {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
  }

  bool isInteractive() override { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

  bool canShowStatus() override { return isatty(STDERR_FILENO) && !isatty(STDOUT_FILENO); }

  void showStatus(std::string_view line) override {
    // Back to the line's start, the text, then the rest of the old line cleared. A signal
    // that ends the run meanwhile erases the line: told so before it can be seen, and until
    // it is gone.
    constexpr std::string_view kErase = "\r\x1b[K";
    if (!line.empty()) unfinished_.eraseOnEnd(kErase);
    std::string text = "\r";
    text += line;
    text += "\x1b[K";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
    if (line.empty()) unfinished_.eraseOnEnd({});
  }

  char awaitKey() override {
    flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return 0;
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    tcflush(STDIN_FILENO, TCIFLUSH);
    char key = 0;
    ssize_t got = 0;
    while ((got = read(STDIN_FILENO, &key, 1)) < 0 && errno == EINTR) {
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return got == 1 ? key : 0;
  }

  unsigned consoleProcesses() override { return 0; }

 private:
  posix::UnfinishedFiles& unfinished_;  // what a signal that ends the run erases
};

}  // namespace

std::unique_ptr<ConsoleDevice> posix::makeConsole(UnfinishedFiles& unfinished) {
  return std::make_unique<PosixConsole>(unfinished);
}

}  // namespace morvik
