#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/name_spelling.h"

namespace morvik::win32 {

/// The code page that a Windows host's output-side names are spelt in: the system's ANSI code
/// page, as the "A" functions read names, until a run takes UTF-8 names (text decoded from a
/// code page the user chose). The file services and the directory steps of one host share
/// it; the console is told the run's spelling of its own (ConsoleDevice::spellText). Owns
/// nothing but the choice; throws nothing.
class NamesCodePage final : public NameSpelling {
 public:
  std::vector<std::string> takeUtf8(const std::vector<std::string>& names) override;
  /// Back to the ANSI code page: for a new run.
  void reset() { codePage_ = CP_ACP; }
  /// CP_UTF8 once the run has taken UTF-8 names, else CP_ACP.
  UINT codePage() const { return codePage_; }
  bool utf8() const { return codePage_ == CP_UTF8; }
  /// An output-side name for the wide ("W") functions, which every output-side call uses: from
  /// the code page, as the "A" functions would read it, and behind \\?\ in full where it is
  /// too long for a plain path.
  std::wstring wide(std::string_view name) const;
  /// The output-side spelling of a name that Windows gave in UTF-16, as `wide` would take it
  /// back; none where the code page has no character for one of its own.
  std::optional<std::string> spelling(std::wstring_view wide) const;
  /// The full path of an output-side name, relative to the current directory; empty when
  /// Windows cannot give it.
  std::wstring fullPath(std::string_view name) const;

 private:
  UINT codePage_ = CP_ACP;
};

}  // namespace morvik::win32
