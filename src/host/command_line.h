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

// The five line forms the program issues, built and read in this one place. Every name stands
// between double quotes, but for the output directory in the enter-output line, which takes
// the whole rest of its line.

std::string makeDirectoryLine(std::string_view name);    // if not exist "X\nul" md "X"
std::string changeDirectoryLine(std::string_view name);  // cd "X"
std::string enterOutputLine(std::string_view outputDir);  // cd X
std::string parentLine();                                 // cd ..
std::string copyLine(std::string_view source, std::string_view target);  // copy/b S "X">nul

/// Reads one of the five line forms the program issues:
///   if not exist "X\nul" md "X"     make directory X unless a directory X exists
///   cd "X"   and   cd X             enter X (the unquoted form takes the whole rest of the line)
///   cd ..                           go back up
///   copy/b S "X">nul                give X exactly the bytes of S, which is used up
/// Returns nothing for any other line.
std::optional<CommandLine> parseCommandLine(std::string_view line);

}  // namespace morvik
