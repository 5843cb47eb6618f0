#include "host/win32/names_code_page.h"

#include "host/win32/utf16.h"

namespace morvik::win32 {

std::vector<std::string> NamesCodePage::takeUtf8(const std::vector<std::string>& names) {
  std::vector<std::wstring> wideNames;  // still read in the ANSI code page
  for (const std::string& name : names) wideNames.push_back(wide(name));
  codePage_ = CP_UTF8;
  std::vector<std::string> respelt;
  for (const std::wstring& name : wideNames) respelt.push_back(narrow(name));
  return respelt;
}

std::wstring NamesCodePage::wide(std::string_view name) const {
  std::wstring spelt = widen(name, codePage_);
  // Beyond MAX_PATH (less the room CreateDirectory keeps for a file name) the wide functions
  // take a full path behind \\?\, which they pass on to the file system as it stands.
  constexpr DWORD kShortPath = MAX_PATH - 12;
  if (spelt.empty() || spelt.starts_with(L"\\\\?\\")) return spelt;
  DWORD units = GetFullPathNameW(spelt.c_str(), 0, nullptr, nullptr);
  if (units < kShortPath) return spelt;  // 0 too, where Windows cannot tell
  std::wstring full(units, L'\0');
  units = GetFullPathNameW(spelt.c_str(), units, full.data(), nullptr);
  full.resize(units);
  // A current directory reached that way gives full paths in that form already.
  if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) return full;
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::optional<std::string> NamesCodePage::spelling(std::wstring_view wide) const {
  if (codePage_ == CP_UTF8) return narrow(wide);
  if (wide.empty()) return std::string();
  const int units = static_cast<int>(wide.size());
  BOOL lossy = FALSE;
  const int size = WideCharToMultiByte(codePage_, WC_NO_BEST_FIT_CHARS, wide.data(), units, nullptr,
                                       0, nullptr, &lossy);
  if (size <= 0 || lossy) return std::nullopt;
  std::string spelt(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(codePage_, WC_NO_BEST_FIT_CHARS, wide.data(), units, spelt.data(), size,
                      nullptr, nullptr);
  return spelt;
}

std::wstring NamesCodePage::fullPath(std::string_view name) const {
  std::wstring given = wide(name);
  DWORD size = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  std::wstring full(size, L'\0');
  DWORD length = GetFullPathNameW(given.c_str(), size, full.data(), nullptr);
  full.resize(length < size ? length : 0);
  return full;
}

}  // namespace morvik::win32
