#pragma once

#include <string>
#include <string_view>

#include "app/tally.h"
#include "host/host.h"

namespace morvik {

/// One whole run: in plain mode on the command tail, in option mode (the first word begins
/// with "--") on the words. Every unforeseen failure ends here, through the failure report.
ExitStatus runMorvik(const Invocation& invocation, const Host& host);

}  // namespace morvik
