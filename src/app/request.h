#pragma once

#include <optional>
#include <string>
#include <vector>

namespace morvik {

/// What a run does with each input.
enum class Mode {
  Extract,   // write each entry under the output directory
  List,      // list the entries, write nothing
  Test,      // read every record and all its data, write nothing, report every problem
  ToStdout,  // the entries' bytes go to standard output, and nothing else
  Repack,    // write the input anew from its edited tree
};

/// What one run is asked to do, as either command line gives it: plain mode's text and option
/// mode's words each yield one.
struct Request {
  enum class Action { Run, Help, Version };

  bool plain = false;         // the DOS command line, report, limits and key wait
  Action action = Action::Run;
  Mode mode = Mode::Extract;
  bool json = false;          // the report as JSON Lines
  bool quiet = false;         // report only what went wrong
  bool skipExisting = false;  // keep a file that already exists at an entry's final name
  bool overwrite = false;     // replace a file at an entry's final name that differs from it
  /// The inputs as given, in order: in plain mode one, upper-cased, quotes kept, and empty
  /// when no name was given; in option mode the paths. None for Help and Version.
  std::vector<std::string> inputs;
  std::optional<std::string> outputDir;  // entries go straight into it
  std::optional<std::string> charset;    // the code page of the stored names, unchecked here
  std::vector<std::string> include;      // patterns, in the order given
  std::vector<std::string> exclude;
  /// Repack: the edited tree whose files go back into the input, written as `output`.
  std::string tree;
  std::optional<std::string> output;
  bool noNew = false;  // repack: no file of the tree that no entry names is added
  std::vector<std::string> remove;  // repack: patterns of the entries taken out of the game
  bool prune = false;   // repack: an entry whose file is gone from the tree is taken out
  bool force = false;   // repack: written even from a tree that does not match the input
  bool dryRun = false;  // repack: planned, checked and reported, and nothing written

  /// Whether the run makes no file: it lists or tests.
  bool readsOnly() const { return mode == Mode::List || mode == Mode::Test; }
};

}  // namespace morvik
