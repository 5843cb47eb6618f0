#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace morvik {

/// Which known code page a run's stored names are most likely written in, told from the
/// statistics of their bytes alone, so that names decoded with the wrong one (cp932 names
/// shown as windows-1252: `ƒXƒe?[ƒW`) can be caught.
///
/// Each candidate (windows-1250 to windows-1258, cp874, cp932, cp936, cp949, cp950 and utf-8)
/// reads each name its own way, and the reading is scored by how likely its characters are in
/// names of that code page: for the double-byte code pages by the ranges that a lead and a
/// trail byte fall in (kana, the common hanzi or hangul, the rarer ones, symbols,
/// user-defined, none); for the single-byte ones by letter against symbol and undefined byte,
/// how common the letter is in its language, and whether it stands as its script's letters do
/// (an accented Latin letter alone among ASCII letters, Cyrillic or Greek ones in words of
/// their own); for utf-8 by whether the bytes form its sequences.
///
/// Only a sum per candidate is kept, however many names are added. A name of ASCII alone
/// costs one look at its bytes and says nothing; any other is read once by each candidate, and
/// once 65,536 bytes from 0x80 up are in, far more than a verdict needs, no more names are
/// read.
class CharsetGuess {
 public:
  /// Takes in a stored name: the bytes as its record holds them, without the terminating byte.
  void add(std::string_view stored);

  /// The charset that the names added read as far more likely to be written in than
  /// `chosen`, the one they were decoded with; as --charset names it: "windows-1250" to
  /// "windows-1258", "cp874", "cp932", "cp936", "cp949", "cp950" or "utf-8". `chosen` is any
  /// name that codePageOf knows ("cp1251", "1251", "shift_jis", a code page's number).
  ///
  /// None when `chosen` is raw or unknown; when fewer than 8 bytes from 0x80 up were added
  /// (names of ASCII alone say nothing); when the reading in `chosen` is not far behind the
  /// likeliest (by 24 bits, and a bit a byte from 0x80 up, of -log2 of its likelihood); and
  /// when the names read about as well in two scripts, so that the bytes do not tell which is
  /// meant. Of code pages of one script that read alike (Western European names read as well
  /// in windows-1250 as in windows-1252), the most common is named.
  std::optional<std::string_view> hint(std::string_view chosen) const;

  /// How many code pages a guess weighs.
  static constexpr std::size_t kCandidates = 15;

 private:
  std::array<int64_t, kCandidates> cost_{};  // by candidate: the sum of its readings' costs
  int64_t highBytes_ = 0;                    // bytes from 0x80 up in the names read
};

/// What the names of a code page that `hint` names are written in, for people: "Japanese",
/// "Cyrillic", "Western European"; empty for another name.
std::string_view charsetLanguage(std::string_view charset);

}  // namespace morvik
