#include "names/case_fold.h"

#include "names/ascii.h"
#include "names/case_table.h"
#include "names/utf8.h"

namespace morvik {

std::string foldCase(std::string_view utf8) {
  std::string folded;
  folded.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    if (static_cast<unsigned char>(utf8[at]) < 0x80) {
      folded += toAsciiUpper(utf8[at]);
      ++at;
      continue;
    }
    // Every letter that folds, and its capital, is of two or three bytes. A byte that starts no
    // character, a sequence longer than its character needs, and anything of four bytes is
    // copied as it is.
    const Utf8Character c = utf8At(utf8, at);
    const bool mayFold = c.length > 1 && c.length < 4 && c.length == utf8Length(c.codePoint);
    const char32_t capital = mayFold ? capitalInTable(c.codePoint) : c.codePoint;
    if (capital != c.codePoint) {
      appendUtf8(folded, capital);
    } else {
      folded.append(utf8, at, c.length);
    }
    at += c.length;
  }
  return folded;
}

}  // namespace morvik
