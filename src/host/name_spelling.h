#pragma once

#include <string>
#include <vector>

namespace morvik {

/// How a host spells the names that its file services and its directory steps take, where a
/// run can change it: Windows takes output-side names in its ANSI code page until a run that
/// decodes stored names has them taken as UTF-8 text.
class NameSpelling {
 public:
  virtual ~NameSpelling() = default;
  /// From now until the run ends (HostFiles::leaveOutputDirectory), stored names reach the
  /// services as UTF-8 text. Returns `names`, spelt as the services took them until now (the
  /// output directory, derived from what the user typed, say), respelt to match. Throws
  /// nothing.
  virtual std::vector<std::string> takeUtf8(const std::vector<std::string>& names) = 0;
};

}  // namespace morvik
