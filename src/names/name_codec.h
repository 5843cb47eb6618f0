#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "names/code_page_decoder.h"

namespace morvik {

/// Turns stored name bytes into the host's spelling of them.
///
/// Stored names are bytes in the Windows ANSI code page of the machine that built the archive,
/// which the archive does not record. Decoding never fails, always gives valid UTF-8, and never
/// gives two different byte strings the same text, so names that differ in the archive stay
/// apart on disk. Whatever the host's converter does not read as a character is kept as a
/// spelling of its bytes:
/// - A byte from 0x80 to 0x9F that a single-byte code page (1250 to 1258, 874) leaves
///   undefined, such as 0x81, 0x8D, 0x8F, 0x90 and 0x9D in 1252, becomes the C1 control of the
///   same value (U+0081 ...), as Windows reads it.
/// - Any other byte that starts no character (an invalid or cut-off sequence in cp932 or UTF-8)
///   becomes U+F700 plus the byte (U+F780..U+F7FF, private use), and decoding goes on at the
///   next byte.
/// - A character that the converter would write back as other bytes (cp932 spells some twice:
///   0x87 0x90 and 0x81 0xE0 are both U+2252, and only the second is written back), or that
///   falls in U+F700..U+F7FF itself (possible in UTF-8), becomes U+F700 plus each of its bytes.
/// So U+F700..U+F7FF in a decoded name always stands for one stored byte, and the text can be
/// turned back into exactly the stored bytes.
///
/// Which sequences are characters is the host converter's call (a CodePageDecoder): iconv's "CP932"
/// (Windows' code page, where a lone 0x5C is "\"; its "SHIFT_JIS" reads 0x5C as U+00A5) on POSIX,
/// MultiByteToWideChar on Windows. They differ on a few bytes: Windows reads a lone 0x80 in
/// cp932 as U+0080, glibc not at all.
///
/// A name must be decoded whole and only then split at U+005C: in cp932 0x5C can be the second
/// byte of a character (0x95 0x5C is U+8868), which is no separator there.
///
/// A codec keeps its converter open from one name to the next; use it from one thread at a time.
class NameCodec {
 public:
  /// A name's text, and where its separators stand in both spellings.
  struct Decoded {
    std::string text;
    /// Each "\" of the text, front to back: its offset in the stored bytes, then in the text.
    /// Every "\" of a decoded name is a separator, stored as the single byte 0x5C.
    std::vector<std::pair<std::size_t, std::size_t>> separators;
  };

  virtual ~NameCodec() = default;

  /// UTF-8 text for the stored bytes (the bytes themselves for raw), of any length, and where
  /// its separators stand. Never fails.
  virtual Decoded decodeName(std::string_view stored) const = 0;

  /// False for raw, whose decodeName() hands the bytes back unchanged.
  virtual bool decodes() const = 0;

  /// The stored bytes that decode to `text`: the reverse of decode, escapes included, so that
  /// a name decoded and encoded again is its bytes. None when `text` is not a decoded name of
  /// this code page (a character it lacks, or invalid UTF-8 for a codec that decodes).
  virtual std::optional<std::string> encode(std::string_view text) const = 0;
};

/// The Windows code page of a --charset name, letter case ignored: windows-1250 to
/// windows-1258, cp874 (Thai), cp932 (also shift_jis: Windows' Japanese code page, where a
/// lone 0x5C is "\", unlike strict Shift-JIS), cp936 (also gbk), cp949 (also uhc), cp950
/// (also big5), utf-8 (also utf8; 65001), and raw (0: bytes kept exactly). A code page is also
/// known by its number, alone or behind "cp" or "windows-" (932, cp1251). None for a name it
/// does not know.
std::optional<unsigned> codePageOf(std::string_view charset);

/// The names that codePageOf knows, for a message: "windows-1250, windows-1251, ..., raw".
std::string charsetNames();

/// The name that --charset knows `codePage` by first ("windows-1251", "cp932", "raw"); its
/// number for a code page it does not know.
std::string charsetName(unsigned codePage);

/// The codec for `codePage` (0: raw), reading characters through the host's `decoder`; null
/// when a code page other than raw has no decoder.
std::unique_ptr<NameCodec> makeNameCodec(unsigned codePage,
                                         std::unique_ptr<CodePageDecoder> decoder);

}  // namespace morvik
