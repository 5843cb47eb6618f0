/*
 * Decides by name whether an entry is taken, and marks each include pattern that has matched, so
 * unmatchedIncludes is meaningful only after the names went through selects.
 */
#include "archive/selection.h"

#include <algorithm>

#include "names/name_match.h"

namespace morvik {
Selection::Selection(std::vector<std::string> include, std::vector<std::string> exclude)
    : include_(std::move(include)), exclude_(std::move(exclude)), matched_(include_.size()) {}

bool Selection::selects(std::string_view name) {
  auto matches = [name](const std::string& pattern) { return matchesPattern(pattern, name); };
  bool included = include_.empty();
  // Runs through all patterns even after a match, so that each one matching is marked, also for a
  // name then excluded.
  for (std::size_t i = 0; i < include_.size(); ++i) {
    if (matches(include_[i])) included = matched_[i] = true;
  }
  return included && std::none_of(exclude_.begin(), exclude_.end(), matches);
}

std::vector<std::string> Selection::unmatchedIncludes() const {
  std::vector<std::string> unmatched;
  for (std::size_t i = 0; i < include_.size(); ++i) {
    if (!matched_[i]) unmatched.push_back(include_[i]);
  }
  return unmatched;
}

}  // namespace morvik
