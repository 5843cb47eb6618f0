#pragma once

#include <optional>
#include <string>
#include <vector>

namespace morvik {

/// What one run is asked to do, as either command line gives it: plain mode's text and option
/// mode's words each yield one.
struct Request {
  enum class Action { Run, Help, Version };

  bool plain = false;         // the DOS command line, report, limits and key wait
  Action action = Action::Run;
  bool list = false;          // list the entries, write nothing
  bool test = false;          // read every record, write nothing, report every problem
  bool json = false;          // the report as JSON Lines
  bool quiet = false;         // report only what went wrong
  bool skipExisting = false;  // keep a file that already exists at an entry's final name
  bool toStdout = false;      // the entries' bytes go to standard output, and nothing else
  /// The input as given: in plain mode upper-cased, quotes kept, and empty when no name was
  /// given; in option mode the path. Empty for Help and Version.
  std::string input;
  /// Option mode: every input, in the order given; the run takes each in turn as `input`.
  std::vector<std::string> inputs;
  std::optional<std::string> outputDir;  // entries go straight into it
  std::optional<std::string> charset;    // the code page of the stored names, unchecked here
  std::vector<std::string> include;      // patterns, in the order given
  std::vector<std::string> exclude;
  /// Repack: the edited tree whose files go back into the input, written as `output`.
  std::optional<std::string> repack;
  std::optional<std::string> output;
  bool noNew = false;  // repack: no file of the tree that no entry names is added
};

}  // namespace morvik
