#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "names/keyed_hash.h"
#include "names/text_store.h"

namespace morvik {

/// Names, each under a parent number, each with a number of its own: the parts of a tree, say,
/// a directory being the parent of what it holds. The names are compared byte for byte; a
/// caller that ignores letter case gives them folded. Names can be had back from it only as
/// numbers: a name longer than kInline bytes is kept as its keyed 128-bit digest, so that
/// what a name costs does not grow with its length.
///
/// Each name costs 9 bytes beside its own (at most kInline) in one shared text, and a slot of
/// 4 bytes in an open-addressed table that is at most half full: no allocation a name,
/// nothing kept per prefix. Slots are found by a hash under a key of the table's own, drawn
/// when it is made, so that names chosen to meet in one slot cost what other names cost.
class NameTable {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;
  /// The longest name kept as it is; a longer one is kept as its digest.
  static constexpr std::size_t kInline = sizeof(Digest);

  /// With a key drawn from the system's random source.
  NameTable();
  explicit NameTable(const HashKey& key);

  /// The number held for `name` below `parent`; kNone when there is none.
  uint32_t find(uint32_t parent, std::string_view name) const;
  /// Holds `value` for `name` below `parent` unless a number is held for it already: the
  /// number held then, and whether it is `value`, newly held. Throws std::bad_alloc when the
  /// names outgrow 4 GiB.
  std::pair<uint32_t, bool> insert(uint32_t parent, std::string_view name, uint32_t value);

  std::size_t size() const { return count_; }

 private:
  // Each name's record in `text_`: its parent and its number, 4 bytes each little-endian, and
  // its length, one byte, then the name's bytes; or, for a name longer than kInline, the byte
  // kDigested and the name's digest.
  static constexpr std::size_t kHead = 9;
  static constexpr uint8_t kDigested = 0xFF;

  // A name as the table compares it: itself when short, else its digest; and its hash.
  struct Key {
    uint32_t parent;
    std::string_view name;  // empty when digested
    bool digested;
    Digest digest;
    uint32_t hash;
  };

  Key keyOf(uint32_t parent, std::string_view name) const;
  /// The hash of the record at `at`, as keyOf gave it.
  uint32_t hashAt(uint32_t at) const;
  /// The slot that holds `key`, or the empty one where it would go.
  std::size_t slotOf(const Key& key) const;
  bool holds(uint32_t at, const Key& key) const;
  uint32_t valueAt(uint32_t at) const;
  void grow();

  HashKey key_;
  TextStore text_;
  std::vector<uint32_t> slots_;  // where a record starts in `text_`, + 1; 0 for an empty slot
  std::size_t count_ = 0;
};

}  // namespace morvik
