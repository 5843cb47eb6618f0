#pragma once

#include "host/directory_steps.h"
#include "output/command_line.h"

namespace morvik {

/// Runs the program's command lines: making a directory, entering and leaving one, and copying
/// the temp file to its final name.
class CommandInterpreter {
 public:
  virtual ~CommandInterpreter() = default;
  /// Runs one command line to its end; returns whether it had its effect.
  virtual bool run(const CommandLine& line) = 0;
};

/// The program's own interpreter: it carries out each line through the host's directory steps
/// and starts no other program.
class BuiltinInterpreter final : public CommandInterpreter {
 public:
  explicit BuiltinInterpreter(DirectorySteps& steps) : steps_(steps) {}
  bool run(const CommandLine& line) override;

 private:
  DirectorySteps& steps_;
};

}  // namespace morvik
