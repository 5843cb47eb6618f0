#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace morvik {

// Option mode: the command line for today's hosts, taken when the first word begins with "--".
// Options come first, "--" ends them, then exactly one input path. A value follows its option
// as "--name=VALUE" or as the next word.

/// A run in option mode, as its words ask for it.
struct Options {
  enum class Action { Run, Help, Version };

  bool list = false;          // list the entries, write nothing
  bool json = false;          // the report as JSON Lines
  bool test = false;          // read every record, write nothing, report every problem
  bool skipExisting = false;  // keep a file that already exists at an entry's final name
  bool quiet = false;         // report only what went wrong
  std::optional<std::string> outputDir;  // entries go straight into it
  std::optional<std::string> charset;    // the code page of the stored names, unchecked here
  std::vector<std::string> include;      // patterns, in the order given
  std::vector<std::string> exclude;
  std::string input;                     // the input path; empty for Help and Version
  Action action = Action::Run;
};

/// Why the words were refused: one line naming the problem, such as
/// "morvik: unknown option '--frob'", without a line end. The caller prints it and
/// "Try 'morvik --help'." on standard error and ends the run with status 1.
struct OptionError {
  std::string message;
};

/// Reads the words after the program's name. "--help" and "--version" end the reading where
/// they stand, so they win over anything after them and over a missing input. A value that
/// is empty or that would be the next word beginning with "--" counts as missing (write
/// "--name=VALUE" for such a value). Refuses options that cannot take effect together:
/// "--list" with "--test", and "--output-dir" or "--skip-existing" with either.
std::variant<Options, OptionError> parseOptions(const std::vector<std::string>& words);

/// The usage of both modes with every option; each line ends in "\n".
std::string helpText();

/// "morvik" and its version: "morvik 1.0.0".
std::string versionLine();

}  // namespace morvik
