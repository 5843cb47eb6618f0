#include "archive/selection.h"

#include <algorithm>

#include "names/name_match.h"

namespace morvik {
Selection::Selection(std::vector<std::string> include, std::vector<std::string> exclude)
    : include_(std::move(include)), exclude_(std::move(exclude)) {}

bool Selection::selects(std::string_view name) const {
  auto matches = [name](const std::string& pattern) { return matchesPattern(pattern, name); };
  if (!include_.empty() && std::none_of(include_.begin(), include_.end(), matches)) return false;
  return std::none_of(exclude_.begin(), exclude_.end(), matches);
}

}  // namespace morvik
