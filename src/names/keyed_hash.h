#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morvik {

/// 2^64 over the golden ratio, odd: multiplied by it, a small number (a parent directory's
/// index, say) spreads over all 64 bits, so that a hash mixed with it keeps its spread.
inline constexpr uint64_t kGoldenGamma = 0x9E3779B97F4A7C15ull;

/// A secret 128-bit key for hashing names that come from outside. With a key the input cannot
/// know, names chosen to fall into one slot of a table cost what any other names cost.
struct HashKey {
  uint64_t k0 = 0;
  uint64_t k1 = 0;

  /// A key drawn from the system's random source; each table draws its own.
  static HashKey drawn();
};

/// A 128-bit digest of a text, which stands for the text where only its equality with others
/// is asked: two different texts share one with a chance of 2^-128.
struct Digest {
  uint64_t lo = 0;
  uint64_t hi = 0;
  bool operator==(const Digest&) const = default;
};

/// SipHash-1-3 of `text` under `key`: 64 bits, for a table's slots.
uint64_t keyedHash(const HashKey& key, std::string_view text);
/// SipHash-1-3 of `text` under `key`, 128 bits wide.
Digest keyedDigest(const HashKey& key, std::string_view text);

/// SipHash with `compression` and `finalization` rounds, 64 or 128 bits wide, as its authors
/// define it: the two above, and the 2-4 variant whose published vectors check them.
uint64_t sipHash64(const HashKey& key, std::string_view text, int compression, int finalization);
Digest sipHash128(const HashKey& key, std::string_view text, int compression, int finalization);

/// A hash for the unordered containers of the standard library, under a key of its own.
struct KeyedTextHash {
  HashKey key = HashKey::drawn();
  std::size_t operator()(std::string_view text) const {
    return static_cast<std::size_t>(keyedHash(key, text));
  }
};

}  // namespace morvik
