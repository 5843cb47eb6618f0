/*
 * Builds command lines as text and takes them apart again. The builders insert names unescaped;
 * parseCommandLine gets them back by cutting fixed text off the line's ends, so quotes inside a
 * quoted name survive. The fixed text stands in both halves, so a change to one needs the same
 * change in the other.
 */
#include "host/command_line.h"

namespace morvik {
namespace {

constexpr char kQuote = '"';

std::string quoted(std::string_view name) {
  std::string text(1, kQuote);
  text += name;
  text += kQuote;
  return text;
}

// A mismatch leaves the view untouched, so the parser can try the next form on it.
bool cut(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

bool cutEnd(std::string_view& text, std::string_view suffix) {
  if (!text.ends_with(suffix)) return false;
  text.remove_suffix(suffix.size());
  return true;
}

}  // namespace

std::string makeDirectoryLine(std::string_view name) {
  std::string nul(name);
  nul += "\\nul";
  return "if not exist " + quoted(nul) + " md " + quoted(name);
}

std::string changeDirectoryLine(std::string_view name) { return "cd " + quoted(name); }

std::string enterOutputLine(std::string_view outputDir) { return "cd " + std::string(outputDir); }

std::string parentLine() { return "cd .."; }

std::string copyLine(std::string_view source, std::string_view target) {
  return "copy/b " + std::string(source) + " " + quoted(target) + ">nul";
}

std::optional<CommandLine> parseCommandLine(std::string_view line) {
  using Kind = CommandLine::Kind;
  std::string_view rest = line;

  if (cut(rest, "if not exist \"")) {
    // The name stands twice, so its length is fixed by the line's; a name may hold anything,
    // quotes included, and is checked by comparing both copies.
    static constexpr std::string_view kMiddle = "\\nul\" md \"";
    if (!cutEnd(rest, "\"") || rest.size() < kMiddle.size()) return std::nullopt;
    // For X = AB, rest is now AB\nul" md "AB, 14 characters with a middle of 10, so the name has
    // (14 - 10) / 2 = 2. An odd remainder makes the second copy longer, and the comparison fails.
    std::size_t nameLength = (rest.size() - kMiddle.size()) / 2;
    std::string_view first = rest.substr(0, nameLength);
    std::string_view middle = rest.substr(nameLength, kMiddle.size());
    std::string_view second = rest.substr(nameLength + kMiddle.size());
    if (first.empty() || middle != kMiddle || first != second) return std::nullopt;
    return CommandLine{Kind::MakeDirectory, std::string(first), {}};
  }
  // Must come before the general cd form, which would take ".." as a directory name.
  if (rest == "cd ..") return CommandLine{Kind::Parent, {}, {}};
  if (cut(rest, "cd ")) {
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') {
      rest = rest.substr(1, rest.size() - 2);
    }
    if (rest.empty()) return std::nullopt;
    return CommandLine{Kind::ChangeDirectory, std::string(rest), {}};
  }
  if (cut(rest, "copy/b ")) {
    // The source is unquoted and ends at the first blank, so it cannot contain one; the target
    // can.
    std::size_t blank = rest.find(' ');
    if (blank == std::string_view::npos || blank == 0) return std::nullopt;
    std::string_view source = rest.substr(0, blank);
    rest.remove_prefix(blank + 1);
    if (!cut(rest, "\"") || !cutEnd(rest, "\">nul") || rest.empty()) return std::nullopt;
    return CommandLine{Kind::Copy, std::string(rest), std::string(source)};
  }
  return std::nullopt;
}

}  // namespace morvik
