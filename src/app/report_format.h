#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/report.h"

namespace morvik {

// The report's number formats and its rule line.

/// The rule line above and below the entry lines: 79 "-", one fewer than the console is wide.
inline constexpr std::string_view kRuleLine =
    "-------------------------------------------------------------------------------";

/// A count as the report shows it: right-aligned in 9 characters, or, when its digits and sign
/// need more, "%" followed directly by them.
std::string countField(int64_t value);

/// `value` as exactly 8 upper-case hexadecimal digits.
std::string hexAddress(uint32_t value);

/// Each byte as two lower-case hexadecimal digits: "A\xFF" gives "41ff".
std::string hexBytes(std::string_view bytes);

/// A path of the program's own ("\" between parts) as a host writes paths, `separator`
/// between parts.
std::string hostPath(std::string_view name, char separator);

/// Option mode's warnings on standard error, in both reports: an include pattern that took
/// nothing, and names that read far more likely in another code page.
std::string noMatchLine(std::string_view option, std::string_view pattern);
std::string charsetHintLine(std::string_view charset, std::string_view outputDir = {});

/// Option mode's line on standard error for what went wrong, in both reports: "morvik: <path>:
/// <cause>", the path as the console shows names.
std::string troubleLine(std::string_view path, std::string_view cause);

/// What test mode found wrong with an entry, as a note says it: "cut short: 12 bytes missing",
/// "an earlier entry has the same name"; `amount` as Report::problem gives it.
std::string problemText(Problem problem, int64_t amount);

/// A record that cannot be read, at `offset`, as a note says it.
std::string unreadableText(int64_t offset);

/// A repack's word, in both reports, on an entry taken out whose file, `path` as the user
/// names it, still stands in the tree: the next repack adds it as new.
std::string staysInTreeNote(std::string_view path);

}  // namespace morvik
