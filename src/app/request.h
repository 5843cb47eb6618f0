#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "output/extraction.h"
#include "repack/repack_request.h"

namespace morvik {

/// What a run does with each input, in the order of Request::ModeSettings' alternatives.
enum class Mode {
  Extract,   // write each entry under the output directory
  List,      // list the entries, write nothing
  Test,      // read every record and all its data, write nothing, report every problem
  ToStdout,  // the entries' bytes go to standard output, and nothing else
  Repack,    // write the input anew from its edited tree
};

/// Extract mode: where the entries go, and what becomes of a file already at an entry's name.
struct ExtractRequest {
  std::optional<std::string> outputDir;  // entries go straight into it
  Extraction::Existing existing = Extraction::Existing::Compare;
};

struct ListRequest {};
struct TestRequest {};
struct ToStdoutRequest {};

/// What one run is asked to do, as either command line gives it: plain mode's text and option
/// mode's words each yield one. What only one mode takes lives in that mode's settings, so it
/// cannot be set in another.
struct Request {
  enum class Action { Run, Help, Version };
  using ModeSettings =
      std::variant<ExtractRequest, ListRequest, TestRequest, ToStdoutRequest, RepackRequest>;

  bool plain = false;  // the DOS command line, report, limits and key wait
  Action action = Action::Run;
  bool json = false;   // the report as JSON Lines
  bool quiet = false;  // report only what went wrong
  /// The inputs as given, in order: in plain mode one, upper-cased, quotes kept, and empty
  /// when no name was given; in option mode the paths. None for Help and Version.
  std::vector<std::string> inputs;
  std::optional<std::string> charset;  // the code page of the stored names, unchecked here
  std::vector<std::string> include;    // patterns, in the order given
  std::vector<std::string> exclude;
  ModeSettings settings;  // the mode, and what it alone takes

  Mode mode() const { return static_cast<Mode>(settings.index()); }
  /// The mode's settings when the run is in that mode, else none.
  template <typename Settings>
  const Settings* as() const {
    return std::get_if<Settings>(&settings);
  }
  /// Whether the run makes no file: it lists or tests.
  bool readsOnly() const { return mode() == Mode::List || mode() == Mode::Test; }
};

template <Mode mode, typename Settings>
constexpr bool kNumbers = std::is_same_v<
    std::variant_alternative_t<static_cast<std::size_t>(mode), Request::ModeSettings>, Settings>;
static_assert(kNumbers<Mode::Extract, ExtractRequest> && kNumbers<Mode::List, ListRequest> &&
                  kNumbers<Mode::Test, TestRequest> && kNumbers<Mode::ToStdout, ToStdoutRequest> &&
                  kNumbers<Mode::Repack, RepackRequest>,
              "Mode numbers the alternatives of ModeSettings");

}  // namespace morvik
