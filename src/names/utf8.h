#pragma once

#include <cstddef>
#include <string_view>

namespace morvik {

/// One character of UTF-8 text.
struct Utf8Character {
  char32_t codePoint = 0;
  std::size_t length = 1;  // bytes it takes
};

/// The character that starts at `at` in `text`: a well-formed sequence (a lead byte C2 to F4
/// and its continuation bytes), or else the byte alone, standing for itself.
inline Utf8Character utf8At(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                                                           : 1;
  if (length == 1 || at + length > text.size()) return {lead, 1};
  char32_t c = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return {lead, 1};
    c = (c << 6) | (next & 0x3F);
  }
  return {c, length};
}

}  // namespace morvik
