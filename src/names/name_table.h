#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "names/text_store.h"

namespace morvik {

/// Names, each under a parent number, each with a number of its own: the parts of a tree, say,
/// a directory being the parent of what it holds. The names are compared byte for byte; a
/// caller that ignores letter case gives them folded.
///
/// Each name costs 10 bytes beside its own in one shared text, and a slot of 4 bytes in an
/// open-addressed table that is at most half full: no allocation a name, nothing kept per
/// prefix.
class NameTable {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  NameTable();

  /// The number held for `name` below `parent`; kNone when there is none.
  uint32_t find(uint32_t parent, std::string_view name) const;
  /// Holds `value` for `name` below `parent` unless a number is held for it already: the
  /// number held then, and whether it is `value`, newly held. Throws std::bad_alloc when the
  /// names outgrow 4 GiB, or a name is longer than 65535 bytes.
  std::pair<uint32_t, bool> insert(uint32_t parent, std::string_view name, uint32_t value);

  std::size_t size() const { return count_; }

 private:
  // Each name's record in `text_`: its parent, its number and its length, 4, 4 and 2 bytes
  // little-endian, then the name's bytes. The store grows without copying what it holds.
  static constexpr std::size_t kHead = 10;

  static uint32_t hashOf(uint32_t parent, std::string_view name);
  /// The slot that holds `name` below `parent`, or the empty one where it would go.
  std::size_t slotOf(uint32_t parent, std::string_view name, uint32_t hash) const;
  bool holds(uint32_t at, uint32_t parent, std::string_view name) const;
  uint32_t valueAt(uint32_t at) const;
  void grow();

  TextStore text_;
  std::vector<uint32_t> slots_;  // where a record starts in `text_`, + 1; 0 for an empty slot
  std::size_t count_ = 0;
};

}  // namespace morvik
