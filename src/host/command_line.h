#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvik {

/// One command line the built-in interpreter understands, taken apart.
struct CommandLine {
  enum class Kind { MakeDirectory, ChangeDirectory, Parent, Copy };
  Kind kind;
  std::string name;    // the directory, or the copy's target
  std::string source;  // the copy's source
};

/// Reads one of the five line forms the program issues:
///   if not exist "X\nul" md "X"     make directory X unless a directory X exists
///   cd "X"   and   cd X             enter X (the unquoted form takes the whole rest of the line)
///   cd ..                           go back up
///   copy/b S "X">nul                make X an exact copy of S
/// Returns nothing for any other line.
std::optional<CommandLine> parseCommandLine(std::string_view line);

}  // namespace morvik
