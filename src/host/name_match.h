#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvik {

/// Whether `name` matches `pattern` with ASCII letter case folded, "*" standing for any run of
/// characters and "?" for any one, as in a DOS file search.
bool matchesFolded(std::string_view pattern, std::string_view name);

/// The directory entry a file search for `pattern` finds among `names`: the entry spelled
/// exactly as `pattern` when there is one, otherwise the first match in byte order.
std::optional<std::string> findEntry(std::string_view pattern, std::vector<std::string> names);

}  // namespace morvik
