#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morvik {

/// Which entries a run takes, by DOS wildcard patterns on the whole stored name, matched as
/// `matchesPattern` does: "*" any run of characters, separators included, "?" one character,
/// letter case ignored as `matchesPattern` folds it, "\\" and "/" alike.
class Selection {
 public:
  /// Takes every entry when both lists are empty.
  Selection(std::vector<std::string> include, std::vector<std::string> exclude);

  /// True when `name` matches an include pattern, or none was given, and no exclude pattern.
  bool selects(std::string_view name);
  /// The include patterns that no name given to `selects` has matched yet, in their order.
  std::vector<std::string> unmatchedIncludes() const;

 private:
  std::vector<std::string> include_;
  std::vector<std::string> exclude_;
  std::vector<bool> matched_;  // by include pattern
};

}  // namespace morvik
