#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morvik {

/// Which entries a run takes, by DOS wildcard patterns on the whole stored name: "*" matches
/// any run of characters, "\" and "/" included; "?" matches exactly one character, a whole
/// UTF-8 sequence where the name holds one (any other byte counts as one character). Letters
/// a to z match their upper case; no other case is folded. "\" and "/" are the same
/// separator in patterns and names alike. There is no escape: a pattern cannot match a
/// literal "*" or "?" only.
class Selection {
 public:
  /// Takes every entry when both lists are empty.
  Selection(std::vector<std::string> include, std::vector<std::string> exclude);

  /// True when `name` matches an include pattern, or none was given, and no exclude pattern.
  bool selects(std::string_view name) const;
  /// True when any pattern was given, so that some entry may be left out.
  bool filters() const { return !include_.empty() || !exclude_.empty(); }

 private:
  std::vector<std::string> include_;  // folded: upper case, "\" for "/"
  std::vector<std::string> exclude_;
};

/// Whether `name` matches `pattern` by the rules above. Takes time proportional to the
/// product of their lengths at worst, however many stars the pattern holds.
bool matchesPattern(std::string_view pattern, std::string_view name);

}  // namespace morvik
