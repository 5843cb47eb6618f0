#include "host/host.h"

#include <windows.h>

#include <mutex>

#include "host/win32/console.h"
#include "host/win32/directory_steps.h"
#include "host/win32/host_files.h"
#include "host/win32/names_code_page.h"
#include "host/win32/output_files.h"
#include "host/win32/unfinished_files.h"
#include "host/win32/utf16.h"
#include "host/win32/working_tree.h"

namespace morvik {
namespace {

using win32::UnfinishedFiles;

// The unfinished files of the host built last, while it lives, for the console's control
// handler: the one pointer it reads. The handler runs on a thread of its own, so it holds the
// lock while it uses them, and a host that goes takes the lock to clear the pointer.
std::mutex registration;
UnfinishedFiles* cleanedUpOnControl = nullptr;

// A run cut off at the console (Ctrl+C, Ctrl+Break, the window closed) takes its unfinished
// file with it; Windows then ends the process as it would have.
BOOL WINAPI removeUnfinishedOnControl(DWORD) {
  std::lock_guard<std::mutex> hold(registration);
  if (cleanedUpOnControl != nullptr) cleanedUpOnControl->endRun();
  return FALSE;
}

/// The services of a Windows host and what they share, built in the order they need each
/// other.
class Win32Host final : public RealHost {
 public:
  Win32Host() {
    {
      std::lock_guard<std::mutex> hold(registration);
      cleanedUpOnControl = &unfinished_;
    }
    SetConsoleCtrlHandler(removeUnfinishedOnControl, TRUE);
  }
  ~Win32Host() override {
    // The control handler meanwhile finds nothing left to remove.
    unfinished_.removeAll();
    {
      std::lock_guard<std::mutex> hold(registration);
      if (cleanedUpOnControl == &unfinished_) cleanedUpOnControl = nullptr;
    }
    SetConsoleCtrlHandler(removeUnfinishedOnControl, FALSE);
  }
  Win32Host(const Win32Host&) = delete;
  Win32Host& operator=(const Win32Host&) = delete;

  const Host& host() const override { return host_; }

 private:
  win32::NamesCodePage names_;
  UnfinishedFiles unfinished_;
  win32::WorkingTree tree_{names_};
  std::unique_ptr<ConsoleDevice> console_ = win32::makeConsole(unfinished_);
  std::unique_ptr<HostFiles> files_ = win32::makeHostFiles(tree_, unfinished_, names_);
  std::unique_ptr<OutputFiles> outputFiles_ = win32::makeOutputFiles(tree_, unfinished_, names_);
  std::unique_ptr<DirectorySteps> steps_ = win32::makeDirectorySteps(tree_, unfinished_, names_);
  Host host_{*console_, *files_, *outputFiles_, *steps_, kWindowsTraits, &names_};
};

}  // namespace

std::unique_ptr<RealHost> realHost() { return std::make_unique<Win32Host>(); }

std::string hostErrorText(unsigned code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide(text, length);
  LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ' ||
                           wide.back() == L'.')) {
    wide.pop_back();
  }
  if (wide.empty()) return "error " + std::to_string(code);
  return narrow(wide);
}

Invocation hostInvocation(int, char**) {
  // The program's name runs to the next quote when it starts with one, else to the first
  // blank or tab; the tail is everything after it, exactly as typed.
  const char* line = GetCommandLineA();
  if (*line == '"') {
    ++line;
    while (*line != '\0' && *line != '"') ++line;
    if (*line == '"') ++line;
  } else {
    while (*line != '\0' && *line != ' ' && *line != '\t') ++line;
  }
  return Invocation{line, std::nullopt};
}

}  // namespace morvik
