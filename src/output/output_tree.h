#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "host/output_files.h"
#include "names/name_limits.h"
#include "output/command_interpreter.h"
#include "output/command_line.h"

namespace morvik {

/// The longest command line the interpreter takes.
inline constexpr std::size_t kLongestCommandLine = 124;

/// What the output side of a run works with: the output directory below the start directory
/// and the host services that make it.
struct OutputTree {
  OutputTree(std::string outputDir, OutputFiles& files, CommandInterpreter& interpreter)
      : outputDir(std::move(outputDir)),
        files(files),
        interpreter(interpreter),
        outputDirStoredLength(this->outputDir.size()) {}

  std::string outputDir;
  /// The output directory as the user names it, and the host's separator between parts, for
  /// the path that a failure names.
  std::string shown;
  char separator = '\\';
  OutputFiles& files;
  CommandInterpreter& interpreter;
  /// The DOS command interpreter's limit holds (plain mode); option mode's names are limited
  /// only by the host.
  bool dosLimits = true;
  /// What the output directory's name counts on a command line: its bytes in the code page
  /// the names are stored in, as the DOS tool had it typed.
  std::size_t outputDirStoredLength;
  /// The output directory as a command line holds it.
  LineName outputDirName() const { return {outputDir, outputDirStoredLength}; }
  /// How long a name may be below the output directory (the directory's own name takes the
  /// rest of the path).
  NameLimits limits;
  /// Whether the run made the output directory (option mode): nothing in it is older than
  /// the run.
  bool outputDirMade = false;
  /// Whether the host takes file names that differ only in letter case for one (Windows).
  bool caseBlindNames = false;
};

/// Ends the run with "Illegal function call" when `line` is longer than the interpreter takes,
/// where the DOS limits hold. A line's length counts the stored bytes of the names in it,
/// however they were decoded.
void checkLineLength(const OutputTree& out, const CommandLine& line);

/// Hands one line to the interpreter and returns whether it had its effect. A line longer than
/// kLongestCommandLine is not run where the DOS limits hold: "Illegal function call".
bool runLine(OutputTree& out, const CommandLine& line);

}  // namespace morvik
