#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morvik {

/// Splits the raw text after the program's name into arguments as the Microsoft C runtime
/// does (the CommandLineToArgvW rules): blanks and tabs separate arguments outside quotes;
/// 2n backslashes before a quote give n backslashes and the quote starts or ends quoting;
/// 2n+1 give n and a literal quote; other backslashes stay as they are; inside quotes a
/// doubled quote gives one literal quote and quoting goes on. A quoted empty text ("")
/// is an empty argument. Works on UTF-8 bytes: none of the special characters occurs inside
/// a multi-byte character.
std::vector<std::string> splitCommandTail(std::string_view tail);

}  // namespace morvik
