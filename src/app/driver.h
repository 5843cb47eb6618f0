#pragma once

#include <string>
#include <string_view>

#include "host/host.h"

namespace morvik {

/// How a run ended, as the process exit status.
enum ExitStatus : int {
  kCompleted = 0,  // the full report, or the usage text
  kRefused = 1,    // the input was refused, or an entry could not be written
  kFailed = 2,     // the run ended through the failure report
};

/// The output directory for an input: its name up to the last ".", then ".dir".
std::string outputDirFor(std::string_view inputName);

/// One whole run: in plain mode on the command tail, in option mode (the first word begins
/// with "--") on the words. Every unforeseen failure ends here, through the failure report.
ExitStatus runMorvik(const Invocation& invocation, const Host& host);

}  // namespace morvik
