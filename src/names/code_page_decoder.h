#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace morvik {

/// One host converter's reading of a Windows code page, a character at a time: the part of a
/// NameCodec that each host gives (see nameCodecFor in host/host.h). NameCodec turns what it
/// does not read into the escapes its header describes.
class CodePageDecoder {
 public:
  /// The character at the front of some stored bytes, as the converter reads it.
  struct Character {
    std::size_t length = 0;  ///< Bytes it takes; 0 when they start no character.
    char32_t codePoint = 0;
    bool spelledBack = false;  ///< Whether the converter writes codePoint as exactly those bytes.
  };

  virtual ~CodePageDecoder() = default;

  /// Puts the converter back in its first state, as before a new name.
  virtual void reset() = 0;

  /// The character at the front of `bytes`, which are not empty. No character here is longer
  /// than 4 bytes.
  virtual Character front(std::string_view bytes) = 0;

  /// The bytes the converter writes for `c`, exactly, with no best-fit stand-in; none when the
  /// code page has no such character.
  virtual std::optional<std::string> encode(char32_t c) = 0;

  /// A shortcut for names where every character reads: sets `codePoints` to all of `bytes` and
  /// returns true when each character decodes and the converter writes them all back as exactly
  /// `bytes`. False otherwise, leaving `codePoints` in no particular state.
  virtual bool decodeWhole(std::string_view bytes, std::u32string& codePoints) = 0;
};

}  // namespace morvik
