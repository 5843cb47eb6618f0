#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

namespace morvik {

/// The UTF-16 spelling of UTF-8 text (or of text in `codePage`), for the wide ("W")
/// functions; a sequence that is not valid UTF-8 becomes U+FFFD.
inline std::wstring widen(std::string_view text, UINT codePage = CP_UTF8) {
  if (text.empty()) return {};
  int size = static_cast<int>(text.size());
  int units = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), units);
  return wide;
}

/// The UTF-8 spelling of UTF-16 text, as the wide functions give it; an unpaired surrogate
/// becomes U+FFFD.
inline std::string narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  int units = static_cast<int>(wide.size());
  int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

}  // namespace morvik

namespace morvik {

/// The UTF-16 spelling of text that arrives in pieces, for the console's wide output: a
/// character that one piece cuts off waits for the rest of it in the next. The text is in the
/// ANSI code page `ansi`, or UTF-8 among which that code page's bytes may stand (what the user
/// typed, beside names decoded from another): there a byte that does not start a well-formed
/// UTF-8 sequence starts a character of the ANSI code page. Owns nothing; throws nothing.
class PieceWidener {
 public:
  /// `codePage` is CP_UTF8 or CP_ACP.
  explicit PieceWidener(UINT codePage = CP_ACP, UINT ansi = GetACP())
      : ansi_(ansi), utf8_(codePage == CP_UTF8 || ansi == CP_UTF8) {}

  /// Reads the pieces from now on in `codePage`, CP_UTF8 or CP_ACP.
  void readIn(UINT codePage) { utf8_ = codePage == CP_UTF8 || ansi_ == CP_UTF8; }

  /// The characters that `piece` completes, after what the last one left.
  std::wstring widen(std::string_view piece) {
    std::string text = std::exchange(held_, std::string());
    text += piece;
    std::wstring wide;
    std::size_t runAt = 0;  // where the bytes of one code page start
    UINT runPage = utf8_ ? CP_UTF8 : ansi_;
    std::size_t at = 0;
    while (at < text.size()) {
      const auto [page, length] = characterAt(text, at);
      if (length == 0) break;
      if (page != runPage && page != kEither) {
        wide += morvik::widen(std::string_view(text).substr(runAt, at - runAt), runPage);
        runAt = at;
        runPage = page;
      }
      at += length;
    }
    wide += morvik::widen(std::string_view(text).substr(runAt, at - runAt), runPage);
    held_ = text.substr(at);
    return wide;
  }

  /// What the last piece left unfinished, read in the ANSI code page as it stands.
  std::wstring finish() { return morvik::widen(std::exchange(held_, std::string()), ansi_); }

 private:
  static constexpr UINT kEither = ~UINT{0};  // an ASCII byte reads alike in every code page

  struct Character {
    UINT page;
    std::size_t length;  // 0: the text ends inside it
  };

  Character characterAt(std::string_view text, std::size_t at) const {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return {kEither, 1};
    if (utf8_) {
      const std::size_t length = lead >= 0xF0 && lead <= 0xF4  ? 4
                                 : lead >= 0xE0 && lead < 0xF0 ? 3
                                 : lead >= 0xC2 && lead < 0xE0 ? 2
                                                               : 0;
      // The second byte's range rules out overlong forms, surrogates and code points beyond
      // U+10FFFF.
      const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
      const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
      bool wellFormed = length > 0;
      std::size_t i = 1;
      for (; wellFormed && i < length && at + i < text.size(); ++i) {
        const unsigned char next = byte(at + i);
        wellFormed = i == 1 ? next >= low && next <= high : (next & 0xC0) == 0x80;
      }
      if (wellFormed) return {CP_UTF8, i == length ? length : 0};
    }
    if (!IsDBCSLeadByteEx(ansi_, lead)) return {ansi_, 1};
    return {ansi_, at + 1 < text.size() ? std::size_t{2} : 0};
  }

  UINT ansi_;
  bool utf8_;
  std::string held_;  // the start of a character that the last piece cut off
};

}  // namespace morvik
