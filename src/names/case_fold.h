#pragma once

#include <string>
#include <string_view>

namespace morvik {

/// One spelling for every letter-case variant of a name, the way Windows compares file names:
/// each letter is replaced by its capital, one character for one, never expanded (ß stays ß).
/// Folded are
/// - ASCII a-z;
/// - Latin-1 à-þ except ÷, ÿ to Ÿ (U+0178) and µ to Greek Μ (U+039C), the capital of both;
/// - the pairs of Latin Extended-A (Ā/ā ... Ž/ž); ı and İ, which pair with I and i instead, and
///   ĸ, ŉ and ſ, which have no one-character capital in the block, are left as they are;
/// - Greek α-ω with ς to Σ, ά έ ή ί ό ύ ώ ϊ ϋ to their capitals (ΐ and ΰ have none);
/// - Cyrillic а-я and ѐ-џ.
/// Everything else, bytes that are not valid UTF-8 included, is kept as it is.
std::string foldCase(std::string_view utf8);

}  // namespace morvik
