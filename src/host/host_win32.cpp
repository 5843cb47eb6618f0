#include <windows.h>

#include "host/host.h"

namespace morvik {

Host realHost() { return Host{hostConsole(), hostFileSystem(), hostInterpreter()}; }

std::string hostCommandTail(int, char**) {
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
  return line;
}

}  // namespace morvik
