#pragma once

#include <string>
#include <string_view>

namespace morvik {

/// One spelling for every letter-case variant of a name, the way Windows compares file names:
/// each character is replaced by its capital, one character for one, never expanded (ß stays ß).
///
/// Folded are ASCII a-z and every other character of U+0080 to U+FFFF that has a simple
/// uppercase mapping in the Unicode Character Database (UnicodeData.txt, field 12): the Latin-1
/// letters (ÿ to Ÿ, µ to Greek Μ), Latin Extended-A, -B and Additional, Greek and its extended
/// block, Cyrillic (ґ to Ґ too), Georgian, Cherokee, Glagolitic, Coptic, the fullwidth ａ-ｚ,
/// Roman numerals ⅰ-ⅿ and circled ⓐ-ⓩ among them. Left as they are despite a mapping:
/// - ı and ſ, whose capitals I and S would make ı the same as i and ſ the same as s;
/// - the 18 IPA and Latin Extended-B letters whose capitals lie at U+2C62 and up or U+A78D and
///   up (ɐ, ɥ, ...): a letter of two bytes in UTF-8 keeps a capital of two;
/// - Armenian (ա-ֆ).
/// Kept as they are too: what has no one-character capital (ß, ĸ, ŉ, ΐ, ΰ; İ is a capital
/// itself), characters beyond U+FFFF, and bytes that are not well-formed UTF-8 (overlong
/// sequences included).
///
/// The capitals beyond ASCII come from the table in names/case_table.cpp, which
/// tools/make_case_table.cpp generates from UnicodeData.txt (target morvik_case_table).
std::string foldCase(std::string_view utf8);

}  // namespace morvik
