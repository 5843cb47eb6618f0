#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>

#include "host/code_page_converter.h"
#include "names/code_page_decoder.h"

namespace morvik {
namespace {

bool isHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
char32_t combined(wchar_t high, wchar_t low) {
  return 0x10000 + ((char32_t{high} - 0xD800) << 10) + (char32_t{low} - 0xDC00);
}

/// Reads stored bytes with MultiByteToWideChar, which refuses invalid and cut-off sequences
/// under MB_ERR_INVALID_CHARS, and checks the reading by writing it back with
/// WideCharToMultiByte.
class WindowsDecoder final : public CodePageDecoder {
 public:
  WindowsDecoder(UINT codePage, UINT longestCharacter)
      : codePage_(codePage), longestCharacter_(longestCharacter) {}

  void reset() override {}

  Character front(std::string_view bytes) override {
    // The shortest prefix that reads as one character is the character: under
    // MB_ERR_INVALID_CHARS a lead byte alone reads as nothing.
    std::size_t most = std::min<std::size_t>(longestCharacter_, bytes.size());
    for (std::size_t length = 1; length <= most; ++length) {
      wchar_t units[2];
      int count = MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS, bytes.data(),
                                      static_cast<int>(length), units, 2);
      if (count == 0) continue;
      Character c;
      c.length = length;
      if (count == 1) {
        c.codePoint = units[0];
      } else if (isHighSurrogate(units[0]) && isLowSurrogate(units[1])) {
        c.codePoint = combined(units[0], units[1]);
      } else {
        return {};
      }
      c.spelledBack = writesBack(std::wstring_view(units, static_cast<std::size_t>(count)),
                                 bytes.substr(0, length));
      return c;
    }
    return {};
  }

  bool decodeWhole(std::string_view bytes, std::u32string& codePoints) override {
    if (bytes.empty()) return true;
    if (bytes.size() > INT_MAX) return false;
    int size = static_cast<int>(bytes.size());
    int count =
        MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (count == 0) return false;
    std::wstring wide(static_cast<std::size_t>(count), L'\0');
    MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), count);
    if (!writesBack(wide, bytes)) return false;
    for (std::size_t i = 0; i < wide.size(); ++i) {
      if (isHighSurrogate(wide[i]) && i + 1 < wide.size() && isLowSurrogate(wide[i + 1])) {
        codePoints += combined(wide[i], wide[i + 1]);
        ++i;
      } else {
        codePoints += wide[i];  // an unpaired surrogate, if any, is escaped by the caller
      }
    }
    return true;
  }

  std::optional<std::string> encode(char32_t c) override {
    std::wstring wide;
    if (c >= 0x10000) {
      wide += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      wide += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      wide += static_cast<wchar_t>(c);
    }
    DWORD flags = codePage_ == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL defaulted = FALSE;
    BOOL* usedDefault = codePage_ == CP_UTF8 ? nullptr : &defaulted;
    int units = static_cast<int>(wide.size());
    char bytes[8];
    int size = WideCharToMultiByte(codePage_, flags, wide.data(), units, bytes, sizeof bytes,
                                   nullptr, usedDefault);
    if (size <= 0 || defaulted) return std::nullopt;
    return std::string(bytes, static_cast<std::size_t>(size));
  }

 private:
  bool writesBack(std::wstring_view wide, std::string_view bytes) const {
    // Best-fit mappings would write some characters as bytes that read as others.
    DWORD flags = codePage_ == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    int units = static_cast<int>(wide.size());
    int size =
        WideCharToMultiByte(codePage_, flags, wide.data(), units, nullptr, 0, nullptr, nullptr);
    if (size != static_cast<int>(bytes.size())) return false;
    std::string spelled(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(codePage_, flags, wide.data(), units, spelled.data(), size, nullptr,
                        nullptr);
    return spelled == bytes;
  }

  UINT codePage_;
  UINT longestCharacter_;
};

}  // namespace

std::unique_ptr<CodePageDecoder> openCodePageDecoder(unsigned codePage) {
  CPINFO info;
  if (!GetCPInfo(codePage, &info)) return nullptr;
  return std::make_unique<WindowsDecoder>(codePage, info.MaxCharSize);
}

const std::string_view kDefaultCharset = "raw";

unsigned hostCodePage() { return GetACP(); }

}  // namespace morvik
