#include "host/win32/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/win32/closed_pipe.h"
#include "host/win32/utf16.h"

namespace morvik {
namespace {

/// Standard output or standard error: a console, which shows characters and takes them
/// through its wide output, or a file or a pipe, which takes the bytes as they are.
struct Stream {
  explicit Stream(DWORD which) : handle(GetStdHandle(which)) {
    DWORD mode = 0;
    console = GetConsoleMode(handle, &mode) != 0;
  }

  /// Shows the characters that `bytes` complete on the console; false when it cannot.
  bool show(std::string_view bytes) { return showWide(text.widen(bytes)); }
  /// Shows what the last bytes left unfinished.
  bool finish() { return showWide(text.finish()); }

  bool showWide(std::wstring_view wide) {
    // In pieces that any console takes, none ending inside a surrogate pair.
    constexpr std::size_t kPiece = 8192;
    while (!wide.empty()) {
      std::size_t units = std::min(wide.size(), kPiece);
      if (units < wide.size() && IS_HIGH_SURROGATE(wide[units - 1])) --units;
      DWORD written = 0;
      if (!WriteConsoleW(handle, wide.data(), static_cast<DWORD>(units), &written, nullptr) ||
          written == 0) {
        return false;
      }
      wide.remove_prefix(written);
    }
    return true;
  }

  HANDLE handle;
  bool console = false;
  PieceWidener text;  // what `show` has been given, in the run's spelling
};

/// Owns nothing but the width of the status line shown and what the console has been given
/// of a character; throws ReportLost as ConsoleDevice says.
class Win32Console final : public ConsoleDevice {
 public:
  // The report's lines end in CR LF already: the C library must not add another CR.
  explicit Win32Console(win32::UnfinishedFiles& unfinished) : unfinished_(unfinished) {
    _setmode(_fileno(stdout), _O_BINARY);
  }

  void spellText(TextSpelling spelling) override {
    const UINT page = spelling == TextSpelling::Utf8 ? CP_UTF8 : CP_ACP;
    out_.text.readIn(page);
    err_.text.readIn(page);
  }

  void write(std::string_view bytes) override {
    if (out_.console) {
      if (!out_.show(bytes)) throw ReportLost("the console cannot be written");
      return;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::ferror(stdout)) {
      lost();
    }
  }

  void flush() override {
    if (out_.console && !out_.finish()) throw ReportLost("the console cannot be written");
    if (std::fflush(stdout) != 0) lost();
  }

  void writeWhole(std::string_view bytes) override {
    write(bytes);
    flush();
  }

  void complain(std::string_view line) override {
    if (err_.console) {
      std::string text(line);
      text += "\r\n";
      err_.show(text);
      err_.finish();
      return;
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);  // standard error stays in text mode: CR LF
    std::fflush(stderr);
  }

  bool isInteractive() override {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) && out_.console;
  }

  bool canShowStatus() override { return err_.console && !out_.console; }

  void showStatus(std::string_view line) override {
    // Blanks over what is left of the last status line: consoles may not know escapes.
    std::string text = "\r";
    text += line;
    if (line.size() < shown_) text.append(shown_ - line.size(), ' ');
    if (line.empty()) text += '\r';
    shown_ = line.size();
    // A run ended at the console meanwhile erases the line: told so before it can be seen,
    // and until it is gone.
    if (!line.empty()) unfinished_.eraseOnEnd("\r" + std::string(line.size(), ' ') + "\r");
    if (err_.console) {
      err_.show(text);
    } else {
      std::fwrite(text.data(), 1, text.size(), stderr);
      std::fflush(stderr);
    }
    if (line.empty()) unfinished_.eraseOnEnd({});
  }

  char awaitKey() override {
    flush();
    Sleep(250);
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    FlushConsoleInputBuffer(in);
    INPUT_RECORD event{};
    DWORD read = 0;
    while (ReadConsoleInputA(in, &event, 1, &read) && read == 1) {
      if (event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown) {
        return event.Event.KeyEvent.uChar.AsciiChar;
      }
    }
    return 0;
  }

  unsigned consoleProcesses() override {
    // A console made without a window (CREATE_NO_WINDOW) is shown to nobody, who could press
    // a key in it.
    if (GetConsoleWindow() == nullptr) return 0;
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2);
  }

 private:
  /// The C library could not write standard output; it keeps Windows' own error code for it.
  [[noreturn]] void lost() {
    if (win32::readerHasGone(_doserrno)) win32::endAsTheReaderLeft(unfinished_);
    throw ReportLost(std::strerror(errno));
  }

  win32::UnfinishedFiles& unfinished_;  // what the console's end of the run erases
  Stream out_{STD_OUTPUT_HANDLE};
  Stream err_{STD_ERROR_HANDLE};
  std::size_t shown_ = 0;  // the length of the status line on the console
};

}  // namespace

std::unique_ptr<ConsoleDevice> win32::makeConsole(UnfinishedFiles& unfinished) {
  return std::make_unique<Win32Console>(unfinished);
}

}  // namespace morvik
