#pragma once

#include <string>
#include <variant>
#include <vector>

#include "app/request.h"

namespace morvik {

// Option mode: the command line for today's hosts, taken when the first word begins with "--".
// Options and input paths may come in any order, and "--" ends the options: every word after
// it is an input. A value follows its option as "--name=VALUE" or as the next word.

/// Why the words were refused: one line naming the problem, such as
/// "morvik: unknown option '--frob'", without a line end. The caller prints it and
/// "Try 'morvik --help'." on standard error and ends the run with status 1.
struct OptionError {
  std::string message;
};

/// Reads the words after the program's name. "--help" and "--version" end the reading where
/// they stand, so they win over anything after them and over a missing input. A value that
/// is empty or that would be the next word beginning with "--" counts as missing (write
/// "--name=VALUE" for such a value). Refuses options that cannot take effect together: each
/// option takes effect in some modes, and two that share none, or that set one choice (the
/// mode; what becomes of an existing file), cannot go together; nor can an option of one
/// input go with several, and an option of a mode that another option chooses needs that
/// one. So "--list" and "--test" exclude each other and "--output-dir", "--skip-existing"
/// and "--overwrite". Refuses too two inputs whose output directories would be one in a run
/// that extracts (neither "--list" nor "--test", which make none).
std::variant<Request, OptionError> parseOptions(const std::vector<std::string>& words);

/// The usage of both modes with every option; each line ends in "\n".
std::string helpText();

/// What --version shows: the program and its version ("morvik 1.0.0"), the copyright line and
/// the licence line, each ending in "\n".
std::string versionText();

}  // namespace morvik
