#include <iconv.h>

#include <string>
#include <string_view>

#include "host/code_page_converter.h"
#include "names/code_page_decoder.h"
#include "names/little_endian.h"

namespace morvik {
namespace {

constexpr std::size_t kNoConversion = static_cast<std::size_t>(-1);
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

/// The iconv name for a Windows code page. "CP932" (also "WINDOWS-31J") is Microsoft's table,
/// where 0x5C is U+005C and 0x7E U+007E; "SHIFT_JIS" reads them as U+00A5 and U+203E.
const char* iconvName(unsigned codePage) {
  switch (codePage) {
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 65001: return "UTF-8";
    default: return nullptr;
  }
}

/// Reads one character at a time into UTF-32 and writes it back, to learn how many bytes it took
/// and whether they are the converter's own spelling of it.
class IconvDecoder final : public CodePageDecoder {
 public:
  IconvDecoder(iconv_t toUnicode, iconv_t fromUnicode)
      : toUnicode_(toUnicode), fromUnicode_(fromUnicode) {}
  ~IconvDecoder() override {
    iconv_close(toUnicode_);
    iconv_close(fromUnicode_);
  }
  IconvDecoder(const IconvDecoder&) = delete;
  IconvDecoder& operator=(const IconvDecoder&) = delete;

  void reset() override {
    iconv(toUnicode_, nullptr, nullptr, nullptr, nullptr);
    iconv(fromUnicode_, nullptr, nullptr, nullptr, nullptr);
  }

  bool decodeWhole(std::string_view bytes, std::u32string& codePoints) override {
    // Every character takes at least one byte: four bytes of UTF-32 for each are room enough.
    std::string units(4 * bytes.size(), '\0');
    if (!convert(toUnicode_, bytes, units)) return false;
    std::string spelled(bytes.size(), '\0');
    if (!convert(fromUnicode_, units, spelled) || spelled != bytes) return false;
    codePoints.resize(units.size() / 4);
    for (std::size_t i = 0; i < codePoints.size(); ++i) codePoints[i] = codePointAt(&units[4 * i]);
    return true;
  }

  Character front(std::string_view bytes) override {
    // The shortest run of bytes that converts, flushed, into exactly one character. Fed more at
    // once, a converter that composes (glibc's CP1255 and CP1258 hold a letter back for a
    // combining mark that may follow) would take two bytes for one character.
    for (std::size_t length = 1; length <= std::min<std::size_t>(bytes.size(), 4); ++length) {
      std::string units(8, '\0');
      if (!convert(toUnicode_, bytes.substr(0, length), units)) continue;
      if (units.size() != 4) return {};
      Character c;
      c.length = length;
      c.codePoint = codePointAt(units.data());
      unsigned char unit[4];
      std::copy(units.begin(), units.end(), unit);
      c.spelledBack = writesBack(unit, bytes.substr(0, length));
      return c;
    }
    return {};
  }

  std::optional<std::string> encode(char32_t c) override {
    char unit[4];
    little_endian::write(unit, c, 4);
    std::string bytes(8, '\0');
    if (!convert(fromUnicode_, std::string_view(unit, 4), bytes)) {
      return std::nullopt;
    }
    return bytes;
  }

 private:
  static char32_t codePointAt(const char* unit) {
    return static_cast<char32_t>(little_endian::read(unit, 4));
  }

  /// Converts all of `in` into `out`, shrinking `out` to what it took; false, with the converter
  /// reset, when some input does not convert or `out` is too short.
  static bool convert(iconv_t converter, std::string_view in, std::string& out) {
    char* inAt = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outAt = out.data();
    std::size_t outLeft = out.size();
    bool converted = iconv(converter, &inAt, &inLeft, &outAt, &outLeft) != kNoConversion &&
                     iconv(converter, nullptr, nullptr, &outAt, &outLeft) != kNoConversion;
    out.resize(out.size() - outLeft);
    if (!converted) iconv(converter, nullptr, nullptr, nullptr, nullptr);
    return converted;
  }

  bool writesBack(const unsigned char (&unit)[4], std::string_view bytes) {
    std::string spelled(bytes.size(), '\0');
    std::string_view in(reinterpret_cast<const char*>(unit), sizeof unit);
    return convert(fromUnicode_, in, spelled) && spelled == bytes;
  }

  iconv_t toUnicode_;
  iconv_t fromUnicode_;
};

}  // namespace

std::unique_ptr<CodePageDecoder> openCodePageDecoder(unsigned codePage) {
  const char* name = iconvName(codePage);
  if (name == nullptr) return nullptr;
  iconv_t toUnicode = iconv_open("UTF-32LE", name);
  if (toUnicode == kNoConverter) return nullptr;
  iconv_t fromUnicode = iconv_open(name, "UTF-32LE");
  if (fromUnicode == kNoConverter) {
    iconv_close(toUnicode);
    return nullptr;
  }
  return std::make_unique<IconvDecoder>(toUnicode, fromUnicode);
}

const std::string_view kDefaultCharset = "windows-1252";

unsigned hostCodePage() { return 1252; }

}  // namespace morvik
