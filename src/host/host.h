#pragma once

#include <string>

#include "host/command_interpreter.h"
#include "host/console.h"
#include "host/file_system.h"

namespace morvik {

/// Everything the program asks of the operating system. Tests hand in their own.
struct Host {
  ConsoleDevice& console;
  FileSystem& files;
  CommandInterpreter& interpreter;
};

/// The services of the machine the program runs on, set up for a run: the current directory
/// of the file services and the interpreter is the process's, and nothing is unfinished.
Host realHost();

/// The text that followed the program's name on its command line: on Windows the raw text, so
/// that quotes stay as typed; elsewhere the arguments joined by single blanks.
std::string hostCommandTail(int argc, char** argv);

}  // namespace morvik
