#pragma once

#include <string>
#include <string_view>

namespace morvik {

/// The argument text, read as one text: the mode and the name as typed, in upper case.
struct CommandTail {
  bool listOnly = false;
  std::string name;  // trimmed; empty when no name was given
};

/// Reads the raw command tail: leading blanks skipped, cut at the first CR or zero byte, a to z
/// upper-cased, blanks trimmed from both ends, and a leading "-L " taken as the list switch.
CommandTail readCommandTail(std::string_view raw);

}  // namespace morvik
