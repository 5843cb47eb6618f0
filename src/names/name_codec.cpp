#include "names/name_codec.h"

#include <algorithm>
#include <array>

#include "names/ascii.h"
#include "names/code_page_decoder.h"
#include "names/utf8.h"

namespace morvik {
namespace {

constexpr char32_t kByteEscape = 0xF700;

bool isByteEscape(char32_t c) { return c >= kByteEscape && c <= kByteEscape + 0xFF; }

bool isScalarValue(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

/// Whether a character the converter reads comes out as itself rather than as its bytes.
bool keeps(char32_t c) { return isScalarValue(c) && !isByteEscape(c); }

class RawCodec final : public NameCodec {
 public:
  std::string decode(std::string_view stored) const override { return std::string(stored); }
  bool decodes() const override { return false; }
  std::size_t storedLength(std::string_view text) const override { return text.size(); }
};

class CodePageCodec final : public NameCodec {
 public:
  CodePageCodec(std::unique_ptr<CodePageDecoder> decoder, unsigned codePage)
      : decoder_(std::move(decoder)), codePage_(codePage),
        singleByte_(codePage >= 1250 && codePage <= 1252) {}

  std::string decode(std::string_view stored) const override {
    std::string text;
    decoder_->reset();
    std::u32string whole;
    if (decoder_->decodeWhole(stored, whole) && std::all_of(whole.begin(), whole.end(), keeps)) {
      for (char32_t c : whole) appendUtf8(text, c);
      return text;
    }
    decoder_->reset();
    std::size_t at = 0;
    while (at < stored.size()) {
      CodePageDecoder::Character c = decoder_->front(stored.substr(at));
      if (c.length == 0 || c.length > stored.size() - at) {
        appendEscape(text, stored[at]);
        ++at;
        decoder_->reset();
        continue;
      }
      if (c.spelledBack && keeps(c.codePoint)) {
        appendUtf8(text, c.codePoint);
      } else {
        // The whole character is escaped, not just its first byte: a second byte 0x5C must not
        // come out as a separator.
        for (char byte : stored.substr(at, c.length)) appendEscape(text, byte);
      }
      at += c.length;
    }
    return text;
  }

  bool decodes() const override { return true; }

  std::size_t storedLength(std::string_view text) const override {
    std::size_t bytes = 0;
    for (std::size_t at = 0; at < text.size();) {
      const Utf8Character c = utf8At(text, at);
      at += c.length;
      bytes += storedBytesOf(c.codePoint, c.length);
    }
    return bytes;
  }

 private:
  // The stored bytes of one decoded character, `length` bytes of UTF-8.
  std::size_t storedBytesOf(char32_t c, std::size_t length) const {
    if (c < 0x80 || singleByte_ || (c >= kByteEscape && c < kByteEscape + 0x100)) return 1;
    if (codePage_ == 65001) return length;
    // Code page 932: one byte for the half-width katakana and the single bytes Windows reads
    // as U+0080 and U+F8F0 to U+F8F3; two for every other character.
    bool single = c == 0x80 || (c >= 0xFF61 && c <= 0xFF9F) || (c >= 0xF8F0 && c <= 0xF8F3);
    return single ? 1 : 2;
  }

  void appendEscape(std::string& text, char stored) const {
    auto byte = static_cast<unsigned char>(stored);
    // Windows itself reads the bytes a single-byte code page leaves undefined as C1 controls;
    // no defined byte of 1250, 1251 or 1252 decodes to one.
    bool c1 = singleByte_ && byte >= 0x80 && byte <= 0x9F;
    appendUtf8(text, c1 ? char32_t{byte} : kByteEscape + byte);
  }

  std::unique_ptr<CodePageDecoder> decoder_;
  unsigned codePage_;
  bool singleByte_;
};

struct CharsetName {
  std::string_view name;
  unsigned codePage;  // 0: raw
};

constexpr std::array<CharsetName, 10> kCharsets{{
    {"windows-1250", 1250},
    {"windows-1251", 1251},
    {"windows-1252", 1252},
    {"cp1250", 1250},
    {"cp1251", 1251},
    {"cp1252", 1252},
    {"cp932", 932},
    {"shift_jis", 932},
    {"utf-8", 65001},
    {"raw", 0},
}};

}  // namespace

std::optional<unsigned> codePageOf(std::string_view charset) {
  for (const CharsetName& known : kCharsets) {
    if (equalsIgnoringAsciiCase(charset, known.name)) return known.codePage;
  }
  return std::nullopt;
}

std::unique_ptr<NameCodec> makeNameCodec(unsigned codePage,
                                         std::unique_ptr<CodePageDecoder> decoder) {
  if (codePage == 0) return std::make_unique<RawCodec>();
  if (!decoder) return nullptr;
  return std::make_unique<CodePageCodec>(std::move(decoder), codePage);
}

}  // namespace morvik
