#include <windows.h>

#include "host/host.h"
#include "host/utf16_win32.h"
#include "host/working_tree_win32.h"

namespace morvik {
namespace {

// A run cut off at the console (Ctrl+C, Ctrl+Break, the window closed) takes its unfinished
// file with it; Windows then ends the process as it would have.
BOOL WINAPI removeUnfinishedOnControl(DWORD) {
  win32::WorkingTree::instance().endRun();
  return FALSE;
}

}  // namespace

Host realHost() {
  win32::WorkingTree::instance().reset();
  SetConsoleCtrlHandler(removeUnfinishedOnControl, TRUE);
  return Host{hostConsole(), hostFileSystem(), hostDirectorySteps()};
}

const char kHostSeparator = '\\';

const bool kHostIgnoresCase = true;

const bool kHostTrimsNames = true;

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

NameLimits hostNameLimits() { return {255, 32767 - 8, true}; }

const std::string_view kHostLineEnd = "\r\n";

std::string takeUtf8Names(std::string_view name) {
  return takeUtf8Names(std::vector<std::string>{std::string(name)}).front();
}

std::vector<std::string> takeUtf8Names(const std::vector<std::string>& names) {
  std::vector<std::wstring> wide;  // still read in the ANSI code page
  for (const std::string& name : names) wide.push_back(win32::wideName(name));
  win32::takeUtf8Names();
  std::vector<std::string> respelt;
  for (const std::wstring& name : wide) respelt.push_back(narrow(name));
  return respelt;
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
