#pragma once

// The tables of code_page_tables.py: code pages that this build reads as glibc does.

#include <cstddef>
#include <cstdint>

namespace morvik::code_page_tables {

inline constexpr uint32_t kNone = 0xFFFFFFFF;  // a byte that starts no character
inline constexpr uint32_t kLead = 0xFFFFFFFE;  // the first byte of a pair
inline constexpr uint8_t kUnwritten = 0xFF;    // a character that the code page lacks

/// A character whose bytes are not the first that read as it.
struct Unlike {
  uint32_t codePoint;
  uint8_t length;  // 0 to 4, or kUnwritten
  uint32_t bytes;  // big-endian: the first byte highest
};

/// A character and the combining mark read after it, which read as one character together.
struct Composed {
  uint32_t first;
  uint32_t second;
  bool afterComposed;  // whether `first` was itself read as two that composed
  uint32_t made;
};

struct Table {
  unsigned codePage;
  const uint32_t* single;  // 256: what each byte alone reads as, kNone or kLead
  const uint8_t* leads;    // the lead bytes, ascending
  std::size_t leadCount;
  const uint16_t* pairs;     // 256 for each lead: what it and each second byte read as, 0 for none
  const Composed* composed;  // ascending by first, second and afterComposed
  std::size_t composedCount;
  const Unlike* unlike;  // ascending by code point
  std::size_t unlikeCount;
};

extern const Table kTables[];
extern const std::size_t kTableCount;

}  // namespace morvik::code_page_tables
