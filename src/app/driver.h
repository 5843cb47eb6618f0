#pragma once

#include <string>
#include <string_view>

#include "app/tally.h"
#include "host/host.h"

namespace morvik {

/// The output directory for an input: its name up to the last ".", then ".dir".
std::string outputDirFor(std::string_view inputName);

/// One whole run: in plain mode on the command tail, in option mode (the first word begins
/// with "--") on the words. Every unforeseen failure ends here, through the failure report.
ExitStatus runMorvik(const Invocation& invocation, const Host& host);

}  // namespace morvik
