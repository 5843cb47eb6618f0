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

const std::string_view kHostLineEnd = "\r\n";

std::string takeUtf8Names(std::string_view name) {
  std::wstring wide = win32::wideName(name);  // still read in the ANSI code page
  win32::takeUtf8Names();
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
