#pragma once

// Numbers as the format and the program's own tables keep them: least significant byte first,
// whatever the order of the machine that runs it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvik::little_endian {

/// The number that the `count` bytes at `at` spell (at most 8).
inline uint64_t read(const char* at, std::size_t count) {
  uint64_t value = 0;
  for (std::size_t i = count; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(at[i]);
  return value;
}

/// Writes the low `count` bytes of `value` at `at` (at most 8).
inline void write(char* at, uint64_t value, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, value >>= 8) at[i] = static_cast<char>(value & 0xFF);
}

/// Appends the four bytes of `value`.
inline void append32(std::string& to, uint32_t value) {
  char bytes[4];
  write(bytes, value, 4);
  to.append(bytes, 4);
}

}  // namespace morvik::little_endian
