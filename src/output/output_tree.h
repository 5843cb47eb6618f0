#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "host/command_interpreter.h"
#include "host/file_system.h"
#include "host/name_codec.h"

namespace morvik {

/// The longest command line the interpreter takes.
inline constexpr std::size_t kLongestCommandLine = 124;

/// What the output side of a run works with: the output directory below the start directory
/// and the host services that make it.
struct OutputTree {
  OutputTree(std::string outputDir, FileSystem& files, CommandInterpreter& interpreter,
             const NameCodec* codec = nullptr)
      : outputDir(std::move(outputDir)), files(files), interpreter(interpreter), codec(codec) {}

  std::string outputDir;
  FileSystem& files;
  CommandInterpreter& interpreter;
  const NameCodec* codec;  // how names were decoded, when they were
};

/// Ends the run with "Illegal function call" when `line` is longer than the interpreter takes.
/// A line's length counts the stored bytes of the names in it, however they were decoded.
void checkLineLength(const OutputTree& out, const std::string& line);

/// Hands one line to the interpreter and returns whether it had its effect. A line longer than
/// kLongestCommandLine is not run: "Illegal function call".
bool runLine(OutputTree& out, const std::string& line);

}  // namespace morvik
