#pragma once

#include <cstdint>

namespace morvik {

/// The capitals that foldCase gives to the characters of the Basic Multilingual Plane beyond
/// ASCII, as a table of two levels. The plane is cut into blocks of 2^kCaseBlockBits code
/// points; kCaseRowOf names each block's row of kCaseDeltas, which holds, for each code point
/// of the block, what its capital adds to it modulo 0x10000 (0: it has none). Blocks alike
/// share a row. Generated: names/case_table.cpp, which tools/make_case_table.cpp writes from
/// the Unicode Character Database.
inline constexpr unsigned kCaseBlockBits = 5;
extern const std::uint8_t kCaseRowOf[0x10000 >> kCaseBlockBits];
extern const std::uint16_t kCaseDeltas[][1u << kCaseBlockBits];

/// The capital of `c`, one of U+0000 to U+FFFF, or `c` itself.
inline char32_t capitalInTable(char32_t c) {
  constexpr char32_t kInBlock = (1u << kCaseBlockBits) - 1;
  return (c + kCaseDeltas[kCaseRowOf[c >> kCaseBlockBits]][c & kInBlock]) & 0xFFFF;
}

}  // namespace morvik
