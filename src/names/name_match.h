#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvik {

/// Whether `name` matches `pattern` as in a DOS file search: "*" stands for any run of
/// characters, "\\" and "/" included, and "?" for exactly one character, a whole UTF-8
/// sequence where the name holds one (any other byte counts as one). Letters a to z match
/// their upper case; no other case is folded. "\\" and "/" are the same separator. There is
/// no escape. Takes time proportional to the product of the lengths at worst, however many
/// stars the pattern holds.
bool matchesPattern(std::string_view pattern, std::string_view name);

/// The directory entry a file search for `pattern` finds among `names`: the entry spelled
/// exactly as `pattern` when there is one, otherwise the first match in byte order.
std::optional<std::string> findEntry(std::string_view pattern, std::vector<std::string> names);

}  // namespace morvik
