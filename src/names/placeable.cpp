/*
 * Judges name text by two separate tests, one for bytes and parts that cannot be placed, one for
 * Windows device names. Both split at "\" through partsOf, and a single bad part decides the
 * answer for the whole name.
 */
#include "names/placeable.h"

#include <algorithm>
#include <iterator>

#include "names/ascii.h"
#include "names/parts.h"

namespace morvik {
namespace {

// Refuses "", ".." and ". ." but takes "..a", which holds another character.
bool isSafeComponent(const Part& component) {
  return component.text.find_first_not_of(". ") != std::string_view::npos;
}

// "nul .txt" is cut to "nul " and then "nul", a device; "CONSOLE" is none, as the whole stem must
// match.
bool isDevice(const Part& component) {
  static constexpr std::string_view kDevices[] = {
      "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3",   "COM4",
      "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2",   "LPT3",
      "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9", "CONIN$", "CONOUT$"};
  // What counts is the part before the first dot, without the blanks that end it.
  std::string_view stem = component.text.substr(0, component.text.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  return std::any_of(std::begin(kDevices), std::end(kDevices), [stem](std::string_view device) {
    return equalsIgnoringAsciiCase(stem, device);
  });
}

}  // namespace

bool isPlaceable(std::string_view text) {
  // Unsigned, so that UTF-8 bytes from 0x80 up do not count as below 32.
  for (unsigned char c : text) {
    if (c < 32) return false;
    switch (c) {
      case '"':
      case '/':
      case ':':
      case '*':
      case '?':
      case '<':
      case '>':
      case '|': return false;
      default: break;
    }
  }
  // Needed because partsOf gives one empty part for "", which would be refused.
  if (text.empty()) return true;
  const Parts parts = partsOf(text);
  return std::all_of(parts.begin(), parts.end(), isSafeComponent);
}

bool namesWindowsDevice(std::string_view name) {
  const Parts parts = partsOf(name);
  return std::any_of(parts.begin(), parts.end(), isDevice);
}

}  // namespace morvik
