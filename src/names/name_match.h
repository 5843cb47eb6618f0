#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvik {

/// Whether `name` matches `pattern`, as --include and --exclude take it: "*" stands for any
/// run of characters, "\\" and "/" included, and "?" for exactly one character, a whole UTF-8
/// sequence where the name holds one (any other byte counts as one). Letter case is ignored as
/// foldCase folds it, one character for one (É matches é, Ж matches ж, ß only itself), so that
/// a pattern takes every spelling of a directory that extraction merges into one. "\\" and "/"
/// are the same separator. There is no escape. Takes time proportional to the product of the
/// lengths at worst, however many stars the pattern holds, and allocates nothing.
bool matchesPattern(std::string_view pattern, std::string_view name);

/// The directory entry a file search for `pattern` finds among `names`: the entry spelled
/// exactly as `pattern` when there is one, otherwise the first match in byte order. Matches
/// as matchesPattern does, but folds letters a to z alone, as the DOS file search it stands
/// for compared the upper-cased names of its command line.
std::optional<std::string> findEntry(std::string_view pattern, std::vector<std::string> names);

}  // namespace morvik
