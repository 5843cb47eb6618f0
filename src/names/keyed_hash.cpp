/*
 * Computes SipHash in 64 and 128 bits over four words of state seeded from a key, and draws such
 * keys. Both widths run the same course: seed, take in the text as 8-byte words, then mark the
 * state and mix it to the result. The round counts are passed in, and the keyed functions at the
 * end fix them at 1 and 3.
 */
#include "names/keyed_hash.h"

#include <chrono>
#include <random>

namespace morvik {
namespace {

// `b` must lie between 1 and 63, since a shift by 64 is undefined.
constexpr uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// Built byte by byte, so the value is the same on any machine and `at` needs no alignment. A
// length of 0 gives 0.
uint64_t loadLittle(const unsigned char* at, std::size_t length) {
  uint64_t value = 0;
  for (std::size_t i = 0; i < length; ++i) value |= uint64_t{at[i]} << (8 * i);
  return value;
}

struct SipState {
  uint64_t v0, v1, v2, v3;

  SipState(const HashKey& key, bool wide)
      : v0(key.k0 ^ 0x736f6d6570736575ull),
        v1(key.k1 ^ 0x646f72616e646f6dull),
        v2(key.k0 ^ 0x6c7967656e657261ull),
        v3(key.k1 ^ 0x7465646279746573ull) {
    // Sets the wide form apart from the start, so its low half is not simply the 64-bit hash.
    if (wide) v1 ^= 0xee;
  }

  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }

  void rounds(int count) {
    for (int i = 0; i < count; ++i) round();
  }

  /// Takes in every word of `text`, the last one with the text's length in its top byte.
  void compress(std::string_view text, int compression) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t whole = text.size() / 8 * 8;
    for (std::size_t at = 0; at < whole; at += 8) take(loadLittle(bytes + at, 8), compression);
    // At most 7 bytes remain, which leaves the top byte free for the length modulo 256. A text of
    // 11 bytes gives one whole word, then 3 bytes with 11 on top; an empty text still takes in one
    // word, 0.
    take(loadLittle(bytes + whole, text.size() - whole) | (uint64_t{text.size() & 0xFF} << 56),
         compression);
  }

  void take(uint64_t word, int compression) {
    v3 ^= word;
    rounds(compression);
    v0 ^= word;
  }

  uint64_t finish(uint64_t mark, int finalization) {
    v2 ^= mark;
    rounds(finalization);
    return v0 ^ v1 ^ v2 ^ v3;
  }
};

}  // namespace

HashKey HashKey::drawn() {
  HashKey key;
  try {
    std::random_device source;
    // Each draw fills 32 bits, so two make one half of the key.
    key.k0 = (uint64_t{source()} << 32) ^ source();
    key.k1 = (uint64_t{source()} << 32) ^ source();
  } catch (const std::exception&) {
    // No random source: the clock and where this key lives, which an input cannot foresee
    // either, though a patient attacker on the same machine might.
    const auto now =
        static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    key.k0 = now * kGoldenGamma;
    key.k1 = reinterpret_cast<uintptr_t>(&key) ^ rotl(now, 29);
  }
  return key;
}

uint64_t sipHash64(const HashKey& key, std::string_view text, int compression, int finalization) {
  SipState state(key, false);
  state.compress(text, compression);
  return state.finish(0xff, finalization);
}

Digest sipHash128(const HashKey& key, std::string_view text, int compression, int finalization) {
  SipState state(key, true);
  state.compress(text, compression);
  Digest digest;
  digest.lo = state.finish(0xee, finalization);
  // The high half goes on from the state that the low half left, so the low one must be finished
  // first.
  state.v1 ^= 0xdd;
  state.rounds(finalization);
  digest.hi = state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
  return digest;
}

uint64_t keyedHash(const HashKey& key, std::string_view text) { return sipHash64(key, text, 1, 3); }

// Digests compare only under the same key.
Digest keyedDigest(const HashKey& key, std::string_view text) {
  return sipHash128(key, text, 1, 3);
}

}  // namespace morvik
