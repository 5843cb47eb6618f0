#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "names/keyed_hash.h"

namespace morvik {

/// The temp file's first name, the one the DOS tool always used.
inline constexpr std::string_view kTempName = "tmp.tmp";

/// How many temp names there are: tmp.tmp, then tmp1.tmp to tmp99999.tmp, all of them 8.3.
inline constexpr uint32_t kTempNames = 100000;

/// The temp name of `index`: tmp.tmp for 0, else tmpN.tmp.
inline std::string tempName(uint32_t index) {
  if (index == 0) return std::string(kTempName);
  // Built by appending, which GCC 12 does not mistake for an overlapping copy (-Wrestrict).
  std::string name = "tmp";
  name += std::to_string(index);
  name += ".tmp";
  return name;
}

/// How long `replacementTag` is.
inline constexpr std::size_t kReplacementTagLength = 14;

/// The end of the temp name of a file written beside its final name: ".morvik-" and six
/// random digits or lower-case letters, which names that ignore letter case tell apart as well.
/// Random enough that a name someone planted in the directory is not met twice; making the file
/// only where nothing stands, not the name, keeps it from being anyone else's.
inline std::string replacementTag() {
  // Drawn as a hash key is, which takes the clock where the random source cannot be opened
  // (no descriptor left, say) rather than ending the run.
  static uint64_t state = [] {
    const HashKey key = HashKey::drawn();
    return key.k0 ^ key.k1 ^
           static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }();
  // splitmix64: a step of kGoldenGamma, then its finalizer's two multipliers.
  constexpr uint64_t kMix1 = 0xBF58476D1CE4E5B9ull;
  constexpr uint64_t kMix2 = 0x94D049BB133111EBull;
  uint64_t bits = (state += kGoldenGamma);
  bits = (bits ^ (bits >> 30)) * kMix1;
  bits = (bits ^ (bits >> 27)) * kMix2;
  bits ^= bits >> 31;
  std::string tag = ".morvik-";
  for (std::size_t i = tag.size(); i < kReplacementTagLength; ++i, bits /= 36) {
    tag += "0123456789abcdefghijklmnopqrstuvwxyz"[bits % 36];
  }
  return tag;
}

/// The longest name that every file system the program writes to takes: 255 bytes, or 255
/// UTF-16 units on FAT, exFAT and NTFS, which no name of 255 bytes exceeds.
inline constexpr std::size_t kLongestSureName = 255;

/// The temp name of a file written beside its final name `leaf` (UTF-8): "." `leaf` and a
/// `replacementTag`, hidden from a plain ls, and telling whose it is and what it will become.
/// A long leaf is cut short, at the start of a UTF-8 sequence, so that the whole takes at
/// most kLongestSureName bytes.
inline std::string tempNameBeside(std::string_view leaf) {
  const std::size_t room = kLongestSureName - 1 - kReplacementTagLength;
  if (leaf.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(leaf[cut]) & 0xC0) == 0x80) --cut;
    leaf = leaf.substr(0, cut);
  }
  // Built by appending, which GCC 12 does not mistake for an overlapping copy (-Wrestrict).
  std::string name = ".";
  name += leaf;
  name += replacementTag();
  return name;
}

/// Whether `name`, a file's own name, is of the shape `tempNameBeside` gives, and nothing
/// looser: a "." and a name, then ".morvik-" and six digits or lower-case letters. A file of
/// such a name is what a run that did not finish left beside a final name.
inline bool isTempNameBeside(std::string_view name) {
  constexpr std::string_view kMark = ".morvik-";
  if (name.size() < 2 + kReplacementTagLength || name.front() != '.') return false;
  const std::string_view tag = name.substr(name.size() - kReplacementTagLength);
  if (!tag.starts_with(kMark)) return false;
  for (const char c : tag.substr(kMark.size())) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

}  // namespace morvik
