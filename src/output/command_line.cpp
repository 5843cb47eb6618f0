/*
 * Builds each command line as a value and spells it out only on request. The functions at the end
 * fill that value through one helper, and `length` works from the spelt text, so it follows
 * changes in a line's wording.
 */
#include "output/command_line.h"

namespace morvik {
namespace {

std::string quoted(std::string_view name) {
  std::string text(1, '"');
  text += name;
  text += '"';
  return text;
}

CommandLine lineFor(CommandLine::Kind kind, LineName name, std::string_view source = {}) {
  return {kind, std::string(name.text), std::string(source), name.storedLength};
}

}  // namespace

std::string CommandLine::text() const {
  switch (kind) {
    case Kind::MakeDirectory:
      return "if not exist " + quoted(name + "\\nul") + " md " + quoted(name);
    case Kind::ChangeDirectory: return "cd " + quoted(name);
    case Kind::EnterOutput: return "cd " + name;
    case Kind::Parent: return "cd ..";
    case Kind::Copy: return "copy/b " + source + " " + quoted(name) + ">nul";
  }
  return {};
}

// Swaps the name's text bytes for its stored ones as often as the name occurs, which is twice when
// making a directory. With a 2-byte name stored as 1 byte, the change-directory line has 7 bytes
// of text and counts as 6.
std::size_t CommandLine::length() const {
  const std::size_t times = kind == Kind::MakeDirectory ? 2 : 1;
  return text().size() - times * name.size() + times * storedNameLength;
}

CommandLine makeDirectoryLine(LineName name) {
  return lineFor(CommandLine::Kind::MakeDirectory, name);
}

CommandLine changeDirectoryLine(LineName name) {
  return lineFor(CommandLine::Kind::ChangeDirectory, name);
}

CommandLine enterOutputLine(LineName outputDir) {
  return lineFor(CommandLine::Kind::EnterOutput, outputDir);
}

CommandLine parentLine() { return lineFor(CommandLine::Kind::Parent, std::string_view{}); }

CommandLine copyLine(std::string_view source, LineName target) {
  return lineFor(CommandLine::Kind::Copy, target, source);
}

}  // namespace morvik
