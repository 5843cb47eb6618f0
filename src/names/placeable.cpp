#include "names/placeable.h"

#include <algorithm>

namespace morvik {
namespace {

bool isSafeComponent(std::string_view component) {
  return component.find_first_not_of(". ") != std::string_view::npos;
}

}  // namespace

bool isPlaceable(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 32) return false;
    switch (c) {
      case '"': case '/': case ':': case '*': case '?': case '<': case '>': case '|':
        return false;
      default:
        break;
    }
  }
  if (text.empty()) return true;
  for (std::size_t start = 0;;) {
    std::size_t slash = text.find('\\', start);
    if (!isSafeComponent(text.substr(start, slash - start))) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

bool namesWindowsDevice(std::string_view name) {
  static constexpr std::string_view kDevices[] = {
      "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6",
      "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7",
      "LPT8", "LPT9", "CONIN$", "CONOUT$"};
  for (std::size_t start = 0; start <= name.size();) {
    std::size_t end = std::min(name.find('\\', start), name.size());
    std::string_view component = name.substr(start, end - start);
    // What counts is the part before the first dot, without the blanks that end it.
    component = component.substr(0, component.find('.'));
    while (!component.empty() && component.back() == ' ') component.remove_suffix(1);
    for (std::string_view device : kDevices) {
      if (component.size() == device.size() &&
          std::equal(device.begin(), device.end(), component.begin(), [](char d, char c) {
            return d == (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
          })) {
        return true;
      }
    }
    start = end + 1;
  }
  return false;
}

}  // namespace morvik
