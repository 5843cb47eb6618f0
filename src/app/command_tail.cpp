/*
 * Turns the raw command tail of plain mode into a request to extract or list one input, and tells
 * whether a name looks like an option. Extraction is the default, and a leading switch swaps it
 * for a listing.
 */
#include "app/command_tail.h"

#include "names/ascii.h"

namespace morvik {
namespace {

std::string_view trimBlanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

Request readCommandTail(std::string_view raw) {
  // The explicit length 2 keeps the zero byte in the search set; a plain literal would end before
  // it.
  std::size_t end = raw.find_first_of(std::string_view("\r\0", 2));
  std::string text(raw.substr(0, end));
  for (char& c : text) c = toAsciiUpper(c);

  Request request;
  request.plain = true;
  // The DOS tool replaced whatever stood at an entry's name.
  request.settings =
      ExtractRequest{.outputDir = std::nullopt, .existing = Extraction::Existing::Replace};
  std::string_view name = trimBlanks(text);
  // The text is already trimmed, so "-L" alone does not match and stays the input's name.
  if (name.starts_with("-L ")) {
    request.settings = ListRequest{};
    name = trimBlanks(name.substr(3));
  }
  request.inputs = {std::string(name)};
  return request;
}

bool looksLikeOptions(std::string_view name) {
  if (name.starts_with("-")) return true;
  while (!name.empty()) {
    const std::size_t blank = name.find(' ');
    const std::string_view word = name.substr(0, blank);
    if (word.starts_with("--") || word == "/?") return true;
    // Without this stop, npos + 1 would wrap to 0, remove nothing and loop forever.
    if (blank == std::string_view::npos) break;
    name.remove_prefix(blank + 1);
  }
  return false;
}

}  // namespace morvik
