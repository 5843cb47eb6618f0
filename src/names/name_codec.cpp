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

constexpr char kSeparator = '\\';

class RawCodec final : public NameCodec {
 public:
  Decoded decodeName(std::string_view stored) const override {
    Decoded name{std::string(stored), {}};
    for (std::size_t at = stored.find(kSeparator); at != std::string_view::npos;
         at = stored.find(kSeparator, at + 1)) {
      name.separators.emplace_back(at, at);
    }
    return name;
  }
  bool decodes() const override { return false; }
  std::optional<std::string> encode(std::string_view text) const override {
    return std::string(text);
  }
};

class CodePageCodec final : public NameCodec {
 public:
  CodePageCodec(std::unique_ptr<CodePageDecoder> decoder, unsigned codePage)
      : decoder_(std::move(decoder)),
        singleByte_((codePage >= 1250 && codePage <= 1258) || codePage == 874) {}

  Decoded decodeName(std::string_view stored) const override {
    Decoded name;
    std::string& text = name.text;
    decoder_->reset();
    std::u32string whole;
    // The shortcut serves when each stored 0x5C came out as a separator; in cp932 one can be
    // the second byte of a character, and then only the slow way tells which is which.
    if (decoder_->decodeWhole(stored, whole) && std::all_of(whole.begin(), whole.end(), keeps) &&
        std::count(whole.begin(), whole.end(), U'\\') ==
            std::count(stored.begin(), stored.end(), kSeparator)) {
      std::size_t storedAt = 0;
      for (char32_t c : whole) {
        if (c == U'\\') {
          storedAt = stored.find(kSeparator, storedAt);
          name.separators.emplace_back(storedAt++, text.size());
        }
        appendUtf8(text, c);
      }
      return name;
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
        if (c.codePoint == U'\\') name.separators.emplace_back(at, text.size());
        appendUtf8(text, c.codePoint);
      } else {
        // The whole character is escaped, not just its first byte: a second byte 0x5C must not
        // come out as a separator.
        for (char byte : stored.substr(at, c.length)) appendEscape(text, byte);
      }
      at += c.length;
    }
    return name;
  }

  bool decodes() const override { return true; }

  std::optional<std::string> encode(std::string_view text) const override {
    std::string stored;
    for (std::size_t at = 0; at < text.size();) {
      // Every code page known here spells ASCII as ASCII, as decoding does: no converter needed.
      if (static_cast<unsigned char>(text[at]) < 0x80) {
        stored += text[at++];
        continue;
      }
      const Utf8Character c = utf8At(text, at);
      std::string written;
      appendUtf8(written, c.codePoint);
      if (!isScalarValue(c.codePoint) || text.substr(at, c.length) != written) {
        return std::nullopt;  // not UTF-8 as decoding writes it
      }
      at += c.length;
      if (isByteEscape(c.codePoint)) {
        stored += static_cast<char>(c.codePoint - kByteEscape);
      } else if (singleByte_ && c.codePoint >= 0x80 && c.codePoint <= 0x9F) {
        stored += static_cast<char>(c.codePoint);
      } else if (std::optional<std::string> bytes = decoder_->encode(c.codePoint)) {
        stored += *bytes;
      } else {
        return std::nullopt;
      }
    }
    // Only a spelling that decoding would give stands for these bytes: the text of another
    // spelling (an escape where the character itself reads) does not.
    if (decodeName(stored).text != text) return std::nullopt;
    return stored;
  }

 private:
  void appendEscape(std::string& text, char stored) const {
    auto byte = static_cast<unsigned char>(stored);
    // Windows itself reads the bytes a single-byte code page leaves undefined as C1 controls;
    // no defined byte of these code pages decodes to one.
    bool c1 = singleByte_ && byte >= 0x80 && byte <= 0x9F;
    appendUtf8(text, c1 ? char32_t{byte} : kByteEscape + byte);
  }

  std::unique_ptr<CodePageDecoder> decoder_;
  bool singleByte_;
};

struct CharsetName {
  std::string_view name;
  unsigned codePage;  // 0: raw
};

// The names by which --charset knows each code page, the first of each its own; a code page
// is also known by its number, alone or behind "cp" or "windows-".
constexpr std::array<CharsetName, 20> kCharsets{{
    {"windows-1250", 1250}, {"windows-1251", 1251}, {"windows-1252", 1252}, {"windows-1253", 1253},
    {"windows-1254", 1254}, {"windows-1255", 1255}, {"windows-1256", 1256}, {"windows-1257", 1257},
    {"windows-1258", 1258}, {"cp874", 874},         {"cp932", 932},         {"shift_jis", 932},
    {"cp936", 936},         {"gbk", 936},           {"cp949", 949},         {"uhc", 949},
    {"cp950", 950},         {"big5", 950},          {"utf-8", 65001},       {"raw", 0},
}};

std::optional<unsigned> byNumber(std::string_view charset) {
  for (std::string_view prefix : {"windows-", "cp"}) {
    if (charset.size() > prefix.size() &&
        equalsIgnoringAsciiCase(charset.substr(0, prefix.size()), prefix)) {
      charset.remove_prefix(prefix.size());
      break;
    }
  }
  if (charset.empty() || charset.size() > 5 ||
      !std::all_of(charset.begin(), charset.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const auto number = static_cast<unsigned>(std::stoul(std::string(charset)));
  for (const CharsetName& known : kCharsets) {
    if (known.codePage == number && number != 0) return number;
  }
  return std::nullopt;
}

}  // namespace

std::optional<unsigned> codePageOf(std::string_view charset) {
  for (const CharsetName& known : kCharsets) {
    if (equalsIgnoringAsciiCase(charset, known.name)) return known.codePage;
  }
  if (equalsIgnoringAsciiCase(charset, "utf8")) return 65001;
  return byNumber(charset);
}

std::string charsetNames() {
  std::string names;
  for (const CharsetName& known : kCharsets) {
    if (!names.empty()) names += ", ";
    names += known.name;
  }
  return names;
}

std::string charsetName(unsigned codePage) {
  for (const CharsetName& known : kCharsets) {
    if (known.codePage == codePage) return std::string(known.name);
  }
  return std::to_string(codePage);
}

std::unique_ptr<NameCodec> makeNameCodec(unsigned codePage,
                                         std::unique_ptr<CodePageDecoder> decoder) {
  if (codePage == 0) return std::make_unique<RawCodec>();
  if (!decoder) return nullptr;
  return std::make_unique<CodePageCodec>(std::move(decoder), codePage);
}

}  // namespace morvik
