#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace morvik {

/// Texts kept one after another in blocks that never move, each reached by a 32-bit position:
/// a view of a text stays good while the store lives, and the store grows without copying what
/// it holds, so that it never takes twice its size on the way. A text is kept whole in one
/// block; the few bytes that a block's end cannot take are left unused.
class TextStore {
 public:
  /// The longest text kept.
  static constexpr std::size_t kLongest = std::size_t{1} << 16;

  /// Keeps a copy of `text`, which is at most kLongest bytes, and tells where it is. Throws
  /// std::bad_alloc when the store would outgrow its positions.
  uint32_t keep(std::string_view text) { return keep({}, text); }
  /// Keeps `head` and `text` back to back, as one text.
  uint32_t keep(std::string_view head, std::string_view text);
  /// The `length` bytes kept at `at`.
  std::string_view at(uint32_t at, std::size_t length) const {
    return {blocks_[at / kLongest].get() + at % kLongest, length};
  }
  char* data(uint32_t at) { return blocks_[at / kLongest].get() + at % kLongest; }
  const char* data(uint32_t at) const { return blocks_[at / kLongest].get() + at % kLongest; }

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = kLongest;  // of the last block
};

}  // namespace morvik
