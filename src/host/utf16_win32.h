#pragma once

#include <windows.h>

#include <string>
#include <string_view>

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
