#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace morvik {

/// The UTF-16 spelling of UTF-8 text, for the wide ("W") functions; a sequence that is not valid
/// UTF-8 becomes U+FFFD.
inline std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  int size = static_cast<int>(utf8.size());
  int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), units);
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
