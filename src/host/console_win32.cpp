#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "host/console.h"

namespace morvik {
namespace {

class Win32Console final : public ConsoleDevice {
 public:
  // The report's lines end in CR LF already: the C library must not add another CR.
  Win32Console() { _setmode(_fileno(stdout), _O_BINARY); }

  void write(std::string_view bytes) override {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  }

  bool isInteractive() override {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) &&
           GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
  }

  void awaitKey() override {
    std::fflush(stdout);
    Sleep(250);
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    FlushConsoleInputBuffer(in);
    INPUT_RECORD event{};
    DWORD read = 0;
    while (ReadConsoleInputA(in, &event, 1, &read) && read == 1) {
      if (event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown) return;
    }
  }
};

}  // namespace

ConsoleDevice& hostConsole() {
  static Win32Console console;
  return console;
}

}  // namespace morvik
