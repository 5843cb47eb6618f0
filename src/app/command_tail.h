#pragma once

#include <string_view>

#include "app/request.h"

namespace morvik {

/// Reads plain mode's raw command tail as one text: leading blanks skipped, cut at the first CR
/// or zero byte, a to z upper-cased, blanks trimmed from both ends, and a leading "-L " taken
/// as the list switch. What is left is the input's name, empty when none was given.
Request readCommandTail(std::string_view raw);

}  // namespace morvik
