#pragma once

#include <string_view>

#include "app/request.h"

namespace morvik {

/// Reads plain mode's raw command tail as one text: leading blanks skipped, cut at the first CR
/// or zero byte, a to z upper-cased, blanks trimmed from both ends, and a leading "-L " taken
/// as the list switch. What is left is the input's name, empty when none was given.
Request readCommandTail(std::string_view raw);

/// Whether a plain-mode name that was not taken looks as if option mode was meant: it begins
/// with "-", or one of its blank-separated words begins with "--" or is "/?", the way Windows
/// asks for help.
bool looksLikeOptions(std::string_view name);

}  // namespace morvik
