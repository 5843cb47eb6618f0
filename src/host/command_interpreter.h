#pragma once

#include <string>

namespace morvik {

/// Runs the program's command lines: making a directory, entering and leaving one, and copying
/// the temp file to its final name.
class CommandInterpreter {
 public:
  virtual ~CommandInterpreter() = default;
  /// Runs one command line to its end; returns whether it had its effect. Throws Failure
  /// ("Illegal function call") for a line it does not know.
  virtual bool runCommand(const std::string& line) = 0;
};

/// The built-in interpreter of this host: it carries out the program's own line forms through
/// the file system and starts no other program.
CommandInterpreter& hostInterpreter();

}  // namespace morvik
