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
  std::size_t end = raw.find_first_of(std::string_view("\r\0", 2));
  std::string text(raw.substr(0, end));
  for (char& c : text) c = toAsciiUpper(c);

  Request request;
  request.plain = true;
  std::string_view name = trimBlanks(text);
  if (name.starts_with("-L ")) {
    request.mode = Mode::List;
    name = trimBlanks(name.substr(3));
  }
  request.inputs = {std::string(name)};
  return request;
}

}  // namespace morvik
