#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "output/output_tree.h"

namespace morvik {

/// The longest command line the interpreter takes.
inline constexpr std::size_t kLongestCommandLine = 124;

// Every name stands between double quotes, but for the output directory in the enter-output
// line, which takes the whole rest of its line.
std::string makeDirectoryLine(std::string_view name);    // if not exist "X\nul" md "X"
std::string changeDirectoryLine(std::string_view name);  // cd "X"
std::string enterOutputLine(std::string_view outputDir);  // cd X
std::string parentLine();                                 // cd ..
std::string copyLine(std::string_view source, std::string_view target);  // copy/b S "X">nul

/// Hands one line to the interpreter and returns whether it had its effect. A line longer than
/// kLongestCommandLine is not run: "Illegal function call".
bool runLine(OutputTree& out, const std::string& line);

}  // namespace morvik
