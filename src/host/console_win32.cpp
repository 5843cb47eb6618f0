#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/closed_pipe_win32.h"
#include "host/console_win32.h"
#include "host/utf16_win32.h"

namespace morvik {
namespace {

/// Owns nothing but the width of the status line shown; throws ReportLost as ConsoleDevice
/// says.
class Win32Console final : public ConsoleDevice {
 public:
  // The report's lines end in CR LF already: the C library must not add another CR.
  Win32Console(win32::UnfinishedFiles& unfinished, const win32::NamesCodePage& names)
      : unfinished_(unfinished), names_(names) {
    _setmode(_fileno(stdout), _O_BINARY);
  }

  void write(std::string_view bytes) override {
    // Decoded names are UTF-8 text: a console shows them through the wide output, whatever
    // its code page; a file or a pipe takes the UTF-8 bytes.
    DWORD mode = 0;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (names_.utf8() && GetConsoleMode(out, &mode)) {
      flush();
      std::wstring wide = widen(bytes);
      DWORD written = 0;
      if (!WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr)) {
        throw ReportLost("the console cannot be written");
      }
      return;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::ferror(stdout)) {
      lost();
    }
  }

  void flush() override {
    if (std::fflush(stdout) != 0) lost();
  }

  void writeWhole(std::string_view bytes) override {
    write(bytes);
    flush();
  }

  void complain(std::string_view line) override {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);  // standard error stays in text mode: CR LF
    std::fflush(stderr);
  }

  bool isInteractive() override {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) &&
           GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
  }

  bool canShowStatus() override {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) &&
           !GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
  }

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
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
    if (line.empty()) unfinished_.eraseOnEnd({});
  }

  void awaitKey() override {
    flush();
    Sleep(250);
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    FlushConsoleInputBuffer(in);
    INPUT_RECORD event{};
    DWORD read = 0;
    while (ReadConsoleInputA(in, &event, 1, &read) && read == 1) {
      if (event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown) return;
    }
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
  const win32::NamesCodePage& names_;   // whether the report's names are UTF-8
  std::size_t shown_ = 0;  // the length of the status line on the console
};

}  // namespace

std::unique_ptr<ConsoleDevice> win32::makeConsole(UnfinishedFiles& unfinished,
                                                  const NamesCodePage& names) {
  return std::make_unique<Win32Console>(unfinished, names);
}

}  // namespace morvik
